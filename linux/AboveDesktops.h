#pragma once

// Which desktop the timer runs on, and the table of desktops: for each, how the timer stays above
// a full-screen slide show there (its route), which habits of the window manager it has to work
// around (its quirks, each measured in a scene), and the end-to-end scene that proves the row.
// Plain data and rules on names, without the window system.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum class Desktop {
    Unknown, // a window manager not named here
    Openbox,
    Fluxbox,
    KWinX11,
    Marco,
    Metacity,
    Xfwm4,
    MutterX11, // GNOME on X11
    IceWM,
    Fvwm,
    Awesome,
    Jwm,
    I3,
    Muffin, // Cinnamon's window manager
    Ukwm,   // UKUI's window manager
    Enlightenment,
    // A Wayland session: the X windows are XWayland's, managed by the compositor's own X part.
    KWinWayland,
    GnomeWayland,
    Wlroots, // sway and the other wlroots compositors
    Weston,
    Count, // not a desktop: how many there are, for the table's size
};

// The desktop, from the name the window manager gives on its check window (_NET_WM_NAME of
// _NET_SUPPORTING_WM_CHECK) and whether this is a Wayland session (WAYLAND_DISPLAY set, or
// XDG_SESSION_TYPE=wayland).
Desktop GuessDesktop(std::string_view windowManager, bool waylandSession);

// How the timer stays above the active full-screen slides while it is kept on top; what each
// route does is said once, in its traits (AboveCore.h).
enum class Route {
    AboveIsEnough,   // the window manager keeps "above" windows over full-screen ones
    Link,            // made transient for the slides (WM_TRANSIENT_FOR), stacked above them
    LinkAsUtility,   // the same, typed a utility window: the only kind lifted along
    LinkOnceCovered, // linked as above once the X server is seen drawing the slides over it
    // Carried out by linux/XWaylandRoutes.h; XWayland only but for Unmanaged.
    AboveTakingNoFocus, // as AboveIsEnough, and it takes no focus while on top: the slides,
                        // no X windows, could not be given the keyboard back
    OnScreenDisplay,    // typed an on-screen display (KWin's layer above full screen) while on top
    Unmanaged,          // override-redirect while on top: wlroots and Enlightenment draw those
                        // above full screen
    None,               // nothing a program can do lifts it: the timer leaves the slides alone
    Count,              // not a route: how many there are, for the table of traits
};

// The route's name as the code spells it ("LinkAsUtility"), as the desktops page writes it; kept
// with the route's traits (AboveCore.cpp).
std::string_view RouteName(Route route);

// A window manager's habit that needs an answer; each row names those it has.
enum class Quirk : std::uint32_t {
    // Restacks a newly linked transient over its window only when asked to raise it.
    RaisesLinkOnlyWhenAsked = 1u << 0,
    // Drops "above" from a window whose link goes (or leaves it in its window's layer).
    DropsAboveWithLink = 1u << 1,
    // Minimises, hides or moves a transient along with its window and leaves it so when the link
    // goes: the timer is shown again once it no longer follows.
    TakesLinkAlong = 1u << 2,
    // Minimises the timer once more just after showing it again (and after it was shown again):
    // brought back again for a short while.
    MinimisesAgainAfterShow = 1u << 3,
    // Gives the keyboard to a new transient of the active window: handed back to the slides.
    FocusesNewLink = 1u << 4,
    // Raises the slides over their transient again (activated, clicked): the timer is raised back.
    RaisesSlidesOverLink = 1u << 5,
    // Restacks only when a state changes or the focus moves, not when the link goes: letting go
    // for good, "above" is asked for and taken back so that the slides cover the timer at once.
    RestacksOnlyOnStateChange = 1u << 6,
    // Gives a new window the keyboard even over active full-screen slides and when it asked for
    // none at its first map: started over the slides, the timer hands it back to them.
    FocusesNewWindowAnyway = 1u << 7,
    // Stacks a window linked to the active full-screen slides before it is mapped, and taking no
    // keyboard, under them: started over the slides, the timer links itself only once mapped,
    // then asks to be raised and the slides to be activated again.
    StacksNewLinkUnderSlides = 1u << 8,
};

using Quirks = std::uint32_t;

constexpr Quirks operator|(Quirk a, Quirk b) {
    return static_cast<Quirks>(a) | static_cast<Quirks>(b);
}
constexpr Quirks operator|(Quirks a, Quirk b) {
    return a | static_cast<Quirks>(b);
}
constexpr bool Has(Quirks quirks, Quirk quirk) {
    return (quirks & static_cast<Quirks>(quirk)) != 0;
}

// Whether each row of a table indexed by an enum names the enumerator of its place: for the
// tables of desktops and of routes, checked as they are compiled.
template <typename Table, typename Row, typename Enum>
constexpr bool InEnumOrder(const Table& table, Enum Row::*key) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (static_cast<std::size_t>(table[i].*key) != i) {
            return false;
        }
    }
    return true;
}

struct DesktopRow {
    Desktop desktop;
    std::string_view name; // as a person names it, for traces and messages
    Route route;
    Quirks quirks;
    std::string_view scene; // the end-to-end scene that proves the row
};

// Every desktop, one row each, in the order of the enum (a desktop without its row does not
// compile).
std::span<const DesktopRow> DesktopRows();
const DesktopRow& RowOf(Desktop desktop);
// The desktop a row's name names, or Unknown; for reading traces back.
Desktop DesktopNamed(std::string_view name);
