#pragma once

#include "Classes.h"
#include "TickSchedule.h"

#include <functional>
#include <string_view>

// The ticker. Switching it on starts a fresh period; switching it on while it runs changes
// nothing, so the running second is not stretched; switching it off stops it at once.
//
// Periods end at exact multiples of the interval after the start, on a clock that keeps running
// while the machine is suspended. When events could not be delivered for a while (a stall, a busy
// machine, a suspend), the next wake-up runs OnTimer once for every period that has ended, so the
// count agrees with the time that has passed; a handler that switches the ticker off stops the
// rest at once. The schedule is the same on every implementation; each gives only a one-shot
// wake-up on its event loop and the clock (see NativeTimer.h).
class TTimer : public TComponent {
  public:
    using Clock = std::function<TickSchedule::Duration()>;

    TTimer(TComponent* owner, std::string_view name, int interval = 1000, bool enabled = true);

    std::function<void()> OnTimer;
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    void SetInterval(int milliseconds);
    int Interval() const { return interval_; }

    // The time the periods are measured on; the platform's suspend-counting clock unless
    // replaced (tests do).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    static TickSchedule::Duration BootTime();

  private:
    void Wake();
    void StartRun();
    void ArmForNextPeriod();

    Clock clock_ = &BootTime;
    TickSchedule schedule_;
    int interval_ = 1000;
    bool enabled_ = false;
    unsigned run_ = 0; // counts runs started, so a wake-up never delivers an earlier run's periods
};
