#pragma once

// What an always-on-top window has to do to stay above a full-screen slide show, by window
// manager. Some stack an activated full-screen window above every "above" window; there the
// window stays visible only as a transient of the full-screen one. Plain rules on names and
// window ids, without the window system.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class FullScreenFollowing {
    Never,                // "above" wins already, following would hurt, or nothing helps
    Always,               // follow every active full-screen window
    AlwaysAsUtility,      // the same, but only utility and dialog windows are lifted along
    WhenSeenCoveredByOne, // an unknown window manager: follow once one is seen stacked above
};

// The rule for a window manager, by the name it gives on its check window (_NET_WM_NAME).
// `waylandSession`: the X11 windows are XWayland's, under a Wayland compositor.
inline FullScreenFollowing FullScreenFollowingFor(std::string_view windowManager,
                                                  bool waylandSession) {
    std::string name(windowManager);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto has = [&name](std::string_view part) {
        return name.find(part) != std::string::npos;
    };
    if (has("mutter") || has("muffin") || has("gnome shell") || has("cinnamon")) {
        return FullScreenFollowing::Never;
    }
    // Xfwm4 keeps "above" windows up; a transient of the full-screen window it hides instead.
    if (has("xfwm")) {
        return FullScreenFollowing::Never;
    }
    // i3 hides floating windows on a full-screen workspace, whatever they ask for; JWM keeps the
    // active full-screen window above every other, transients included.
    if (name == "i3" || name == "jwm") {
        return FullScreenFollowing::Never;
    }
    if (has("kwin")) {
        // On Wayland only the user's window rule helps.
        return waylandSession ? FullScreenFollowing::Never : FullScreenFollowing::Always;
    }
    if (has("openbox") || has("fluxbox")) {
        return FullScreenFollowing::Always;
    }
    // Marco names itself "Metacity (Marco)" and stacks like Metacity.
    if (has("marco") || has("metacity")) {
        return FullScreenFollowing::AlwaysAsUtility;
    }
    return FullScreenFollowing::WhenSeenCoveredByOne;
}

// Whether `above` is stacked higher than `window` in a bottom-to-top list of windows (the X
// server's children of the root window, as it draws them). False when either is missing.
inline bool StackedAbove(std::span<const std::uint32_t> bottomToTop, std::uint32_t above,
                         std::uint32_t window) {
    const auto at = [bottomToTop](std::uint32_t id) {
        return std::find(bottomToTop.begin(), bottomToTop.end(), id);
    };
    const auto aboveAt = at(above);
    const auto windowAt = at(window);
    return aboveAt != bottomToTop.end() && windowAt != bottomToTop.end() && aboveAt > windowAt;
}
