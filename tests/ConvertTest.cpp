/*
 * Checks the conversions between integers and decimal text both ways, up to the limits of 32 bits,
 * and that text which is no such number throws an EConvertError quoting it.
 */
#include "Convert.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Convert, IntToStrIsShortestDecimal) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(7), "7");
    EXPECT_EQ(IntToStr(10), "10");
    EXPECT_EQ(IntToStr(-5), "-5");
    // This value has no positive 32-bit counterpart, so negating it before taking its digits would
    // overflow.
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

TEST(Convert, StrToIntTakesDecimalWithSignAndLeadingZeros) {
    // "08" and "09" would be refused if a leading zero meant octal.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"0", 0},
        {"08", 8},
        {"09", 9},
        {"59", 59},
        {"0000060", 60},
        {"+7", 7},
        {"-7", -7},
        {"-0", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StrToInt(text), value);
    }
}

TEST(Convert, StrToIntRefusesAnythingElseWithTheQuotedText) {
    const char* cases[] = {"",   " 1",  "1 ",         "-",           "+",   "+-1",  "--1",
                           "1a", "0x1", "2147483648", "-2147483649", "1.0", "\xD8", "五"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            StrToInt(text);
            // Reached only when nothing was thrown; it records the failure and the loop goes on.
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}
