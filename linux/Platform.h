#pragma once

// Where the timer's windows go, decided from the environment and the command line before the
// toolkit starts, which aborts the program when it cannot load or start the platform it is given.
// Wayland compositors do not let a client keep its own window on top, so wherever an X display is
// there (on a Wayland session, XWayland) the timer uses it, and says so when that sets aside the
// desktop's own default for Qt programs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What decides it; an unset variable and an empty one mean the same.
struct DisplayEnvironment {
    std::string_view QtPlatform;     // QT_QPA_PLATFORM
    std::string_view WaylandDisplay; // WAYLAND_DISPLAY
    std::string_view X11Display;     // DISPLAY
    std::string_view SessionType;    // XDG_SESSION_TYPE
    // Qt's own "-platform NAME" on the command line: the choice for this one run.
    std::optional<std::string_view> PlatformArgument;
    // The keys of the platform plugins the toolkit can load ("xcb", "wayland", "offscreen"...).
    std::vector<std::string_view> InstalledPlugins;
};

struct PlatformChoice {
    bool Starts = false;
    // The plugin the toolkit will start: "xcb" connects to DISPLAY, "wayland..." to
    // WAYLAND_DISPLAY. Empty when the program cannot start.
    std::string Plugin;
    // The value QT_QPA_PLATFORM is set to; empty to leave the environment as it is.
    std::string SetQtPlatform;
    // One line for stderr: why the program cannot start, or what it chose instead of the
    // desktop's default. Empty when there is nothing to say.
    std::string Message;
};

PlatformChoice ChoosePlatform(const DisplayEnvironment& environment);

// A Wayland session: WAYLAND_DISPLAY names a compositor, or XDG_SESSION_TYPE says so. The second
// reads the process environment, for what is decided once the toolkit runs (through XWayland,
// the variables stay as the session set them).
bool IsWaylandSession(const DisplayEnvironment& environment);
bool IsWaylandSession();

// The value of the last "-platform NAME" (or "--platform NAME") among the arguments, as the
// toolkit reads them; with it, the name of the plugin folder "-platformpluginpath" gives.
struct PlatformArguments {
    std::optional<std::string_view> Platform;
    std::optional<std::string_view> PluginPath;
};
PlatformArguments ReadPlatformArguments(int argc, const char* const* argv);

inline constexpr std::string_view NoDisplayMessage =
    "defence-timer: no display found; start it from a desktop session, or set DISPLAY (X11) or "
    "WAYLAND_DISPLAY (Wayland)";

// The one line said when the X11 display cannot be opened: its name, and the server's own reason
// when it refused (no authority), which may come in several lines; without one, no server answered.
std::string X11DisplayFailedMessage(std::string_view display, std::string_view serverReason);

// The one line said when no Wayland compositor answers on the socket WAYLAND_DISPLAY names.
std::string WaylandDisplayFailedMessage(std::string_view display);

// The keys of the platform plugins installed where the toolkit looks for them: the folder given
// on the command line or in QT_QPA_PLATFORM_PLUGIN_PATH, "platforms" under each folder of
// QT_PLUGIN_PATH, under Qt's own plugin folder and beside the program, and those built in.
std::vector<std::string> InstalledPlatformPlugins(std::optional<std::string_view> pluginPath);

// Reads the process environment, the command line and the installed plugins, and acts on the
// choice: sets QT_QPA_PLATFORM where the choice says, writes its line on stderr, and tries the
// display the toolkit will connect to (an X11 display that cannot be opened, or a Wayland socket
// where no compositor answers, is said in one line). Returns false when the program cannot start.
// Call it before the application object is created.
bool PreparePlatform(int argc, const char* const* argv);
