// The two windows driven as a user drives them, headless: real key and mouse events, the menu's
// commands, the modal dialog. Ticks are driven directly through the ticker's handler.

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

class FormsTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void startupShowsEightMinutesThenCountsDownToZero();
    void menuListsFourCommandsAndKeepsItsCheckMarks();
    void stayOnTopSwitchesKeepTheCountAndThePlace();
    void setTimePausesAndRefusesWhatTheRulesRefuse();
    void refusedKeysShowTheDigitsOnlyMessage_data();
    void refusedKeysShowTheDigitsOnlyMessage();
    void textFromTheAccessibilityInterfaceIsJudgedLikeTyping_data();
    void textFromTheAccessibilityInterfaceIsJudgedLikeTyping();
    void savingEmptySecondsShowsTheDefaultsThenSaves();
    void savingFiveMinutesThirtyShowsItAtTheNextTick();
    void closingWithoutSavingResumesFromTheSameSecond();
    void restartUsesTheDialogsCurrentTexts();
    void restartWithEmptySecondsReportsTheErrorAndChangesNothing();
    void errorBoxIsCaptionedWithTheTitleAndBelongsToTheActiveWindow();
    void defaultsButtonLeavesTheMessageVisible();
    void countUsesAChineseFontWithDigitsOfEqualWidth();
    void countCatchesUpAfterAStallAndEndsExactlyOnZero();

  private:
    static void Type(QWidget* widget, const QString& keys) { QTest::keyClicks(widget, keys); }

    TimerWindows windows_;
};

void FormsTest::init() {
    windows_.Start();
}

void FormsTest::cleanup() {
    windows_.Stop();
}

void FormsTest::startupShowsEightMinutesThenCountsDownToZero() {
    QCOMPARE(Form1->windowTitle(), "倒计时");
    QCOMPARE(Form2->windowTitle(), "时间设定");
    QCOMPARE(Shown(), "08 : 00");
    QVERIFY(Form1->Timer1->Enabled());
    QCOMPARE(Form1->Timer1->Interval(), 1000);
    QVERIFY(!Form2->isVisible());
    QCOMPARE(Form1->size(), QSize(145 - TForm::FrameWidth, 135 - TForm::FrameHeight));
    QVERIFY(Form1->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!Form1->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!Form1->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(Form1->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!Form1->windowIcon().isNull());

    Tick();
    QCOMPARE(Shown(), "07 : 59");
    for (int i = 0; i < 478; ++i) {
        Tick();
    }
    QCOMPARE(Shown(), "00 : 01");
    QVERIFY(Form1->Timer1->Enabled());
    Tick();
    QCOMPARE(Shown(), "00 : 00");
    QVERIFY(!Form1->Timer1->Enabled());
    QVERIFY(windows_.errors().empty());
}

void FormsTest::menuListsFourCommandsAndKeepsItsCheckMarks() {
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(40, 40),
                                 Form1->mapToGlobal(QPoint(40, 40)));
    QApplication::sendEvent(Form1, &rightClick);
    QTRY_VERIFY(Form1->PopupMenu1->isVisible());
    QStringList captions;
    for (QAction* action : Form1->PopupMenu1->actions()) {
        captions << action->text();
    }
    QCOMPARE(captions, QStringList({"重新计时", "时间设定", "置顶显示", "取消置顶"}));
    Form1->PopupMenu1->hide();

    // The same menu every time, not a new one per click.
    QApplication::sendEvent(Form1, &rightClick);
    QTRY_VERIFY(Form1->PopupMenu1->isVisible());
    QCOMPARE(Form1->findChildren<QMenu*>().size(), 1);
    Form1->PopupMenu1->hide();

    for (TMenuItem* item : {Form1->N2, Form1->N1, Form1->N1, Form1->N2, Form1->N4}) {
        item->trigger();
        QVERIFY(Form1->N1->isChecked());
        QVERIFY(!Form1->N2->isChecked());
        QVERIFY(!Form1->N3->isChecked());
        QVERIFY(!Form1->N4->isChecked());
    }
}

