#include "ExtCtrls.h"

#include "NativeTimer.h"
#include "TApplication.h"

TTimer::TTimer(TComponent* owner, std::string_view name, int interval, bool enabled)
    : TComponent(owner, name), interval_(interval) {
    SetNative(CreateTimerWake(name, [this] { Wake(); }));
    SetEnabled(enabled);
}

TickSchedule::Duration TTimer::BootTime() {
    return SuspendCountingClock();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (enabled) {
        StartRun();
    } else {
        StopTimerWake(*Native());
    }
}

void TTimer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    if (enabled_) {
        StartRun();
    }
}

// A fresh first period from now; a wake-up still delivering the earlier run stops.
void TTimer::StartRun() {
    ++run_;
    schedule_.Start(clock_(), std::chrono::milliseconds(interval_));
    ArmForNextPeriod();
}

void TTimer::Wake() {
    const unsigned run = run_;
    // The event loop wakes to the millisecond: a period that ends within one is taken now,
    // rather than a whole extra wake-up later.
    const TickSchedule::Duration now = clock_() + std::chrono::milliseconds(1);
    for (std::int64_t due = schedule_.TakeDue(now); due > 0 && enabled_ && run == run_; --due) {
        CallHandler(OnTimer);
    }
    if (enabled_ && !TimerWakeArmed(*Native())) {
        ArmForNextPeriod();
    }
}

void TTimer::ArmForNextPeriod() {
    // Rounded down: the event loop adds its own rounding up, and Wake takes a period that ends
    // within a millisecond.
    ArmTimerWake(*Native(),
                 std::chrono::floor<std::chrono::milliseconds>(schedule_.UntilNext(clock_())));
}
