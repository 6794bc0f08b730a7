#pragma once

// The Win32 side of the components: each component's native part, and the helpers they share
// (texts, DPI, fonts). Only the layer's own Win32 code includes this.

#include "Classes.h"
#include "Graphics.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TControl;
class TForm;
class TPopupMenu;

// The program keeps its texts as UTF-8; Windows keeps UTF-16.
std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);
std::u32string Utf32(std::wstring_view text);
std::wstring Utf16(std::u32string_view text);
std::wstring WindowText(HWND window);

// Fails loudly when the system could not make `what` (a window, its class, a font): throws with
// the system's reason, so the error box says so (and, at start-up, the program ends with status
// 1) instead of the program going on with a null handle that later calls ignore.
[[noreturn]] void CouldNotMake(const std::string& what);
// The same for a registered window class: one that exists already is fine.
void RegisterClassOrFail(const WNDCLASSEXW& windowClass);

// A hidden window that only receives messages, of a class of its own.
HWND MakeMessageWindow(const wchar_t* className, WNDPROC procedure);

// Dots per inch of the monitor a window is on (96 is the laid-out size).
UINT WindowDpi(HWND window);
// The same before any window exists: the primary monitor's.
UINT SystemDpi();
inline int Scale(int laidOut, UINT dpi) {
    return MulDiv(laidOut, static_cast<int>(dpi), 96);
}
inline int Unscale(int pixels, UINT dpi) {
    return MulDiv(pixels, 96, static_cast<int>(dpi));
}

// Where a window placed at `place` goes so that it lies inside `area` (a monitor's work area):
// moved as little as it takes, never resized; one larger than the area keeps its top-left corner
// in it.
RECT KeptInside(const RECT& place, const RECT& area);

// A font as laid out, at a screen's DPI; kept until the program ends, one per size and DPI.
HFONT FontFor(const TFont& font, UINT dpi);
COLORREF ColorOf(TColor color, COLORREF fallback);

class TNativeComponent {
  public:
    TNativeComponent() = default;
    virtual ~TNativeComponent() = default;
    TNativeComponent(const TNativeComponent&) = delete;
    TNativeComponent& operator=(const TNativeComponent&) = delete;
};

class NativeForm;

// A window: a form, or a control inside one. Knows its laid-out place and font, so that it can be
// laid out again at another DPI. It is made with its window (see TComponent for when).
class NativeWindow : public TNativeComponent {
  public:
    ~NativeWindow() override;

    HWND Handle() const { return handle_; }
    TBounds LaidOut;
    std::optional<TFont> Font; // the form's when not given

    // The native part of a window, from its handle; null for windows that are not the program's.
    static NativeWindow* Of(HWND window);
    void Attach(HWND window);

    // A notification from the control (WM_COMMAND), and the colours of a static control.
    virtual void Command(WORD /*code*/) {}
    virtual HBRUSH StaticColors(HDC /*dc*/) { return nullptr; }
    // Places and sizes it, and gives it its font, at the DPI of its form.
    virtual void Layout(UINT dpi);

  private:
    HWND handle_ = nullptr;
};

// The child controls' common part: created inside their form, laid out with it.
class NativeControl : public NativeWindow {
  public:
    // Only records the control: each kind makes its window with MakeControl, then sets it up.
    NativeControl(const TComponent* owner, const TBounds& bounds, std::string_view name);
    ~NativeControl() override;

    void Layout(UINT dpi) override;
    const TFont& EffectiveFont() const;

    NativeForm& Form;
    std::string Name;

  protected:
    // Makes the control's window in its form, runs `setUp` on it and lays it out.
    void MakeControl(const wchar_t* windowClass, DWORD style, DWORD extendedStyle,
                     std::string_view text, std::function<void()> setUp = {});
};

class NativeForm : public NativeWindow {
  public:
    explicit NativeForm(TForm& form) : Component(form) {}

    TForm& Component;
    TFont FormFont;
    std::vector<NativeControl*> Controls;
    UINT Dpi = 96;
    bool TopMost = false;
    HWND Owner = nullptr; // the owner form's window, tied to this one while it is shown
    bool Modal = false;   // shown by ShowModal and not closed yet
    std::vector<HWND> DisabledByModal;
    HWND Focus = nullptr; // the control that had the focus when the form was last left

    void Layout(UINT dpi) override;
    void Show();
    void Hide();
    // Ends ShowModal: the other windows come back, and the form hides at once.
    void EndModal();
    // The form's own handling of a message; false for what goes to the default handling.
    bool Receive(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

// Opens a context menu at a point on the screen (in the screen's own pixels) for its form, and
// runs the chosen item's OnClick once the menu has closed.
void PopupMenuAt(TPopupMenu& menu, POINT screen);

// Where a ticker's wake-up comes as WM_TIMER: the window and the timer's identifier.
struct TimerWakeMessage {
    HWND Window;
    UINT_PTR Id;
};
TimerWakeMessage TimerWakeOf(const TNativeComponent& wake);

// The native part of a form component or of a control on one.
NativeForm& FormOf(const TComponent* owner);
// True for the windows of the program's forms; the message loop gives them dialog keys (Tab).
bool IsFormWindow(HWND window);
// Dialog keys (Tab and the arrows between controls) for the program's forms; true when taken.
bool TakeDialogMessage(MSG& message);
