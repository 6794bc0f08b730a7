/*
 * Pins down how minutes and seconds texts are offered, filtered, checked and converted. A typed
 * key is judged first, then the seconds text as a whole, then both texts on saving, and only then
 * are they turned into numbers. The checks answer with verdicts that carry a message and a
 * replacement or reset value, while text that cannot be converted throws EConvertError.
 */
#include "TimeEntry.h"

#include "Convert.h"

#include <gtest/gtest.h>

TEST(TimeEntry, MinutesListAndDefaults) {
    ASSERT_EQ(MinutesTexts.size(), 11u);
    for (std::size_t i = 0; i < MinutesTexts.size(); ++i) {
        EXPECT_EQ(StrToInt(MinutesTexts[i]), static_cast<std::int32_t>(i));
        EXPECT_EQ(MinutesTexts[i].size(), 2u);
    }
    const EntryDefaults defaults = RestoreDefaults();
    // Entry i holds the number i in two digits, so the default index 8 selects "08".
    EXPECT_EQ(MinutesTexts[defaults.MinutesIndex], "08");
    EXPECT_EQ(defaults.SecondsText, "00");
}

TEST(TimeEntry, KeyFilterAdmitsDigitsBackspaceAndByteD8Only) {
    // The counter is an int because a std::int8_t could never exceed 127 to end the loop.
    for (int code = -128; code <= 127; ++code) {
        const auto key = static_cast<std::int8_t>(code);
        // Byte D8 is 216 unsigned, which as a signed key is 216 - 256 = -40.
        const bool expected = code == 8 || code == -40 || (code >= '0' && code <= '9');
        SCOPED_TRACE(code);
        const KeyVerdict verdict = FilterSecondsKey(key);
        EXPECT_EQ(verdict.Admitted, expected);
        if (expected) {
            EXPECT_EQ(verdict.Key, key);
            EXPECT_TRUE(verdict.Message.empty());
        } else {
            EXPECT_EQ(verdict.Key, 0);
            EXPECT_EQ(verdict.Message, "只能输入数字");
        }
    }
}

TEST(TimeEntry, SecondsTextOfSixtyOrMoreBecomesZero) {
    struct Case {
        const char* text;
        bool refused;
    };
    // Empty text passes here, so the box can be cleared while editing; only the save check refuses
    // it.
    const Case cases[] = {{"", false},   {"0", false}, {"00", false}, {"5", false},
                          {"59", false}, {"60", true}, {"75", true},  {"99", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SecondsVerdict verdict = CheckSecondsText(c.text);
        EXPECT_EQ(verdict.Refused, c.refused);
        if (c.refused) {
            EXPECT_EQ(verdict.Message, "只能是0~59之间");
            EXPECT_EQ(verdict.Replacement, "0");
            // The replacement is itself a change and must pass.
            EXPECT_FALSE(CheckSecondsText(verdict.Replacement).Refused);
        } else {
            EXPECT_TRUE(verdict.Message.empty());
        }
    }
}

TEST(TimeEntry, SecondsTextThatIsNoNumberFailsConversion) {
    // The key filter admits byte D8, so such text can get this far; it throws instead of giving a
    // refusal.
    EXPECT_THROW(CheckSecondsText("\xD8"), EConvertError);
    EXPECT_THROW(CheckSecondsText("5\xD8"), EConvertError);
}

TEST(TimeEntry, SaveNeedsBothTextsSecondsFirst) {
    struct Case {
        const char* seconds;
        const char* minutes;
        bool passed;
    };
    const Case cases[] = {
        {"30", "05", true}, {"", "05", false}, {"30", "", false}, {"", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seconds) + "/" + c.minutes);
        // Seconds go first here but second in ConvertSetTime; both are texts, so a swap would
        // still compile.
        const SaveVerdict verdict = CheckSaveTexts(c.seconds, c.minutes);
        EXPECT_EQ(verdict.Passed, c.passed);
        if (!c.passed) {
            EXPECT_EQ(verdict.Message, "时间不能为空");
            EXPECT_EQ(verdict.Reset.MinutesIndex, 8);
            EXPECT_EQ(verdict.Reset.SecondsText, "00");
        }
    }
}

TEST(TimeEntry, ConvertSetTimeGivesMinutesThenSeconds) {
    const SetTime eight = ConvertSetTime("08", "00");
    EXPECT_EQ(eight.Minutes, 8);
    EXPECT_EQ(eight.Seconds, 0);
    const SetTime most = ConvertSetTime("10", "59");
    // The largest entry gives 10 * 60 + 59 + 1 = 660.
    EXPECT_EQ(most.Minutes * 60 + most.Seconds + 1, 660);

    // Minutes are converted first, so with both texts bad the minutes text is reported.
    try {
        ConvertSetTime("x", "");
        // Reached only when nothing was thrown; without it the test would then pass unnoticed.
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'x' is not a valid integer value");
    }
    EXPECT_THROW(ConvertSetTime("08", ""), EConvertError);
}
