/*
 * Decides which platform plugin the timer starts with and tries the display behind it before the
 * toolkit does. PreparePlatform gathers the arguments, the environment and the installed plugin
 * keys into a DisplayEnvironment, and ChoosePlatform turns that into a PlatformChoice from its
 * argument alone. The chosen display is then tried, and QT_QPA_PLATFORM is changed only after
 * that. The views in DisplayEnvironment point into argv, the process environment and a local list
 * of keys, so they must be used up before any of those changes.
 */
#include "Platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
// An unset variable gives an empty view, so callers have one case to test. The view points into
// the environment itself and may dangle once the same variable is set again.
std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

void WriteLine(std::string_view text) {
    // The precision bounds the read, since a view need not end in a null character; printf wants
    // it as an int.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// The plugin keys a platform value names, in the order the toolkit tries them: "wayland;xcb" is
// a list, and what follows a ':' in an entry is the plugin's own options, not its name.
std::vector<std::string> PluginKeys(std::string_view value) {
    std::vector<std::string> keys;
    // For "XCB:a=1;;wayland" the passes keep "xcb", drop the empty entry between the semicolons
    // and end with "wayland".
    while (true) {
        const std::size_t end = value.find(';');
        const std::string_view entry = value.substr(0, end);
        // Without a ':' the find gives npos, and substr then keeps the whole entry.
        std::string key(entry.substr(0, entry.find(':')));
        // Keys are compared in lower case throughout. The lambda takes unsigned char because
        // std::tolower is undefined for negative values.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!key.empty()) {
            keys.push_back(std::move(key));
        }
        if (end == std::string_view::npos) {
            return keys;
        }
        // The separator was found, so end + 1 is at most the size. A trailing ';' leaves an empty
        // value, and the next pass adds nothing and returns.
        value.remove_prefix(end + 1);
    }
}

// The dash is part of the test: "wayland-egl" matches, a longer word that merely begins with
// "wayland" does not.
bool IsWaylandPlugin(std::string_view key) {
    return key == "wayland" || key.starts_with("wayland-");
}

// A value that only names window systems is what a desktop exports for every Qt program; any
// other (offscreen, minimal, vnc...) is someone's choice for this one.
bool IsDesktopDefault(const std::vector<std::string>& keys) {
    // std::all_of is true for an empty list, so without the first test a value such as ";" would
    // count as a desktop default. One other key is enough to make the list a deliberate choice:
    // "wayland;offscreen" is followed as given.
    return !keys.empty() && std::all_of(keys.begin(), keys.end(), [](const std::string& key) {
        return key == "xcb" || IsWaylandPlugin(key);
    });
}

// Where Debian ships each of Qt's own platform plugins.
std::string_view DebianPackageOf(std::string_view key) {
    if (IsWaylandPlugin(key)) {
        return "qt6-wayland";
    }
    if (key == "vnc") {
        return "qt6-qpa-plugins";
    }
    if (key == "eglfs" || key == "minimalegl") {
        return "libqt6opengl6";
    }
    if (key == "xcb" || key == "offscreen" || key == "minimal" || key == "linuxfb" ||
        key == "vkkhrdisplay") {
        return "libqt6gui6";
    }
    // An unknown key gives an empty view, and NotInstalled then leaves the package hint out.
    return {};
}

std::string NotInstalled(std::string_view key) {
    const std::string_view package = DebianPackageOf(key);
    std::string text = "Qt's platform plugin \"" + std::string(key) + "\" is not installed";
    if (!package.empty()) {
        text += " (Debian: " + std::string(package) + ")";
    }
    return text;
}

bool Installed(const DisplayEnvironment& environment, std::string_view key) {
    const auto& plugins = environment.InstalledPlugins;
    // An exact comparison, which works because both the wanted keys and the installed ones were
    // put in lower case when they were read.
    return std::find(plugins.begin(), plugins.end(), key) != plugins.end();
}

