#include "AboveCore.h"
#include "AboveDecisions.h"
#include "AboveTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Sequences of events recorded in the end-to-end scenes under the real window managers
// (DEFENCE_TIMER_ABOVE_TRACE), cut to the part that shows one habit of a window manager; each
// file says at its top where it comes from. Replayed through the core they must give the decisions
// recorded with them, and the outcome that answers the habit; replayed by a table whose row lacks
// the quirk, that outcome is gone: the quirk is what answers the habit.

namespace {

using enum ActionKind;

std::vector<TraceStep> Recorded(const std::string& name) {
    std::ifstream in(std::filesystem::path(ABOVE_TRACES) / name);
    if (!in) {
        throw std::runtime_error("no trace " + name);
    }
    return ReadTrace(in);
}

// The decisions the core makes now for the recorded events, by the table given: a new core for
// each session, as the X11 side makes one.
std::vector<Decision> Replay(const std::vector<TraceStep>& steps,
                             std::span<const DesktopRow> rows = DesktopRows()) {
    std::optional<AboveCore> core;
    std::vector<Decision> decided;
    for (const TraceStep& step : steps) {
        if (step.startsSession || !core) {
            core.emplace(rows);
        }
        decided.push_back(core->On(step.traced.event, step.traced.facts));
    }
    return decided;
}

// The table with a quirk taken away from every row.
std::vector<DesktopRow> Without(Quirk quirk) {
    std::vector<DesktopRow> rows(DesktopRows().begin(), DesktopRows().end());
    for (DesktopRow& row : rows) {
        row.quirks &= ~static_cast<Quirks>(quirk);
    }
    return rows;
}

// The index of the first recorded step from `from` on that `test` accepts; throws when there is
// none (the trace does not show what the test is about).
std::size_t First(const std::vector<TraceStep>& steps,
                  const std::function<bool(const TraceStep&)>& test, std::size_t from = 0) {
    const auto found =
        std::find_if(steps.begin() + static_cast<std::ptrdiff_t>(from), steps.end(), test);
    if (found == steps.end()) {
        throw std::runtime_error("no such event in the trace");
    }
    return static_cast<std::size_t>(found - steps.begin());
}

TEST(AboveReplay, EveryRecordedSequenceGivesTheDecisionsRecordedWithIt) {
    int traces = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ABOVE_TRACES)) {
        std::ifstream in(entry.path());
        const std::vector<TraceStep> steps = ReadTrace(in);
        const std::vector<Decision> decided = Replay(steps);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(FormatDecision(steps[i].traced.facts.now, decided[i]),
                      FormatDecision(steps[i].traced.facts.now, steps[i].decided))
                << entry.path().filename() << " line " << steps[i].line;
        }
        ++traces;
    }
    EXPECT_GE(traces, 1);
}

TEST(AboveReplay, TracesReadBackAsWritten) {
    for (const auto& entry : std::filesystem::directory_iterator(ABOVE_TRACES)) {
        std::ifstream in(entry.path());
        for (const TraceStep& step : ReadTrace(in)) {
            const auto again = ParseEvent(FormatEvent(step.traced.event, step.traced.facts));
            ASSERT_TRUE(again) << entry.path().filename() << " line " << step.line;
            EXPECT_EQ(again->facts, step.traced.facts)
                << entry.path().filename() << " line " << step.line;
            EXPECT_EQ(ParseDecision(FormatDecision(step.traced.facts.now, step.decided)),
                      step.decided)
                << entry.path().filename() << " line " << step.line;
        }
    }
}