void FormsTest::stayOnTopSwitchesKeepTheCountAndThePlace() {
    Tick();
    const QRect place = Form1->geometry();
    const std::int32_t remaining = Form1->Countdown.Remaining;

    Form1->N2->trigger();
    QVERIFY(!Form1->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(Form1->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint) == false);
    QVERIFY(Form1->isVisible());
    Form1->N1->trigger();
    QVERIFY(Form1->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(Form1->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    Form1->N1->trigger(); // already on top: nothing changes
    QVERIFY(Form1->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QVERIFY(Form1->isVisible());
    QCOMPARE(Form1->geometry(), place);
    QVERIFY(Form1->Timer1->Enabled());
    QCOMPARE(Form1->Countdown.Remaining, remaining);
    Tick();
    QCOMPARE(Shown(), "07 : 58");
}

void FormsTest::setTimePausesAndRefusesWhatTheRulesRefuse() {
    InDialog([] {
        QVERIFY(Form2->isVisible());
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!Form2->Label4->isVisible());

        EmptySeconds();
        QVERIFY(!Form2->Label4->isVisible()); // admitted keys show nothing
        Type(Form2->Edit1, "7");
        QCOMPARE(Form2->Edit1->Text(), "7");
        Type(Form2->Edit1, "5");
        QCOMPARE(Form2->Edit1->Text(), "0");
        QVERIFY(Form2->Label4->isVisible());
        QCOMPARE(Form2->Label4->Caption(), "只能是0~59之间");
        // The message label fits its whole text, however long, growing to the right.
        QCOMPARE(Form2->Label4->x(), 144);
        QVERIFY(Form2->Label4->width() >=
                Form2->Label4->fontMetrics().horizontalAdvance("只能是0~59之间"));

        // Keys that only move, delete or change focus never reach the filter.
        Form2->Label4->setVisible(false);
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End}) {
            QTest::keyClick(Form2->Edit1, key);
        }
        QTest::keyClick(Form2->Edit1, Qt::Key_Home);
        QTest::keyClick(Form2->Edit1, Qt::Key_Delete);
        QCOMPARE(Form2->Edit1->Text(), "");
        QVERIFY(!Form2->Label4->isVisible());
        Form2->Edit1->setFocus();
        QTest::keyClick(Form2->Edit1, Qt::Key_Tab);
        QVERIFY(!Form2->Label4->isVisible());

        Form2->Close();
    });
    QVERIFY(Form1->Timer1->Enabled());
    QVERIFY(windows_.errors().empty());
}

void FormsTest::refusedKeysShowTheDigitsOnlyMessage_data() {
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
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(Form2->Edit1, &press);
        QCOMPARE(Form2->Edit1->Text(), "00");
        QVERIFY(Form2->Label4->isVisible());
        QCOMPARE(Form2->Label4->Caption(), "只能输入数字");
        Form2->Close();
    });
    QVERIFY(windows_.errors().empty());
}

void FormsTest::textFromTheAccessibilityInterfaceIsJudgedLikeTyping_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("refused");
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
        Form2->ComboBox1->SetItemIndex(minutes.toInt());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Form2->Edit1);
        QVERIFY(accessible != nullptr && accessible->editableTextInterface() != nullptr);
        accessible->editableTextInterface()->replaceText(0, 2, written);
        QCOMPARE(Form2->Edit1->Text(), refused ? "00" : first.right(2).toStdString());
        QCOMPARE(Form2->Label4->isVisible(), refused);
        if (refused) {
            QCOMPARE(Form2->Label4->Caption(), "只能输入数字");
        }
        QTest::mouseClick(Form2->Button2, Qt::LeftButton);
    });
    Tick();
    QCOMPARE(QString::fromStdString(Shown()), first);
    QVERIFY(windows_.errors().empty());
}

void FormsTest::savingEmptySecondsShowsTheDefaultsThenSaves() {
    InDialog([] {
        QTest::keyClick(Form2->ComboBox1, Qt::Key_Up);
        QCOMPARE(Form2->ComboBox1->Text(), "07");
        EmptySeconds();
        QTest::mouseClick(Form2->Button2, Qt::LeftButton);
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->Label4->Caption(), "时间不能为空");
        QVERIFY(Form2->Label4->isVisible());
        QCOMPARE(Form2->ComboBox1->Text(), "08");
        QCOMPARE(Form2->Edit1->Text(), "00");
        QCOMPARE(Form1->Countdown.Remaining, 480);

        QTest::mouseClick(Form2->Button2, Qt::LeftButton);
    });
    QCOMPARE(Form1->Countdown.Remaining, 481);
    QVERIFY(Form1->Timer1->Enabled());
    Tick();
    QCOMPARE(Shown(), "08 : 00");
}

void FormsTest::savingFiveMinutesThirtyShowsItAtTheNextTick() {
    Tick();
    InDialog([] {
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(Form2->ComboBox1, Qt::Key_Up);
        }
        QCOMPARE(Form2->ComboBox1->Text(), "05");
        EmptySeconds();
        Type(Form2->Edit1, "30");
        QTest::mouseClick(Form2->Button2, Qt::LeftButton);
    });
    QCOMPARE(Shown(), "07 : 59"); // unchanged until the next tick
    Tick();
    QCOMPARE(Shown(), "05 : 30");
    Tick();
    QCOMPARE(Shown(), "05 : 29");
    QVERIFY(!Form2->Label4->isVisible());
}

void FormsTest::closingWithoutSavingResumesFromTheSameSecond() {
    Tick();
    Tick();
    InDialog([] {
        QCOMPARE(Shown(), "07 : 58");
        Form2->close(); // as the title bar's close button does
    });
    QVERIFY(Form1->Timer1->Enabled());
    Tick();
    QCOMPARE(Shown(), "07 : 57");

    // After the end, closing the dialog switches the ticker on again; the count stays at zero.
    Form1->Countdown.Arm(0, 0);
    Tick();
    QVERIFY(!Form1->Timer1->Enabled());
    InDialog([] { Form2->close(); });
    QVERIFY(Form1->Timer1->Enabled());
    Tick();
    QCOMPARE(Shown(), "00 : 00");
    QVERIFY(!Form1->Timer1->Enabled());
}

