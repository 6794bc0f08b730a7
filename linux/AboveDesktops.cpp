#include "AboveDesktops.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

using enum Quirk;

// What every linking window manager measured so far does, and is answered on every linking row.
constexpr Quirks Linking = RaisesLinkOnlyWhenAsked | DropsAboveWithLink | TakesLinkAlong |
                           MinimisesAgainAfterShow | FocusesNewLink;

constexpr std::array Rows{
    DesktopRow{Desktop::Unknown, "unknown", Route::LinkOnceCovered, Linking | RaisesSlidesOverLink,
               "as IceWM, FVWM and awesome"},
    DesktopRow{Desktop::Openbox, "Openbox", Route::Link, Linking,
               "tests/e2e test_slide_show, test_fullscreen (ctest e2e)"},
    DesktopRow{Desktop::Fluxbox, "Fluxbox", Route::Link, Linking,
               "tests/e2e test_slide_show (ctest e2e-fluxbox)"},
    DesktopRow{Desktop::KWinX11, "KWin", Route::Link, Linking,
               "tests/e2e test_slide_show (ctest e2e-kwin_x11)"},
    DesktopRow{Desktop::Marco, "Marco", Route::LinkAsUtility, Linking,
               "tests/e2e test_slide_show (ctest e2e-marco)"},
    DesktopRow{Desktop::Metacity, "Metacity", Route::LinkAsUtility, Linking,
               "tests/e2e test_slide_show (ctest e2e-metacity)"},
    DesktopRow{Desktop::Xfwm4, "Xfwm4", Route::AboveIsEnough, 0,
               "tests/e2e test_fullscreen, test_slide_show (ctest e2e-xfwm4)"},
    DesktopRow{Desktop::MutterX11, "Mutter", Route::AboveIsEnough, 0,
               "tests/e2e test_slide_show (ctest e2e-mutter)"},
    DesktopRow{Desktop::IceWM, "IceWM", Route::LinkOnceCovered, Linking | RaisesSlidesOverLink,
               "tests/e2e test_slide_show (ctest e2e-icewm)"},
    DesktopRow{Desktop::Fvwm, "FVWM", Route::LinkOnceCovered, Linking | RaisesSlidesOverLink,
               "tests/e2e test_slide_show (ctest e2e-fvwm)"},
    DesktopRow{Desktop::Awesome, "awesome", Route::LinkOnceCovered,
               Linking | RaisesSlidesOverLink | RestacksOnlyOnStateChange,
               "tests/e2e test_slide_show (ctest e2e-awesome)"},
    DesktopRow{Desktop::Jwm, "JWM", Route::None, 0,
               "tests/e2e test_slide_show: the slides cover it (ctest e2e-jwm)"},
    DesktopRow{Desktop::I3, "i3", Route::None, 0, "none: i3 is not among the tested desktops"},
    DesktopRow{Desktop::KWinWayland, "KWin on Wayland", Route::OnScreenDisplay, 0,
               "none yet: the Wayland scenes will prove it"},
    DesktopRow{Desktop::GnomeWayland, "GNOME on Wayland", Route::AboveIsEnough, 0,
               "none yet: the Wayland scenes will prove it"},
    // Until the route is built, handled as a window manager not named here.
    DesktopRow{Desktop::Wlroots, "wlroots (sway)", Route::Unmanaged, Linking | RaisesSlidesOverLink,
               "none yet: the Wayland scenes will prove it"},
    DesktopRow{Desktop::Weston, "Weston", Route::None, 0,
               "none yet: the Wayland scenes will prove it"},
};

static_assert(
    [] {
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            if (static_cast<std::size_t>(Rows[i].desktop) != i) {
                return false;
            }
        }
        return true;
    }(),
    "one row per desktop, in the order of the enum");

} // namespace

Desktop GuessDesktop(std::string_view windowManager, bool waylandSession) {
    const std::string name = Lower(windowManager);
    const auto has = [&name](std::string_view part) {
        return name.find(part) != std::string::npos;
    };
    const bool mutter = has("mutter") || has("muffin") || has("gnome shell") || has("cinnamon");
    if (waylandSession) {
        if (has("kwin")) {
            return Desktop::KWinWayland;
        }
        if (mutter) {
            return Desktop::GnomeWayland;
        }
        if (has("wlroots")) {
            return Desktop::Wlroots;
        }
        if (has("weston")) {
            return Desktop::Weston;
        }
    }
    if (mutter) {
        return Desktop::MutterX11;
    }
    if (has("xfwm")) {
        return Desktop::Xfwm4;
    }
    if (name == "i3") {
        return Desktop::I3;
    }
    if (name == "jwm") {
        return Desktop::Jwm;
    }
    if (has("kwin")) {
        return Desktop::KWinX11;
    }
    if (has("openbox")) {
        return Desktop::Openbox;
    }
    if (has("fluxbox")) {
        return Desktop::Fluxbox;
    }
    // Marco names itself "Metacity (Marco)".
    if (has("marco")) {
        return Desktop::Marco;
    }
    if (has("metacity")) {
        return Desktop::Metacity;
    }
    if (has("icewm")) {
        return Desktop::IceWM;
    }
    if (has("fvwm")) {
        return Desktop::Fvwm;
    }
    if (name == "awesome") {
        return Desktop::Awesome;
    }
    return Desktop::Unknown;
}

Route RouteAsBuilt(Route route) {
    switch (route) {
    case Route::OnScreenDisplay:
        return Route::None; // KWin on Wayland: nothing followed, as before
    case Route::Unmanaged:
        return Route::LinkOnceCovered; // wlroots: as for a window manager not named here
    default:
        return route;
    }
}

std::span<const DesktopRow> DesktopRows() {
    return Rows;
}

const DesktopRow& RowOf(Desktop desktop) {
    return Rows[static_cast<std::size_t>(desktop)];
}

Desktop DesktopNamed(std::string_view name) {
    for (const DesktopRow& row : Rows) {
        if (row.name == name) {
            return row.desktop;
        }
    }
    return Desktop::Unknown;
}