// The bring-back fault once here, and the habits of Openbox it must not undo: slides that left full
// screen take nothing along, so the presenter's own minimise stays; slides minimised while linked
// take the timer along, and it is shown again, also once more just after.
TEST(AboveReplay, OpenboxTheTimerIsShownAgainOnlyWhenTakenAlong) {
    const auto steps = Recorded("openbox-presentation.trace");
    const auto decided = Replay(steps);
    constexpr WindowId Slides = 0x800003;
    const std::size_t leftFullScreen = First(steps, [](const TraceStep& s) {
        const WindowFacts* slides = s.traced.facts.Of(Slides);
        return s.traced.facts.timer.linkedTo != 0 && slides != nullptr && !slides->fullScreen;
    });
    ASSERT_TRUE(Did(decided[leftFullScreen], Unlink));
    const std::size_t minimisedByThePresenter = First(
        steps, [](const TraceStep& s) { return s.traced.facts.timer.Minimised(); }, leftFullScreen);
    const std::size_t linkedAgain = First(
        steps, [](const TraceStep& s) { return s.traced.facts.timer.linkedTo != 0; },
        minimisedByThePresenter);
    EXPECT_EQ(Count(decided, Unminimise, 0, leftFullScreen, linkedAgain), 0);

    const std::size_t takenAlong = First(
        steps,
        [](const TraceStep& s) {
            return s.traced.facts.timer.linkedTo != 0 && s.traced.facts.timer.Minimised();
        },
        linkedAgain);
    EXPECT_TRUE(Did(decided[takenAlong], Unlink) && Did(decided[takenAlong], Unminimise));
    EXPECT_EQ(Count(decided, Unminimise, 0, takenAlong), 2); // minimised once more just after

    EXPECT_EQ(Count(Replay(steps, Without(Quirk::TakesLinkAlong)), Unminimise), 0);
    EXPECT_EQ(Count(Replay(steps, Without(Quirk::MinimisesAgainAfterShow)), Unminimise), 1);
}

// Once, every request to show the timer again was answered with a minimise, every few ms.
TEST(AboveReplay, FvwmMinimisingTheTimerAgainAndAgainGetsThreeRequestsEachAfterItsAnswer) {
    const auto steps = Recorded("fvwm-keeps-minimising.trace");
    const auto decided = Replay(steps);
    const std::size_t takenAlong = First(steps, [](const TraceStep& s) {
        return s.traced.facts.timer.linkedTo != 0 && s.traced.facts.timer.Minimised();
    });
    EXPECT_EQ(Count(decided, Unminimise), AboveCore::MaxShowAgain);
    // Each request came only once the previous one was answered (the timer seen shown) or had
    // waited its time out; the news of losses meanwhile were not answered with requests.
    std::optional<Millis> asked;
    bool answered = false;
    int lostNews = 0;
    for (std::size_t i = takenAlong; i < steps.size(); ++i) {
        const TraceStep& step = steps[i];
        lostNews += step.traced.facts.timer.Minimised() ? 1 : 0;
        answered = answered || !step.traced.facts.timer.Minimised();
        if (Did(decided[i], Unminimise)) {
            EXPECT_TRUE(!asked || answered ||
                        step.traced.facts.now - *asked >= AboveCore::AnswerWait)
                << "line " << step.line;
            asked = step.traced.facts.now;
            answered = false;
        }
    }
    EXPECT_GT(lostNews, 3 * AboveCore::MaxShowAgain);
    EXPECT_EQ(Count(Replay(steps, Without(Quirk::TakesLinkAlong)), Unminimise), 0);
}

TEST(AboveReplay, KWinHidingTheTimerAfterTheLinkWentGetsItShownAgain) {
    const auto steps = Recorded("kwin-takes-link-along.trace");
    const auto decided = Replay(steps);
    const std::size_t hidden = First(steps, [](const TraceStep& s) {
        const auto slides =
            std::find_if(s.traced.facts.windows.begin(), s.traced.facts.windows.end(),
                         [](const WindowFacts& w) { return w.fullScreen; });
        return s.traced.event.kind == EventKind::TimerState && s.traced.facts.timer.linkedTo == 0 &&
               s.traced.facts.timer.Minimised() && slides != s.traced.facts.windows.end() &&
               slides->hidden;
    });
    EXPECT_TRUE(Did(decided[hidden], Unminimise)) << "line " << steps[hidden].line;
    EXPECT_EQ(Count(Replay(steps, Without(Quirk::TakesLinkAlong)), Unminimise), 0);
}

TEST(AboveReplay, FluxboxDroppingAboveWithTheLinkGetsItAskedForAgain) {
    const auto steps = Recorded("fluxbox-drops-above.trace");
    const auto decided = Replay(steps);
    const std::size_t dropped = First(steps, [](const TraceStep& s) {
        return s.traced.facts.timer.linkedTo != 0 && !s.traced.facts.timer.above;
    });
    EXPECT_TRUE(Did(decided[dropped], Unlink) && Did(decided[dropped], AskAbove))
        << "line " << steps[dropped].line;
    EXPECT_TRUE(steps[First(
                          steps, [](const TraceStep& s) { return s.traced.facts.timer.above; },
                          dropped + 1)]
                    .traced.facts.timer.linkedTo == 0);
    EXPECT_EQ(Count(Replay(steps, Without(Quirk::DropsAboveWithLink)), AskAbove), 0);
}

