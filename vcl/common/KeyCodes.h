#pragma once

// What the entry box's key handler sees of a character: the bytes it has in code page 936.

#include <string>
#include <string_view>

// The bytes of one character in code page 936, or empty when the code page has none for it.
// Converted explicitly from code page 936, whatever the system's own code page; each
// implementation of the layer defines it with what its platform offers.
std::string CodePage936(char32_t character);

// Characters as the bytes the entry rules compare: ASCII as it is, anything else in code page
// 936, where a character it cannot hold becomes "?". A control character keeps its code when it
// was typed, and becomes 0 (which no rule admits) when it arrives in text that was not typed.
std::string KeyCodesOf(std::u32string_view text, bool typed);
