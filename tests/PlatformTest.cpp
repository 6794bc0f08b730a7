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

// The desktops are told of a Wayland session by the rule the choice above follows.
TEST(Platform, AWaylandSessionIsNamedByItsSocketOrItsType) {
    struct SessionCase {
        const char* what;
        DisplayEnvironment environment;
        bool wayland;
    };
    const SessionCase cases[] = {
        {.what = "X11 session",
         .environment = {.X11Display = ":0", .SessionType = "x11"},
         .wayland = false},
        {.what = "socket only", .environment = {.WaylandDisplay = "wayland-0"}, .wayland = true},
        {.what = "type only", .environment = {.SessionType = "wayland"}, .wayland = true},
        {.what = "the user chose X11 on a Wayland session",
         .environment = {.QtPlatform = "xcb", .WaylandDisplay = "wayland-0", .X11Display = ":0"},
         .wayland = true},
        {.what = "empty variables count as unset",
         .environment = {.WaylandDisplay = "", .SessionType = ""},
         .wayland = false},
    };
    for (const SessionCase& c : cases) {
        EXPECT_EQ(IsWaylandSession(c.environment), c.wayland) << c.what;
    }
}

namespace {
struct X11Case {
    const char* what;
    DisplayEnvironment environment;
    bool usesX11;
};

const X11Case X11Cases[] = {
    {"X11 session", {.X11Display = ":0", .SessionType = "x11"}, true},
    {"X11 display only", {.X11Display = ":1"}, true},
    {"Wayland session through XWayland",
     {.WaylandDisplay = "wayland-0", .X11Display = ":0", .SessionType = "wayland"},
     true},
    {"Wayland without XWayland", {.WaylandDisplay = "wayland-0", .SessionType = "wayland"}, false},
    {"user chose X11", {.QtPlatform = "xcb", .X11Display = ":0"}, true},
    {"user chose X11 without a display", {.QtPlatform = "xcb"}, true},
    {"user chose Wayland with XWayland there",
     {.QtPlatform = "wayland", .WaylandDisplay = "wayland-0", .X11Display = ":0"},
     false},
    {"user chose off-screen with a display",
     {.QtPlatform = "offscreen", .X11Display = ":0"},
     false},
    {"nothing at all", {}, false},
};
} // namespace

// A display the toolkit would connect to is tried first; one it would not is left alone.
TEST(Platform, X11DisplayIsTriedOnlyWhenTheToolkitWillUseIt) {
    for (const X11Case& c : X11Cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UsesX11Display(c.environment, ChoosePlatform(c.environment)), c.usesX11);
    }
}

namespace {
struct FailedCase {
    const char* what;
    const char* display;
    const char* serverReason;
    const char* expected;
};

const FailedCase FailedCases[] = {
    {"no server", ":5", "",
     "defence-timer: cannot open display \":5\" (no X server answers there); start it as the "
     "desktop's user from its session, or set DISPLAY and XAUTHORITY to a display this user may "
     "use"},
    {"refused, as libxcb writes it: a reason and an empty line", ":0",
     "Authorization required, but no authorization protocol specified\n\n",
     "defence-timer: cannot open display \":0\" (the X server says: Authorization required, but "
     "no authorization protocol specified); start it as the desktop's user from its session, or "
     "set DISPLAY and XAUTHORITY to a display this user may use"},
    {"a reason over several lines with runs of spaces", "host:1.0",
     "  No protocol\r\n  specified \n",
     "defence-timer: cannot open display \"host:1.0\" (the X server says: No protocol "
     "specified); start it as the desktop's user from its session, or set DISPLAY and "
     "XAUTHORITY to a display this user may use"},
    {"only white space from the server", ":2", " \n\n", nullptr},
};
} // namespace

// Whatever the server said, the program's word on it is one line naming the display.
TEST(Platform, X11DisplayFailureIsOneLine) {
    for (const FailedCase& c : FailedCases) {
        SCOPED_TRACE(c.what);
        const std::string message = X11DisplayFailedMessage(c.display, c.serverReason);
        EXPECT_EQ(message.find('\n'), std::string::npos);
        if (c.expected != nullptr) {
            EXPECT_EQ(message, c.expected);
        } else {
            EXPECT_EQ(message, X11DisplayFailedMessage(c.display, ""));
        }
    }
}
