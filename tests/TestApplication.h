#pragma once

// The application object a test makes, on either platform. Its arguments outlive it, as the
// toolkit keeps them.

#include "TApplication.h"

#include <memory>

inline std::unique_ptr<TApplication> MakeTestApplication() {
    static int argc = 1;
    static char name[] = "timer_tests";
    static char* argv[] = {name, nullptr};
    return std::make_unique<TApplication>(argc, argv);
}
