// Qt details of the two windows, headless: flags, fonts, which keys reach the key filter, the Qt
// message box. The roads a user takes are in the one forms suite (forms/FormsRoads.cpp). Ticks
// are driven directly through the ticker's handler.

#include "TimerWindows.h"

#include "CountdownState.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Qt Test finds the private slots by itself and runs them in declaration order, with init() before
// and cleanup() after each. A slot ending in _data fills the table for the slot of the same name,
// which then runs once per row.
class FormsTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void startupGivesTheLaidOutSizeTheIconAndOneSecondTicks();
    void menuIsBuiltOnceAndChoosingKeepsTheMarks();
    void dialogWidgetsComeAfterTheFirstFrame();
    void dialogWidgetsComeAtOnceWhenAskedFor();
    void setTimePausesAndRefusesWhatTheRulesRefuse();
    void refusedKeysShowTheDigitsOnlyMessage_data();
    void refusedKeysShowTheDigitsOnlyMessage();
    void textFromTheAccessibilityInterfaceIsJudgedLikeTyping_data();
    void textFromTheAccessibilityInterfaceIsJudgedLikeTyping();
    void savingEmptySecondsShowsTheDefaultsThenSaves();
    void errorBoxIsCaptionedWithTheTitleAndBelongsToTheActiveWindow();
    void countUsesAChineseFontWithDigitsOfEqualWidth();
    void countCatchesUpAfterAStallAndEndsExactlyOnZero();

  private:
    // keyClicks sends one press and release per character and handles Latin characters only, so
    // the Chinese character further down goes in through TypeText.
    static void Type(QWidget* widget, const QString& keys) { QTest::keyClicks(widget, keys); }

    // Shared by all tests. Two of them stop it themselves and build their own application, and
    // cleanup() then stops it a second time, so Stop() has to bear being called when already
    // stopped.
    TimerWindows windows_;
};

// Runs before each data row as well as before each plain test, so a row does not build on the
// windows the row before it has used.
void FormsTest::init() {
    windows_.Start();
}

void FormsTest::cleanup() {
    windows_.Stop();
}

void FormsTest::startupGivesTheLaidOutSizeTheIconAndOneSecondTicks() {
    // 145 by 135 counts the window frame, while QWidget::size() leaves it out, so the frame
    // constants come off first.
    QCOMPARE(QtOf(Form1)->size(), QSize(145 - TForm::FrameWidth, 135 - TForm::FrameHeight));
    QVERIFY(!QtOf(Form1)->windowIcon().isNull());
    QVERIFY(Form1->Timer1->Enabled());
    QCOMPARE(Form1->Timer1->Interval(), 1000);
    // Qt's default coarse timer may be off by 5 percent, which is 50 ms on a period of 1000 ms.
    QCOMPARE(QtOf(Form1->Timer1)->timerType(), Qt::PreciseTimer);
    // Until shown, the window's flags are the widget's; they say the same as the roads read.
    QVERIFY(QtOf(Form1)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!QtOf(Form1)->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(QtOf(Form2)->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QCOMPARE(QtOf(Form2)->parentWidget(), QtOf(Form1)); // owned, so kept above the countdown
}

void FormsTest::menuIsBuiltOnceAndChoosingKeepsTheMarks() {
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(40, 40),
                                 QtOf(Form1)->mapToGlobal(QPoint(40, 40)));
    // The same menu every time, not a new one per click.
    QApplication::sendEvent(QtOf(Form1), &rightClick);
    // The menu may open only after the event has been handled, so this keeps the event loop
    // running until it shows.
    QTRY_VERIFY(QtOf(Form1->PopupMenu1)->isVisible());
    // The search covers the whole widget tree under the window, so a second menu built beside the
    // first would make the count 2.
    QCOMPARE(QtOf(Form1)->findChildren<QMenu*>().size(), 1);
    QtOf(Form1->PopupMenu1)->hide();

    // Triggering a checkable action flips its mark. N1 comes twice in this list, so a flipped mark
    // would be back in place at the end; that is why the marks are compared after each trigger.
    for (TMenuItem* item : {Form1->N2, Form1->N1, Form1->N1, Form1->N2, Form1->N4}) {
        QtOf(item)->trigger();
        QVERIFY(QtOf(Form1->N1)->isChecked());
        QVERIFY(!QtOf(Form1->N2)->isChecked());
        QVERIFY(!QtOf(Form1->N3)->isChecked());
        QVERIFY(!QtOf(Form1->N4)->isChecked());
    }
}

namespace {

// Goes through Qt's own list of widgets instead of asking the form, because asking a form for a
// widget can build it and so spoil the answer.
bool AnyWidgetNamed(const QString& name) {
    for (const QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == name) {
            return true;
        }
    }
    return false;
}

} // namespace

