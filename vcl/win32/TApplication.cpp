#include "TApplication.h"

#include "Native.h"

#include <commctrl.h>

TApplication::TApplication(int&, char**) : TComponent(nullptr, "Application") {
    // The common controls of version 6 (the manifest asks for them), in the desktop's style.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    Application = this;
}

TApplication::~TApplication() {
    mainForm_.reset(); // the forms' windows go before the application
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Initialize() {}

void TApplication::Run() {
    if (!mainForm_) {
        return;
    }
    mainForm_->Show();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!TakeDialogMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// The platform's message box, captioned with the title, with OK and the stop icon. It belongs to
// the window the user works in (the dialog, when it is open), so it stays above it even when that
// window is kept on top, and that window waits until it is closed.
void TApplication::ShowErrorBox(const std::string& text) {
    HWND owner = GetActiveWindow();
    if (owner == nullptr && mainForm_) {
        owner = static_cast<NativeWindow*>(mainForm_->Native())->Handle();
    }
    MessageBoxW(owner, Wide(text).c_str(), Wide(Title).c_str(), MB_OK | MB_ICONSTOP);
}
