#include "AboveDesktops.h"
#include "AboveCore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// The names as the window managers give them on their check windows.
TEST(AboveDesktops, EachWindowManagerIsItsDesktopWithItsRoute) {
    struct Case {
        const char* name;
        bool wayland;
        Desktop desktop;
        Route route;
    };
    using enum Desktop;
    const Case cases[] = {
        {"GNOME Shell", false, MutterX11, Route::AboveIsEnough},
        {"GNOME Shell", true, GnomeWayland, Route::AboveTakingNoFocus},
        {"Mutter", false, MutterX11, Route::AboveIsEnough},
        {"Mutter", true, GnomeWayland, Route::AboveTakingNoFocus},
        {"Mutter (Muffin)", false, MutterX11, Route::AboveIsEnough},
        {"Xfwm4", false, Xfwm4, Route::AboveIsEnough},
        {"i3", false, I3, Route::None},
        {"JWM", false, Jwm, Route::None},
        {"KWin", true, KWinWayland, Route::OnScreenDisplay},
        {"KWin", false, KWinX11, Route::Link},
        {"Openbox", false, Openbox, Route::Link},
        {"Fluxbox", false, Fluxbox, Route::Link},
        {"Metacity (Marco)", false, Marco, Route::LinkAsUtility},
        {"Metacity", false, Metacity, Route::LinkAsUtility},
        {"", false, Unknown, Route::LinkOnceCovered},
        {"IceWM 3.3.1 (Linux/x86_64)", false, IceWM, Route::LinkOnceCovered},
        {"FVWM", false, Fvwm, Route::LinkOnceCovered},
        {"awesome", false, Awesome, Route::LinkOnceCovered},
        {"i3-like", false, Unknown, Route::LinkOnceCovered},
        {"wlroots wm", true, Wlroots, Route::Unmanaged},
        {"Weston WM", true, Weston, Route::None},
        // The Wayland compositors' X parts are known only on a Wayland session.
        {"wlroots wm", false, Unknown, Route::LinkOnceCovered},
        {"Weston WM", false, Unknown, Route::LinkOnceCovered},
        {"Openbox", true, Openbox, Route::Link},
    };
    for (const Case& c : cases) {
        const Desktop desktop = GuessDesktop(c.name, c.wayland);
        EXPECT_EQ(desktop, c.desktop) << c.name << (c.wayland ? " on Wayland" : "");
        EXPECT_EQ(RowOf(desktop).route, c.route) << c.name << (c.wayland ? " on Wayland" : "");
    }
}

TEST(AboveDesktops, EveryRowNamesItsRouteAndItsSceneAndIsFoundByItsName) {
    std::set<std::string> names;
    for (const DesktopRow& row : DesktopRows()) {
        EXPECT_EQ(&RowOf(row.desktop), &row);
        EXPECT_FALSE(row.scene.empty()) << row.name;
        EXPECT_TRUE(names.insert(std::string(row.name)).second) << row.name;
        EXPECT_EQ(DesktopNamed(row.name), row.desktop) << row.name;
        // Quirks answer what linking does; a row that never links has none.
        if (!TraitsOf(row.route).links) {
            EXPECT_EQ(row.quirks, 0u) << row.name;
        }
    }
    EXPECT_EQ(DesktopNamed("no such desktop"), Desktop::Unknown);
}

// Every route has its row of traits; a route that changes what the timer is while on top changes
// it back after, and only a linking one is typed a utility window or watches the stacking.
TEST(AboveDesktops, EveryRouteHasItsTraits) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(Route::Count); ++i) {
        const auto route = static_cast<Route>(i);
        const RouteTraits& traits = TraitsOf(route);
        EXPECT_EQ(traits.enter.has_value(), traits.leave.has_value()) << i;
        EXPECT_FALSE(traits.links && traits.enter) << i;
        if (!traits.links) {
            EXPECT_FALSE(traits.asUtility || traits.watchesStacking) << i;
        }
    }
}

TEST(AboveDesktops, StackedAboveReadsTheListBottomFirst) {
    const std::vector<std::uint32_t> bottomToTop{0x10, 0x20, 0x30};
    EXPECT_TRUE(StackedAbove(bottomToTop, 0x30, 0x10));
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x10, 0x30));
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x20, 0x20));
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x40, 0x10)); // not listed: nothing known
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x30, 0x40));
}

} // namespace
