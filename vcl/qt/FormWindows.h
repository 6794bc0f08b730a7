#pragma once

// What the desktop integration tells the forms of their windows, from what only the window system
// says.

#include <QtGui/qwindowdefs.h>

// A form's window destroyed from outside (by the window manager or a tool, without asking it to
// close): the form ends as if it had been closed, once the toolkit is done with the event that
// told of it; otherwise the program would go on without a window, unseen. A new window is made if
// the form is shown again. False when the window is no form's.
bool FormWindowDestroyed(WId window);
