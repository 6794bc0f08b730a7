#pragma once

// The program's two windows started headless as the entry point starts them, and the steps the
// window tests take with them: the dialog opened through the menu, the seconds box emptied with
// real keys, ticks driven through the ticker's handler.

#include "QtOf.h"
#include "RecordingApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

#include <QKeyEvent>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TimerWindows {
  public:
    // What would have reached the error box, as the box would show it.
    std::vector<std::string>& errors() { return application_->errors; }

    void Start() {
        application_ = std::make_unique<RecordingApplication>();
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->Title = "答辩计时用";
        QtOf(Form1)->show();
        QVERIFY(QTest::qWaitForWindowExposed(QtOf(Form1)));
    }

    void Stop() {
        application_.reset();
        Form1 = nullptr;
        Form2 = nullptr;
    }

  private:
    std::unique_ptr<RecordingApplication> application_;
};

// Opens the dialog through the menu and runs `act` inside its modal loop; a safety timer closes
// the dialog (and any box above it) should `act` fail to.
inline void InDialog(const std::function<void()>& act) {
    bool acted = false;
    QTimer::singleShot(0, QtOf(Form2), [&] {
        acted = true;
        act();
    });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, QtOf(Form2), [] {
        if (QWidget* box = QApplication::activeModalWidget(); box && box != QtOf(Form2)) {
            box->close();
        }
        QtOf(Form2)->close();
    });
    safety.start(10000);
    QtOf(Form1->N3)->trigger();
    QVERIFY(acted);
    QVERIFY(safety.isActive()); // the dialog was closed by the test, not by the safety timer
    QVERIFY(!QtOf(Form2)->isVisible());
}

inline void EmptySeconds() {
    QTest::keyClick(QtOf(Form2->Edit1), Qt::Key_End);
    QTest::keyClick(QtOf(Form2->Edit1), Qt::Key_Backspace);
    QTest::keyClick(QtOf(Form2->Edit1), Qt::Key_Backspace);
    QCOMPARE(Form2->Edit1->Text(), "");
}

// Types each character as a key that carries it as its text, as an input method or a keyboard
// layout without that key would deliver it.
inline void TypeText(QWidget* widget, const QString& text) {
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(widget, &release);
    }
}

inline void Tick() {
    Form1->Timer1->OnTimer();
}

inline std::string Shown() {
    return Form1->Label4->Caption();
}
