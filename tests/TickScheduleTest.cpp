#include "TickSchedule.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Duration = TickSchedule::Duration;

// Wakes up the way a real event loop does: a little late every time. The periods must still end
// at exact multiples of the interval, with no error adding up.
TEST(TickSchedule, LateWakeUpsDoNotAddUp) {
    TickSchedule schedule;
    const Duration start = 5s;
    schedule.Start(start, 1s);
    Duration now = start;
    for (int tick = 1; tick <= 3600; ++tick) {
        now += schedule.UntilNext(now) + 1600us; // woken 1.6 ms late
        ASSERT_EQ(schedule.TakeDue(now), 1) << "tick " << tick;
        ASSERT_EQ(now, start + tick * Duration(1s) + 1600us);
    }
    EXPECT_EQ(schedule.UntilNext(now), 1s - 1600us);
}

TEST(TickSchedule, EarlyWakeUpDeliversNothingAndWaitsForTheRest) {
    TickSchedule schedule;
    schedule.Start(0s, 1s);
    EXPECT_EQ(schedule.TakeDue(999ms), 0);
    EXPECT_EQ(schedule.UntilNext(999ms), 1ms);
    EXPECT_EQ(schedule.TakeDue(1s), 1);
    EXPECT_EQ(schedule.TakeDue(1s), 0); // never twice
}

TEST(TickSchedule, StallsAndSuspendsDeliverEveryEndedPeriodOnce) {
    struct Case {
        Duration gap;
        std::int64_t due;
        Duration untilNext;
    };
    const Case cases[] = {
        {3500ms, 3, 500ms},          // a frozen event loop
        {10min + 250ms, 600, 750ms}, // a suspended laptop
        {999ms, 0, 1ms},
    };
    for (const Case& c : cases) {
        TickSchedule schedule;
        schedule.Start(100s, 1s);
        EXPECT_EQ(schedule.TakeDue(100s + c.gap), c.due);
        EXPECT_EQ(schedule.UntilNext(100s + c.gap), c.untilNext);
    }
}

TEST(TickSchedule, RestartCountsFromTheNewStart) {
    TickSchedule schedule;
    schedule.Start(0s, 1s);
    EXPECT_EQ(schedule.TakeDue(2500ms), 2);
    schedule.Start(2700ms, 1s);
    EXPECT_EQ(schedule.TakeDue(3600ms), 0);
    EXPECT_EQ(schedule.TakeDue(3700ms), 1);
}
