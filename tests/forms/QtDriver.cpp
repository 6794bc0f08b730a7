// The forms suite's driver for the Qt implementation: real Qt Test key and mouse events sent to
// the widgets behind the components, and what the widgets and their windows show read back.
// Runs headless (QT_QPA_PLATFORM=offscreen).

#include "FormsDriver.h"

#include "QtNative.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <gtest/gtest.h>

namespace {

// EXPECT rather than ASSERT, since gtest's ASSERT macros work only in functions that return void.
// A component with no widget marks the road failed, and the call still returns.
QWidget* WidgetOf(const TControl* control) {
    QWidget* widget = NativeAs<QWidget>(control);
    EXPECT_NE(widget, nullptr);
    return widget;
}

Qt::Key QtKey(DriverKey key) {
    switch (key) {
    case DriverKey::Backspace:
        return Qt::Key_Backspace;
    case DriverKey::Delete:
        return Qt::Key_Delete;
    case DriverKey::Home:
        return Qt::Key_Home;
    case DriverKey::End:
        return Qt::Key_End;
    case DriverKey::Left:
        return Qt::Key_Left;
    case DriverKey::Right:
        return Qt::Key_Right;
    case DriverKey::Up:
        return Qt::Key_Up;
    case DriverKey::Down:
        return Qt::Key_Down;
    case DriverKey::Tab:
        return Qt::Key_Tab;
    }
    return Qt::Key_unknown;
}

class QtDriver : public FormsDriver {
  public:
    QtDriver() {
        // Error boxes are answered as they come, from whichever loop runs then.
        boxWatch_.setInterval(5);
        // The connection ends with its sender, boxWatch_. As that is a member, the lambda cannot
        // run on a destroyed driver.
        QObject::connect(&boxWatch_, &QTimer::timeout, [this] { AnswerErrorBox(); });
        boxWatch_.start();
    }

    // A zero timer fires from the event loop, never inside this call. A step that posts itself
    // again, as InDialog's does, therefore lets other events through between tries.
    void Post(std::function<void()> step) override { QTimer::singleShot(0, qApp, std::move(step)); }

    bool ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override {
        return QTest::qWaitFor(done, static_cast<int>(limit.count()));
    }

