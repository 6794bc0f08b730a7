/*
 * Turns text into the bytes a key handler judges, one character at a time; a character outside
 * ASCII may add more than one byte.
 */
#include "KeyCodes.h"

namespace {

bool IsControlCharacter(char32_t c) {
    return c < 0x20 || c == 0x7f;
}

} // namespace

std::string KeyCodesOf(std::u32string_view text, bool typed) {
    std::string codes;
    for (char32_t c : text) {
        if (IsControlCharacter(c)) {
            // The zero is appended as a real byte, so PassKeys meets it and refuses the text.
            codes += typed ? static_cast<char>(c) : '\0';
        } else if (c < 0x80) {
            codes += static_cast<char>(c);
        } else {
            const std::string bytes = CodePage936(c);
            codes += bytes.empty() ? std::string("?") : bytes;
        }
    }
    return codes;
}
