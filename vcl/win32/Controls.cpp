/*
 * Reads and changes a control's visibility and bounds through its live window, keeping no copy of
 * either. Bounds come back unscaled by the window's DPI, relative to the parent for a child window
 * and to the screen otherwise.
 */
#include "Controls.h"

#include "Native.h"

namespace {

NativeWindow& NativeOf(const TControl& control) {
    return *static_cast<NativeWindow*>(control.Native());
}

} // namespace

// Its own switch, as set: a control on a hidden form is still visible in this sense.
bool TControl::Visible() const {
    return (GetWindowLongW(NativeOf(*this).Handle(), GWL_STYLE) & WS_VISIBLE) != 0;
}

void TControl::SetVisible(bool visible) {
    if (auto* form = dynamic_cast<NativeForm*>(&NativeOf(*this))) {
        visible ? form->Show() : form->Hide();
        return;
    }
    ShowWindow(NativeOf(*this).Handle(), visible ? SW_SHOW : SW_HIDE);
}

TBounds TControl::BoundsRect() const {
    HWND window = NativeOf(*this).Handle();
    RECT rect{};
    GetWindowRect(window, &rect);
    // For an owned top-level window GetParent returns the owner, so without the WS_CHILD test such
    // a form's screen position would become relative to its owner.
    HWND parent = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(window) : nullptr;
    if (parent != nullptr) {
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    }
    const UINT dpi = WindowDpi(window);
    return {Unscale(rect.left, dpi), Unscale(rect.top, dpi), Unscale(rect.right - rect.left, dpi),
            Unscale(rect.bottom - rect.top, dpi)};
}
