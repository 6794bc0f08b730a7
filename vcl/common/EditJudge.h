#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Judging a change of an entry box's text, whatever made it (typing, pasting, dropping, an input
// method, a screen reader): the change is what it puts in at the box's cursor in place of what it
// takes away. Plain functions on texts, so every toolkit's entry box can share them.

struct TextChange {
    std::size_t Start = 0;   // where the change begins
    std::size_t Removed = 0; // characters of the old text it replaces
    std::u32string_view Inserted;
};

// The change as what it adds between the parts it leaves alone at both ends.
inline TextChange ChangeBetween(std::u32string_view old, std::u32string_view proposed) {
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < proposed.size() && old[prefix] == proposed[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < proposed.size() - prefix &&
           old[old.size() - 1 - suffix] == proposed[proposed.size() - 1 - suffix]) {
        ++suffix;
    }
    return {prefix, old.size() - prefix - suffix,
            proposed.substr(prefix, proposed.size() - prefix - suffix)};
}

// The change as it ends at `end` in the proposal, where the box's cursor is after it: what
// follows is the end of the old text, left alone, and the change begins where the two texts
// first differ before that. Replacing "00" with "120" puts in "120", not "12" before a kept "0".
// A proposal that does not end so is taken apart at both ends (ChangeBetween).
inline TextChange ChangeEndingAt(std::u32string_view old, std::u32string_view proposed,
                                 std::size_t end) {
    if (end > proposed.size()) {
        return ChangeBetween(old, proposed);
    }
    const std::u32string_view kept = proposed.substr(end);
    if (kept.size() > old.size() || old.substr(old.size() - kept.size()) != kept) {
        return ChangeBetween(old, proposed);
    }
    const std::size_t oldEnd = old.size() - kept.size();
    std::size_t start = 0;
    while (start < oldEnd && start < end && old[start] == proposed[start]) {
        ++start;
    }
    return {start, oldEnd - start, proposed.substr(start, end - start)};
}

struct EditVerdict {
    bool Refused = false;
    std::u32string Text; // what the box holds afterwards
    std::size_t Cursor = 0;
};

// The whole inserted text must pass `admits` (nothing inserted always passes); a refused change
// leaves the old text. An admitted change is then cut to `maxLength` (0: no limit) by keeping the
// first characters of what it inserted that fit, as a full box drops further typing. Judging
// comes before the cut, so text too long for the box is never judged by the part that happens to
// fit. `end` is where the change ends in the proposal (see ChangeEndingAt).
inline EditVerdict JudgeEdit(std::u32string_view old, std::u32string_view proposed, std::size_t end,
                             std::size_t maxLength,
                             const std::function<bool(std::u32string_view)>& admits) {
    const TextChange change = ChangeEndingAt(old, proposed, end);
    if (!change.Inserted.empty() && !admits(change.Inserted)) {
        return {true, std::u32string(old), change.Start};
    }
    std::u32string_view inserted = change.Inserted;
    const std::size_t kept = old.size() - change.Removed;
    if (maxLength > 0) {
        inserted = inserted.substr(0, maxLength > kept ? maxLength - kept : 0);
    }
    std::u32string text(old.substr(0, change.Start));
    text += inserted;
    text += old.substr(change.Start + change.Removed);
    return {false, std::move(text), change.Start + inserted.size()};
}
