/*
 * Holds the countdown to its arithmetic: a count of remaining seconds goes down by one per tick
 * and is shown as padded minutes and seconds. The tests set the count through ResetToDefault, Arm
 * or a direct assignment. Tick steps first and composes afterwards, so its text shows the count
 * after the step, and Stop is set once that count is zero.
 */
#include "CountdownState.h"

#include <gtest/gtest.h>

TEST(CountdownState, StartsEmptyAndResetsToEightMinutes) {
    CountdownState state;
    EXPECT_EQ(state.Remaining, 0);
    EXPECT_EQ(state.MinutesPad, "");
    EXPECT_EQ(state.SecondsPad, "");

    // The full 480 seconds are shown before any tick; the first Tick then shows 07 : 59.
    EXPECT_EQ(state.ResetToDefault(), "08 : 00");
    EXPECT_EQ(state.Remaining, 480);
    EXPECT_EQ(state.Minutes, 8);
    EXPECT_EQ(state.Seconds, 0);
}

TEST(CountdownState, TickStepsDownComposesAndStopsAtExactlyZero) {
    struct Case {
        std::int32_t before;
        const char* text;
        bool stop;
        const char* minutesPad;
        const char* secondsPad;
    };
    // 601 steps to 600, which is 10 minutes and 0 seconds: no pad for the minutes, "0" for the
    // seconds.
    const Case cases[] = {
        {480, "07 : 59", false, "0", ""}, {61, "01 : 00", false, "0", "0"},
        {10, "00 : 09", false, "0", "0"}, {601, "10 : 00", false, "", "0"},
        {660, "10 : 59", false, "", ""},  {71, "01 : 10", false, "0", ""},
        {2, "00 : 01", false, "0", "0"},  {1, "00 : 00", true, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CountdownState state;
        state.Remaining = c.before;
        const TickResult result = state.Tick();
        EXPECT_EQ(result.Text, c.text);
        EXPECT_EQ(result.Stop, c.stop);
        EXPECT_EQ(state.Remaining, c.before - 1);
        EXPECT_EQ(state.MinutesPad, c.minutesPad);
        EXPECT_EQ(state.SecondsPad, c.secondsPad);
    }
}

TEST(CountdownState, FullDefaultCountEndsOnZeroAfter480Ticks) {
    CountdownState state;
    state.ResetToDefault();
    int ticks = 0;
    TickResult result;
    // The bound of 1000 ends the loop even if Stop never comes, so a broken count fails instead of
    // hanging.
    do {
        result = state.Tick();
        ++ticks;
    } while (!result.Stop && ticks < 1000);
    EXPECT_EQ(ticks, 480);
    EXPECT_EQ(result.Text, "00 : 00");
}

// The ticker can be switched on again after the end; the count must stay on "00 : 00" then
// instead of going negative.
TEST(CountdownState, TickAfterTheEndStaysAtZeroAndStopsAgain) {
    for (std::int32_t before : {0, -1, -61}) {
        SCOPED_TRACE(before);
        CountdownState state;
        state.Remaining = before;
        const TickResult result = state.Tick();
        EXPECT_EQ(result.Text, "00 : 00");
        EXPECT_TRUE(result.Stop);
        EXPECT_EQ(state.Remaining, 0);
    }
}

TEST(CountdownState, ArmAddsOneSecondAndLeavesTheShownTimeAlone) {
    struct Case {
        std::int32_t minutes, seconds, remaining;
        const char* firstTick;
        bool stop;
    };
    // The first tick uses up the extra second: 8 minutes arm 481, and the step to 480 shows 08 :
    // 00. With 0 and 0 that tick already stops.
    const Case cases[] = {
        {8, 0, 481, "08 : 00", false},
        {0, 0, 1, "00 : 00", true},
        {10, 59, 660, "10 : 59", false},
        {5, 30, 331, "05 : 30", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        CountdownState state;
        // Leaves 7 and 59 in the state, a pair no case arms, so an Arm that overwrote the shown
        // time would fail below.
        state.ResetToDefault();
        state.Tick(); // shows 07 : 59
        state.Arm(c.minutes, c.seconds);
        EXPECT_EQ(state.Remaining, c.remaining);
        EXPECT_EQ(state.Minutes, 7);
        EXPECT_EQ(state.Seconds, 59);
        EXPECT_EQ(state.MinutesPad, "0");
        EXPECT_EQ(state.SecondsPad, "");

        const TickResult result = state.Tick();
        EXPECT_EQ(result.Text, c.firstTick);
        EXPECT_EQ(result.Stop, c.stop);
    }
}
