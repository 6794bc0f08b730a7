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

// The quirks of a row are those its window manager showed in the scenes: each was taken away in
// turn and the scenes run again (a quirk left on a row without one is said so). What every row
// needs stays in the core, not here: the keyboard back to the slides after the timer's menu, its
// dialog and 取消置顶 (every window manager makes the clicked timer active); the link kept through
// a moment without an active window, the last active window not ours remembered for the keyboard,
// the slides' desktop brought to the timer, the active window watched again whenever it is named
// (the X server gives a closed window's id to the next one), the link written again when the
// toolkit rewrites it, any frame's restacking looked at (the toolkit drops all but the last
// notice), and the bring-back bounded, each request waiting for its answer.

// Shown again when the window manager minimised, hid or moved it along with the slides (without
// it the scenes lose the timer under Openbox, Fluxbox, KWin, Marco, Metacity, IceWM and FVWM), and
// brought back once more if minimised again just after (Metacity, now and then; the scene does so
// on purpose). On every linking row: a lost timer is the worst fault, and this acts only on one.
constexpr Quirks NeverLost = TakesLinkAlong | MinimisesAgainAfterShow;

constexpr std::array<DesktopRow, static_cast<std::size_t>(Desktop::Count)> Rows{{
    // Not measured: everything any linking window manager needed.
    {.desktop = Desktop::Unknown,
     .name = "unknown",
     .route = Route::LinkOnceCovered,
     .quirks = NeverLost | RaisesLinkOnlyWhenAsked | DropsAboveWithLink | FocusesNewLink |
               RaisesSlidesOverLink | FocusesNewWindowAnyway | StacksNewLinkUnderSlides,
     .scene = "as IceWM, FVWM and awesome"},
    {.desktop = Desktop::Openbox,
     .name = "Openbox",
     .route = Route::Link,
     .quirks = NeverLost,
     .scene = "tests/e2e test_slide_show, test_fullscreen (ctest e2e)"},
    // The raise after the link: measured by hand when the link was first built; no scene fails
    // without it today. "Above" is gone from the timer while it is linked (seen in the traces).
    // Started after the slides, the timer linked before it was mapped stayed under them.
    {.desktop = Desktop::Fluxbox,
     .name = "Fluxbox",
     .route = Route::Link,
     .quirks = NeverLost | RaisesLinkOnlyWhenAsked | DropsAboveWithLink | StacksNewLinkUnderSlides,
     .scene = "tests/e2e test_slide_show (ctest e2e-fluxbox)"},
    {.desktop = Desktop::KWinX11,
     .name = "KWin",
     .route = Route::Link,
     .quirks = NeverLost,
     .scene = "tests/e2e test_slide_show (ctest e2e-kwin_x11)"},
    // Marco is Metacity's fork and is given its habit of focusing a new link, which no Marco scene
    // has shown yet. Started after the slides, the timer linked to them stayed under them.
    {.desktop = Desktop::Marco,
     .name = "Marco",
     .route = Route::LinkAsUtility,
     .quirks = NeverLost | FocusesNewLink | StacksNewLinkUnderSlides,
     .scene = "tests/e2e test_slide_show (ctest e2e-marco)"},
    // Without the keyboard handed back after the link, the timer brought along to the slides'
    // desktop kept it. Started after the slides, the timer linked to them stayed under them.
    {.desktop = Desktop::Metacity,
     .name = "Metacity",
     .route = Route::LinkAsUtility,
     .quirks = NeverLost | FocusesNewLink | StacksNewLinkUnderSlides,
     .scene = "tests/e2e test_slide_show (ctest e2e-metacity)"},
    {.desktop = Desktop::Xfwm4,
     .name = "Xfwm4",
     .route = Route::AboveIsEnough,
     .quirks = {},
     .scene = "tests/e2e test_fullscreen, test_slide_show (ctest e2e-xfwm4)"},
    {.desktop = Desktop::MutterX11,
     .name = "Mutter",
     .route = Route::AboveIsEnough,
     .quirks = {},
     .scene = "tests/e2e test_slide_show (ctest e2e-mutter)"},
    // Without "above" asked for again, or without the raise, the timer stayed under the slides.
    // It reads no user time from the window the toolkit names for it: started after the slides,
    // the timer had the keyboard until it handed it back.
    {.desktop = Desktop::IceWM,
     .name = "IceWM",
     .route = Route::LinkOnceCovered,
     .quirks = NeverLost | DropsAboveWithLink | RaisesSlidesOverLink | FocusesNewWindowAnyway,
     .scene = "tests/e2e test_slide_show (ctest e2e-icewm)"},
    // FVWM shows no "above" in the window's state: whether it drops it cannot be read; kept.
    {.desktop = Desktop::Fvwm,
     .name = "FVWM",
     .route = Route::LinkOnceCovered,
     .quirks = NeverLost | DropsAboveWithLink,
     .scene = "tests/e2e test_slide_show (ctest e2e-fvwm)"},
    // Without "above" asked for again the timer stayed under the slides. Its rules focus every
    // new window: started after the slides, the timer had the keyboard until it handed it back.
    {.desktop = Desktop::Awesome,
     .name = "awesome",
     .route = Route::LinkOnceCovered,
     .quirks = NeverLost | DropsAboveWithLink | RestacksOnlyOnStateChange | FocusesNewWindowAnyway,
     .scene = "tests/e2e test_slide_show (ctest e2e-awesome)"},
    {.desktop = Desktop::Jwm,
     .name = "JWM",
     .route = Route::None,
     .quirks = {},
     .scene = "tests/e2e test_slide_show: the slides cover it (ctest e2e-jwm)"},
    {.desktop = Desktop::I3,
     .name = "i3",
     .route = Route::None,
     .quirks = {},
     .scene = "none: i3 is not among the tested desktops"},
    // Mutter's fork keeps "above" windows over full-screen ones as Mutter does.
    {.desktop = Desktop::Muffin,
     .name = "Muffin",
     .route = Route::AboveIsEnough,
     .quirks = {},
     .scene = "tests/e2e test_slide_show (ctest e2e-muffin)"},
    // Mutter's fork too: "above" keeps the timer over slides in sight (linked at once, it was lost
    // with the slides minimised); slides full screen on another desktop cover it until linked.
    {.desktop = Desktop::Ukwm,
     .name = "ukwm",
     .route = Route::LinkOnceCovered,
     .quirks = NeverLost,
     .scene = "tests/e2e test_slide_show (ctest e2e-ukwm)"},
    // Full-screen windows are in a layer over "above"; linked to them, the timer was minimised
    // along with them and no longer drawn once let go of, though the X server showed it mapped.
    // Override-redirect windows it draws in a layer over full-screen ones: unmanaged, the timer
    // stays over the slides, minimised or not, and links itself to nothing.
    {.desktop = Desktop::Enlightenment,
     .name = "Enlightenment",
     .route = Route::Unmanaged,
     .quirks = {},
     .scene = "tests/e2e test_slide_show (ctest e2e-enlightenment)"},
    // Typed an on-screen display, KWin puts it in the layer above the active full-screen window;
    // it takes no keyboard meanwhile, so the slides keep it through its menu.
    {.desktop = Desktop::KWinWayland,
     .name = "KWin on Wayland",
     .route = Route::OnScreenDisplay,
     .quirks = {},
     .scene = "tests/wayland test_wayland (ctest wayland-kwin)"},
    // Mutter keeps "above" X windows over Wayland's full-screen windows too; taking no focus, the
    // timer leaves the keyboard with the slides through its menu.
    {.desktop = Desktop::GnomeWayland,
     .name = "GNOME on Wayland",
     .route = Route::AboveTakingNoFocus,
     .quirks = {},
     .scene = "tests/wayland test_wayland (ctest wayland-gnome)"},
    // sway draws override-redirect X windows above everything, full-screen windows included.
    {.desktop = Desktop::Wlroots,
     .name = "wlroots (sway)",
     .route = Route::Unmanaged,
     .quirks = {},
     .scene = "tests/wayland test_wayland (ctest wayland-sway)"},
    // Weston's full-screen windows cover every X window, whatever it is typed or asks for.
    {.desktop = Desktop::Weston,
     .name = "Weston",
     .route = Route::None,
     .quirks = {},
     .scene = "tests/wayland test_wayland: the slides cover it (ctest wayland-weston)"},
}};

// The table has a row for every desktop: one without its own leaves an empty row at the end,
// which names the first desktop, not its own.
static_assert(InEnumOrder(Rows, &DesktopRow::desktop),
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
    // Muffin names itself "Mutter (Muffin)".
    if (has("muffin") || has("cinnamon")) {
        return Desktop::Muffin;
    }
    if (mutter) {
        return Desktop::MutterX11;
    }
    if (has("ukwm")) {
        return Desktop::Ukwm;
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
    if (has("enlightenment")) {
        return Desktop::Enlightenment;
    }
    return Desktop::Unknown;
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
