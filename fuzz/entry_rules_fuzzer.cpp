// libFuzzer target over the time-entry rules and the two conversions. Each result is checked
// against the rules restated here from scratch; any disagreement aborts, so libFuzzer keeps the
// input as a crash.
//
// Input layout:
//   byte 0                      the key code given to FilterSecondsKey (none for an empty input);
//   up to the first '\n'        the seconds text, after it the minutes text (empty without '\n');
//   the whole input             also given to StrToInt and CheckSecondsText as arbitrary bytes;
//   bytes 0..3, little-endian   a value for the IntToStr round trip (missing bytes count as 0).

#include "Convert.h"
#include "TimeEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "entry_rules_fuzzer: check failed at line %d: %s\n", __LINE__,   \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace {

// Decimal digits after at most one sign, leading zeros allowed, the value within 32 bits.
std::optional<std::int32_t> ReferenceInt(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{1} << 31) {
            return std::nullopt;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// what() is a C string, so both sides are compared up to their first NUL byte.
bool QuotesText(const EConvertError& error, std::string_view text) {
    const std::string expected = "'" + std::string(text) + "' is not a valid integer value";
    return std::string_view(error.what()) == std::string_view(expected.c_str());
}

void CheckIntToStr(std::int32_t value) {
    const std::string text = IntToStr(value);
    CHECK(ReferenceInt(text) == value);
    CHECK(StrToInt(text) == value);
    // Shortest form: no plus sign, a minus sign exactly for negatives, no leading zero.
    CHECK((text.front() == '-') == (value < 0));
    const std::string_view digits = std::string_view(text).substr(value < 0 ? 1 : 0);
    CHECK(digits.size() == 1 || digits.front() != '0');
}

void CheckStrToInt(std::string_view text) {
    const std::optional<std::int32_t> expected = ReferenceInt(text);
    try {
        const std::int32_t value = StrToInt(text);
        CHECK(expected == value);
    } catch (const EConvertError& error) {
        CHECK(!expected);
        CHECK(QuotesText(error, text));
        return;
    }
    CheckIntToStr(*expected);
}

void CheckKey(std::int8_t key) {
    const bool admitted = key == 8 || key == -40 || (key >= '0' && key <= '9');
    const KeyVerdict verdict = FilterSecondsKey(key);
    CHECK(verdict.Admitted == admitted);
    if (admitted) {
        CHECK(verdict.Key == key);
    } else {
        CHECK(verdict.Key == 0);
        CHECK(verdict.Message == "只能输入数字");
    }
}

void CheckSeconds(std::string_view text) {
    const std::optional<std::int32_t> value = ReferenceInt(text);
    SecondsVerdict verdict;
    try {
        verdict = CheckSecondsText(text);
    } catch (const EConvertError& error) {
        CHECK(!text.empty() && !value);
        CHECK(QuotesText(error, text));
        return;
    }
    CHECK(text.empty() || value);
    const bool refused = !text.empty() && *value >= 60;
    CHECK(verdict.Refused == refused);
    if (refused) {
        CHECK(verdict.Message == "只能是0~59之间");
        CHECK(verdict.Replacement == "0");
    } else {
        CHECK(verdict.Message.empty());
    }
}

void CheckSave(std::string_view seconds, std::string_view minutes) {
    const bool passed = !seconds.empty() && !minutes.empty();
    const SaveVerdict verdict = CheckSaveTexts(seconds, minutes);
    CHECK(verdict.Passed == passed);
    if (!passed) {
        CHECK(verdict.Message == "时间不能为空");
        CHECK(verdict.Reset.MinutesIndex == 8);
        CHECK(MinutesTexts[verdict.Reset.MinutesIndex] == "08");
        CHECK(verdict.Reset.SecondsText == "00");
    }
}

void CheckSetTime(std::string_view minutes, std::string_view seconds) {
    const std::optional<std::int32_t> m = ReferenceInt(minutes);
    const std::optional<std::int32_t> s = ReferenceInt(seconds);
    try {
        const SetTime time = ConvertSetTime(minutes, seconds);
        CHECK(m && s);
        CHECK(time.Minutes == *m && time.Seconds == *s);
    } catch (const EConvertError& error) {
        CHECK(!m || !s);
        // Minutes are converted first, so a bad minutes text is the one quoted.
        CHECK(QuotesText(error, m ? seconds : minutes));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (size > 0) {
        CheckKey(static_cast<std::int8_t>(data[0]));
    }

    const std::size_t split = input.find('\n');
    const std::string_view seconds = input.substr(0, split);
    const std::string_view minutes =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    for (const std::string_view text : {input, seconds, minutes}) {
        CheckStrToInt(text);
        CheckSeconds(text);
    }
    CheckSave(seconds, minutes);
    CheckSetTime(minutes, seconds);
    CheckSetTime(seconds, minutes);

    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i) {
        bits |= std::uint32_t{data[i]} << (8 * i);
    }
    CheckIntToStr(static_cast<std::int32_t>(bits));
    return 0;
}