// Followed as given, as the toolkit would: the first plugin of the list that is installed and
// has its display.
PlatformChoice Followed(const DisplayEnvironment& environment, std::string_view source,
                        std::string_view value, std::string_view otherwise) {
    std::string reasons;
    const auto add = [&](const std::string& reason) {
        reasons += reasons.empty() ? reason : "; " + reason;
    };
    const std::vector<std::string> keys = PluginKeys(value);
    // Each entry that fails adds its reason, so a refusal explains the whole list in order. The
    // first entry that passes returns at once and the reasons gathered before it are dropped.
    // Plugins other than X11 and Wayland ones need only be installed.
    for (const std::string& key : keys) {
        if (!Installed(environment, key)) {
            add(NotInstalled(key));
        } else if (key == "xcb" && environment.X11Display.empty()) {
            add("\"xcb\" needs an X display and DISPLAY is not set");
        } else if (IsWaylandPlugin(key) && environment.WaylandDisplay.empty()) {
            add("\"" + key + "\" needs a Wayland display and WAYLAND_DISPLAY is not set");
        } else {
            // SetQtPlatform stays empty: the toolkit reads the same argument or variable itself,
            // so the environment is left alone.
            return {.Starts = true, .Plugin = key};
        }
    }
    // Happens for an empty value or one made of separators only; without this the message would
    // give no reason.
    if (keys.empty()) {
        add("it names no platform plugin");
    }
    return {.Message = "defence-timer: " + std::string(source) + std::string(value) +
                       " cannot start: " + reasons + "; " + std::string(otherwise)};
}
} // namespace

PlatformChoice ChoosePlatform(const DisplayEnvironment& environment) {
    // The argument wins over QT_QPA_PLATFORM. Even an empty one counts as given, and is refused by
    // Followed because it names no plugin.
    if (environment.PlatformArgument.has_value()) {
        return Followed(environment, "-platform ", *environment.PlatformArgument,
                        "start it without -platform to let it choose where its windows go");
    }
    const std::vector<std::string> desktopKeys = PluginKeys(environment.QtPlatform);
    // Both an unset variable and ";" yield no keys, so the first test tells them apart: the unset
    // one falls through to the timer's own choice, ";" is followed and refused. Past this point
    // desktopKeys is empty exactly when the variable is.
    if (!environment.QtPlatform.empty() && !IsDesktopDefault(desktopKeys)) {
        return Followed(environment, "QT_QPA_PLATFORM=", environment.QtPlatform,
                        "unset QT_QPA_PLATFORM to let it choose where its windows go");
    }

    // Unset, or the desktop's default: the timer's own choice, an X display first.
    const std::string x11(environment.X11Display);
    const bool hasX11 = !x11.empty();
    const bool hasWayland = !environment.WaylandDisplay.empty();
    const std::string desktopFirst = desktopKeys.empty() ? std::string() : desktopKeys.front();
    const std::string setAside =
        "defence-timer: QT_QPA_PLATFORM=" + std::string(environment.QtPlatform) +
        " is the desktop's default for Qt programs, set aside: ";
    if (hasX11 && Installed(environment, "xcb")) {
        // The plugin is also put in SetQtPlatform, because a desktop value such as "wayland;xcb"
        // left in place would have the toolkit try Wayland first.
        PlatformChoice choice{.Starts = true, .Plugin = "xcb", .SetQtPlatform = "xcb"};
        // Only a changed first preference is worth a line: "wayland;xcb" is reported as set aside,
        // while "xcb;wayland" and an unset variable start silently.
        if (!desktopKeys.empty() && desktopFirst != "xcb") {
            const std::string where =
                IsWaylandSession(environment)
                    ? "the timer runs through XWayland (DISPLAY=" + x11 +
                          "), the only way it stays above the slides; -platform "
                          "wayland runs it as a Wayland window"
                    : "there is no Wayland display; the timer runs on the X display " + x11;
            choice.Message = setAside + where;
        }
        return choice;
    }
    // Reached when there is no X display or its plugin is missing, so Wayland is the second best.
    if (hasWayland && Installed(environment, "wayland")) {
        PlatformChoice choice{.Starts = true, .Plugin = "wayland", .SetQtPlatform = "wayland"};
        // With an X display present, the test above can only have failed on the plugin, so the
        // message names that as the cause.
        if (hasX11) {
            choice.Message = "defence-timer: " + NotInstalled("xcb") + " for the X display " + x11 +
                             ", so the timer runs as a Wayland window, which cannot stay above "
                             "the slides";
        } else if (!desktopKeys.empty() && !IsWaylandPlugin(desktopFirst)) {
            // The first key can only be "xcb" here, as the list holds nothing but X11 and Wayland
            // keys: the desktop asked for X11 and there is no display for it.
            choice.Message = setAside + "there is no X display (DISPLAY is not set); the timer "
                                        "runs as a Wayland window, which cannot stay above the "
                                        "slides";
        }
        return choice;
    }
    // No usable plugin is left. When both displays exist, the advice is about "xcb", the one that
    // keeps the timer above the slides.
    if (hasX11) {
        return {.Message = "defence-timer: " + NotInstalled("xcb") + " for the X display " + x11 +
                           "; install it"};
    }
    if (hasWayland) {
        return {.Message = "defence-timer: there is no X display (XWayland) and " +
                           NotInstalled("wayland") +
                           "; set DISPLAY to the session's XWayland display, where the timer "
                           "stays above the slides, or install it to run the timer as a Wayland "
                           "window"};
    }
    return {.Message = std::string(NoDisplayMessage)};
}

