#pragma once

// What each implementation of the layer gives the ticker (TTimer in ExtCtrls.h), which keeps the
// schedule itself: a one-shot wake-up delivered by the event loop, and the clock.

#include "Classes.h"
#include "TickSchedule.h"

#include <chrono>
#include <functional>
#include <string_view>

// A wake-up that calls `wake` on the event loop once armed and due; not armed yet. `name` is the
// ticker's, for whoever inspects the native timer.
TNativePtr CreateTimerWake(std::string_view name, std::function<void()> wake);
// Arms it to come after `wait` (it may come up to a millisecond late, never early), replacing
// any earlier arming.
void ArmTimerWake(TNativeComponent& wake, std::chrono::milliseconds wait);
void StopTimerWake(TNativeComponent& wake);
bool TimerWakeArmed(const TNativeComponent& wake);

// The platform's monotonic clock that keeps counting while the machine is suspended.
TickSchedule::Duration SuspendCountingClock();
