#pragma once

// The extension point for the desktop integration: whatever a desktop needs beside a form of the
// program's own (no owner) while it is shown and kept on top. The entry point sets it; the form
// creates the companion when it starts being such a form and destroys it when it stops.

#include <functional>
#include <memory>

class QWindow;

class StayOnTopCompanion {
  public:
    virtual ~StayOnTopCompanion() = default;
};

// Null, or the companion for a shown top-level window kept on top (which may be null too).
using StayOnTopCompanionFactory = std::function<std::unique_ptr<StayOnTopCompanion>(QWindow*)>;

void SetStayOnTopCompanion(StayOnTopCompanionFactory factory);
