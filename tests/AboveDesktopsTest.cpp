/*
 * Checks the table that ties each desktop to its way of keeping the timer above the slides. A
 * window manager's name and the session type go through GuessDesktop to a Desktop, RowOf turns
 * that into a table row, and TraitsOf tells what the row's route involves. The later tests walk
 * the whole table and every route, so a new entry is held to the same rules without a new case.
 * StackedAbove is tested apart, on a plain list of window ids.
 */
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
    // Cases leave out wayland for an X11 session, where it stays false.
    struct Case {
        const char* name;
        bool wayland = false; // a Wayland session
        Desktop desktop;
        Route route;
    };
    using enum Desktop;
    // Near misses matter here: "IceWM 3.3.1 (Linux/x86_64)" is known despite its version, yet
    // "i3-like" must not pass for "i3", which would change its route from LinkOnceCovered to None.
    const Case cases[] = {
        {.name = "GNOME Shell", .desktop = MutterX11, .route = Route::AboveIsEnough},
        {.name = "GNOME Shell",
         .wayland = true,
         .desktop = GnomeWayland,
         .route = Route::AboveTakingNoFocus},
        {.name = "Mutter", .desktop = MutterX11, .route = Route::AboveIsEnough},
        {.name = "Mutter",
         .wayland = true,
         .desktop = GnomeWayland,
         .route = Route::AboveTakingNoFocus},
        {.name = "Mutter (Muffin)", .desktop = Muffin, .route = Route::AboveIsEnough},
        {.name = "Mutter (Muffin)",
         .wayland = true,
         .desktop = GnomeWayland,
         .route = Route::AboveTakingNoFocus},
        {.name = "Ukwm", .desktop = Ukwm, .route = Route::LinkOnceCovered},
        {.name = "Enlightenment", .desktop = Enlightenment, .route = Route::Unmanaged},
        {.name = "Xfwm4", .desktop = Xfwm4, .route = Route::AboveIsEnough},
        {.name = "i3", .desktop = I3, .route = Route::None},
        {.name = "JWM", .desktop = Jwm, .route = Route::None},
        {.name = "KWin", .wayland = true, .desktop = KWinWayland, .route = Route::OnScreenDisplay},
        {.name = "KWin", .desktop = KWinX11, .route = Route::Link},
        {.name = "Openbox", .desktop = Openbox, .route = Route::Link},
        {.name = "Fluxbox", .desktop = Fluxbox, .route = Route::Link},
        {.name = "Metacity (Marco)", .desktop = Marco, .route = Route::LinkAsUtility},
        {.name = "Metacity", .desktop = Metacity, .route = Route::LinkAsUtility},
        {.name = "", .desktop = Unknown, .route = Route::LinkOnceCovered},
        {.name = "IceWM 3.3.1 (Linux/x86_64)", .desktop = IceWM, .route = Route::LinkOnceCovered},
        {.name = "FVWM", .desktop = Fvwm, .route = Route::LinkOnceCovered},
        {.name = "awesome", .desktop = Awesome, .route = Route::LinkOnceCovered},
        {.name = "i3-like", .desktop = Unknown, .route = Route::LinkOnceCovered},
        {.name = "wlroots wm", .wayland = true, .desktop = Wlroots, .route = Route::Unmanaged},
        {.name = "Weston WM", .wayland = true, .desktop = Weston, .route = Route::None},
        // The Wayland compositors' X parts are known only on a Wayland session.
        {.name = "wlroots wm", .desktop = Unknown, .route = Route::LinkOnceCovered},
        {.name = "Weston WM", .desktop = Unknown, .route = Route::LinkOnceCovered},
        {.name = "Openbox", .wayland = true, .desktop = Openbox, .route = Route::Link},
    };
    for (const Case& c : cases) {
        const Desktop desktop = GuessDesktop(c.name, c.wayland);
        EXPECT_EQ(desktop, c.desktop) << c.name << (c.wayland ? " on Wayland" : "");
        // The route is read through the guessed desktop, not the expected one, so this checks the
        // whole way from name to route.
        EXPECT_EQ(RowOf(desktop).route, c.route) << c.name << (c.wayland ? " on Wayland" : "");
    }
}

TEST(AboveDesktops, EveryRowNamesItsRouteAndItsSceneAndIsFoundByItsName) {
    std::set<std::string> names;
    for (const DesktopRow& row : DesktopRows()) {
        // Comparing addresses also catches two rows for one desktop: RowOf returns a single row,
        // so the other one fails.
        EXPECT_EQ(&RowOf(row.desktop), &row);
        EXPECT_FALSE(row.scene.empty()) << row.name;
        // insert reports false for a name already seen; with two rows of one name, DesktopNamed
        // could not find both.
        EXPECT_TRUE(names.insert(std::string(row.name)).second) << row.name;
        EXPECT_EQ(DesktopNamed(row.name), row.desktop) << row.name;
        // Quirks answer what linking does; a row that never links has none.
        if (!TraitsOf(row.route).links) {
            EXPECT_EQ(row.quirks, 0u) << row.name;
        }
    }
    // An unlisted name falls back to Unknown instead of failing.
    EXPECT_EQ(DesktopNamed("no such desktop"), Desktop::Unknown);
}

// Every route has its row of traits; a route that changes what the timer is while on top changes
// it back after, and only a linking one is typed a utility window or watches the stacking.
TEST(AboveDesktops, EveryRouteHasItsTraits) {
    // Count is the end marker, not a route. The loop relies on the routes being numbered from 0
    // without gaps.
    for (std::size_t i = 0; i < static_cast<std::size_t>(Route::Count); ++i) {
        const auto route = static_cast<Route>(i);
        const RouteTraits& traits = TraitsOf(route);
        // Both or neither: a route with only an enter action would leave the timer changed after
        // it is let go.
        EXPECT_EQ(traits.enter.has_value(), traits.leave.has_value()) << i;
        // A route either links or enters a special state. Together with the check above, a linking
        // route has no leave action either.
        EXPECT_FALSE(traits.links && traits.enter) << i;
        if (!traits.links) {
            EXPECT_FALSE(traits.asUtility || traits.watchesStacking) << i;
        }
    }
}

TEST(AboveDesktops, StackedAboveReadsTheListBottomFirst) {
    // The last id is the topmost, so 0x30 lies above 0x10. A window is not above itself, and an id
    // missing on either side gives false, so false alone does not mean "below".
    const std::vector<std::uint32_t> bottomToTop{0x10, 0x20, 0x30};
    EXPECT_TRUE(StackedAbove(bottomToTop, 0x30, 0x10));
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x10, 0x30));
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x20, 0x20));
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x40, 0x10)); // not listed: nothing known
    EXPECT_FALSE(StackedAbove(bottomToTop, 0x30, 0x40));
}

} // namespace
