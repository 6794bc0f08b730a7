#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <string>

// A component the user sees: a window or a control inside one. Places and sizes are in the
// pixels the forms were laid out in (at 96 dots per inch); an implementation scales them to the
// screen it shows them on.
class TControl : public TComponent {
  public:
    using TComponent::TComponent;

    bool Visible() const;
    void SetVisible(bool visible);
    // Where it is now: for a control, inside its form's client area; for a form, on the screen,
    // with its outer size.
    TBounds BoundsRect() const;
};
