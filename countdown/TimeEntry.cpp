/*
 * Judges the time dialog's input without touching any control: each check returns a verdict, and
 * the caller shows the message and applies the replacement.
 */
#include "TimeEntry.h"

#include "Convert.h"

KeyVerdict FilterSecondsKey(std::int8_t key) {
    if (key == BackspaceKey || key == ByteD8Key || (key >= '0' && key <= '9')) {
        return {true, key, {}};
    }
    return {false, 0, KeyRefusedMessage};
}

SecondsVerdict CheckSecondsText(std::string_view secondsText) {
    // Empty text passes here because StrToInt would throw on it while the user clears the box to
    // retype.
    if (secondsText.empty() || StrToInt(secondsText) < SecondsUpperBound) {
        return {};
    }
    // 59 passes, 60 lands here; the replacement "0" passes if checked again.
    return {true, SecondsRangeMessage, IntToStr(0)};
}

EntryDefaults RestoreDefaults() {
    return {};
}

SaveVerdict CheckSaveTexts(std::string_view secondsText, std::string_view minutesText) {
    if (secondsText.empty() || minutesText.empty()) {
        return {false, EmptyTimeMessage, RestoreDefaults()};
    }
    return {};
}

SetTime ConvertSetTime(std::string_view minutesText, std::string_view secondsText) {
    const std::int32_t minutes = StrToInt(minutesText);
    return {minutes, StrToInt(secondsText)};
}
