#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The only minutes a user can pick; their positions are the positions in the minutes list.
inline constexpr std::array<std::string_view, 11> MinutesTexts = {
    "00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10"};
inline constexpr int DefaultMinutesIndex = 8;
inline constexpr std::string_view DefaultSecondsText = "00";
inline constexpr int SecondsMaxLength = 2;
inline constexpr std::int32_t SecondsUpperBound = 60;

inline constexpr std::string_view KeyRefusedMessage = "只能输入数字";
inline constexpr std::string_view SecondsRangeMessage = "只能是0~59之间";
inline constexpr std::string_view EmptyTimeMessage = "时间不能为空";

// A typed key as the seconds box sees it: one byte of code page 936, compared as a signed byte.
inline constexpr std::int8_t BackspaceKey = 8;
// Byte D8: admitted beside Backspace and the digits, although it is no digit.
inline constexpr std::int8_t ByteD8Key = -40;

struct KeyVerdict {
    bool Admitted = true;
    std::int8_t Key = 0;      // the key to pass on; 0 when refused, so the box never gets it
    std::string_view Message; // shown on refusal
};
KeyVerdict FilterSecondsKey(std::int8_t key);

struct SecondsVerdict {
    bool Refused = false;
    std::string_view Message;
    std::string Replacement; // the seconds text to put in the box instead
};
// Runs after every change of the seconds text. Throws EConvertError for a text that is not a
// number, such as one holding byte D8.
SecondsVerdict CheckSecondsText(std::string_view secondsText);

// Where the minutes list and the seconds box go back to.
struct EntryDefaults {
    int MinutesIndex = DefaultMinutesIndex;
    std::string_view SecondsText = DefaultSecondsText;
};
EntryDefaults RestoreDefaults();

struct SaveVerdict {
    bool Passed = true;
    std::string_view Message;
    EntryDefaults Reset; // applied to the controls when the check fails
};
// The seconds text is looked at first; the minutes text only when the seconds are there.
SaveVerdict CheckSaveTexts(std::string_view secondsText, std::string_view minutesText);

struct SetTime {
    std::int32_t Minutes = 0;
    std::int32_t Seconds = 0;
};
// Minutes are converted first, so a bad minutes text is the one reported. Throws EConvertError.
SetTime ConvertSetTime(std::string_view minutesText, std::string_view secondsText);
