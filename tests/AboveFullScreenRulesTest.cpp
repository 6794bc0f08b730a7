/*
 * Checks which rule for following full-screen windows a window manager's name and session type
 * select, and how the stacking order is read. Names that are not recognised, the empty one
 * included, must give WhenSeenCoveredByOne rather than Never or Always.
 */
#include "AboveFullScreenRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using enum FullScreenFollowing;

// The names as the window managers give them on their check windows.
TEST(AboveFullScreenRules, EachWindowManagerGetsItsRule) {
    struct Case {
        const char* name;
        bool wayland;
        FullScreenFollowing following;
    };
    // The session type decides for KWin, Never on Wayland but Always on X11, while GNOME Shell
    // gets Never on both. "i3-like" must not get the rule of "i3".
    const Case cases[] = {
        {"GNOME Shell", false, Never},
        {"GNOME Shell", true, Never},
        {"Mutter", false, Never},
        {"Mutter (Muffin)", false, Never},
        {"Xfwm4", false, Never},
        {"i3", false, Never},
        {"JWM", false, Never},
        {"KWin", true, Never},
        {"KWin", false, Always},
        {"Openbox", false, Always},
        {"Fluxbox", false, Always},
        {"Metacity (Marco)", false, AlwaysAsUtility},
        {"", false, WhenSeenCoveredByOne},
        {"IceWM 3.3.1 (Linux/x86_64)", false, WhenSeenCoveredByOne},
        {"FVWM", false, WhenSeenCoveredByOne},
        {"awesome", false, WhenSeenCoveredByOne},
        {"i3-like", false, WhenSeenCoveredByOne},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FullScreenFollowingFor(c.name, c.wayland), c.following)
            << c.name << (c.wayland ? " on Wayland" : "");
    }
}

TEST(AboveFullScreenRules, StackedAboveReadsTheListBottomFirst) {
    // Listed bottom first, so a later position means higher up: 0x30 is above 0x10.
    const std::vector<std::uint32_t> bottomToTop{0x10, 0x20, 0x30};
    EXPECT_TRUE(StackedAbove(bottomToTop, 0x30, 0x10));
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x10, 0x30));
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x20, 0x20));
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x40, 0x10)); // not listed: nothing known
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x30, 0x40));
}
