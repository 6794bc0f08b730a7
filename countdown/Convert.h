#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a text is not a whole decimal number that fits in 32 bits. The message is the one
// the user sees in the error box, so it quotes the text exactly as it was given.
class EConvertError : public std::runtime_error {
  public:
    explicit EConvertError(std::string_view text);
};

// Shortest decimal digits, a minus sign for negatives, no leading zeros.
std::string IntToStr(std::int32_t value);

// Decimal with an optional sign and any number of leading zeros ("08" is eight, never octal).
// Anything else, an empty text, or a value beyond 32 bits throws EConvertError.
std::int32_t StrToInt(std::string_view text);
