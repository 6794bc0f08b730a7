#pragma once

// The small set of components the two windows are built from, each a thin layer over one Qt
// class: the application object with its error box, forms, labels, the entry box, the drop-down
// list, buttons, the right-click menu and the ticker. Event handlers are std::function members;
// whatever a handler throws reaches the error box and the program carries on.

#include "ExtCtrls.h"
#include "Graphics.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TApplication.h"
#include "TForm.h"
