#include "TForm.h"

#include "CloseRule.h"
#include "Menus.h"
#include "Native.h"
#include "TApplication.h"

#include <memory>
#include <utility>

namespace {

constexpr wchar_t FormClass[] = L"DefenceTimerForm";

NativeForm& NativeOf(const TForm& form) {
    return *static_cast<NativeForm*>(form.Native());
}

// The countdown window has the window menu and the close box only; the dialog also minimise and
// maximise. Both have a sizeable frame.
DWORD StyleFor(TBorderIcons icons) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
    if (icons == TBorderIcons::biDefault) {
        style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    }
    return style;
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* created = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        static_cast<NativeForm*>(created->lpCreateParams)->Attach(window);
    }
    if (auto* form = static_cast<NativeForm*>(NativeWindow::Of(window))) {
        // What fails here (laying out again at another DPI) reaches the error box, as a
        // handler's failure does; nothing is thrown on through the system's frames.
        try {
            LRESULT result = 0;
            if (form->Receive(message, wParam, lParam, result)) {
                return result;
            }
        } catch (const std::exception& error) {
            if (Application != nullptr) {
                Application->ShowException(error);
            }
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HICON ProgramIcon(int sizeMetric) {
    const int size = GetSystemMetrics(sizeMetric);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size,
                                         size, LR_DEFAULTCOLOR));
}

void RegisterFormClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &FormProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = FormClass;
        // The program's icon (MAINICON in its resources) labels its windows and taskbar entry.
        windowClass.hIcon = ProgramIcon(SM_CXICON);
        windowClass.hIconSm = ProgramIcon(SM_CXSMICON);
        RegisterClassOrFail(windowClass);
        return true;
    }();
    (void)registered;
}

// Top-most or not, in place: the same window at the same place and size, nothing re-created. An
// owned window (the dialog) goes along with its owner.
void ApplyTopMost(HWND window, bool topMost) {
    SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A form's designed place, scaled to the screen's DPI, can leave the screen (the dialog's 418, 259
// is 836, 518 at 200 %, past a 1280 × 800 screen's edges): it is moved into the work area of the
// monitor it is mostly on.
void KeepInsideWorkArea(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    const RECT kept = KeptInside(place, monitor.rcWork);
    if (kept.left != place.left || kept.top != place.top) {
        SetWindowPos(window, nullptr, kept.left, kept.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

using DisableState = std::pair<HWND, std::vector<HWND>>; // the modal form, those disabled

BOOL CALLBACK DisableOne(HWND window, LPARAM data) {
    auto& [modal, disabled] = *reinterpret_cast<DisableState*>(data);
    if (window != modal && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        disabled.push_back(window);
    }
    return TRUE;
}

// Modal to the whole application: every other window of the program that could be used is
// disabled until the form closes. Returns the windows it disabled.
std::vector<HWND> DisableOthers(HWND except) {
    DisableState state{except, {}};
    EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&state));
    return std::move(state.second);
}

} // namespace

bool IsFormWindow(HWND window) {
    wchar_t name[64] = {};
    return window != nullptr && GetClassNameW(window, name, 64) > 0 &&
           lstrcmpW(name, FormClass) == 0;
}

bool TakeDialogMessage(MSG& message) {
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    return IsFormWindow(root) && IsDialogMessageW(root, &message);
}

// An owned form is tied to its owner's window while it is shown, and only then: a hidden owned
// window keeps the top-most state its owner had, and such a window keeps the owner from becoming
// top-most again after it stopped being so (seen under Wine). Shown, it is always above its owner.
void NativeForm::Show() {
    if (Owner != nullptr) {
        SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Owner));
    }
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
}

void NativeForm::Hide() {
    ShowWindow(Handle(), SW_HIDE);
    if (Owner != nullptr) {
        SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, 0);
    }
}

void NativeForm::EndModal() {
    Modal = false;
    // The others come back before the form hides, so that the owner becomes the active window
    // rather than some other program's.
    for (HWND window : DisabledByModal) {
        EnableWindow(window, TRUE);
    }
    DisabledByModal.clear();
    if (Owner != nullptr) {
        SetActiveWindow(Owner);
    }
    Hide();
}

bool NativeForm::Receive(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_CLOSE:
        Component.Close();
        return true;
    case WM_COMMAND:
        // Notifications of the form's controls. Dialog keys send IDOK and IDCANCEL without a
        // control: they do nothing, as the forms have no default or cancel button.
        if (lParam != 0) {
            if (NativeWindow* control = NativeWindow::Of(reinterpret_cast<HWND>(lParam))) {
                control->Command(HIWORD(wParam));
            }
        }
        return true;
    case WM_CTLCOLORSTATIC:
        if (NativeWindow* control = NativeWindow::Of(reinterpret_cast<HWND>(lParam))) {
            if (HBRUSH brush = control->StaticColors(reinterpret_cast<HDC>(wParam))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
        }
        return false;
    case WM_CONTEXTMENU: {
        if (Component.PopupMenu() == nullptr) {
            return false;
        }
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (lParam == -1) { // from the keyboard (Shift+F10, the menu key): at the client's corner
            at = {0, 0};
            ClientToScreen(Handle(), &at);
        }
        PopupMenuAt(*Component.PopupMenu(), at);
        return true;
    }
    case WM_ACTIVATE:
        // The focus comes back to the control that had it when the form was left; a form
        // activated minimised takes no focus, as the system's own handling gives it none.
        if (LOWORD(wParam) == WA_INACTIVE) {
            Focus = GetFocus();
        } else if (HIWORD(wParam) == 0) {
            SetFocus(Focus != nullptr && IsChild(Handle(), Focus)
                         ? Focus
                         : GetNextDlgTabItem(Handle(), nullptr, FALSE));
        }
        return true;
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: the system proposes the outer bounds there.
        const auto* proposed = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(Handle(), nullptr, proposed->left, proposed->top,
                     proposed->right - proposed->left, proposed->bottom - proposed->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Layout(HIWORD(wParam));
        return true;
    }
    default:
        return false;
    }
}