// The first frame waits for nothing it does not show: the hidden dialog's widgets are built once
// the countdown window has been drawn, by themselves, complete and in their order.
void FormsTest::dialogWidgetsComeAfterTheFirstFrame() {
    windows_.Stop(); // started afresh here, to watch the start-up
    RecordingApplication application;
    Application->Initialize();
    // Form1 has to come first: Form2's window gets Form1's as its parent.
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    // The unbuilt state must be checked before Show(), since the wait for the exposed window below
    // runs the event loop, and the dialog may be built during that wait.
    QVERIFY(!Form2->NativeMade());
    QVERIFY(!Form2->Edit1->NativeMade());
    QVERIFY(!AnyWidgetNamed("Edit1"));
    QVERIFY(Form1->NativeMade());

    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtOf(Form1)));
    QTRY_VERIFY(Form2->NativeMade());
    QVERIFY(Form2->Button2->NativeMade());
    QVERIFY(AnyWidgetNamed("Edit1"));
    QCOMPARE(QtOf(Form2)->windowTitle(), "时间设定");
    QCOMPARE(QtOf(Form2)->parentWidget(), QtOf(Form1));
    QVERIFY(!QtOf(Form2)->isVisible());
    QCOMPARE(QtOf(Form2->Edit1)->text(), "00");
    QCOMPARE(QtOf(Form2->ComboBox1)->currentText(), "08");
    // The dialog is still hidden, so isVisible() would be false for every child. isVisibleTo()
    // tells whether the label would appear once the dialog does.
    QVERIFY(!QtOf(Form2->Label4)->isVisibleTo(QtOf(Form2)));
    // The focus chain is the Tab order: minutes, then seconds, then the first button.
    QCOMPARE(QtOf(Form2->ComboBox1)->nextInFocusChain(), QtOf(Form2->Edit1));
    QCOMPARE(QtOf(Form2->Edit1)->nextInFocusChain(), QtOf(Form2->Button1));
    QCOMPARE(QFontInfo(QtOf(Form2->Label1)->font()).pixelSize(), 19);
    QVERIFY(application.errors.empty());
    // The global pointers are cleared before the local application goes out of scope and before
    // cleanup() runs, so neither meets forms of this test through them.
    Form1 = nullptr;
    Form2 = nullptr;
}

// Whatever the program asks of a waiting widget it gets at once: the widget is built then.
void FormsTest::dialogWidgetsComeAtOnceWhenAskedFor() {
    windows_.Stop();
    RecordingApplication application;
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    // Nothing in this test waits on the event loop, so the widgets found below come from the
    // question itself and not from the building that follows the first frame.
    QVERIFY(!Form2->NativeMade());
    // Reading the text of one box is enough to build the whole dialog, as the next check shows.
    QCOMPARE(Form2->Edit1->Text(), "00");
    QVERIFY(Form2->NativeMade());
    QCOMPARE(Form2->ComboBox1->Text(), "08");
    QVERIFY(!Form2->Label4->Visible());
    QVERIFY(application.errors.empty());
    Form1 = nullptr;
    Form2 = nullptr;
}

void FormsTest::setTimePausesAndRefusesWhatTheRulesRefuse() {
    // A failed check inside the lambda returns from the lambda only, so the checks after InDialog
    // still run.
    InDialog([] {
        QVERIFY(QtOf(Form2)->isVisible());
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!QtOf(Form2->Label4)->isVisible());

        EmptySeconds();
        QVERIFY(!QtOf(Form2->Label4)->isVisible()); // admitted keys show nothing
        // 7 is taken as it is; the 5 then makes 75, which is above 59, so the box turns to 0 and
        // the message appears.
        Type(QtOf(Form2->Edit1), "7");
        QCOMPARE(Form2->Edit1->Text(), "7");
        Type(QtOf(Form2->Edit1), "5");
        QCOMPARE(Form2->Edit1->Text(), "0");
        QVERIFY(QtOf(Form2->Label4)->isVisible());
        QCOMPARE(Form2->Label4->Caption(), "只能是0~59之间");
        // The message label fits its whole text, however long, growing to the right.
        QCOMPARE(QtOf(Form2->Label4)->x(), 144);
        QVERIFY(QtOf(Form2->Label4)->width() >=
                QtOf(Form2->Label4)->fontMetrics().horizontalAdvance("只能是0~59之间"));

        // Keys that only move, delete or change focus never reach the filter.
        QtOf(Form2->Label4)->setVisible(false);
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End}) {
            QTest::keyClick(QtOf(Form2->Edit1), key);
        }
        // The box holds the single character 0 here, so Home and one Delete leave it empty.
        QTest::keyClick(QtOf(Form2->Edit1), Qt::Key_Home);
        QTest::keyClick(QtOf(Form2->Edit1), Qt::Key_Delete);
        QCOMPARE(Form2->Edit1->Text(), "");
        QVERIFY(!QtOf(Form2->Label4)->isVisible());
        QtOf(Form2->Edit1)->setFocus();
        QTest::keyClick(QtOf(Form2->Edit1), Qt::Key_Tab);
        QVERIFY(!QtOf(Form2->Label4)->isVisible());

        Form2->Close();
    });
    // Closing without saving sets the countdown going again too.
    QVERIFY(Form1->Timer1->Enabled());
    QVERIFY(windows_.errors().empty());
}