PlatformArguments ReadPlatformArguments(int argc, const char* const* argv) {
    PlatformArguments arguments;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // This also skips empty arguments, so reading argument[1] below stays within the string.
        if (argument == nullptr || argument[0] != '-') {
            continue;
        }
        // The toolkit takes "--name" as "-name", and these options' values as whole arguments.
        const std::string_view name = argument[1] == '-' ? argument + 1 : argument;
        const bool platform = name == "-platform";
        const bool pluginPath = name == "-platformpluginpath";
        // The options that matter only for their value are listed so that the value is stepped
        // over: in "-qwindowtitle -platform" the second word is a title, not an option.
        const bool valued = platform || pluginPath || name == "-platformtheme" ||
                            name == "-qwindowgeometry" || name == "-qwindowtitle" ||
                            name == "-qwindowicon";
        // The increment runs only for an option that takes a value and moves i onto it, so the
        // loop never reads that value as an option. An option that comes last without a value is
        // ignored.
        if (!valued || ++i >= argc || argv[i] == nullptr) {
            continue;
        }
        if (platform) {
            // A later occurrence overwrites an earlier one. The view points into argv.
            arguments.Platform = argv[i];
        } else if (pluginPath) {
            arguments.PluginPath = argv[i];
        }
    }
    return arguments;
}

std::string X11DisplayFailedMessage(std::string_view display, std::string_view serverReason) {
    std::string reason;
    // Folds each run of white space into one space and drops it at the start, to keep the message
    // on one line: "No protocol\n\nspecified\n" becomes "No protocol specified".
    for (const char c : serverReason) {
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!space) {
            reason += c;
        } else if (!reason.empty() && reason.back() != ' ') {
            reason += ' ';
        }
    }
    // Runs are already folded, so at most one space can be left at the end.
    if (!reason.empty() && reason.back() == ' ') {
        reason.pop_back();
    }
    std::string message = "defence-timer: cannot open display \"";
    message += display;
    message += reason.empty() ? "\" (no X server answers there)"
                              : "\" (the X server says: " + reason + ")";
    message += "; start it as the desktop's user from its session, or set DISPLAY and XAUTHORITY "
               "to a display this user may use";
    return message;
}

bool IsWaylandSession(const DisplayEnvironment& environment) {
    return !environment.WaylandDisplay.empty() || environment.SessionType == "wayland";
}

bool IsWaylandSession() {
    // Only the two fields the other overload reads are filled in.
    return IsWaylandSession({.WaylandDisplay = Variable("WAYLAND_DISPLAY"),
                             .SessionType = Variable("XDG_SESSION_TYPE")});
}

std::string WaylandDisplayFailedMessage(std::string_view display) {
    return "defence-timer: cannot reach Wayland display \"" + std::string(display) +
           "\" (no compositor answers on that socket in XDG_RUNTIME_DIR); start it as the "
           "desktop's user from its session, or set WAYLAND_DISPLAY to a running compositor's";
}

