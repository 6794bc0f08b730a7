#include "AboveDesktops.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The desktops page and the traces name routes as the code spells them; two routes sharing a name
// would make a line naming the wrong one pass.
TEST(AboveDesktopsPage, EachRouteIsNamedAsInTheCode) {
    struct Case {
        Route route;
        const char* name;
    };
    const Case cases[] = {
        {Route::AboveIsEnough, "AboveIsEnough"},
        {Route::Link, "Link"},
        {Route::LinkAsUtility, "LinkAsUtility"},
        {Route::LinkOnceCovered, "LinkOnceCovered"},
        {Route::AboveTakingNoFocus, "AboveTakingNoFocus"},
        {Route::OnScreenDisplay, "OnScreenDisplay"},
        {Route::Unmanaged, "Unmanaged"},
        {Route::None, "None"},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        EXPECT_EQ(RouteName(c.route), c.name);
        EXPECT_TRUE(names.insert(std::string(RouteName(c.route))).second) << c.name;
    }
    // Every row's route has a name of its own.
    for (const DesktopRow& row : DesktopRows()) {
        EXPECT_NE(RouteName(row.route), "?") << row.name;
    }
}

} // namespace
