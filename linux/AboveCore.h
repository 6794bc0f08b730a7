#pragma once

// Staying above a full-screen slide show, decided without the window system: a state machine fed
// with what happened (an event, with the facts the window-system side read for it) that answers
// with what to do (actions, and when to be woken next). Every desktop is a row of the table in
// AboveDesktops.h; the X11 side (AboveFullScreen) only reads facts and carries out actions.
//
// What it keeps, as the presenter sees it: while the active window is full-screen slides the
// timer is linked to them where the row's route needs it (and lets go when they leave full
// screen, close or are minimised); whatever the window manager does to the timer along with the
// slides, it is shown again once it no longer follows them (asking once and waiting for the
// answer, a bounded number of times); back from its menu or dialog, and after 取消置顶, the
// keyboard goes back to the slides.

#include "AboveDesktops.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

using WindowId = std::uint32_t;
using Millis = std::int64_t; // a steady clock's milliseconds

// _NET_WM_DESKTOP: on every desktop (also: no desktop known).
inline constexpr std::uint32_t AllDesktops = 0xffffffff;

enum class EventKind {
    WindowManager, // the window manager announced itself (again): `desktop` is what it runs
    Start,         // the timer is kept on top from now on
    Stop,          // no longer kept on top (取消置顶, or the window hidden)
    ActiveChanged, // the root names an active window (maybe the same one once more)
    ActiveState,   // the watched window's state changed (`window`)
    TimerState,    // the timer's own state changed: mapped, minimised, hidden, its desktop
    TimerLink,     // the timer's WM_TRANSIENT_FOR or window type was written (the toolkit does)
    Restacked,     // a frame among the root's children was restacked
    PopupClosed,   // the timer's menu or dialog closed
    Pressed,       // the presenter pressed a mouse button on the timer
    Destroyed,     // a watched window was destroyed (`window`)
    Wake,          // the time the core asked to be woken at has come
};

struct Event {
    EventKind kind = EventKind::Wake;
    WindowId window = 0;
    Desktop desktop = Desktop::Unknown;
};

// Another program's window, as read for the event.
struct WindowFacts {
    WindowId id = 0;
    bool fullScreen = false;  // _NET_WM_STATE_FULLSCREEN
    bool hidden = false;      // _NET_WM_STATE_HIDDEN
    bool viewable = false;    // mapped, and everything it is in; false once it is gone
    bool coversTimer = false; // drawn over the timer by the X server (read where the row needs it)

    bool operator==(const WindowFacts&) const = default;
};

struct TimerFacts {
    bool viewable = false;               // mapped, on the desktop shown
    bool hidden = false;                 // _NET_WM_STATE_HIDDEN
    bool iconic = false;                 // WM_STATE Iconic
    bool above = false;                  // _NET_WM_STATE_ABOVE, as the window manager shows it
    std::uint32_t desktop = AllDesktops; // _NET_WM_DESKTOP
    std::uint32_t currentDesktop = AllDesktops; // the root's _NET_CURRENT_DESKTOP
    WindowId linkedTo = 0;                      // WM_TRANSIENT_FOR as it is now
    bool utility = false;                       // typed a utility window now

    // Out of sight where it is: not viewable, hidden or iconic.
    bool Minimised() const { return !viewable || hidden || iconic; }

    bool operator==(const TimerFacts&) const = default;
};

struct Facts {
    Millis now = 0;
    WindowId active = 0;        // _NET_ACTIVE_WINDOW
    bool activeIsOurs = false;  // the timer, its menu or its dialog
    bool activeIsTimer = false; // the timer itself
    bool menuOrDialogOpen = false;
    TimerFacts timer;
    // The active window and each window the core named in WindowsOfInterest().
    std::vector<WindowFacts> windows;

    // The facts of a window, or null when they were not read (or `window` is 0).
    const WindowFacts* Of(WindowId window) const;

    bool operator==(const Facts&) const = default;
};