    void RightClick(TForm* form, int x, int y) override {
        QWidget* widget = WidgetOf(form);
        QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(x, y));
        // A popup already up means the click itself opened the menu; a second event would ask for
        // it twice.
        if (QApplication::activePopupWidget() == nullptr) {
            // Where the platform makes no context menu event of a right click (offscreen), it
            // is the event the window system would have sent.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(x, y),
                                    widget->mapToGlobal(QPoint(x, y)));
            // sendEvent delivers before it returns and takes no ownership, so the event can live
            // on the stack.
            QApplication::sendEvent(widget, &event);
        }
    }

    void ChooseMenuItem(TPopupMenu* menu, TMenuItem* item) override {
        QMenu* qmenu = NativeAs<QMenu>(menu);
        QAction* action = NativeAs<QAction>(item);
        ASSERT_TRUE(qmenu != nullptr && action != nullptr);
        // The click needs a menu that is on screen and laid out, as its place comes from the
        // item's rectangle.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qmenu));
        // When the item opens a modal dialog, this call returns only after the dialog closes. That
        // is why InDialog posts its steps before choosing.
        QTest::mouseClick(qmenu, Qt::LeftButton, {}, qmenu->actionGeometry(action).center());
    }

    void Type(TEdit* edit, std::u32string_view characters) override {
        QWidget* widget = WidgetOf(edit);
        for (char32_t c : characters) {
            // Printable ASCII only: 'a' (0x61) goes as a key click, while 0x7f and everything
            // above take the other branch.
            if (c >= 0x20 && c < 0x7f) {
                QTest::keyClick(widget, static_cast<char>(c));
            } else {
                // A character no key of the keyboard types, as an input method delivers it.
                const QString text = QString::fromUcs4(&c, 1);
                // The text carries the character, as no key code fits. One above U+FFFF, such as
                // U+1F600, is two UTF-16 units in the QString but still one key press.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
                QApplication::sendEvent(widget, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
                QApplication::sendEvent(widget, &release);
            }
        }
    }

    void Press(TControl* control, DriverKey key) override {
        QTest::keyClick(WidgetOf(control), QtKey(key));
    }

    void Click(TButton* button) override { QTest::mouseClick(WidgetOf(button), Qt::LeftButton); }

    void CloseByTitleBar(TForm* form) override {
        // What the window manager's close button asks of the window.
        QWindow* window = WidgetOf(form)->windowHandle();
        // A widget has no window handle until its native window has been created.
        ASSERT_NE(window, nullptr);
        window->close();
    }

    void WakeNow(TTimer* timer) override {
        QTimer* wake = NativeAs<QTimer>(timer);
        ASSERT_NE(wake, nullptr);
        // Made before the restart so that no timeout is missed. Slots run in the order they were
        // connected, so those connected earlier have finished by the time the spy records one.
        QSignalSpy woken(wake, &QTimer::timeout);
        // Replaces the timer's interval and starts it even if it was stopped, as when a road lets
        // seconds pass after the count has reached zero.
        wake->start(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !woken.isEmpty(); }, 5000));
    }

    std::string TextOf(const TControl* control) override {
        QWidget* widget = WidgetOf(control);
        QString text;
        // Windows come first, so a form gives its title whatever its widget class. A widget of
        // none of these kinds gives an empty string.
        if (widget->isWindow()) {
            text = widget->windowTitle();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            text = edit->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            text = combo->currentText();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
        }
        return text.toStdString();
    }

    // Qt counts a child as visible only while its ancestors are, so a label on a closed dialog
    // reads as not shown.
    bool Shown(const TControl* control) override { return WidgetOf(control)->isVisible(); }

    WindowLook LookOf(const TForm* form) override {
        QWidget* widget = WidgetOf(form);
        // What the window system was told: the window's flags once it exists.
        const Qt::WindowFlags flags = widget->windowHandle() != nullptr
                                          ? widget->windowHandle()->flags()
                                          : widget->windowFlags();
        return {.TopMost = flags.testFlag(Qt::WindowStaysOnTopHint),
                .MinimizeBox = flags.testFlag(Qt::WindowMinimizeButtonHint),
                .MaximizeBox = flags.testFlag(Qt::WindowMaximizeButtonHint),
                .CloseBox = flags.testFlag(Qt::WindowCloseButtonHint)};
    }

    TBounds PlaceOf(const TForm* form) override {
        // The frame is included, in screen coordinates, so a window that moved or changed its
        // border when its top-most state switched would compare unequal.
        const QRect frame = WidgetOf(form)->frameGeometry();
        return {frame.x(), frame.y(), frame.width(), frame.height()};
    }

    bool MenuOpen(const TPopupMenu* menu) override {
        QMenu* qmenu = NativeAs<QMenu>(menu);
        // Waits, since the menu may come up some events later. A menu that never opens costs the
        // full five seconds before the answer is false.
        return qmenu != nullptr && QTest::qWaitFor([qmenu] { return qmenu->isVisible(); }, 5000);
    }

    std::vector<MenuEntry> EntriesOf(const TPopupMenu* menu) override {
        std::vector<MenuEntry> entries;
        for (const QAction* action : NativeAs<QMenu>(menu)->actions()) {
            // An action that is not checkable reads as unchecked.
            entries.push_back({action->text().toStdString(), action->isChecked()});
        }
        return entries;
    }

    std::vector<ErrorBoxSeen> ErrorBoxes() override { return boxes_; }

  private:
    void AnswerErrorBox() {
        // The time dialog is modal too, but is no QMessageBox: the cast gives null and it is left
        // alone.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        const QWidget* owner = box->parentWidget();
        // Recorded before the click, which closes the box; the next timeout then no longer finds
        // it.
        boxes_.push_back({.Caption = box->windowTitle().toStdString(),
                          .Text = box->text().toStdString(),
                          .StopIcon = box->icon() == QMessageBox::Critical,
                          .OkOnly = box->standardButtons() == QMessageBox::Ok,
                          .Owner = owner != nullptr ? owner->window()->windowTitle().toStdString()
                                                    : std::string()});
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }

    QTimer boxWatch_;
    std::vector<ErrorBoxSeen> boxes_;
};

} // namespace

std::unique_ptr<FormsDriver> MakeDriver() {
    return std::make_unique<QtDriver>();
}

int main(int argc, char** argv) {
    // Made before any test, as the driver's constructor starts a timer and Post uses qApp. One
    // application object serves all tests.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
