/*
 * Converts between 32-bit integers and decimal text independently of the locale, with
 * EConvertError as the single failure path of parsing.
 */
#include "Convert.h"

#include <charconv>
#include <system_error>

EConvertError::EConvertError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' is not a valid integer value") {}

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}

std::int32_t StrToInt(std::string_view text) {
    std::string_view digits = text;
    // from_chars takes a minus sign but not a plus sign.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        // Without this check "+-5" would lose its plus and be read as -5.
        if (!digits.empty() && digits.front() == '-') {
            throw EConvertError(text);
        }
    }
    std::int32_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, value, 10);
    // from_chars stops at the first non-digit without an error, so "5x" yields 5 and only stop !=
    // end refuses it.
    if (digits.empty() || error != std::errc{} || stop != end) {
        throw EConvertError(text);
    }
    return value;
}
