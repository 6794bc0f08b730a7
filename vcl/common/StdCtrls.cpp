/*
 * Ties an edit box's key and change handlers to its text filter; the lambdas hold `this`, so the
 * filter must not outlive the box.
 */
#include "StdCtrls.h"

#include "EntryFilter.h"
#include "KeyCodes.h"
#include "TApplication.h"

EntryFilter TEdit::MakeFilter(std::u32string text, std::size_t maxLength) {
    return {std::move(text),
            maxLength,
            {.KeyPress = [this](char& key) { return CallHandler(OnKeyPress, key); },
             .CodesOf = [](std::u32string_view arriving) { return KeyCodesOf(arriving, false); },
             .Change = [this] { CallHandler(OnChange); }}};
}