TEST(AboveReplay, IceWMLinksOnceTheSlidesCoverTheTimerAndIsAnsweredWhenItRaisesThemAgain) {
    const auto steps = Recorded("icewm-raises-slides.trace");
    const auto decided = Replay(steps);
    std::size_t linked = steps.size();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (Did(decided[i], Link)) {
            linked = i;
            break;
        }
        // Not linked while the slides, full screen, were not seen over the timer.
        const WindowFacts* active = steps[i].traced.facts.Of(steps[i].traced.facts.active);
        EXPECT_FALSE(active != nullptr && active->fullScreen && active->coversTimer)
            << "line " << steps[i].line;
    }
    ASSERT_LT(linked, steps.size());
    int raisedOverIt = 0;
    for (std::size_t i = linked + 1; i < steps.size(); ++i) {
        const TraceStep& s = steps[i];
        const WindowFacts* slides = s.traced.facts.Of(s.traced.facts.timer.linkedTo);
        if (s.traced.event.kind == EventKind::Restacked && slides != nullptr &&
            slides->coversTimer) {
            ++raisedOverIt;
            EXPECT_TRUE(Did(decided[i], Raise)) << "line " << s.line;
        }
    }
    EXPECT_GE(raisedOverIt, 1);
    const auto without = Replay(steps, Without(Quirk::RaisesSlidesOverLink));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].traced.event.kind == EventKind::Restacked) {
            EXPECT_FALSE(Did(without[i], Raise)) << "line " << steps[i].line;
        }
    }
}

TEST(AboveReplay, MetacityGivingANewLinkTheKeyboardHasItGivenBackAndMovesItOnce) {
    const auto steps = Recorded("metacity-focuses-new-link.trace");
    const auto decided = Replay(steps);
    EXPECT_EQ(Count(decided, MoveToDesktop), 1);
    const std::size_t focused = First(steps, [](const TraceStep& s) {
        return s.traced.facts.timer.linkedTo != 0 && s.traced.facts.activeIsTimer;
    });
    EXPECT_FALSE(Did(decided[focused], Activate)); // a moment for the presenter's own click
    EXPECT_GE(Count(decided, Activate, steps[focused].traced.facts.timer.linkedTo, focused), 1);
    EXPECT_EQ(Count(Replay(steps, Without(Quirk::FocusesNewLink)), Activate), 0);
}

TEST(AboveReplay, Xfwm4NamingNoActiveWindowOnTheWayToTheTimerStillGetsTheKeyboardBack) {
    const auto steps = Recorded("xfwm4-no-active-window.trace");
    const auto decided = Replay(steps);
    const std::size_t slides = First(steps, [](const TraceStep& s) {
        const WindowFacts* active = s.traced.facts.Of(s.traced.facts.active);
        return active != nullptr && active->fullScreen;
    });
    const std::size_t none = First(
        steps,
        [](const TraceStep& s) {
            return s.traced.event.kind == EventKind::ActiveChanged && s.traced.facts.active == 0;
        },
        slides);
    const std::size_t closed = First(
        steps, [](const TraceStep& s) { return s.traced.event.kind == EventKind::PopupClosed; },
        none);
    EXPECT_GE(Count(decided, Activate, steps[slides].traced.facts.active, closed), 1);
}

// After 取消置顶 the slides have the keyboard and cover the timer.
TEST(AboveReplay, LettingGoTheSlidesAreActivatedOnEveryWindowManager) {
    for (const char* name : {"openbox-let-go.trace", "fvwm-let-go.trace", "awesome-let-go.trace"}) {
        const auto steps = Recorded(name);
        const auto decided = Replay(steps);
        const std::size_t stop =
            First(steps, [](const TraceStep& s) { return s.traced.event.kind == EventKind::Stop; });
        const WindowId slides = steps[stop].traced.facts.timer.linkedTo;
        EXPECT_TRUE(Did(decided[stop], Unlink) && Did(decided[stop], Activate, slides)) << name;
        // Once the slides have it, nothing more is asked.
        const std::size_t back = First(
            steps, [&](const TraceStep& s) { return s.traced.facts.active == slides; }, stop);
        EXPECT_EQ(Count(decided, Activate, 0, back + 1), 0) << name;
    }
    // FVWM: the slides had the keyboard already; activated all the same, which raises them.
    const auto fvwm = Recorded("fvwm-let-go.trace");
    const std::size_t stop =
        First(fvwm, [](const TraceStep& s) { return s.traced.event.kind == EventKind::Stop; });
    EXPECT_FALSE(fvwm[stop].traced.facts.activeIsOurs);
    // awesome restacks only on a state change: "above" asked for and taken back.
    const auto awesome = Recorded("awesome-let-go.trace");
    EXPECT_EQ(Count(Replay(awesome), AskAbove), 1);
    EXPECT_EQ(Count(Replay(awesome), DropAbove), 1);
    EXPECT_EQ(Count(Replay(awesome, Without(Quirk::RestacksOnlyOnStateChange)), DropAbove), 0);
}