// Whether `above` is stacked higher than `window` in a bottom-to-top list of windows (the X
// server's children of the root window, as it draws them). False when either is missing.
bool StackedAbove(std::span<const WindowId> bottomToTop, WindowId above, WindowId window);

enum class ActionKind {
    Watch,         // select the window's events: its state, its end
    Unwatch,       // stop selecting them
    Link,          // WM_TRANSIENT_FOR := `window`
    Unlink,        // delete WM_TRANSIENT_FOR
    MarkUtility,   // typed a utility window (the type it had is kept for RestoreType)
    RestoreType,   // the type it had before MarkUtility
    Raise,         // a restacking request: above its siblings
    AskAbove,      // _NET_WM_STATE add ABOVE
    DropAbove,     // _NET_WM_STATE remove ABOVE
    MoveToDesktop, // a _NET_WM_DESKTOP request for `desktop`
    Unminimise,    // shown again where it was: iconify request, map, remove HIDDEN
    Activate,      // a _NET_ACTIVE_WINDOW request for `window`, on the user's behalf
    MapUnfocused,  // its coming first map asks for no keyboard (a _NET_WM_USER_TIME of 0)
    // The XWayland routes, while kept on top (XWaylandRoutes.h).
    EnterOnScreenDisplay, // typed an on-screen display (KWin on Wayland)
    LeaveOnScreenDisplay,
    EnterNoFocus, // takes no focus (GNOME on Wayland)
    LeaveNoFocus,
    EnterUnmanaged, // override-redirect (wlroots)
    LeaveUnmanaged,
};

// What a route is, as the core asks it: one row per route (AboveCore.cpp), and no other place
// where routes are told apart.
struct RouteTraits {
    Route route;
    std::string_view name;  // as the code spells it (RouteName)
    bool links = false;     // made transient for the active full-screen slides
    bool asUtility = false; // typed a utility window while linked
    // Linked only once the X server is seen drawing the slides over the timer: the restacking
    // of the root's children is watched, and the stacking read with the facts.
    bool watchesStacking = false;
    // What the timer is made while kept on top, and made again after (the XWayland routes).
    std::optional<ActionKind> enter;
    std::optional<ActionKind> leave;
};

const RouteTraits& TraitsOf(Route route);

struct Action {
    ActionKind kind = ActionKind::Raise;
    WindowId window = 0;       // Watch, Unwatch, Link, Activate
    std::uint32_t desktop = 0; // MoveToDesktop

    bool operator==(const Action&) const = default;
};

struct Decision {
    std::vector<Action> actions;
    std::optional<Millis> wakeAt; // when to send Wake (at once when due already)

    bool operator==(const Decision&) const = default;
};

class AboveCore {
  public:
    // How long the window manager may take to make the timer active after its menu closed, the
    // link was written or the keyboard was last asked back; later, it was made active on purpose.
    static constexpr Millis HandBackWait = 1500;
    // While the timer keeps the keyboard, it is asked back again this much later.
    static constexpr Millis HandBackRetry = 300;
    static constexpr int MaxHandBackRequests = 10;
    // Made active while a new link may have given it the keyboard, the timer waits this long for
    // the presenter's own click (the window manager activates before it hands the click on).
    static constexpr Millis PressWait = 250;
    // After letting go of slides that may still take the timer along, or after it was shown again
    // where the window manager minimises it once more: a loss then is the window manager's doing.
    static constexpr Millis BringBackWait = 2000;
    // How long the window manager has to answer a request to show the timer again.
    static constexpr Millis AnswerWait = 1000;
    // Requests to show the timer again, at most, from one loss until it follows slides again
    // (and no request for BringBackWait before that).
    static constexpr int MaxShowAgain = 3;

    // Decides by the table of desktops, or (for tests) by another table in the same order.
    explicit AboveCore(std::span<const DesktopRow> rows = DesktopRows()) : rows_(rows) {}

    Decision On(const Event& event, const Facts& facts);

