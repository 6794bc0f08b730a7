#include "Platform.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* what;
    DisplayEnvironment environment;
    PlatformChoice expected;
};

const Case Cases[] = {
    {"X11 session", {.X11Display = ":0", .SessionType = "x11"}, PlatformChoice::Native},
    {"X11 display only", {.X11Display = ":1"}, PlatformChoice::Native},
    {"Wayland session with XWayland",
     {.WaylandDisplay = "wayland-0", .X11Display = ":0", .SessionType = "wayland"},
     PlatformChoice::X11ThroughXWayland},
    {"Wayland socket with XWayland, session type unknown",
     {.WaylandDisplay = "wayland-0", .X11Display = ":0"},
     PlatformChoice::X11ThroughXWayland},
    {"Wayland session type with XWayland, socket by default",
     {.X11Display = ":0", .SessionType = "wayland"},
     PlatformChoice::X11ThroughXWayland},
    {"Wayland without XWayland",
     {.WaylandDisplay = "wayland-0", .SessionType = "wayland"},
     PlatformChoice::Native},
    {"user chose Wayland on a Wayland session with XWayland",
     {.QtPlatform = "wayland",
      .WaylandDisplay = "wayland-0",
      .X11Display = ":0",
      .SessionType = "wayland"},
     PlatformChoice::Native},
    {"user chose X11 on a Wayland session",
     {.QtPlatform = "xcb", .WaylandDisplay = "wayland-0", .X11Display = ":0"},
     PlatformChoice::Native},
    {"user chose an off-screen platform without any display",
     {.QtPlatform = "offscreen"},
     PlatformChoice::Native},
    {"nothing at all", {}, PlatformChoice::NoDisplay},
    {"a text console's session", {.SessionType = "tty"}, PlatformChoice::NoDisplay},
    {"a Wayland session type alone, no display",
     {.SessionType = "wayland"},
     PlatformChoice::NoDisplay},
    {"empty variables count as unset",
     {.QtPlatform = "", .WaylandDisplay = "", .X11Display = "", .SessionType = ""},
     PlatformChoice::NoDisplay},
};
} // namespace

TEST(Platform, ChoiceFollowsTheEnvironment) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChoosePlatform(c.environment), c.expected);
    }
}
