#pragma once

// Where the timer's windows go, decided from the environment before the toolkit starts.
// Wayland compositors do not let a client keep its own window on top, so on a Wayland session
// the timer goes through XWayland when it can, where staying on top works.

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

inline constexpr std::string_view NoDisplayMessage =
    "defence-timer: no display found; start it from a desktop session, or set DISPLAY (X11) or "
    "WAYLAND_DISPLAY (Wayland)";

// Reads the process environment and acts on the choice: for XWayland it selects the X11
// platform; for no display it writes NoDisplayMessage as one line on stderr. Returns false when
// the program cannot start. Call it before the application object is created.
bool PreparePlatform();
