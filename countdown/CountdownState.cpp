#include "CountdownState.h"

#include "Convert.h"

namespace {
constexpr std::int32_t DefaultSeconds = 8 * 60;
}

std::string CountdownState::ResetToDefault() {
    Remaining = DefaultSeconds;
    Minutes = Remaining / 60;
    Seconds = Remaining % 60;
    return ComposeDisplay();
}

TickResult CountdownState::Tick() {
    // A count that has already run out stays at zero: the ticker can be switched on again after
    // the end (closing the time dialog does that), and the display must not go below "00 : 00".
    if (Remaining > 0) {
        --Remaining;
    } else {
        Remaining = 0;
    }
    const bool stop = Remaining == 0;
    Minutes = Remaining / 60;
    Seconds = Remaining % 60;
    return {ComposeDisplay(), stop};
}

void CountdownState::Arm(std::int32_t minutes, std::int32_t seconds) {
    Remaining = minutes * 60 + seconds + 1;
}

std::string CountdownState::ComposeDisplay() {
    MinutesPad = Minutes / 10 < 1 ? "0" : "";
    SecondsPad = Seconds / 10 < 1 ? "0" : "";
    return MinutesPad + IntToStr(Minutes) + " : " + SecondsPad + IntToStr(Seconds);
}