TEST(AboveReplay, MarcoLinksAsAUtilityWindowAndGetsItsTypeBack) {
    const auto steps = Recorded("marco-utility.trace");
    const auto decided = Replay(steps);
    EXPECT_EQ(Count(decided, MarkUtility), Count(decided, Link));
    EXPECT_EQ(Count(decided, RestoreType), Count(decided, Unlink));
    EXPECT_GE(Count(decided, Unlink), 1);
    // The toolkit's writes of the type and the link, already as wanted, ask for nothing.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TraceStep& s = steps[i];
        if (s.traced.event.kind == EventKind::TimerLink && s.traced.facts.timer.utility &&
            s.traced.facts.timer.linkedTo != 0) {
            EXPECT_TRUE(decided[i].actions.empty()) << "line " << s.line;
        }
    }
}

// Where "above" is enough, or nothing helps, nothing is linked and nothing is asked of the window
// manager but the keyboard back to the slides after the timer's menu.
// Started over the slides, the timer also asks for no keyboard when first mapped (Muffin); the
// keyboard goes back once the menu has closed, or when the timer is made active after its dialog.
TEST(AboveReplay, MutterMuffinAndJwmAreNeverAskedForMoreThanTheKeyboardAfterTheMenu) {
    for (const char* name : {"mutter-above-is-enough.trace", "jwm-leaves-slides-alone.trace",
                             "muffin-started-late.trace"}) {
        const auto steps = Recorded(name);
        const auto decided = Replay(steps);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const EventKind event = steps[i].traced.event.kind;
            for (const Action& action : decided[i].actions) {
                EXPECT_TRUE(action.kind == Watch || action.kind == Unwatch ||
                            (action.kind == Activate &&
                             (event == EventKind::Wake || event == EventKind::ActiveChanged)) ||
                            (action.kind == MapUnfocused && event == EventKind::Start))
                    << name << " line " << steps[i].line << ": " << NameOf(action.kind);
            }
        }
    }
    EXPECT_EQ(Count(Replay(Recorded("mutter-above-is-enough.trace")), Activate), 1);
    const auto muffin = Replay(Recorded("muffin-started-late.trace"));
    EXPECT_EQ(Count(muffin, MapUnfocused), 1);
    EXPECT_EQ(Count(muffin, Activate), 1);
}

// ukwm keeps "above" windows over full-screen slides in sight, like Mutter, whose fork it is; the
// slides shown full screen on another desktop cover the timer there: linked once covered, it
// comes along. Linked at once (the route of Openbox), it would be taken along with the slides
// where "above" alone keeps it in sight.
TEST(AboveReplay, UkwmLinksTheTimerOnlyOnceTheSlidesCoverIt) {
    const auto steps = Recorded("ukwm-links-once-covered.trace");
    const auto decided = Replay(steps);
    std::size_t sessions = 0;
    std::size_t second = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].startsSession && ++sessions == 2) {
            second = i;
        }
    }
    ASSERT_EQ(sessions, 2u);
    // Started over the slides in sight: no keyboard asked for, nothing linked.
    EXPECT_EQ(Count(decided, MapUnfocused, 0, 0, second), 1);
    EXPECT_EQ(Count(decided, Link, 0, 0, second), 0);
    // The slides on another desktop: linked once, the timer brought to that desktop.
    const std::size_t covered = First(
        steps,
        [](const TraceStep& s) {
            return std::any_of(s.traced.facts.windows.begin(), s.traced.facts.windows.end(),
                               [](const WindowFacts& w) { return w.coversTimer; });
        },
        second);
    EXPECT_EQ(Count(decided, Link, 0, second, covered), 0);
    EXPECT_EQ(Count(decided, Link, 0, covered), 1);
    EXPECT_EQ(Count(decided, MoveToDesktop, 0, covered), 1);
}

