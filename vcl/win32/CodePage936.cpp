#include "KeyCodes.h"

#include <windows.h>

// Converted explicitly to code page 936, so that the key handler sees the same bytes on a Windows
// whose own code page is another. No best-fit mapping: a character without bytes of its own in
// the code page has none.
std::string CodePage936(char32_t character) {
    wchar_t units[2];
    int count = 1;
    if (character >= 0xD800 && character < 0xE000) {
        return {}; // half of a surrogate pair is no character
    }
    if (character >= 0x10000 && character <= 0x10FFFF) {
        units[0] = static_cast<wchar_t>(0xD800 + ((character - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
        count = 2;
    } else if (character < 0x10000) {
        units[0] = static_cast<wchar_t>(character);
    } else {
        return {};
    }
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, units, count, bytes,
                                         sizeof bytes, nullptr, &usedDefault);
    if (size <= 0 || usedDefault) {
        return {};
    }
    return std::string(bytes, static_cast<std::size_t>(size));
}