void FormsTest::restartUsesTheDialogsCurrentTexts() {
    Tick();
    Form1->N4->trigger();
    QCOMPARE(Form1->Countdown.Remaining, 481);
    QVERIFY(Form1->Timer1->Enabled());
    Tick();
    QCOMPARE(Shown(), "08 : 00");

    InDialog([] {
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(Form2->ComboBox1, Qt::Key_Up);
        }
        EmptySeconds();
        Type(Form2->Edit1, "15");
        Form2->close();
    });
    Tick();
    QCOMPARE(Shown(), "07 : 59");
    Form1->N4->trigger();
    Tick();
    QCOMPARE(Shown(), "03 : 15");
}

void FormsTest::restartWithEmptySecondsReportsTheErrorAndChangesNothing() {
    InDialog([] {
        EmptySeconds();
        Form2->close();
    });
    Tick();
    Form1->Timer1->SetEnabled(false);
    Form1->N4->trigger();
    QCOMPARE(windows_.errors(), std::vector<std::string>{"'' is not a valid integer value."});
    QCOMPARE(Form1->Countdown.Remaining, 479);
    QVERIFY(!Form1->Timer1->Enabled());
    QCOMPARE(Shown(), "07 : 59");
}

void FormsTest::errorBoxIsCaptionedWithTheTitleAndBelongsToTheActiveWindow() {
    Application->OnException = nullptr;
    InDialog([] {
        EmptySeconds();
        // Code page 936 bytes D8 D8: both admitted, so the character gets in and fails to convert.
        QString caption, text, owner;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QTimer::singleShot(0, Form2, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            owner = box->parentWidget() ? box->parentWidget()->objectName() : QString();
            box->button(QMessageBox::Ok)->click();
        });
        TypeText(Form2->Edit1, "刎");
        QCOMPARE(caption, "答辩计时用");
        QCOMPARE(text, "'刎' is not a valid integer value.");
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(owner, "Form2");
        QCOMPARE(Form2->Edit1->Text(), "刎"); // the text stays in the box
        Form2->close();
    });
}

void FormsTest::defaultsButtonLeavesTheMessageVisible() {
    InDialog([] {
        Type(Form2->Edit1, "x");
        QVERIFY(Form2->Label4->isVisible());
        QTest::keyClick(Form2->ComboBox1, Qt::Key_Down);
        EmptySeconds();
        Type(Form2->Edit1, "7");
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QCOMPARE(Form2->ComboBox1->Text(), "08");
        QCOMPARE(Form2->Edit1->Text(), "00");
        QVERIFY(Form2->Label4->isVisible());
        QCOMPARE(Form2->Label4->Caption(), "只能输入数字");
        Form2->close();
    });
    // Opening the dialog again hides the message.
    InDialog([] {
        QVERIFY(!Form2->Label4->isVisible());
        QCOMPARE(Form2->Edit1->Text(), "00");
        Form2->close();
    });
}

void FormsTest::countUsesAChineseFontWithDigitsOfEqualWidth() {
    const QFontMetrics metrics(Form1->Label4->font());
    const int width = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char(digit)), width);
    }
    QCOMPARE(QFontInfo(Form1->Label4->font()).pixelSize(), 21);
    QCOMPARE(QFontInfo(Form2->Label1->font()).pixelSize(), 19);
    // Every Chinese text of both windows has glyphs in the font actually used.
    for (const QWidget* widget :
         {static_cast<QWidget*>(Form1->Label1), static_cast<QWidget*>(Form2->Label1),
          static_cast<QWidget*>(Form2->Button2)}) {
        const QString family = QFontInfo(widget->font()).family();
        QVERIFY2(family == "AR PL UMing CN" || family.startsWith("Noto Serif CJK"),
                 qPrintable(family));
    }
}

void FormsTest::countCatchesUpAfterAStallAndEndsExactlyOnZero() {
    using namespace std::chrono_literals;
    TickSchedule::Duration now = 0ms;
    Form1->Timer1->SetEnabled(false);
    Form1->Timer1->SetClock([&] { return now; });
    Form1->Timer1->SetInterval(20); // short periods, so the test does not wait whole seconds
    Form1->Timer1->SetEnabled(true);

    now = 20ms * 3 + 5ms;
    QTRY_COMPARE(Shown(), "07 : 57");
    Form1->Countdown.Arm(0, 2); // three ticks to go, ten periods pass
    now += 20ms * 10;
    QTRY_VERIFY(!Form1->Timer1->Enabled());
    QCOMPARE(Shown(), "00 : 00");
    QCOMPARE(Form1->Countdown.Remaining, 0);
}

QTEST_MAIN(FormsTest)
#include "FormsTest.moc"
