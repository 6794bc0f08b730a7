// The component layer's own promises: how keys become key codes, how pasted text is filtered,
// the ticker's switch, how failures reach the error box, and what closing a form does.

#include "Vcl.h"
#include "QtOf.h"
#include "QtStdCtrls.h"
#include "RecordingApplication.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

class VclTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void nativePartsAreMadeWhenFirstNeededOwnerFirst();
    void aNativePartThatFailsIsTriedAgainWhenNeededAgain();
    void errorBoxTextEndsWithOneFullStop_data();
    void errorBoxTextEndsWithOneFullStop();
    void handlerFailuresReachTheErrorBoxAndTheProgramGoesOn();
    void aFailingCloseKeepsTheFormOpenAndAnotherEndsWhatItRan_data();
    void aFailingCloseKeepsTheFormOpenAndAnotherEndsWhatItRan();
    void keysBecomeTheCodesTheyType_data();
    void keysBecomeTheCodesTheyType();
    void textArrivingWithoutTypingIsTakenWholeOrNotAtAll_data();
    void textArrivingWithoutTypingIsTakenWholeOrNotAtAll();
    void textLongerThanTheBoxKeepsItsFirstCharacters_data();
    void textLongerThanTheBoxKeepsItsFirstCharacters();
    void clipboardKeysPasteCopyAndCutUnderTheRules_data();
    void clipboardKeysPasteCopyAndCutUnderTheRules();
    void undoBringsBackTheTextBeforeTheLastEditUnderTheRules();
    void theProgramsOwnTextsAreNotFiltered();
    void timerSwitchKeepsARunningPeriodAndStopsAtOnce();
    void timerDeliversEveryPeriodThatEndedWhileStalled();
    void timerRestartedByItsHandlerDropsTheEarlierRunsPeriods_data();
    void timerRestartedByItsHandlerDropsTheEarlierRunsPeriods();

  private:
    std::unique_ptr<RecordingApplication> application_;
};

void VclTest::init() {
    application_ = std::make_unique<RecordingApplication>();
}

void VclTest::cleanup() {
    application_.reset();
}

namespace {

// A component that notes when its native part is made; a "form" waits for its own need.
class Probe : public TComponent {
  public:
    Probe(TComponent* owner, std::string_view name, std::vector<std::string>& made,
          bool form = false, int failures = 0)
        : TComponent(owner, name), form_(form), failures_(failures) {
        MakeWhenNeeded([this, &made] {
            if (failures_ > 0) {
                --failures_;
                throw std::runtime_error("cannot make " + Name());
            }
            made.push_back(Name());
            return MakeNative(new QObject);
        });
    }

  private:
    bool MadeWithOwner() const override { return !form_; }

    bool form_;
    int failures_;
};

} // namespace

// Asking for a component's native part makes its owner's first, and making an owner makes its
// components in the order they were created, except the forms it owns, which wait for their own
// need; a component created on an owner that is made already is made at once.
void VclTest::nativePartsAreMadeWhenFirstNeededOwnerFirst() {
    std::vector<std::string> made;
    Probe main(nullptr, "main", made);
    auto* label = new Probe(&main, "label", made);
    auto* dialog = new Probe(&main, "dialog", made, true);
    auto* edit = new Probe(dialog, "edit", made);
    new Probe(dialog, "button", made);
    new Probe(&main, "menu", made);
    QVERIFY(made.empty());
    QVERIFY(!label->NativeMade());

    QVERIFY(edit->Native() != nullptr);
    QCOMPARE(made, (std::vector<std::string>{"main", "label", "menu", "dialog", "edit", "button"}));

    auto* later = new Probe(dialog, "later", made);
    QVERIFY(later->NativeMade());
    auto* laterForm = new Probe(&main, "later form", made, true);
    QVERIFY(!laterForm->NativeMade());
    QCOMPARE(made.back(), "later");
}

void VclTest::aNativePartThatFailsIsTriedAgainWhenNeededAgain() {
    std::vector<std::string> made;
    Probe main(nullptr, "main", made);
    auto* dialog = new Probe(&main, "dialog", made, true, 1);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, dialog->Native());
    QVERIFY(!dialog->NativeMade());
    QVERIFY(dialog->Native() != nullptr);
    QCOMPARE(made, (std::vector<std::string>{"main", "dialog"}));
}

void VclTest::errorBoxTextEndsWithOneFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no full stop") << "'' is not a valid integer value"
                                  << "'' is not a valid integer value.";
    QTest::newRow("full stop") << "done."
                               << "done.";
    QTest::newRow("dash sorts before full stop") << "ends in a dash -"
                                                 << "ends in a dash -";
    QTest::newRow("slash") << "ends in a slash/"
                           << "ends in a slash/.";
    QTest::newRow("Chinese") << "时间"
                             << "时间.";
    QTest::newRow("empty") << ""
                           << "";
}

void VclTest::errorBoxTextEndsWithOneFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(ErrorBoxText(message.toStdString())), shown);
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

void VclTest::aFailingCloseKeepsTheFormOpenAndAnotherEndsWhatItRan_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("byTitleBar");
    for (const char* shown : {"owned, shown", "owned, modal", "main, running the program"}) {
        QTest::addRow("%s, by Close", shown) << shown << false;
        QTest::addRow("%s, by the title bar", shown) << shown << true;
    }
}

// The first close fails in OnClose: the form stays open, and a modal loop or the program's run
// goes on. The second, a moment later, hides the form and ends what it ran.
void VclTest::aFailingCloseKeepsTheFormOpenAndAnotherEndsWhatItRan() {
    QFETCH(QString, shown);
    QFETCH(bool, byTitleBar);
    TForm* mainForm = nullptr;
    Application->CreateForm(mainForm);
    TForm* ownedForm = nullptr;
    Application->CreateForm(ownedForm);
    TForm* form = shown.startsWith("main") ? mainForm : ownedForm;

    int closes = 0;
    form->OnClose = [&] {
        if (++closes == 1) {
            throw std::runtime_error("not now");
        }
    };
    const auto close = [&] {
        if (byTitleBar) {
            QtOf(form)->windowHandle()->close(); // what the window manager's close button asks
        } else {
            form->Close();
        }
    };
    bool openAfterFailedClose = false;
    QObject steps; // the steps still waiting go with it, should a check below fail
    const auto closeTwice = [&] {
        close();
        openAfterFailedClose = QtOf(form)->isVisible();
        QTimer::singleShot(0, &steps, close);
    };

    if (shown == "owned, shown") {
        form->Show();
        closeTwice();
        QTRY_COMPARE(closes, 2);
    } else if (shown == "owned, modal") {
        QTimer::singleShot(0, &steps, closeTwice);
        form->ShowModal(); // returns once its loop ends
    } else {
        QTimer::singleShot(0, &steps, closeTwice);
        Application->Run(); // returns once the run ends
    }
    QVERIFY(openAfterFailedClose);
    QCOMPARE(closes, 2);
    QVERIFY(!QtOf(form)->isVisible());
    QCOMPARE(application_->errors, (std::vector<std::string>{"not now."}));
}

using Codes = std::optional<QByteArray>;
Q_DECLARE_METATYPE(Codes)

void VclTest::keysBecomeTheCodesTheyType_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Codes>("codes");
    const auto row = [](const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers,
                        const QString& text, Codes codes) {
        QTest::newRow(name) << int(key) << modifiers << text << codes;
    };
    row("digit", Qt::Key_5, Qt::NoModifier, "5", QByteArray("5"));
    row("backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", QByteArray("\b"));
    row("backspace without text", Qt::Key_Backspace, Qt::NoModifier, "", QByteArray("\b"));
    row("Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03", QByteArray("\x03"));
    row("Ctrl+C with its letter", Qt::Key_C, Qt::ControlModifier, "c", QByteArray("\x03"));
    row("Enter", Qt::Key_Return, Qt::NoModifier, "\r", QByteArray("\r"));
    row("Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", QByteArray("\x1b"));
    row("刎, bytes D8 D8", Qt::Key_unknown, Qt::NoModifier, "刎", QByteArray("\xD8\xD8"));
    row("分", Qt::Key_unknown, Qt::NoModifier, "分", QByteArray("\xB7\xD6"));
    row("euro", Qt::Key_unknown, Qt::NoModifier, "€", QByteArray("\x80"));
    row("not in code page 936", Qt::Key_unknown, Qt::NoModifier, "한", QByteArray("?"));
    row("Tab", Qt::Key_Tab, Qt::NoModifier, "\t", std::nullopt);
    row("Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", std::nullopt);
    row("Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", std::nullopt);
    row("Left", Qt::Key_Left, Qt::NoModifier, "", std::nullopt);
    row("Home", Qt::Key_Home, Qt::NoModifier, "", std::nullopt);
    row("Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, "", std::nullopt);
}

