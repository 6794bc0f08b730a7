// The forms suite's driver for the Win32 implementation: input as window messages posted to the
// controls, the way the window system delivers mouse clicks and key strokes (the message loop
// translates key downs into characters and gives Tab to the dialog keys), and what the windows
// show read back through the Win32 API. Runs under Wine on an X server (tests/win32/session.sh).
//
// Win32 context menus and message boxes run loops of their own until they close. So a right
// click here opens the real menu, reads its items while it is open and closes it again, and
// choosing an item opens it once more and picks the item with the keyboard; error boxes are read
// and answered with their OK button from a timer, which every loop delivers.

#include "FormsDriver.h"

#include "Native.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <utility>

namespace {

constexpr UINT RunStep = WM_APP + 1;
constexpr UINT_PTR ErrorBoxWatch = 1;

HWND HandleOf(const TControl* control) {
    return static_cast<NativeWindow*>(control->Native())->Handle();
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The open context menu's window, if any.
HWND OpenMenuWindow() {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

class Win32Driver : public FormsDriver {
  public:
    Win32Driver() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"FormsDriver";
        RegisterClassExW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, windowClass.hInstance, this);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetTimer(window_, ErrorBoxWatch, USER_TIMER_MINIMUM, nullptr);
    }
    ~Win32Driver() override { DestroyWindow(window_); }

    void Post(std::function<void()> step) override {
        steps_.push_back(std::move(step));
        PostMessageW(window_, RunStep, 0, 0);
    }

    bool ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override {
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
        while (!done()) {
            if (GetTickCount64() > end) {
                return false;
            }
            MSG message{};
            if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                continue;
            }
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam)); // for the loop that ends
                return done();
            }
            if (!TakeDialogMessage(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        return true;
    }

    void RightClick(TForm* form, int x, int y) override {
        lastClick_ = {form, x, y};
        menuSeen_ = false;
        entries_.clear();
        // Inside the menu's own loop: read the open menu, then close it.
        WhenMenuOpen([this, form] {
            menuSeen_ = true;
            entries_ = ReadEntries(form);
            EndMenu();
        });
        PostRightClick(form, x, y);
        EXPECT_TRUE(ProcessUntil([this] { return menuSeen_ && OpenMenuWindow() == nullptr; },
                                 std::chrono::seconds(10)));
    }

    void ChooseMenuItem(TPopupMenu* menu, TMenuItem* item) override {
        ASSERT_NE(lastClick_.form, nullptr) << "no menu was opened";
        int index = -1;
        for (int i = 0; i < menu->Count(); ++i) {
            if (menu->Items(i) == item) {
                index = i;
            }
        }
        ASSERT_GE(index, 0);
        // Opened again where it was, and the item picked with the arrow keys and Enter.
        WhenMenuOpen([this, index] {
            HWND owner = HandleOf(lastClick_.form);
            for (int i = 0; i <= index; ++i) {
                PostKey(owner, VK_DOWN);
            }
            PostKey(owner, VK_RETURN);
        });
        PostRightClick(lastClick_.form, lastClick_.x, lastClick_.y);
        Settle();
    }

    void Type(TEdit* edit, std::u32string_view characters) override {
        HWND window = HandleOf(edit);
        SetFocus(window);
        for (char32_t c : characters) {
            // What the keyboard or an input method delivers: one WM_CHAR per UTF-16 unit.
            if (c >= 0x10000) {
                PostMessageW(window, WM_CHAR, 0xD800 + ((c - 0x10000) >> 10), 1);
                PostMessageW(window, WM_CHAR, 0xDC00 + ((c - 0x10000) & 0x3FF), 1);
            } else {
                PostMessageW(window, WM_CHAR, c, 1);
            }
        }
        Settle();
    }

    void Press(TControl* control, DriverKey key) override {
        HWND window = HandleOf(control);
        SetFocus(window);
        PostKey(window, VirtualKey(key));
        Settle();
    }

    void Click(TButton* button) override {
        HWND window = HandleOf(button);
        RECT client{};
        GetClientRect(window, &client);
        const LPARAM middle = MAKELPARAM(client.right / 2, client.bottom / 2);
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        PostMessageW(window, WM_LBUTTONUP, 0, middle);
        Settle();
    }

    // What the close box sends.
    void CloseByTitleBar(TForm* form) override {
        PostMessageW(HandleOf(form), WM_SYSCOMMAND, SC_CLOSE, 0);
        Settle();
    }

    void WakeNow(TTimer* timer) override {
        const TimerWakeMessage wake = TimerWakeOf(*timer->Native());
        PostMessageW(wake.Window, WM_TIMER, wake.Id, 0);
        Settle();
    }

    std::string TextOf(const TControl* control) override {
        return Utf8(WindowText(HandleOf(control)));
    }

    bool Shown(const TControl* control) override { return IsWindowVisible(HandleOf(control)) != 0; }

    WindowLook LookOf(const TForm* form) override {
        HWND window = HandleOf(form);
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        return {.TopMost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0,
                .MinimizeBox = (style & WS_MINIMIZEBOX) != 0,
                .MaximizeBox = (style & WS_MAXIMIZEBOX) != 0,
                .CloseBox = (style & WS_SYSMENU) != 0};
    }

    TBounds PlaceOf(const TForm* form) override {
        RECT rect{};
        GetWindowRect(HandleOf(form), &rect);
        return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    }

    // Whether the menu was on screen after the last right click.
    bool MenuOpen(const TPopupMenu*) override { return menuSeen_; }

    // The items as the open menu showed them after the last right click.
    std::vector<MenuEntry> EntriesOf(const TPopupMenu*) override { return entries_; }

    std::vector<ErrorBoxSeen> ErrorBoxes() override { return boxes_; }

  private:
    struct Place {
        TForm* form = nullptr;
        int x = 0;
        int y = 0;
    };

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* driver = reinterpret_cast<Win32Driver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (driver != nullptr && message == RunStep && !driver->steps_.empty()) {
            std::function<void()> step = std::move(driver->steps_.front());
            driver->steps_.pop_front();
            step();
            return 0;
        }
        if (driver != nullptr && message == WM_TIMER && wParam == ErrorBoxWatch) {
            driver->AnswerErrorBox();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static UINT VirtualKey(DriverKey key) {
        switch (key) {
        case DriverKey::Backspace:
            return VK_BACK;
        case DriverKey::Delete:
            return VK_DELETE;
        case DriverKey::Home:
            return VK_HOME;
        case DriverKey::End:
            return VK_END;
        case DriverKey::Left:
            return VK_LEFT;
        case DriverKey::Right:
            return VK_RIGHT;
        case DriverKey::Up:
            return VK_UP;
        case DriverKey::Down:
            return VK_DOWN;
        case DriverKey::Tab:
            return VK_TAB;
        }
        return 0;
    }

    static void PostKey(HWND window, UINT key) {
        const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
        PostMessageW(window, WM_KEYDOWN, key, 1 | (scan << 16));
        PostMessageW(window, WM_KEYUP, key, 1 | (scan << 16) | (3u << 30));
    }

    // A right click at a place in the form's client area, in laid-out pixels.
    static void PostRightClick(TForm* form, int x, int y) {
        HWND window = HandleOf(form);
        const UINT dpi = WindowDpi(window);
        const LPARAM at = MAKELPARAM(Scale(x, dpi), Scale(y, dpi));
        PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, at);
        PostMessageW(window, WM_RBUTTONUP, 0, at);
    }

    static std::vector<MenuEntry> ReadEntries(TForm* form) {
        std::vector<MenuEntry> entries;
        if (form->PopupMenu() == nullptr) {
            return entries;
        }
        TPopupMenu& menu = *form->PopupMenu();
        for (int i = 0; i < menu.Count(); ++i) {
            entries.push_back({menu.Items(i)->Caption(), menu.Items(i)->Checked()});
        }
        return entries;
    }

    // Runs `action` from the menu's own loop once the menu is on screen.
    void WhenMenuOpen(std::function<void()> action) {
        Post([this, action] {
            if (OpenMenuWindow() != nullptr) {
                action();
            } else {
                WhenMenuOpen(action);
            }
        });
    }

    // Processes until everything posted so far, and whatever it led to, has been handled: the
    // mark is posted again once reached, behind the characters the key downs were translated to.
    void Settle() {
        auto reached = std::make_shared<bool>(false);
        Post([this, reached] { Post([reached] { *reached = true; }); });
        EXPECT_TRUE(ProcessUntil([reached] { return *reached; }, std::chrono::seconds(10)));
    }

    static BOOL CALLBACK FindBox(HWND window, LPARAM data) {
        if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
            *reinterpret_cast<HWND*>(data) = window;
            return FALSE;
        }
        return TRUE;
    }

    // A message box of the program's: read it once, and press its OK button.
    void AnswerErrorBox() {
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
        if (box == nullptr || box == answered_) {
            return;
        }
        answered_ = box;
        ErrorBoxSeen seen;
        seen.Caption = Utf8(WindowText(box));
        int buttons = 0;
        HWND ok = nullptr;
        for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            const std::wstring kind = ClassOf(c);
            if (lstrcmpiW(kind.c_str(), L"Button") == 0) {
                ++buttons;
                if (GetDlgCtrlID(c) == IDOK) {
                    ok = c;
                }
            } else if (lstrcmpiW(kind.c_str(), L"Static") == 0) {
                if ((GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                    const auto icon = reinterpret_cast<HICON>(SendMessageW(c, STM_GETICON, 0, 0));
                    seen.StopIcon = icon != nullptr && icon == LoadIconW(nullptr, IDI_HAND);
                } else if (!WindowText(c).empty()) {
                    seen.Text = Utf8(WindowText(c));
                }
            }
        }
        seen.OkOnly = buttons == 1 && ok != nullptr;
        if (HWND owner = GetWindow(box, GW_OWNER)) {
            seen.Owner = Utf8(WindowText(owner));
        }
        boxes_.push_back(seen);
        if (ok != nullptr) {
            PostMessageW(ok, BM_CLICK, 0, 0);
        }
    }

    HWND window_ = nullptr;
    std::deque<std::function<void()>> steps_;
    Place lastClick_;
    bool menuSeen_ = false;
    std::vector<MenuEntry> entries_;
    std::vector<ErrorBoxSeen> boxes_;
    HWND answered_ = nullptr;
};

} // namespace

std::unique_ptr<FormsDriver> MakeDriver() {
    return std::make_unique<Win32Driver>();
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