// How often a recorded session kept the timer on top and let it go, each window manager line it
// read checked to name `desktop`.
struct Sessions {
    int starts = 0;
    int stops = 0;
};

Sessions CountSessions(const std::vector<TraceStep>& steps, Desktop desktop,
                       const std::string& trace) {
    Sessions sessions;
    for (const TraceStep& step : steps) {
        const Event& event = step.traced.event;
        if (event.kind == EventKind::WindowManager) {
            EXPECT_EQ(event.desktop, desktop) << trace << " line " << step.line;
        }
        sessions.starts += event.kind == EventKind::Start ? 1 : 0;
        sessions.stops += event.kind == EventKind::Stop ? 1 : 0;
    }
    return sessions;
}

// Enlightenment stacks full-screen windows over "above" ones and takes a window linked to them
// along when they are minimised, no longer drawing it once let go of; override-redirect windows it
// draws over full-screen ones. Unmanaged while kept on top, the timer is linked to nothing: the
// slides minimised and brought back leave it alone, and the only request is the keyboard handed
// back to the slides at 取消置顶.
TEST(AboveReplay, EnlightenmentKeepsTheTimerUnmanagedAndLinksNothing) {
    const auto steps = Recorded("enlightenment-unmanaged.trace");
    const auto decided = Replay(steps);
    const auto [starts, stops] =
        CountSessions(steps, Desktop::Enlightenment, "enlightenment-unmanaged.trace");
    EXPECT_EQ(Count(decided, EnterUnmanaged), starts);
    EXPECT_EQ(Count(decided, LeaveUnmanaged), stops);
    EXPECT_GE(stops, 1);
    for (const ActionKind kind : {Link, MarkUtility, Raise, AskAbove, Unminimise, MoveToDesktop}) {
        EXPECT_EQ(Count(decided, kind), 0) << NameOf(kind);
    }
    // The slides were minimised while the timer was kept on top over them.
    const std::size_t minimised = First(steps, [](const TraceStep& s) {
        return std::any_of(s.traced.facts.windows.begin(), s.traced.facts.windows.end(),
                           [](const WindowFacts& w) { return w.hidden; });
    });
    EXPECT_LT(minimised, First(steps, [](const TraceStep& s) {
                  return s.traced.event.kind == EventKind::Stop;
              }));
    // Only the keyboard back to the slides at 取消置顶 is asked of Enlightenment.
    EXPECT_EQ(Count(decided, Activate), stops);
}

// On a Wayland session the slides are no X window: only the timer and its windows are named active.
// Each session enters the row's XWayland route once when kept on top and leaves it once at
// 取消置顶; nothing is linked, raised or activated (there is nothing X to activate).
TEST(AboveReplay, WaylandRoutesAreEnteredAndLeftOncePerSessionAndNothingElseIsAsked) {
    struct Case {
        const char* name;
        Desktop desktop;
        std::optional<ActionKind> enter;
        std::optional<ActionKind> leave;
    };
    const Case cases[] = {
        {.name = "sway-unmanaged.trace",
         .desktop = Desktop::Wlroots,
         .enter = EnterUnmanaged,
         .leave = LeaveUnmanaged},
        {.name = "kwin-wayland-on-screen-display.trace",
         .desktop = Desktop::KWinWayland,
         .enter = EnterOnScreenDisplay,
         .leave = LeaveOnScreenDisplay},
        {.name = "gnome-wayland-no-focus.trace",
         .desktop = Desktop::GnomeWayland,
         .enter = EnterNoFocus,
         .leave = LeaveNoFocus},
        {.name = "weston-no-route.trace", .desktop = Desktop::Weston},
    };
    for (const Case& c : cases) {
        const auto steps = Recorded(c.name);
        const auto decided = Replay(steps);
        const auto [starts, stops] = CountSessions(steps, c.desktop, c.name);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Event& event = steps[i].traced.event;
            for (const Action& action : decided[i].actions) {
                const bool route =
                    (c.enter && action.kind == *c.enter && event.kind == EventKind::Start) ||
                    (c.leave && action.kind == *c.leave && event.kind == EventKind::Stop);
                EXPECT_TRUE(route)
                    << c.name << " line " << steps[i].line << ": " << NameOf(action.kind);
            }
        }
        EXPECT_GE(starts, 1) << c.name;
        if (c.enter) {
            EXPECT_EQ(Count(decided, *c.enter), starts) << c.name;
            EXPECT_EQ(Count(decided, *c.leave), stops) << c.name;
        }
    }
}

} // namespace