void VclTest::keysBecomeTheCodesTheyType() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(Codes, codes);
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCOMPARE(TypedKeyCodes(event), codes);
}

// The ways text reaches the box other than typed keys: those of the clipboard, the mouse and the
// accessibility interface that screen readers and voice control use.
enum class Route {
    Paste,
    Drop,
    InputMethod,
    AccessibleSetText,
    AccessibleInsert,
    AccessibleReplace
};
Q_DECLARE_METATYPE(Route)

namespace {

void Deliver(QLineEdit& edit, Route route, const QString& text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&edit);
    switch (route) {
    case Route::Paste:
        QGuiApplication::clipboard()->setText(text);
        edit.paste();
        break;
    case Route::Drop: {
        QMimeData data;
        data.setText(text);
        const QPointF end(edit.width() - 2, edit.height() / 2);
        QDragEnterEvent enter(end.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &drop);
        break;
    }
    case Route::InputMethod: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&edit, &event);
        break;
    }
    case Route::AccessibleSetText:
        accessible->setText(QAccessible::Value, edit.text() + text);
        break;
    case Route::AccessibleInsert:
        accessible->editableTextInterface()->insertText(static_cast<int>(edit.text().size()), text);
        break;
    case Route::AccessibleReplace: {
        const int end = static_cast<int>(edit.text().size());
        accessible->editableTextInterface()->replaceText(end, end, text);
        break;
    }
    }
}

} // namespace

void VclTest::textArrivingWithoutTypingIsTakenWholeOrNotAtAll_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("refused");
    struct Case {
        const char* name;
        const char* before;
        QString added;
        const char* after;
        bool refused;
    };
    const Case cases[] = {
        {"digits", "", "42", "42", false},
        {"one digit", "", "7", "7", false},
        {"digit after digit", "1", "9", "19", false},
        {"digit then letter", "", "1a", "", true},
        {"letters", "", "ab", "", true},
        {"minus sign", "", "-5", "", true},
        {"Chinese", "3", "五", "3", true},
        {"backspace character", "3", "\b", "3", true},
        {"line break", "", "4\n", "", true},
        {"blank", "", " 5", "", true},
        // Judged whole before the box's two characters are taken.
        {"too long, refused beyond the length", "", "12abc", "", true},
        {"too long, digits", "", "123", "12", false},
        {"into a full box", "12", "3", "12", false},
    };
    const std::pair<const char*, Route> routes[] = {
        {"paste", Route::Paste},
        {"drop", Route::Drop},
        {"input method", Route::InputMethod},
        {"accessible set text", Route::AccessibleSetText},
        {"accessible insert", Route::AccessibleInsert},
        {"accessible replace", Route::AccessibleReplace},
    };
    for (const auto& [routeName, route] : routes) {
        for (const Case& c : cases) {
            QTest::addRow("%s: %s", routeName, c.name)
                << route << c.before << c.added << c.after << c.refused;
        }
    }
}

void VclTest::textArrivingWithoutTypingIsTakenWholeOrNotAtAll() {
    QFETCH(Route, route);
    QFETCH(QString, before);
    QFETCH(QString, added);
    QFETCH(QString, after);
    QFETCH(bool, refused);

    TForm window(nullptr);
    TEdit edit(&window, {.Name = "edit", .Bounds = {0, 0, 80, 27}, .Text = "", .MaxLength = 2});
    edit.SetText(before.toStdString());
    QtOf(&edit)->end(false);
    int refusals = 0;
    std::vector<QString> changes;
    edit.OnKeyPress = [&](char& key) {
        if (key < '0' || key > '9') {
            key = 0;
            ++refusals;
        }
    };
    edit.OnChange = [&] { changes.push_back(QtOf(&edit)->text()); };

    Deliver(*QtOf(&edit), route, added);
    QCOMPARE(QtOf(&edit)->text(), after);
    QCOMPARE(refusals, refused ? 1 : 0); // the first refused character ends the check
    // A change is reported once, with its final text; a refused one not at all.
    QCOMPARE(changes, after == before ? std::vector<QString>{} : std::vector<QString>{after});

    // Typing goes on from the text the box holds.
    QtOf(&edit)->end(false);
    QTest::keyClicks(QtOf(&edit), "8");
    QCOMPARE(QtOf(&edit)->text(), after.size() < 2 ? after + "8" : after);
}

