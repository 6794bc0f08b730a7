#include "AboveCore.h"
#include "AboveDecisions.h"
#include "AboveTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// The core's rules, one situation each, as the window-system side would feed them. The windows
// are made-up ids; what the window managers really do is replayed in AboveReplayTest.cpp.

namespace {

constexpr WindowId Slides = 0x800003;
constexpr WindowId Editor = 0xa00007; // another program's ordinary window
constexpr WindowId Timer = 0x400006;

using enum ActionKind;

// A desktop and what is on it, changed step by step; each event goes through one core.
class Desk {
  public:
    explicit Desk(Desktop desktop) {
        facts.timer = {.viewable = true, .above = true, .desktop = 0, .currentDesktop = 0};
        slides = {.id = Slides, .fullScreen = true, .viewable = true};
        editor = {.id = Editor, .viewable = true};
        Send({.kind = EventKind::WindowManager, .desktop = desktop});
    }

    Facts facts;
    WindowFacts slides;
    WindowFacts editor;

    Decision Send(const Event& event) {
        facts.windows.clear();
        for (const WindowFacts& window : {slides, editor}) {
            const auto wanted = core.WindowsOfInterest();
            if (window.id == facts.active ||
                std::find(wanted.begin(), wanted.end(), window.id) != wanted.end()) {
                facts.windows.push_back(window);
            }
        }
        if (!core.NeedsStacking()) {
            for (WindowFacts& window : facts.windows) {
                window.coversTimer = false;
            }
        }
        last = core.On(event, facts);
        log += FormatEvent(event, facts) + "\n" + FormatDecision(facts.now, last) + "\n";
        return last;
    }
    Decision Send(EventKind kind, WindowId window = 0) {
        return Send({.kind = kind, .window = window});
    }

    // The time passes; the core is woken whenever it asked to be, as the X11 side does.
    Decision Pass(Millis milliseconds) {
        const Millis until = facts.now + milliseconds;
        Decision woken;
        while (last.wakeAt && *last.wakeAt <= until) {
            facts.now = std::max(facts.now, *last.wakeAt);
            const Decision decision = Send(EventKind::Wake);
            woken.actions.insert(woken.actions.end(), decision.actions.begin(),
                                 decision.actions.end());
        }
        facts.now = until;
        return woken;
    }

    void Activate(WindowId window) {
        facts.active = window;
        facts.activeIsTimer = window == Timer;
        facts.activeIsOurs = window == Timer;
        Send(EventKind::ActiveChanged);
    }

    // The slides full screen and active, the timer linked to them where the route links.
    void SlidesShown() {
        Send(EventKind::Start);
        slides.coversTimer = true;
        Activate(Slides);
        Send(EventKind::Restacked);
    }

    void TimerLost() {
        facts.timer.viewable = false;
        facts.timer.hidden = true;
        facts.timer.iconic = true;
    }
    void TimerShown() {
        facts.timer.viewable = true;
        facts.timer.hidden = false;
        facts.timer.iconic = false;
    }