TNativePtr TForm::MakeWindow() {
    RegisterFormClass();
    const TFormDescription d = description_.value_or(TFormDescription{});
    auto native = std::make_unique<NativeForm>(*this);
    native->FormFont = d.Font;
    native->LaidOut = d.Bounds;
    native->TopMost = d.FormStyle == TFormStyle::fsStayOnTop;
    // A form owned by another is owned by its window when shown: always above it, never in the
    // taskbar.
    if (const auto* ownerForm = dynamic_cast<const TForm*>(Owner())) {
        native->Owner = NativeOf(*ownerForm).Handle();
    }
    const UINT dpi = SystemDpi();
    // poDefault: the system chooses the first place; the size is the laid-out one.
    const bool systemPlace = d.Position == TPosition::poDefault;
    if (CreateWindowExW(WS_EX_CONTROLPARENT | (native->TopMost ? WS_EX_TOPMOST : 0), FormClass,
                        Wide(d.Caption).c_str(), StyleFor(d.BorderIcons),
                        systemPlace ? CW_USEDEFAULT : Scale(d.Bounds.Left, dpi),
                        systemPlace ? CW_USEDEFAULT : Scale(d.Bounds.Top, dpi),
                        Scale(d.Bounds.Width, dpi), Scale(d.Bounds.Height, dpi), nullptr, nullptr,
                        GetModuleHandleW(nullptr), native.get()) == nullptr) {
        native->Attach(nullptr); // a window that got as far as its first message is gone again
        CouldNotMake("the window of " + (Name().empty() ? std::string("a form") : Name()));
    }
    native->Dpi = WindowDpi(native->Handle());
    if (native->Dpi != dpi) { // on a monitor of another DPI than the primary one
        SetWindowPos(native->Handle(), nullptr, 0, 0, Scale(d.Bounds.Width, native->Dpi),
                     Scale(d.Bounds.Height, native->Dpi),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!systemPlace) {
        KeepInsideWorkArea(native->Handle());
    }
    return TNativePtr(native.release());
}

// Tab moves through the controls in the order of their windows: this order.
void TForm::ApplyTabOrder() const {
    HWND previous = HWND_TOP;
    for (const TControl* control : tabOrder_) {
        HWND window = static_cast<NativeWindow*>(control->Native())->Handle();
        SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = window;
    }
}

std::string TForm::Caption() const {
    return Utf8(WindowText(NativeOf(*this).Handle()));
}

void TForm::SetFormStyle(TFormStyle style) {
    NativeForm& native = NativeOf(*this);
    native.TopMost = style == TFormStyle::fsStayOnTop;
    ApplyTopMost(native.Handle(), native.TopMost);
}

TFormStyle TForm::FormStyle() const {
    return NativeOf(*this).TopMost ? TFormStyle::fsStayOnTop : TFormStyle::fsNormal;
}

void TForm::SetWidth(int width) {
    NativeForm& native = NativeOf(*this);
    native.LaidOut.Width = width;
    RECT now{};
    GetWindowRect(native.Handle(), &now);
    SetWindowPos(native.Handle(), nullptr, 0, 0, Scale(width, native.Dpi), now.bottom - now.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetHeight(int height) {
    NativeForm& native = NativeOf(*this);
    native.LaidOut.Height = height;
    RECT now{};
    GetWindowRect(native.Handle(), &now);
    SetWindowPos(native.Handle(), nullptr, 0, 0, now.right - now.left, Scale(height, native.Dpi),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
    NativeOf(*this).Show();
    if (Application != nullptr) {
        Application->FormDrawn(*this); // shown and updated: drawn
    }
}

void TForm::ShowModal() {
    NativeForm& native = NativeOf(*this);
    native.DisabledByModal = DisableOthers(native.Handle());
    native.Modal = true;
    native.Focus = nullptr; // the first control in tab order has the focus
    Show();
    SetActiveWindow(native.Handle());
    // A message loop of its own until the form is closed; the ticker's and every other window's
    // messages are delivered in it as in the program's main loop.
    bool quit = false;
    WPARAM quitCode = 0;
    MSG message{};
    while (native.Modal) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            quit = got == 0;
            quitCode = message.wParam;
            native.EndModal();
            break;
        }
        if (!TakeDialogMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (quit) {
        PostQuitMessage(static_cast<int>(quitCode)); // for the loop that runs the program
    }
}

void TForm::Close() {
    NativeForm& native = NativeOf(*this);
    const TClosing closing = CloseForm(*this, native.Modal);
    if (!closing.Closes) {
        return;
    }
    if (closing.EndsModalLoop) {
        native.EndModal(); // hides it too, once the other windows are usable again
    } else {
        native.Hide();
    }
    if (closing.EndsRun) {
        PostQuitMessage(0);
    }
}