// Text that replaces the whole text and is longer than the box keeps its first characters that
// fit, as a plain box of that length does: "120" pasted over "00" gives "12", not "10".
void VclTest::textLongerThanTheBoxKeepsItsFirstCharacters_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("after");
    const std::pair<const char*, Route> routes[] = {
        {"paste", Route::Paste},
        {"input method", Route::InputMethod},
        {"accessible set text", Route::AccessibleSetText},
        {"accessible replace", Route::AccessibleReplace},
    };
    for (const auto& [routeName, route] : routes) {
        QTest::addRow("%s: 120", routeName) << route << "120"
                                            << "12";
        QTest::addRow("%s: 1234567890", routeName) << route << "1234567890"
                                                   << "12";
        QTest::addRow("%s: 305", routeName) << route << "305"
                                            << "30";
        QTest::addRow("%s: 12abc", routeName) << route << "12abc"
                                              << "00";
    }
}

void VclTest::textLongerThanTheBoxKeepsItsFirstCharacters() {
    QFETCH(Route, route);
    QFETCH(QString, written);
    QFETCH(QString, after);

    TForm window(nullptr);
    TEdit edit(&window, {.Name = "edit", .Bounds = {0, 0, 80, 27}, .Text = "00", .MaxLength = 2});
    edit.OnKeyPress = [](char& key) {
        if (key < '0' || key > '9') {
            key = 0;
        }
    };
    QLineEdit& line = *QtOf(&edit);
    switch (route) {
    case Route::Paste:
    case Route::InputMethod:
        line.selectAll();
        Deliver(line, route, written);
        break;
    case Route::AccessibleSetText:
        QAccessible::queryAccessibleInterface(&line)->setText(QAccessible::Value, written);
        break;
    case Route::AccessibleReplace:
        QAccessible::queryAccessibleInterface(&line)->editableTextInterface()->replaceText(
            0, static_cast<int>(line.text().size()), written);
        break;
    default:
        QFAIL("no such case");
    }
    QCOMPARE(line.text(), after);
}

// The keys that paste, copy and cut: Shift+Insert pastes under the rules for arriving text,
// Ctrl+Insert copies and Shift+Delete cuts without asking the key handler, and Ctrl+V is a typed
// key (code 22), not a paste.
void VclTest::clipboardKeysPasteCopyAndCutUnderTheRules_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("before"); // all of it selected
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::addColumn<QByteArray>("keys"); // what the key handler saw
    QTest::addColumn<int>("changes");
    const auto row = [](const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers,
                        const QString& clipboard, const QString& before, const QString& after,
                        const QString& clipboardAfter, const QByteArray& keys, int changes) {
        QTest::newRow(name) << int(key) << modifiers << clipboard << before << after
                            << clipboardAfter << keys << changes;
    };
    row("Shift+Insert, digits", Qt::Key_Insert, Qt::ShiftModifier, "35", "00", "35", "35", "35", 1);
    row("Shift+Insert, letters", Qt::Key_Insert, Qt::ShiftModifier, "aa", "00", "00", "aa", "a", 0);
    row("Shift+Insert, digit and letter", Qt::Key_Insert, Qt::ShiftModifier, "1a", "00", "00", "1a",
        "1a", 0);
    row("Shift+Insert, emoji", Qt::Key_Insert, Qt::ShiftModifier, "😀", "00", "00", "😀", "?", 0);
    row("Shift+Insert, longer than the box", Qt::Key_Insert, Qt::ShiftModifier, "120", "00", "12",
        "120", "120", 1);
    row("Ctrl+Insert copies", Qt::Key_Insert, Qt::ControlModifier, "x", "42", "42", "42", "", 0);
    row("Shift+Delete cuts", Qt::Key_Delete, Qt::ShiftModifier, "x", "42", "", "42", "", 1);
    row("Ctrl+V is a typed key", Qt::Key_V, Qt::ControlModifier, "7", "00", "00", "7", "\x16", 0);
}

