#pragma once

#include <cstdint>
#include <string>

// What one tick produces: the text for the countdown label, and whether the ticker must stop now.
struct TickResult {
    std::string Text;
    bool Stop = false;
};

// The time left in a defence, stepped down one second per tick, and the "MM : SS" text shown for
// it. It never reads a clock: one tick is one second by definition, and whoever owns the ticker
// calls Tick and starts or stops the ticker as told.
struct CountdownState {
    std::int32_t Remaining = 0;
    // Minutes, Seconds and the pads describe the text last composed; Arm leaves them alone, so
    // they keep describing what is on screen until the next tick.
    std::int32_t Minutes = 0;
    std::int32_t Seconds = 0;
    std::string MinutesPad;
    std::string SecondsPad;

    // Loads the eight minutes a defence gets by default and returns "08 : 00".
    std::string ResetToDefault();
    TickResult Tick();
    // Loads minutes and seconds plus one second, so that the first tick after arming shows exactly
    // the time that was set.
    void Arm(std::int32_t minutes, std::int32_t seconds);
    std::string ComposeDisplay();
};