void FormsTest::refusedKeysShowTheDigitsOnlyMessage_data() {
    // The rows must stream exactly the column types, as Qt Test does not convert between them.
    // Hence the int() around the key codes and the QFlags type around a single modifier.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << "a";
    QTest::newRow("blank") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << " ";
    QTest::newRow("minus") << int(Qt::Key_Minus) << Qt::KeyboardModifiers() << "-";
    QTest::newRow("full stop") << int(Qt::Key_Period) << Qt::KeyboardModifiers() << ".";
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "\r";
    QTest::newRow("Chinese") << int(Qt::Key_unknown) << Qt::KeyboardModifiers() << "五";
    QTest::newRow("not in code page 936")
        << int(Qt::Key_unknown) << Qt::KeyboardModifiers() << "한";
}

void FormsTest::refusedKeysShowTheDigitsOnlyMessage() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    InDialog([&] {
        QGuiApplication::clipboard()->setText("7"); // Ctrl+V is a refused key, not a paste
        // Built by hand because the text has to be free of the key code: the Chinese and Korean
        // rows have no key of their own and are known by their text alone.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(QtOf(Form2->Edit1), &press);
        QCOMPARE(Form2->Edit1->Text(), "00");
        QVERIFY(QtOf(Form2->Label4)->isVisible());
        QCOMPARE(Form2->Label4->Caption(), "只能输入数字");
        Form2->Close();
    });
    QVERIFY(windows_.errors().empty());
}

void FormsTest::textFromTheAccessibilityInterfaceIsJudgedLikeTyping_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("refused");
    // The count shown by the first tick after saving. Its last two characters are also what the
    // box must hold when the text is taken: 305 is cut to 30, giving 08 : 30.
    QTest::addColumn<QString>("first");
    QTest::newRow("letters") << "08"
                             << "ab" << true << "08 : 00";
    QTest::newRow("minus five") << "08"
                                << "-5" << true << "08 : 00";
    QTest::newRow("minus nine with no minutes") << "00"
                                                << "-9" << true << "00 : 00";
    QTest::newRow("plus sign") << "08"
                               << "+7" << true << "08 : 00";
    QTest::newRow("digits then letters") << "08"
                                         << "12abc" << true << "08 : 00";
    QTest::newRow("digits") << "08"
                            << "30" << false << "08 : 30";
    QTest::newRow("too many digits") << "08"
                                     << "305" << false << "08 : 30";
}

// What a screen reader or voice control writes into the seconds box, through Qt's accessibility
// interface as AT-SPI reaches it, is taken only when typing could have given it.
void FormsTest::textFromTheAccessibilityInterfaceIsJudgedLikeTyping() {
    QFETCH(QString, minutes);
    QFETCH(QString, written);
    QFETCH(bool, refused);
    QFETCH(QString, first);
    InDialog([&] {
        // The list of minutes starts at 00, so the item's index is the number of minutes.
        Form2->ComboBox1->SetItemIndex(minutes.toInt());
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(QtOf(Form2->Edit1));
        QVERIFY(accessible != nullptr && accessible->editableTextInterface() != nullptr);
        // Replaces both characters of the initial 00 in one go, so the text is judged as a whole
        // and a refusal leaves 00 standing.
        accessible->editableTextInterface()->replaceText(0, 2, written);
        QCOMPARE(Form2->Edit1->Text(), refused ? "00" : first.right(2).toStdString());
        QCOMPARE(QtOf(Form2->Label4)->isVisible(), refused);
        if (refused) {
            QCOMPARE(Form2->Label4->Caption(), "只能输入数字");
        }
        // Saved in the refused rows too, which shows that the old 00 is what reaches the
        // countdown.
        QTest::mouseClick(QtOf(Form2->Button2), Qt::LeftButton);
    });
    Tick();
    QCOMPARE(QString::fromStdString(Shown()), first);
    QVERIFY(windows_.errors().empty());
}

