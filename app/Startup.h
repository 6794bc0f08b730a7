#pragma once

// The timer's start-up, the same on every platform once the application object exists: the
// countdown window first (it becomes the main form), the hidden time dialog, the title, then the
// message loop until the countdown window closes. Whatever escapes start-up or the loop is shown
// in the error box. Returns the program's exit status: 0, or 1 after such a failure.
int RunTimer();
