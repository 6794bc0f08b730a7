#pragma once

// The rules of the defence timer, free of any window or toolkit: the countdown clock that steps
// the time left once per tick and composes "MM : SS", and the rules for typing, checking and
// converting the total time a user sets. The windows only call these and copy their results.

#include "Convert.h"
#include "CountdownState.h"
#include "TimeEntry.h"