void FormsTest::savingEmptySecondsShowsTheDefaultsThenSaves() {
    InDialog([] {
        // Moves the minutes off their default, so that finding 08 again below proves a reset.
        QTest::keyClick(QtOf(Form2->ComboBox1), Qt::Key_Up);
        QCOMPARE(Form2->ComboBox1->Text(), "07");
        EmptySeconds();
        QTest::mouseClick(QtOf(Form2->Button2), Qt::LeftButton);
        QVERIFY(QtOf(Form2)->isVisible());
        QCOMPARE(Form2->Label4->Caption(), "时间不能为空");
        QVERIFY(QtOf(Form2->Label4)->isVisible());
        QCOMPARE(Form2->ComboBox1->Text(), "08");
        QCOMPARE(Form2->Edit1->Text(), "00");
        // The first click saves nothing: 8 minutes are still 480 seconds.
        QCOMPARE(Form1->Countdown.Remaining, 480);

        QTest::mouseClick(QtOf(Form2->Button2), Qt::LeftButton);
    });
    // Saving stores one second more than the time set, 8 * 60 + 0 + 1 = 481, so the first tick
    // shows 08 : 00 and not 07 : 59.
    QCOMPARE(Form1->Countdown.Remaining, 481);
    QVERIFY(Form1->Timer1->Enabled());
    Tick();
    QCOMPARE(Shown(), "08 : 00");
}

void FormsTest::errorBoxIsCaptionedWithTheTitleAndBelongsToTheActiveWindow() {
    // Without a handler the error ends in the message box, which is what this test reads.
    Application->OnException = nullptr;
    InDialog([] {
        EmptySeconds();
        // Code page 936 bytes D8 D8: both admitted, so the character gets in and fails to convert.
        QString caption, text, owner;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        // Must be queued before the typing: the modal box holds up TypeText until it is closed,
        // and this runs inside the box's own event loop. The values are copied out because the box
        // is gone by the time they are compared.
        QTimer::singleShot(0, QtOf(Form2), [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            owner = box->parentWidget() ? box->parentWidget()->objectName() : QString();
            box->button(QMessageBox::Ok)->click();
        });
        TypeText(QtOf(Form2->Edit1), "刎");
        QCOMPARE(caption, "答辩计时用");
        QCOMPARE(text, "'刎' is not a valid integer value.");
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(owner, "Form2");
        QCOMPARE(Form2->Edit1->Text(), "刎"); // the text stays in the box
        QtOf(Form2)->close();
    });
}

void FormsTest::countUsesAChineseFontWithDigitsOfEqualWidth() {
    const QFontMetrics metrics(QtOf(Form1->Label4)->font());
    const int width = metrics.horizontalAdvance(QLatin1Char('0'));
    // Digits of unequal width would make the count shift sideways as it changes.
    for (char digit = '1'; digit <= '9'; ++digit) {
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char(digit)), width);
    }
    QCOMPARE(QFontInfo(QtOf(Form1->Label4)->font()).pixelSize(), 21);
    QCOMPARE(QFontInfo(QtOf(Form2->Label1)->font()).pixelSize(), 19);
    // Every Chinese text of both windows has glyphs in the font actually used.
    for (const QWidget* widget :
         {static_cast<QWidget*>(QtOf(Form1->Label1)), static_cast<QWidget*>(QtOf(Form2->Label1)),
          static_cast<QWidget*>(QtOf(Form2->Button2))}) {
        const QString family = QFontInfo(widget->font()).family();
        // The Noto families carry a region ending such as SC, so only the start of the name is
        // compared.
        QVERIFY2(family == "AR PL UMing CN" || family.startsWith("Noto Serif CJK"),
                 qPrintable(family));
    }
}

void FormsTest::countCatchesUpAfterAStallAndEndsExactlyOnZero() {
    using namespace std::chrono_literals;
    TickSchedule::Duration now = 0ms;
    // The clock and the period are changed while the timer is off, so that counting starts afresh
    // from the test's own zero.
    Form1->Timer1->SetEnabled(false);
    Form1->Timer1->SetClock([&] { return now; });
    Form1->Timer1->SetInterval(20); // short periods, so the test does not wait whole seconds
    Form1->Timer1->SetEnabled(true);

    // 65 ms hold three whole periods of 20 ms, and the odd 5 ms give no fourth tick: 480 - 3 = 477
    // seconds, shown as 07 : 57.
    now = 20ms * 3 + 5ms;
    QTRY_COMPARE(Shown(), "07 : 57");
    // As with saving, one second is added: 0 minutes and 2 seconds make 3.
    Form1->Countdown.Arm(0, 2); // three ticks to go, ten periods pass
    now += 20ms * 10;
    // The count itself switches the timer off at zero, so the seven periods left over must not
    // take Remaining below 0.
    QTRY_VERIFY(!Form1->Timer1->Enabled());
    QCOMPARE(Shown(), "00 : 00");
    QCOMPARE(Form1->Countdown.Remaining, 0);
}

// Supplies main() with a QApplication. The generated file is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(FormsTest)
#include "FormsTest.moc"
