#pragma once

// What each implementation of the layer gives the ticker (TTimer in ExtCtrls.h), which keeps the
// schedule itself: a one-shot wake-up delivered by the event loop, and the clock.

#include "Classes.h"

#include <chrono>

class TTimer;

// A wake-up that calls timer.Wake() on the event loop once armed and due; not armed yet.
TNativePtr CreateTimerWake(TTimer& timer);
// Arms it to come after `wait` (it may come up to a millisecond late, never early), replacing
// any earlier arming.
void ArmTimerWake(TNativeComponent& wake, std::chrono::milliseconds wait);
void StopTimerWake(TNativeComponent& wake);
bool TimerWakeArmed(const TNativeComponent& wake);