void VclTest::clipboardKeysPasteCopyAndCutUnderTheRules() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, clipboard);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, clipboardAfter);
    QFETCH(QByteArray, keys);
    QFETCH(int, changes);

    TForm window(nullptr);
    TEdit edit(&window, {.Name = "edit", .Bounds = {0, 0, 80, 27}, .Text = "", .MaxLength = 2});
    edit.SetText(before.toStdString());
    QByteArray seen;
    int changed = 0;
    edit.OnKeyPress = [&](char& key) {
        seen += key;
        if (key < '0' || key > '9') {
            key = 0;
        }
    };
    edit.OnChange = [&] { ++changed; };
    QGuiApplication::clipboard()->setText(clipboard);
    QtOf(&edit)->selectAll();
    QTest::keyClick(QtOf(&edit), static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(QtOf(&edit)->text(), after);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    QCOMPARE(seen, keys);
    QCOMPARE(changed, changes);
}

// Undo brings back the text before the last edit; what it puts back arrives like any other text.
void VclTest::undoBringsBackTheTextBeforeTheLastEditUnderTheRules() {
    TForm window(nullptr);
    TEdit edit(&window, {.Name = "edit", .Bounds = {0, 0, 80, 27}, .Text = "", .MaxLength = 2});
    QByteArray seen;
    int changes = 0;
    edit.OnKeyPress = [&](char& key) { seen += key; };
    edit.OnChange = [&] { ++changes; };
    QtOf(&edit)->insert("5");
    QtOf(&edit)->selectAll();
    QTest::keyClick(QtOf(&edit), Qt::Key_4);
    QCOMPARE(edit.Text(), "4");
    seen.clear();
    changes = 0;
    QtOf(&edit)->undo();
    QCOMPARE(edit.Text(), "5");
    QCOMPARE(seen, QByteArray("5"));
    QCOMPARE(changes, 1);
}

void VclTest::theProgramsOwnTextsAreNotFiltered() {
    TForm window(nullptr);
    TEdit edit(&window, {.Name = "edit", .Bounds = {0, 0, 80, 27}, .Text = "", .MaxLength = 2});
    std::vector<char> seen;
    int changes = 0;
    edit.OnKeyPress = [&](char& key) { seen.push_back(key); };
    edit.OnChange = [&] { ++changes; };
    edit.SetText("ab");
    QCOMPARE(edit.Text(), "ab");
    QCOMPARE(changes, 1); // changes made by the program are reported too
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

void VclTest::timerRestartedByItsHandlerDropsTheEarlierRunsPeriods_data() {
    QTest::addColumn<bool>("byInterval");
    QTest::newRow("switched off and on") << false;
    QTest::newRow("new interval") << true;
}

// A handler that starts a fresh run while a wake-up still delivers periods of the stalled one:
// the rest of those are dropped, and the new run counts from its own start.
void VclTest::timerRestartedByItsHandlerDropsTheEarlierRunsPeriods() {
    QFETCH(bool, byInterval);
    using namespace std::chrono_literals;
    TickSchedule::Duration now = 0ms;
    TTimer timer(nullptr, "timer", 20, false);
    timer.SetClock([&] { return now; });
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 1) {
            if (byInterval) {
                timer.SetInterval(30);
            } else {
                timer.SetEnabled(false);
                timer.SetEnabled(true);
            }
        }
    };
    timer.SetEnabled(true);

    now = 100ms; // five periods of the first run have ended
    QTRY_COMPARE(ticks, 1);
    QTest::qWait(60);
    QCOMPARE(ticks, 1);
    QVERIFY(timer.Enabled());

    now = 100ms + timer.Interval() * 1ms; // the new run's first period
    QTRY_COMPARE(ticks, 2);
    QTest::qWait(60);
    QCOMPARE(ticks, 2);
}

QTEST_MAIN(VclTest)
#include "VclTest.moc"
