#include "Platform.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}
} // namespace

PlatformChoice ChoosePlatform(const DisplayEnvironment& environment) {
    if (!environment.QtPlatform.empty()) {
        return PlatformChoice::Native;
    }
    const bool wayland =
        !environment.WaylandDisplay.empty() || environment.SessionType == "wayland";
    const bool x11 = !environment.X11Display.empty();
    if (wayland && x11) {
        return PlatformChoice::X11ThroughXWayland;
    }
    if (!environment.WaylandDisplay.empty() || x11) {
        return PlatformChoice::Native;
    }
    return PlatformChoice::NoDisplay;
}

bool PreparePlatform() {
    const DisplayEnvironment environment{.QtPlatform = Variable("QT_QPA_PLATFORM"),
                                         .WaylandDisplay = Variable("WAYLAND_DISPLAY"),
                                         .X11Display = Variable("DISPLAY"),
                                         .SessionType = Variable("XDG_SESSION_TYPE")};
    switch (ChoosePlatform(environment)) {
    case PlatformChoice::Native:
        return true;
    case PlatformChoice::X11ThroughXWayland:
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    case PlatformChoice::NoDisplay:
        std::fprintf(stderr, "%.*s\n", static_cast<int>(NoDisplayMessage.size()),
                     NoDisplayMessage.data());
        return false;
    }
    return true;
}
