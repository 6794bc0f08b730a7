#pragma once

// What the core decided, asked the way the tests of staying above the slides ask it.

#include "AboveCore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

// Whether `kind` (for `window`, when given) was decided.
inline bool Did(const Decision& decision, ActionKind kind, WindowId window = 0) {
    return std::any_of(decision.actions.begin(), decision.actions.end(), [&](const Action& a) {
        return a.kind == kind && (window == 0 || a.window == window);
    });
}

// How often `kind` (for `window`, when given) was decided.
inline int Count(const Decision& decision, ActionKind kind, WindowId window = 0) {
    return static_cast<int>(
        std::count_if(decision.actions.begin(), decision.actions.end(), [&](const Action& a) {
            return a.kind == kind && (window == 0 || a.window == window);
        }));
}

// The same over decisions [from, to).
inline int Count(std::span<const Decision> decided, ActionKind kind, WindowId window = 0,
                 std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int count = 0;
    for (std::size_t i = from; i < std::min(to, decided.size()); ++i) {
        count += Count(decided[i], kind, window);
    }
    return count;
}