    AboveCore core;
    Decision last;
    std::string log; // the trace so far, for failure messages
};

TEST(AboveCore, EachDesktopLinksTheTimerToTheActiveFullScreenSlidesAsItsRouteSays) {
    for (const DesktopRow& row : DesktopRows()) {
        const RouteTraits& route = TraitsOf(row.route);
        // Raised: after the link where only asked for it restacks it (Fluxbox, and where nothing
        // is known), or, linked once the slides were seen over it, when they are raised over it
        // again (IceWM; SlidesShown's restacking).
        const bool raises =
            route.links &&
            (Has(row.quirks, Quirk::RaisesLinkOnlyWhenAsked) ||
             (route.watchesStacking && Has(row.quirks, Quirk::RaisesSlidesOverLink)));
        Desk desk(row.desktop);
        desk.SlidesShown();
        bool linked = false;
        bool utility = false;
        bool raised = false;
        // Everything decided since the start: the link may come with the restacking.
        std::istringstream trace(desk.log);
        for (const TraceStep& step : ReadTrace(trace)) {
            linked = linked || Did(step.decided, Link, Slides);
            utility = utility || Did(step.decided, MarkUtility);
            raised = raised || Did(step.decided, Raise);
        }
        EXPECT_EQ(linked, route.links) << row.name << "\n" << desk.log;
        EXPECT_EQ(utility, route.asUtility) << row.name;
        EXPECT_EQ(raised, raises) << row.name;
    }
}

TEST(AboveCore, AnUnknownWindowManagerLinksOnlyOnceTheSlidesAreSeenCoveringTheTimer) {
    Desk desk(Desktop::IceWM);
    desk.Send(EventKind::Start);
    desk.Activate(Slides);
    EXPECT_FALSE(Did(desk.last, Link)) << desk.log;
    EXPECT_TRUE(desk.core.WantsRestacks());
    desk.slides.coversTimer = true;
    EXPECT_TRUE(Did(desk.Send(EventKind::Restacked), Link, Slides)) << desk.log;
    // Raised over their transient again (clicked), the slides are answered with a raise.
    EXPECT_FALSE(Did(desk.Send(EventKind::Restacked), Link)) << desk.log;
    EXPECT_TRUE(Did(desk.last, Raise)) << desk.log;
    desk.slides.coversTimer = false;
    EXPECT_TRUE(desk.Send(EventKind::Restacked).actions.empty()) << desk.log;
}

TEST(AboveCore, SlidesLeavingFullScreenOrMinimisedAreLetGo) {
    for (const bool minimised : {false, true}) {
        Desk desk(Desktop::Fluxbox);
        desk.SlidesShown();
        if (minimised) {
            desk.slides.hidden = true;
        } else {
            desk.slides.fullScreen = false;
        }
        const Decision decision = desk.Send(EventKind::ActiveState, Slides);
        EXPECT_TRUE(Did(decision, Unlink)) << desk.log;
        EXPECT_TRUE(Did(decision, AskAbove)) << desk.log; // Fluxbox drops it with the link
        EXPECT_FALSE(Did(decision, Unminimise)) << desk.log;
    }
}

TEST(AboveCore, TheKeyboardStaysLinkedThroughAMomentWithoutAnActiveWindow) {
    Desk desk(Desktop::Openbox);
    desk.SlidesShown();
    desk.Activate(0);
    EXPECT_FALSE(Did(desk.last, Unlink)) << desk.log;
    desk.Activate(Timer);
    EXPECT_FALSE(Did(desk.last, Unlink)) << desk.log;
    // Without an active window and the slides no longer on the screen, the link goes.
    desk.Activate(Slides);
    desk.slides.viewable = false;
    desk.Activate(0);
    EXPECT_TRUE(Did(desk.last, Unlink)) << desk.log;
}

TEST(AboveCore, TheSameIdNamedActiveOnceMoreIsWatchedAgain) {
    Desk desk(Desktop::Openbox);
    desk.Send(EventKind::Start);
    desk.slides.fullScreen = false;
    desk.Activate(Slides);
    EXPECT_TRUE(Did(desk.last, Watch, Slides));
    desk.Activate(Slides);
    EXPECT_TRUE(Did(desk.last, Watch, Slides)) << desk.log;
    desk.slides.fullScreen = true;
    EXPECT_TRUE(Did(desk.Send(EventKind::ActiveState, Slides), Link, Slides)) << desk.log;
    // Another window's state is not the watched one's.
    EXPECT_TRUE(desk.Send(EventKind::ActiveState, Editor).actions.empty()) << desk.log;
}

TEST(AboveCore, AsAUtilityWindowTheTypeComesBackWithTheLinkGoneAndStaysWhileLinked) {
    Desk desk(Desktop::Metacity);
    desk.SlidesShown();
    desk.facts.timer.linkedTo = Slides;
    desk.facts.timer.utility = true;
    EXPECT_TRUE(desk.Send(EventKind::TimerLink).actions.empty()) << desk.log;
    // The toolkit wrote its own type over it when mapping the window: written again.
    desk.facts.timer.utility = false;
    const Decision rewritten = desk.Send(EventKind::TimerLink);
    EXPECT_TRUE(Did(rewritten, MarkUtility) && Did(rewritten, Link, Slides)) << desk.log;
    desk.slides.fullScreen = false;
    const Decision unlinked = desk.Send(EventKind::ActiveState, Slides);
    EXPECT_TRUE(Did(unlinked, Unlink) && Did(unlinked, RestoreType)) << desk.log;
}

// Asked once, and again only if the window manager has not answered for a while.
TEST(AboveCore, SlidesOnAnotherDesktopBringTheTimerAlong) {
    Desk desk(Desktop::Openbox);
    desk.facts.timer.currentDesktop = 1;
    desk.SlidesShown();
    EXPECT_EQ(desk.log.find("MoveToDesktop 1"), desk.log.rfind("MoveToDesktop 1")) << desk.log;
    EXPECT_NE(desk.log.find("MoveToDesktop 1"), std::string::npos) << desk.log;
    EXPECT_FALSE(Did(desk.Send(EventKind::TimerState), MoveToDesktop)) << desk.log;
    desk.facts.now += AboveCore::AnswerWait;
    EXPECT_TRUE(Did(desk.Send(EventKind::TimerState), MoveToDesktop)) << desk.log;
    desk.facts.timer.desktop = 1;
    EXPECT_FALSE(Did(desk.Send(EventKind::TimerState), MoveToDesktop)) << desk.log;
    // Another desktop shown, with the slides on it: asked at once.
    desk.facts.timer.currentDesktop = 2;
    EXPECT_TRUE(Did(desk.Send(EventKind::ActiveState, Slides), MoveToDesktop)) << desk.log;
}

// A fault once: the window to bring the timer back once more was opened when it started
// following and stayed open; slides that had left full screen normally and were minimised later
// made the presenter's own minimise of the timer come undone.
TEST(AboveCore, ThePresentersOwnMinimiseStaysOnceTheSlidesLeftFullScreenNormally) {
    Desk desk(Desktop::Openbox);
    desk.SlidesShown();
    desk.slides.fullScreen = false;
    desk.Send(EventKind::ActiveState, Slides);
    desk.Pass(500);
    desk.slides.hidden = true; // the presenter minimises the windowed slides...
    desk.slides.viewable = false;
    desk.Send(EventKind::ActiveState, Slides);
    desk.TimerLost(); // ...and then the timer
    EXPECT_FALSE(Did(desk.Send(EventKind::TimerState), Unminimise)) << desk.log;
    desk.Pass(5000);
    EXPECT_FALSE(Did(desk.Send(EventKind::TimerState), Unminimise)) << desk.log;
}

TEST(AboveCore, ATimerTakenAlongWithMinimisedSlidesIsShownAgainOnceAndWaitsForTheAnswer) {
    Desk desk(Desktop::KWinX11);
    desk.SlidesShown();
    // Minimised along while still linked: nothing while it follows...
    desk.TimerLost();
    EXPECT_FALSE(Did(desk.Send(EventKind::TimerState), Unminimise)) << desk.log;
    // ...shown again as soon as it lets go.
    desk.slides.hidden = true;
    desk.slides.viewable = false;
    const Decision letGo = desk.Send(EventKind::ActiveState, Slides);
    EXPECT_TRUE(Did(letGo, Unlink) && Did(letGo, Unminimise)) << desk.log;
    // Further news of the same loss before the answer: no new request.
    EXPECT_FALSE(Did(desk.Send(EventKind::TimerState), Unminimise)) << desk.log;
    desk.TimerShown();
    EXPECT_TRUE(desk.Send(EventKind::TimerState).actions.empty()) << desk.log;
}

// Metacity, now and then, minimises the timer once more just after showing it again.
TEST(AboveCore, MinimisedOnceMoreJustAfterShownAgainItComesBackButNotLater) {
    for (const Millis later : {Millis{200}, Millis{2500}}) {
        Desk desk(Desktop::Metacity);
        desk.SlidesShown();
        desk.slides.hidden = true;
        desk.Send(EventKind::ActiveState, Slides);
        desk.TimerLost();
        EXPECT_TRUE(Did(desk.Send(EventKind::TimerState), Unminimise)) << desk.log;
        desk.TimerShown();
        desk.Send(EventKind::TimerState);
        desk.Pass(later);
        desk.TimerLost();
        EXPECT_EQ(Did(desk.Send(EventKind::TimerState), Unminimise), later < 2000)
            << later << " ms later\n"
            << desk.log;
    }
}

// FVWM once answered every request to show the timer with a minimise along with the show,
// and every minimise drew a new request, every few milliseconds, until the show came back.
TEST(AboveCore, AWindowManagerThatKeepsMinimisingTheTimerIsNotFought) {
    Desk desk(Desktop::Fvwm);
    desk.SlidesShown();
    desk.slides.hidden = true;
    desk.Send(EventKind::ActiveState, Slides);
    int requests = 0;
    for (int i = 0; i < 200; ++i) {
        desk.TimerLost();
        requests += Count(desk.Send(EventKind::TimerState), Unminimise);
        desk.facts.now += 2;
        desk.TimerShown(); // mapped...
        requests += Count(desk.Send(EventKind::TimerState), Unminimise);
        desk.facts.now += 3; // ...and minimised again 3 ms later
    }
    requests += Count(desk.Pass(10000), Unminimise);
    EXPECT_EQ(requests, AboveCore::MaxShowAgain) << desk.log;
}

// Should the window manager also bring the slides back with the timer, and minimise both again,
// the link and the requests coming in quick turns are still bounded.
TEST(AboveCore, SlidesComingBackWithTheTimerAndMinimisedAgainAreNotFoughtEither) {
    Desk desk(Desktop::Fvwm);
    desk.SlidesShown();
    int requests = 0;
    for (int i = 0; i < 100; ++i) {
        desk.slides.hidden = true;
        desk.TimerLost();
        requests += Count(desk.Send(EventKind::ActiveState, Slides), Unminimise);
        desk.facts.now += 3;
        desk.slides.hidden = false;
        desk.TimerShown();
        requests += Count(desk.Send(EventKind::ActiveState, Slides), Unminimise);
        desk.facts.now += 3;
    }
    EXPECT_EQ(requests, AboveCore::MaxShowAgain) << desk.log;
}

TEST(AboveCore, UnansweredTheRequestIsRepeatedAfterAWhileABoundedNumberOfTimes) {
    Desk desk(Desktop::Openbox);
    desk.SlidesShown();
    desk.slides.hidden = true;
    desk.TimerLost();
    EXPECT_TRUE(Did(desk.Send(EventKind::ActiveState, Slides), Unminimise)) << desk.log;
    EXPECT_TRUE(desk.Pass(AboveCore::AnswerWait - 1).actions.empty()) << desk.log;
    EXPECT_EQ(Count(desk.Pass(60000), Unminimise), AboveCore::MaxShowAgain - 1) << desk.log;
    EXPECT_FALSE(desk.last.wakeAt) << desk.log;
}

TEST(AboveCore, FollowingSlidesAgainAllowsANewBringBack) {
    Desk desk(Desktop::Openbox);
    for (int round = 0; round < 2 * AboveCore::MaxShowAgain; ++round) {
        desk.slides.hidden = false;
        desk.TimerShown();
        if (round == 0) {
            desk.SlidesShown();
        } else {
            EXPECT_TRUE(Did(desk.Send(EventKind::ActiveState, Slides), Link)) << desk.log;
        }
        desk.slides.hidden = true;
        desk.TimerLost();
        EXPECT_TRUE(Did(desk.Send(EventKind::ActiveState, Slides), Unminimise))
            << "round " << round << "\n"
            << desk.log;
        desk.TimerShown();
        desk.Send(EventKind::TimerState);
        desk.Pass(AboveCore::BringBackWait); // the presenter shows the slides again later
    }
}

// Started after the slides, the timer took the keyboard from them under Openbox (and Muffin and
// ukwm): the next key went to the timer.
TEST(AboveCore, StartedOverActiveFullScreenSlidesTheTimerAsksForNoKeyboardWhenFirstMapped) {
    struct Case {
        const char* what;
        WindowId active;
        bool fullScreen;
        bool mapped; // shown already: kept on top again (置顶显示)
        bool asks;
    };
    const Case cases[] = {
        {"over full-screen slides", Slides, true, false, true},
        {"over an ordinary window", Editor, false, false, false},
        {"over windowed slides", Slides, false, false, false},
        {"with nothing active", 0, false, false, false},
        {"kept on top again over full-screen slides", Slides, true, true, false},
    };
    for (const Desktop desktop : {Desktop::Openbox, Desktop::Xfwm4, Desktop::Awesome, Desktop::Jwm,
                                  Desktop::Unknown, Desktop::KWinWayland}) {
        for (const Case& c : cases) {
            Desk desk(desktop);
            desk.facts.timer.viewable = c.mapped;
            desk.slides.fullScreen = c.fullScreen;
            desk.facts.active = c.active;
            EXPECT_EQ(Did(desk.Send(EventKind::Start), MapUnfocused), c.asks)
                << RowOf(desktop).name << ", " << c.what << "\n"
                << desk.log;
        }
    }
}

// Awesome gives every new window the keyboard, whatever it asked for: handed back once mapped,
// however late that is, unless the presenter clicked the timer first.
TEST(AboveCore, StartedOverSlidesWhereTheNewWindowGetsTheKeyboardAnywayItIsHandedBack) {
    for (const Millis mappedAfter : {Millis{0}, Millis{5000}}) {
        // Its state written by the window manager before or after it is made active.
        for (const bool activeFirst : {false, true}) {
            for (const bool clicked : {false, true}) {
                Desk desk(Desktop::Awesome);
                desk.facts.timer.viewable = false;
                desk.facts.active = Slides;
                desk.Send(EventKind::Start);
                desk.Pass(mappedAfter);
                desk.facts.timer.viewable = true;
                if (activeFirst) {
                    desk.Activate(Timer);
                    desk.Pass(30);
                }
                desk.Send(EventKind::TimerState);
                if (!activeFirst) {
                    desk.Activate(Timer);
                }
                if (clicked) {
                    desk.Send(EventKind::Pressed);
                }
                EXPECT_EQ(Did(desk.Pass(AboveCore::PressWait), Activate, Slides), !clicked)
                    << mappedAfter << " ms, made active first " << activeFirst << ", clicked "
                    << clicked << "\n"
                    << desk.log;
            }
        }
    }
    // Where the window manager keeps to the request, nothing is asked of it later.
    {
        Desk desk(Desktop::Openbox);
        desk.facts.timer.viewable = false;
        desk.facts.active = Slides;
        desk.Send(EventKind::Start);
        desk.facts.timer.viewable = true;
        EXPECT_TRUE(desk.Send(EventKind::TimerState).actions.empty()) << desk.log;
        desk.Activate(Timer); // the presenter's own choice, from the task bar
        EXPECT_FALSE(Did(desk.Pass(5000), Activate)) << desk.log;
    }
}

// Marco, Metacity and Fluxbox stacked the timer started after the slides, linked to them and
// taking no keyboard, under them: it links itself once mapped, asks to be raised and the slides to
// be activated again, once.
TEST(AboveCore, StartedOverSlidesWhereTheNewLinkIsStackedUnderThemItLinksOnceMappedAndIsRaised) {
    for (const Desktop desktop :
         {Desktop::Marco, Desktop::Metacity, Desktop::Fluxbox, Desktop::Openbox}) {
        const bool later = desktop != Desktop::Openbox;
        Desk desk(desktop);
        desk.facts.timer.viewable = false;
        desk.facts.active = Slides;
        EXPECT_NE(Did(desk.Send(EventKind::Start), Link, Slides), later) << desk.log;
        desk.facts.timer.viewable = true;
        const Decision mapped = desk.Send(EventKind::TimerState);
        EXPECT_EQ(Did(mapped, Link, Slides), later) << RowOf(desktop).name << "\n" << desk.log;
        EXPECT_EQ(Did(mapped, Raise), later) << RowOf(desktop).name << "\n" << desk.log;
        EXPECT_EQ(Did(mapped, Activate, Slides), later) << RowOf(desktop).name << "\n" << desk.log;
        desk.facts.timer.linkedTo = Slides;
        desk.facts.timer.utility = RowOf(desktop).route == Route::LinkAsUtility;
        EXPECT_FALSE(Did(desk.Send(EventKind::TimerState), Activate)) << desk.log;
    }
}

TEST(AboveCore, TheKeyboardGoesBackToTheSlidesAfterTheMenuWhileTheTimerHasIt) {
    Desk desk(Desktop::Xfwm4);
    desk.SlidesShown();
    desk.Pass(3000);
    // Clicked for its menu: the timer is made active, then the menu opens and closes.
    desk.Activate(Timer);
    EXPECT_TRUE(desk.last.actions.empty()) << desk.log;
    desk.facts.menuOrDialogOpen = true;
    desk.facts.menuOrDialogOpen = false;
    EXPECT_TRUE(desk.Send(EventKind::PopupClosed).actions.empty()) << desk.log;
    // Once the command has run.
    EXPECT_TRUE(Did(desk.Pass(0), Activate, Slides)) << desk.log;
    // Still with the timer a little later: asked again, a bounded number of times.
    EXPECT_EQ(Count(desk.Pass(20000), Activate), AboveCore::MaxHandBackRequests - 1) << desk.log;
}

TEST(AboveCore, TheKeyboardStaysWithTheTimerWhileItsDialogIsOpenOrOnceTheSlidesAreGone) {
    {
        Desk desk(Desktop::Openbox);
        desk.SlidesShown();
        desk.Pass(3000);
        desk.Activate(Timer);
        desk.Send(EventKind::PopupClosed);
        desk.facts.menuOrDialogOpen = true; // the command opened the dialog
        EXPECT_TRUE(desk.Pass(5000).actions.empty()) << desk.log;
    }
    {
        Desk desk(Desktop::Openbox);
        desk.SlidesShown();
        desk.Pass(3000);
        desk.Activate(Timer);
        desk.slides.fullScreen = false;
        desk.Send(EventKind::ActiveState, Slides);
        desk.Send(EventKind::PopupClosed);
        EXPECT_FALSE(Did(desk.Pass(5000), Activate)) << desk.log;
    }
}

// Xfwm4 now and then names no active window between the slides and the clicked timer.
TEST(AboveCore, TheKeyboardGoesBackToTheLastWindowNotOursAlsoThroughNoActiveWindow) {
    Desk desk(Desktop::Xfwm4);
    desk.SlidesShown();
    desk.Pass(3000);
    desk.Activate(0);
    desk.Activate(Timer);
    desk.Send(EventKind::PopupClosed);
    EXPECT_TRUE(Did(desk.Pass(0), Activate, Slides)) << desk.log;
}

TEST(AboveCore, TheTimerMadeActiveLongAfterTheMenuKeepsTheKeyboard) {
    Desk desk(Desktop::Openbox);
    desk.SlidesShown();
    desk.Pass(3000);
    desk.Send(EventKind::PopupClosed);
    desk.Pass(AboveCore::HandBackWait + 1);
    desk.Activate(Timer);
    EXPECT_FALSE(Did(desk.last, Activate)) << desk.log;
}

// Once, after 取消置顶 the keyboard stayed with the timer, and the slides did not cover it.
TEST(AboveCore, NoLongerKeptOnTopTheTimerGivesTheKeyboardBackAndThenIsDone) {
    for (const Desktop desktop :
         {Desktop::Openbox, Desktop::KWinX11, Desktop::Marco, Desktop::Metacity, Desktop::Xfwm4,
          Desktop::MutterX11, Desktop::Awesome, Desktop::Jwm}) {
        Desk desk(desktop);
        desk.SlidesShown();
        desk.Pass(3000);
        desk.Activate(Timer); // clicked for its menu
        const Decision stopped = desk.Send(EventKind::Stop);
        EXPECT_FALSE(Did(stopped, Link)) << desk.log;
        EXPECT_TRUE(Did(stopped, Activate, Slides)) << desk.log;
        EXPECT_FALSE(desk.core.Done()) << desk.log;
        // The menu's closing comes after the command ran.
        desk.Send(EventKind::PopupClosed);
        EXPECT_TRUE(Did(desk.Pass(0), Activate, Slides)) << RowOf(desktop).name << "\n" << desk.log;
        desk.Activate(Slides);
        EXPECT_FALSE(Did(desk.last, Link)) << desk.log;
        EXPECT_TRUE(desk.core.Done()) << RowOf(desktop).name << "\n" << desk.log;
    }
}

// Given back once, the keyboard is the presenter's again: activated from the task bar just
// after, the timer keeps it.
TEST(AboveCore, NoLongerKeptOnTopTheTimerActivatedAgainKeepsTheKeyboard) {
    Desk desk(Desktop::Xfwm4);
    desk.SlidesShown();
    desk.Pass(3000);
    desk.Activate(Timer);
    desk.Send(EventKind::Stop);
    desk.Activate(Slides); // clicked by the presenter before the menu's closing came
    desk.Send(EventKind::PopupClosed);
    desk.Activate(Timer);
    EXPECT_FALSE(Did(desk.Pass(5000), Activate)) << desk.log;
    EXPECT_TRUE(desk.core.Done()) << desk.log;
}

// FVWM: the slides had the keyboard already, but the timer stayed drawn over them.
TEST(AboveCore, NoLongerKeptOnTopWhileTheSlidesHaveTheKeyboardTheyAreRaisedAndItIsDone) {
    Desk desk(Desktop::Fvwm);
    desk.SlidesShown();
    desk.Pass(3000);
    const Decision stopped = desk.Send(EventKind::Stop);
    EXPECT_TRUE(Did(stopped, Unlink) && Did(stopped, Unwatch, Slides)) << desk.log;
    EXPECT_EQ(Count(stopped, Activate), 1) << desk.log;
    EXPECT_TRUE(Did(stopped, Activate, Slides)) << desk.log;
    EXPECT_TRUE(desk.core.Done()) << desk.log;
    // Slides that are no longer full screen are not raised.
    Desk windowed(Desktop::Fvwm);
    windowed.SlidesShown();
    windowed.slides.fullScreen = false;
    windowed.Send(EventKind::ActiveState, Slides);
    EXPECT_FALSE(Did(windowed.Send(EventKind::Stop), Activate)) << windowed.log;
}

// Metacity, now and then, gives the keyboard to the timer once it is linked to the slides; the
// presenter clicking the timer just after the link keeps it (a right click opens the menu, which
// the keyboard taken away would close).
TEST(AboveCore, AfterALinkTheKeyboardGoesBackUnlessThePresenterClickedTheTimer) {
    {
        Desk desk(Desktop::Metacity);
        desk.SlidesShown();
        desk.Activate(Timer);
        EXPECT_FALSE(Did(desk.last, Activate)) << desk.log;
        EXPECT_TRUE(Did(desk.Pass(AboveCore::PressWait), Activate, Slides)) << desk.log;
    }
    {
        Desk desk(Desktop::Metacity);
        desk.SlidesShown();
        desk.Activate(Timer);
        desk.facts.menuOrDialogOpen = true; // opened by the click, a moment later
        EXPECT_FALSE(Did(desk.Pass(5000), Activate)) << desk.log;
    }
    {
        Desk desk(Desktop::Metacity);
        desk.SlidesShown();
        desk.Activate(Timer);
        desk.Send(EventKind::Pressed); // a left click, to drag it
        EXPECT_FALSE(Did(desk.Pass(5000), Activate)) << desk.log;
    }
    {
        // A press does not undo the keyboard's way back after the menu.
        Desk desk(Desktop::Metacity);
        desk.SlidesShown();
        desk.Pass(3000);
        desk.Activate(Timer);
        desk.Send(EventKind::PopupClosed);
        desk.Send(EventKind::Pressed);
        EXPECT_TRUE(Did(desk.Pass(0), Activate, Slides)) << desk.log;
    }
}

TEST(AboveCore, AwesomeRestacksTheTimerUnderTheSlidesWhenLettingGoForGood) {
    for (const Desktop desktop : {Desktop::Awesome, Desktop::IceWM}) {
        Desk desk(desktop);
        desk.SlidesShown();
        const Decision stopped = desk.Send(EventKind::Stop);
        EXPECT_EQ(Did(stopped, AskAbove) && Did(stopped, DropAbove), desktop == Desktop::Awesome)
            << desk.log;
    }
}

TEST(AboveCore, AnotherWindowManagerUndoesTheLinkMadeUnderTheFirst) {
    Desk desk(Desktop::Metacity);
    desk.SlidesShown();
    const Decision decision =
        desk.Send({.kind = EventKind::WindowManager, .desktop = Desktop::MutterX11});
    EXPECT_TRUE(Did(decision, Unlink) && Did(decision, RestoreType)) << desk.log;
    EXPECT_FALSE(Did(desk.Send(EventKind::ActiveState, Slides), Link)) << desk.log;
}

// The XWayland routes change what the timer is while it is kept on top, and never link it.
TEST(AboveCore, TheXWaylandRoutesAreEnteredWhileKeptOnTopAndLeftAfter) {
    struct Case {
        Desktop desktop;
        ActionKind enter;
        ActionKind leave;
    };
    const Case cases[] = {
        {.desktop = Desktop::KWinWayland,
         .enter = EnterOnScreenDisplay,
         .leave = LeaveOnScreenDisplay},
        {.desktop = Desktop::GnomeWayland, .enter = EnterNoFocus, .leave = LeaveNoFocus},
        {.desktop = Desktop::Wlroots, .enter = EnterUnmanaged, .leave = LeaveUnmanaged},
    };
    for (const Case& c : cases) {
        Desk desk(c.desktop);
        const Decision started = desk.Send(EventKind::Start);
        EXPECT_EQ(Count(started, c.enter), 1) << desk.log;
        desk.slides.coversTimer = true;
        desk.Activate(Slides);
        EXPECT_FALSE(Did(desk.last, Link)) << desk.log;
        EXPECT_FALSE(Did(desk.last, c.enter)) << desk.log;
        const Decision stopped = desk.Send(EventKind::Stop);
        EXPECT_EQ(Count(stopped, c.leave), 1) << desk.log;
        EXPECT_FALSE(Did(stopped, Unlink)) << desk.log;
        // Not kept on top, a new window manager's route is not entered.
        EXPECT_TRUE(desk.Send({.kind = EventKind::WindowManager, .desktop = Desktop::Openbox})
                        .actions.empty())
            << desk.log;
    }
}

// A session's compositor named again differently (another one started) leaves the old route and
// enters the new one; the same one named again changes nothing.
TEST(AboveCore, AnotherCompositorLeavesOneXWaylandRouteForTheOther) {
    Desk desk(Desktop::KWinWayland);
    desk.Send(EventKind::Start);
    EXPECT_TRUE(desk.Send({.kind = EventKind::WindowManager, .desktop = Desktop::KWinWayland})
                    .actions.empty())
        << desk.log;
    const Decision decision =
        desk.Send({.kind = EventKind::WindowManager, .desktop = Desktop::Wlroots});
    ASSERT_GE(decision.actions.size(), 2u) << desk.log;
    EXPECT_EQ(decision.actions.front().kind, LeaveOnScreenDisplay) << desk.log;
    EXPECT_TRUE(Did(decision, EnterUnmanaged)) << desk.log;
    EXPECT_FALSE(Did(decision, EnterOnScreenDisplay)) << desk.log;
}

TEST(AboveCore, AClosedActiveWindowIsForgotten) {
    Desk desk(Desktop::Openbox);
    desk.SlidesShown();
    desk.slides.viewable = false;
    desk.slides.fullScreen = false;
    const Decision decision = desk.Send(EventKind::Destroyed, Slides);
    EXPECT_TRUE(Did(decision, Unlink)) << desk.log;
    EXPECT_FALSE(desk.core.Watches(Slides));
    EXPECT_TRUE(desk.Send(EventKind::Destroyed, Editor).actions.empty()) << desk.log;
}

} // namespace
