#include "ExtCtrls.h"

#include "TApplication.h"
#include "Text.h"

#include <ctime>

TTimer::TTimer(QObject* owner, std::string_view name, int interval, bool enabled)
    : QTimer(owner), interval_(interval) {
    setObjectName(ToQString(name));
    // The coarse default may move a wake-up by 5 %; a defence is timed to the second.
    setTimerType(Qt::PreciseTimer);
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, [this] { Wake(); });
    SetEnabled(enabled);
}

TickSchedule::Duration TTimer::BootTime() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (enabled) {
        StartRun();
    } else {
        stop();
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
    if (enabled_ && !isActive()) {
        ArmForNextPeriod();
    }
}

void TTimer::ArmForNextPeriod() {
    // Rounded down: the event loop adds its own rounding up, and Wake takes a period that ends
    // within a millisecond.
    const auto wait = std::chrono::floor<std::chrono::milliseconds>(schedule_.UntilNext(clock_()));
    start(static_cast<int>(wait.count()));
}
