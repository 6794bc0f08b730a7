// The component layer's own promises: how keys become key codes, how pasted text is filtered,
// the ticker's switch, and how failures reach the error box.

#include "Vcl.h"
#include "QtOf.h"
#include "QtStdCtrls.h"
#include "RecordingApplication.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

class VclTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void errorBoxTextEndsWithOneFullStop();
    void handlerFailuresReachTheErrorBoxAndTheProgramGoesOn();
    void keysBecomeTheCodesTheyType();
    void textArrivingWithoutTypingIsTakenWholeOrNotAtAll();
    void timerSwitchKeepsARunningPeriodAndStopsAtOnce();
    void timerDeliversEveryPeriodThatEndedWhileStalled();

  private:
    std::unique_ptr<RecordingApplication> application_;
};

void VclTest::init() {
    application_ = std::make_unique<RecordingApplication>();
}

void VclTest::cleanup() {
    application_.reset();
}

void VclTest::errorBoxTextEndsWithOneFullStop() {
    const std::pair<std::string, std::string> cases[] = {
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"done.", "done."},
        {"ends in a dash -", "ends in a dash -"}, // '-' sorts before '.'
        {"ends in a slash/", "ends in a slash/."},
        {"时间", "时间."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        QCOMPARE(ErrorBoxText(message), shown);
    }
}

void VclTest::handlerFailuresReachTheErrorBoxAndTheProgramGoesOn() {
    std::function<void()> throwsStd = [] { throw std::runtime_error("broken"); };
    std::function<void()> throwsOther = [] { throw 42; };
    QVERIFY(!CallHandler(throwsStd));
    QVERIFY(!CallHandler(throwsOther));
    QVERIFY(CallHandler(std::function<void()>{}));
    QCOMPARE(application_->errors, (std::vector<std::string>{"broken.", ""}));

    // A ticker whose handler fails keeps ticking.
    TTimer timer(nullptr, "timer", 10, true);
    int ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        throw std::runtime_error("tick");
    };
    QTRY_VERIFY(ticks >= 3);
    QVERIFY(timer.Enabled());
    QCOMPARE(application_->errors.back(), "tick.");
}

void VclTest::keysBecomeTheCodesTheyType() {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::optional<QByteArray> codes;
    };
    const Case cases[] = {
        {Qt::Key_5, Qt::NoModifier, "5", QByteArray("5")},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", QByteArray("\b")},
        {Qt::Key_Backspace, Qt::NoModifier, "", QByteArray("\b")},
        {Qt::Key_C, Qt::ControlModifier, "\x03", QByteArray("\x03")},
        {Qt::Key_C, Qt::ControlModifier, "c", QByteArray("\x03")},
        {Qt::Key_Return, Qt::NoModifier, "\r", QByteArray("\r")},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", QByteArray("\x1b")},
        {Qt::Key_unknown, Qt::NoModifier, "刎", QByteArray("\xD8\xD8")},
        {Qt::Key_unknown, Qt::NoModifier, "分", QByteArray("\xB7\xD6")},
        {Qt::Key_unknown, Qt::NoModifier, "€", QByteArray("\x80")},
        {Qt::Key_unknown, Qt::NoModifier, "한", QByteArray("?")},
        {Qt::Key_Tab, Qt::NoModifier, "\t", std::nullopt},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", std::nullopt},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", std::nullopt},
        {Qt::Key_Left, Qt::NoModifier, "", std::nullopt},
        {Qt::Key_Home, Qt::NoModifier, "", std::nullopt},
        {Qt::Key_Left, Qt::ControlModifier, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QCOMPARE(TypedKeyCodes(event), c.codes);
    }
}

void VclTest::textArrivingWithoutTypingIsTakenWholeOrNotAtAll() {
    TForm window(nullptr);
    TEdit edit(&window, {.Name = "edit", .Bounds = {0, 0, 80, 27}, .Text = "", .MaxLength = 2});
    std::vector<char> seen;
    int refusals = 0;
    int changes = 0;
    edit.OnKeyPress = [&](char& key) {
        seen.push_back(key);
        if (key < '0' || key > '9') {
            key = 0;
            ++refusals;
        }
    };
    edit.OnChange = [&] { ++changes; };

    struct Case {
        QString pasted;
        QString before;
        QString after;
        bool refused;
    };
    const Case cases[] = {
        {"42", "", "42", false}, {"1a", "", "", true},    {"7", "", "7", false},
        {"五", "3", "3", true},  {"\b", "3", "3", true},  {"4\n", "", "", true},
        {" 5", "", "", true},    {"9", "1", "19", false},
    };
    for (const Case& c : cases) {
        edit.SetText(c.before.toStdString());
        QtOf(&edit)->end(false);
        refusals = 0;
        const int changesBefore = changes;
        QGuiApplication::clipboard()->setText(c.pasted);
        QtOf(&edit)->paste();
        QCOMPARE(QtOf(&edit)->text(), c.after);
        QCOMPARE(changes - changesBefore, c.after == c.before ? 0 : 1);
        QCOMPARE(refusals, c.refused ? 1 : 0); // the first refused character ends the check
    }

    // The program's own texts are not filtered, and changes made by it are reported too.
    const int changesBefore = changes;
    seen.clear();
    edit.SetText("ab");
    QCOMPARE(edit.Text(), "ab");
    QCOMPARE(changes - changesBefore, 1);
    QVERIFY(seen.empty());
}

void VclTest::timerSwitchKeepsARunningPeriodAndStopsAtOnce() {
    TTimer timer(nullptr, "timer", 1000, true);
    QVERIFY(timer.Enabled());
    QCOMPARE(QtOf(&timer)->timerType(), Qt::PreciseTimer);
    QTest::qWait(600);
    timer.SetEnabled(true); // running: the period must not restart
    QVERIFY(QtOf(&timer)->remainingTime() <= 450);

    timer.SetEnabled(false);
    QVERIFY(!timer.Enabled());
    timer.SetEnabled(true); // off: a fresh period starts
    QVERIFY(QtOf(&timer)->remainingTime() > 500);

    timer.SetInterval(20);
    timer.SetEnabled(false);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetEnabled(true);
    QTRY_VERIFY(ticks >= 2);
    timer.SetEnabled(false);
    const int stoppedAt = ticks;
    QTest::qWait(100);
    QCOMPARE(ticks, stoppedAt);
}

void VclTest::timerDeliversEveryPeriodThatEndedWhileStalled() {
    using namespace std::chrono_literals;
    TickSchedule::Duration now = 0ms;
    TTimer timer(nullptr, "timer", 20, false);
    timer.SetClock([&] { return now; });
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetEnabled(true);

    now = 19500us; // half a millisecond before the first period ends: taken at this wake-up
    QTRY_COMPARE(ticks, 1);

    now = 70ms; // two and a half more periods pass while nothing is delivered
    QTRY_COMPARE(ticks, 3);
    QTest::qWait(60); // no tick without time passing on the ticker's clock
    QCOMPARE(ticks, 3);

    // A handler that switches the ticker off stops the periods still due.
    timer.OnTimer = [&] {
        if (++ticks == 5) {
            timer.SetEnabled(false);
        }
    };
    now = 200ms;
    QTRY_VERIFY(!timer.Enabled());
    QTest::qWait(60);
    QCOMPARE(ticks, 5);
}

QTEST_MAIN(VclTest)
#include "VclTest.moc"