namespace {
// Connects the way the toolkit will, so that its own failure (an abort) never comes. libxcb
// writes a refusing server's reason to stderr itself; it is caught here for the program's line.
bool X11DisplayOpens(const std::string& name, std::string& serverReason) {
    // Keeps the real stderr so it can be put back. If this or the pipe fails, the connection is
    // still tried and the server's reason goes to stderr uncaught.
    const int saved = dup(STDERR_FILENO);
    int reason[2] = {-1, -1};
    // Non-blocking, so that neither a full pipe nor a write end still held elsewhere can hang the
    // program.
    const bool catching = saved >= 0 && pipe2(reason, O_CLOEXEC | O_NONBLOCK) == 0;
    if (catching) {
        dup2(reason[1], STDERR_FILENO);
        // Descriptor 2 is now the only write end here, so putting stderr back closes it and lets
        // the reading below come to an end.
        close(reason[1]);
    }
    xcb_connection_t* connection = xcb_connect(name.empty() ? nullptr : name.c_str(), nullptr);
    // xcb_connect returns an object even when it fails; the failure shows only here, and the
    // object must be disconnected either way.
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (catching) {
        // Must come before the reading, and before anything else is written to stderr, which would
        // otherwise land in the pipe.
        dup2(saved, STDERR_FILENO);
        char buffer[256];
        // Stops at the end of the data or on an error: a reason of 300 bytes takes one read of 256
        // and one of 44.
        for (ssize_t n; (n = read(reason[0], buffer, sizeof buffer)) > 0;) {
            serverReason.append(buffer, static_cast<std::size_t>(n));
        }
        close(reason[0]);
    }
    if (saved >= 0) {
        close(saved);
    }
    return opens;
}

// Whether a compositor listens where the toolkit's Wayland client library will connect: the
// socket WAYLAND_DISPLAY names, in XDG_RUNTIME_DIR unless it is a path of its own. A socket
// handed over in WAYLAND_SOCKET is taken instead, as that library does.
bool WaylandDisplayAnswers(std::string_view name) {
    // No connection is tried for a socket that was handed over; it is taken as answering.
    if (!Variable("WAYLAND_SOCKET").empty()) {
        return true;
    }
    std::string path;
    // "wayland-0" with a runtime folder "/run/user/1000" becomes "/run/user/1000/wayland-0"; an
    // absolute name is used as it is. The name is not empty here, since ChoosePlatform picks a
    // Wayland plugin only when WAYLAND_DISPLAY is set.
    if (!name.starts_with('/')) {
        const std::string_view runtime = Variable("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return false;
        }
        path = std::string(runtime) + "/";
    }
    path += name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too, which leaves room for the terminating null that the zeroed
    // structure supplies.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    // Connecting, rather than looking for the file, also catches a socket left behind by a
    // compositor that has ended.
    const bool answers =
        connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(socket);
    return answers;
}
} // namespace

bool PreparePlatform(int argc, const char* const* argv) {
    const PlatformArguments arguments = ReadPlatformArguments(argc, argv);
    // Must outlive environment, whose InstalledPlugins are views into these strings.
    const std::vector<std::string> plugins = InstalledPlatformPlugins(arguments.PluginPath);
    DisplayEnvironment environment{.QtPlatform = Variable("QT_QPA_PLATFORM"),
                                   .WaylandDisplay = Variable("WAYLAND_DISPLAY"),
                                   .X11Display = Variable("DISPLAY"),
                                   .SessionType = Variable("XDG_SESSION_TYPE"),
                                   .PlatformArgument = arguments.Platform};
    environment.InstalledPlugins.assign(plugins.begin(), plugins.end());
    const PlatformChoice choice = ChoosePlatform(environment);
    if (!choice.Starts) {
        WriteLine(choice.Message);
        return false;
    }
    const std::string display(environment.X11Display);
    std::string serverReason;
    // Only the display of the chosen plugin is tried; one such as "offscreen" passes both tests
    // untried.
    if (choice.Plugin == "xcb" && !X11DisplayOpens(display, serverReason)) {
        WriteLine(X11DisplayFailedMessage(display, serverReason));
        return false;
    }
    if (IsWaylandPlugin(choice.Plugin) && !WaylandDisplayAnswers(environment.WaylandDisplay)) {
        WriteLine(WaylandDisplayFailedMessage(environment.WaylandDisplay));
        return false;
    }
    // Said only once the display has answered, so a failed start prints its one error line and
    // nothing about the choice.
    if (!choice.Message.empty()) {
        WriteLine(choice.Message);
    }
    if (!choice.SetQtPlatform.empty()) {
        // Replaces the desktop's value. It comes last because environment.QtPlatform points at the
        // old one.
        setenv("QT_QPA_PLATFORM", choice.SetQtPlatform.c_str(), 1);
    }
    return true;
}