    // The windows whose facts the next event needs beside the active one.
    std::vector<WindowId> WindowsOfInterest() const;
    // Whether a window is the one watched (its state changes are events).
    bool Watches(WindowId window) const { return window != 0 && window == active_; }
    // Whether a restacking can change anything now, and whether coversTimer must be read.
    bool WantsRestacks() const;
    bool NeedsStacking() const;
    // Not kept on top, and nothing left to do: the window-system side may end.
    bool Done() const { return !keptOnTop_ && handBack_.state == HandBack::Idle; }
    const DesktopRow& Row() const { return rows_[static_cast<std::size_t>(desktop_)]; }

  private:
    // Showing the timer again where the window manager took it along with the slides.
    enum class BringBack {
        Idle,      // nothing to bring back
        LostAlong, // lost while following the slides: shown again once it lets go
        Grace,     // until `until`, a loss while the slides are minimised is the WM's doing
        Asked,     // asked to show it again; the answer is awaited until `until`
    };
    enum class BringBackOn {
        Followed,     // it follows slides, after following none
        TimerChanged, // the timer's own state changed
        LetGo,        // the link to the slides went
        Woken,
        Stopped, // no longer kept on top
    };

    // The keyboard back to the slides after the timer's menu or dialog, or a new link.
    enum class HandBack {
        Idle,
        AfterMenu, // the menu or dialog closed (or 取消置顶 given it back): checked at checkAt
        AfterLink, // a new link may have given it the keyboard: checked once the timer is active
    };
    enum class HandBackOn {
        MenuClosed,
        Linked,
        Stopped,
        StoppedGivingBack, // no longer kept on top, the slides asked to take the keyboard back
        Pressed,           // the presenter's own click on the timer
        MappedOverSlides,  // started over the slides, mapped at last
        ActiveChanged,
        Woken,
    };

    void LearnDesktop(Desktop desktop);
    void Start();
    void Stop();
    void WatchActive();
    void Update();
    void BringAlong();
    bool Wanted(WindowId window);
    void Follow(WindowId target);
    void WriteLink();
    void LetGoOfSlides();
    void MappedOverSlides();
    void Step(BringBackOn what);
    bool AskToShowAgain();
    void Step(HandBackOn what);
    bool Minimised() const { return facts_->timer.Minimised(); }
    bool OnAnotherDesktop() const;
    bool Lost() const { return Minimised() || OnAnotherDesktop(); }
    bool Has(Quirk quirk) const;
    const RouteTraits& Traits() const { return TraitsOf(Row().route); }
    void Do(ActionKind kind, WindowId window = 0, std::uint32_t desktop = 0);
    std::optional<Millis> NextWake() const;

    std::span<const DesktopRow> rows_;
    // Set for the duration of On().
    const Facts* facts_ = nullptr;
    Millis now_ = 0;
    Decision decision_;

    Desktop desktop_ = Desktop::Unknown;
    bool keptOnTop_ = false;
    bool seenCovered_ = false; // LinkOnceCovered: slides seen drawn over the timer once
    WindowId active_ = 0;      // the active window while it is watched, not one of ours
    WindowId followed_ = 0;    // what the link names now
    WindowId lastFollowed_ = 0;
    // Started over full-screen slides, not yet seen mapped (MappedOverSlides).
    bool startedOverSlides_ = false;
    // The last active window not ours, where the keyboard goes back after the timer's menu or
    // dialog: on its way from the slides to the timer it may pass through no active window at
    // all (Xfwm4, now and then), which leaves active_ empty.
    WindowId keyboardFrom_ = 0;

    struct MoveAsked {
        std::uint32_t desktop = AllDesktops;
        Millis at = 0;
    };
    std::optional<MoveAsked> moveAsked_; // a request to move the timer to the slides' desktop

    struct {
        BringBack phase = BringBack::Idle;
        Millis until = 0;
        int requests = 0; // to show it again, in this loss
        Millis lastRequest = -BringBackWait;
    } bringBack_;

    struct {
        HandBack state = HandBack::Idle;
        int requests = 0; // asked of the window manager since then
        Millis until = 0; // given up then
        std::optional<Millis> checkAt;
    } handBack_;
};
