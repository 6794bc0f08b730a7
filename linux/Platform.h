#pragma once

// Where the timer's windows go, decided from the environment before the toolkit starts.
// Wayland compositors do not let a client keep its own window on top, so on a Wayland session
// the timer goes through XWayland when it can, where staying on top works.

#include <string>
#include <string_view>

// The variables that decide it; an unset variable and an empty one mean the same.
struct DisplayEnvironment {
    std::string_view QtPlatform;     // QT_QPA_PLATFORM: the user's own choice, always followed
    std::string_view WaylandDisplay; // WAYLAND_DISPLAY
    std::string_view X11Display;     // DISPLAY
    std::string_view SessionType;    // XDG_SESSION_TYPE
};

enum class PlatformChoice {
    Native,             // leave it to the toolkit
    X11ThroughXWayland, // a Wayland session with XWayland: use X11 so staying on top works
    NoDisplay,          // nowhere to show a window
};

PlatformChoice ChoosePlatform(const DisplayEnvironment& environment);

// A Wayland session: WAYLAND_DISPLAY names a compositor, or XDG_SESSION_TYPE says so. The second
// reads the process environment, for what is decided once the toolkit runs (through XWayland,
// the variables stay as the session set them).
bool IsWaylandSession(const DisplayEnvironment& environment);
bool IsWaylandSession();

// Whether the toolkit will connect to the X11 display that DISPLAY names, for this choice.
bool UsesX11Display(const DisplayEnvironment& environment, PlatformChoice choice);

inline constexpr std::string_view NoDisplayMessage =
    "defence-timer: no display found; start it from a desktop session, or set DISPLAY (X11) or "
    "WAYLAND_DISPLAY (Wayland)";

// The one line said when the X11 display cannot be opened: its name, and the server's own reason
// when it refused (no authority), which may come in several lines; without one, no server answered.
std::string X11DisplayFailedMessage(std::string_view display, std::string_view serverReason);

// Reads the process environment and acts on the choice: for XWayland it selects the X11
// platform; for no display it writes NoDisplayMessage as one line on stderr, and for an X11
// display that cannot be opened (no server, or no authority for it) X11DisplayFailedMessage.
// Returns false when the program cannot start. Call it before the application object is created.
bool PreparePlatform();
