#pragma once

// The component layer the two windows are built from: the application object with its error box,
// forms, labels, the entry box, the drop-down list, buttons, the right-click menu and the ticker.
//
// These headers are its one face and name no toolkit type; each component owns its one native
// part (a widget, a window, a timer) through TComponent::Native(), which only the layer's own code
// looks into. Two implementations stand behind it, chosen when the program is built: vcl/qt/ (Qt
// Widgets, Linux) and vcl/win32/ (the Win32 API). vcl/common/ holds what both share without any
// toolkit: the ticker's schedule, the error box's text, the key codes of typed text, the entry
// box's filter, when native parts are made (when first needed, owner first; the dialog after the
// main form's first frame), and the parts of the components whose behaviour is a rule rather
// than a widget. An implementation gives how each kind's native part is made and how to run a
// step once its event loop is idle. Event handlers are
// std::function members; whatever a handler throws reaches the error box and the program carries
// on. Components belong to their owner; forms belong to the application object.

#include "Classes.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TApplication.h"
#include "TForm.h"
