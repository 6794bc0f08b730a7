#include "Platform.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

void WriteLine(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// Connects the way the toolkit will, so that its own failure (an abort) never comes. libxcb
// writes a refusing server's reason to stderr itself; it is caught here for the program's line.
bool X11DisplayOpens(const std::string& name, std::string& serverReason) {
    const int saved = dup(STDERR_FILENO);
    int reason[2] = {-1, -1};
    const bool catching = saved >= 0 && pipe2(reason, O_CLOEXEC | O_NONBLOCK) == 0;
    if (catching) {
        dup2(reason[1], STDERR_FILENO);
        close(reason[1]);
    }
    xcb_connection_t* connection = xcb_connect(name.empty() ? nullptr : name.c_str(), nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (catching) {
        dup2(saved, STDERR_FILENO);
        char buffer[256];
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
} // namespace

PlatformChoice ChoosePlatform(const DisplayEnvironment& environment) {
    if (!environment.QtPlatform.empty()) {
        return PlatformChoice::Native;
    }
    const bool wayland = IsWaylandSession(environment);
    const bool x11 = !environment.X11Display.empty();
    if (wayland && x11) {
        return PlatformChoice::X11ThroughXWayland;
    }
    if (!environment.WaylandDisplay.empty() || x11) {
        return PlatformChoice::Native;
    }
    return PlatformChoice::NoDisplay;
}

bool IsWaylandSession(const DisplayEnvironment& environment) {
    return !environment.WaylandDisplay.empty() || environment.SessionType == "wayland";
}

bool IsWaylandSession() {
    return IsWaylandSession({.WaylandDisplay = Variable("WAYLAND_DISPLAY"),
                             .SessionType = Variable("XDG_SESSION_TYPE")});
}

bool UsesX11Display(const DisplayEnvironment& environment, PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::X11ThroughXWayland:
        return true;
    case PlatformChoice::NoDisplay:
        return false;
    case PlatformChoice::Native:
        if (!environment.QtPlatform.empty()) {
            return environment.QtPlatform == "xcb";
        }
        return environment.WaylandDisplay.empty() && !environment.X11Display.empty();
    }
    return false;
}

std::string X11DisplayFailedMessage(std::string_view display, std::string_view serverReason) {
    std::string reason;
    for (const char c : serverReason) {
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!space) {
            reason += c;
        } else if (!reason.empty() && reason.back() != ' ') {
            reason += ' ';
        }
    }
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

bool PreparePlatform() {
    const DisplayEnvironment environment{.QtPlatform = Variable("QT_QPA_PLATFORM"),
                                         .WaylandDisplay = Variable("WAYLAND_DISPLAY"),
                                         .X11Display = Variable("DISPLAY"),
                                         .SessionType = Variable("XDG_SESSION_TYPE")};
    const PlatformChoice choice = ChoosePlatform(environment);
    if (choice == PlatformChoice::NoDisplay) {
        WriteLine(NoDisplayMessage);
        return false;
    }
    const std::string display(environment.X11Display);
    std::string serverReason;
    if (UsesX11Display(environment, choice) && !X11DisplayOpens(display, serverReason)) {
        WriteLine(X11DisplayFailedMessage(display, serverReason));
        return false;
    }
    if (choice == PlatformChoice::X11ThroughXWayland) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    return true;
}
