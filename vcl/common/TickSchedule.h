#pragma once

#include <chrono>
#include <cstdint>

// When the ticker's periods end: at start + n × interval, computed afresh from the start each
// time, so a late wake-up never pushes the later periods back and no error adds up, however
// long the count runs. Pure arithmetic on times given by the caller.
class TickSchedule {
  public:
    using Duration = std::chrono::nanoseconds;

    void Start(Duration now, Duration interval) {
        start_ = now;
        interval_ = interval;
        delivered_ = 0;
    }

    // The whole periods that have ended by `now` and were not yet taken; takes them.
    std::int64_t TakeDue(Duration now) {
        if (now < start_ || interval_ <= Duration::zero()) {
            return 0;
        }
        const std::int64_t ended = (now - start_) / interval_;
        const std::int64_t due = ended - delivered_;
        if (due <= 0) {
            return 0;
        }
        delivered_ = ended;
        return due;
    }

    // How long from `now` until the next period ends (zero when one has ended already).
    Duration UntilNext(Duration now) const {
        const Duration next = start_ + (delivered_ + 1) * interval_;
        return next > now ? next - now : Duration::zero();
    }

  private:
    Duration start_{};
    Duration interval_{};
    std::int64_t delivered_ = 0;
};
