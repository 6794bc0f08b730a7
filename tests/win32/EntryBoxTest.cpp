// The Win32 entry box on its own, in a real window: typed characters pass the key handler byte by
// byte, and text that arrives any other way (pasted by any key, the context menu or a middle
// click, from an input method, set or replaced from outside by another program or a screen
// reader) is judged whole before it is cut to the box's limit, keeping its first characters.
// Keys come through the message loop as the keyboard gives them: translated into characters, the
// modifiers held in the thread's key state.

#include "Native.h"
#include "TestApplication.h"
#include "Vcl.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>

namespace {

// A form with one seconds box whose handler admits digits and Backspace only, as the time
// dialog's does.
class EntryForm : public TForm {
  public:
    explicit EntryForm(TComponent* owner) : TForm(owner) {
        Describe({.Name = "EntryForm", .Caption = "entry", .Bounds = {100, 100, 200, 120}});
        Edit = new TEdit(this,
                         {.Name = "Edit", .Bounds = {10, 10, 60, 27}, .Text = "", .MaxLength = 2});
        Edit->OnKeyPress = [this](char& key) {
            Keys += key;
            if ((key < '0' || key > '9') && key != '\b') {
                key = 0;
            }
        };
        Edit->OnChange = [this] { ++Changes; };
    }

    TEdit* Edit = nullptr;
    std::string Keys;
    int Changes = 0;
};

// Only Wine's edit control pastes on a middle click.
bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) {
    EndMenu();
}

class EntryBox : public testing::Test {
  protected:
    void SetUp() override {
        application_ = MakeTestApplication();
        Application->CreateForm(form_);
        form_->Show();
        edit_ = static_cast<NativeWindow*>(form_->Edit->Native())->Handle();
    }
    void TearDown() override { application_.reset(); }

    void Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
        SendMessageW(edit_, message, wParam, lParam);
    }
    // The box holds `text`, all of it selected, and the handler has seen nothing yet.
    void Start(const char* text) {
        form_->Edit->SetText(text);
        form_->Keys.clear();
        Dispatch(EM_SETSEL, 0, -1);
    }
    static void SetClipboard(const wchar_t* text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(data), text, bytes);
        GlobalUnlock(data);
        SetClipboardData(CF_UNICODETEXT, data);
        CloseClipboard();
    }
    static std::wstring Clipboard() {
        std::wstring text;
        if (OpenClipboard(nullptr)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                text = static_cast<const wchar_t*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        return text;
    }
    // Handles what is waiting in the thread's queue, as the message loop does.
    static void Pump() {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // A key as the keyboard gives it, with `held` (VK_SHIFT, VK_CONTROL) down meanwhile.
    void Press(UINT key, std::initializer_list<int> held = {}) {
        std::array<BYTE, 256> state{};
        GetKeyboardState(state.data());
        for (const int modifier : held) {
            state[static_cast<std::size_t>(modifier)] = 0x80;
        }
        SetKeyboardState(state.data());
        const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
        PostMessageW(edit_, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
        PostMessageW(edit_, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)));
        Pump();
        for (const int modifier : held) {
            state[static_cast<std::size_t>(modifier)] = 0;
        }
        SetKeyboardState(state.data());
    }
    // The box's own context menu, and its Paste chosen by its key (P); a menu left open is
    // closed after a few seconds, so the test fails rather than hangs.
    void PasteFromContextMenu() {
        const UINT_PTR safety = SetTimer(nullptr, 0, 5000, &CloseMenu);
        PostMessageW(edit_, WM_CHAR, L'p', 0);
        Dispatch(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit_), MAKELPARAM(-1, -1));
        KillTimer(nullptr, safety);
        Pump();
    }

    std::unique_ptr<TApplication> application_;
    EntryForm* form_ = nullptr;
    HWND edit_ = nullptr;
};

TEST_F(EntryBox, TypedCharactersPassTheHandlerAsCodePage936Bytes) {
    Start("");
    Dispatch(WM_CHAR, L'4', 1);
    Dispatch(WM_CHAR, L'倒', 1); // two bytes, the first one refused: the character stays out
    Dispatch(WM_CHAR, L'2', 1);
    EXPECT_EQ(form_->Edit->Text(), "42");
    EXPECT_EQ(form_->Keys, "4\xB5"
                           "2");
    Dispatch(WM_CHAR, L'\b', 1);
    EXPECT_EQ(form_->Edit->Text(), "4");
    Dispatch(WM_CHAR, L'\r', 1); // Enter reaches the handler as its code, and is refused
    EXPECT_EQ(form_->Keys.back(), '\r');
    EXPECT_EQ(form_->Edit->Text(), "4");
}

TEST_F(EntryBox, TypingIntoAFullBoxChangesNothing) {
    Start("12");
    Dispatch(EM_SETSEL, 2, 2);
    const int changes = form_->Changes;
    Press('3');
    EXPECT_EQ(form_->Edit->Text(), "12");
    EXPECT_EQ(form_->Keys, "3");
    EXPECT_EQ(form_->Changes, changes);
    Dispatch(EM_SETSEL, 0, 1); // a selected digit is replaced
    Press('5');
    EXPECT_EQ(form_->Edit->Text(), "52");
    EXPECT_EQ(form_->Changes, changes + 1);
}

// Every way text arrives without typing, each through what the system delivers.
enum class Way {
    Paste,            // WM_PASTE
    ShiftInsert,      // the keys, through the message loop
    ContextMenuPaste, // the box's own menu
    MiddleClick,      // Wine's edit control pastes
    SetText,          // WM_SETTEXT from outside: the whole text
    ReplaceSelection, // EM_REPLACESEL from outside
};

struct Arrival {
    const char* Name;
    const char* Before; // all of it selected
    const wchar_t* Text;
    const char* After;
};

// Named in test listings by its case name rather than its bytes.
void PrintTo(const Arrival& arrival, std::ostream* out) {
    *out << arrival.Name;
}

class ArrivingText : public EntryBox, public testing::WithParamInterface<Arrival> {
  protected:
    void Deliver(Way way, const wchar_t* text) {
        switch (way) {
        case Way::Paste:
            SetClipboard(text);
            Dispatch(WM_PASTE, 0, 0);
            break;
        case Way::ShiftInsert:
            SetClipboard(text);
            Press(VK_INSERT, {VK_SHIFT});
            break;
        case Way::ContextMenuPaste:
            SetClipboard(text);
            PasteFromContextMenu();
            break;
        case Way::MiddleClick:
            SetClipboard(text);
            PostMessageW(edit_, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 5));
            PostMessageW(edit_, WM_MBUTTONUP, 0, MAKELPARAM(5, 5));
            Pump();
            break;
        case Way::SetText:
            Dispatch(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
            break;
        case Way::ReplaceSelection:
            Dispatch(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
            break;
        }
    }
};

TEST_P(ArrivingText, IsJudgedWholeBeforeItIsCutToItsFirstCharacters) {
    const std::pair<const char*, Way> ways[] = {
        {"WM_PASTE", Way::Paste},
        {"Shift+Insert", Way::ShiftInsert},
        {"the context menu's Paste", Way::ContextMenuPaste},
        {"a middle click", Way::MiddleClick},
        {"WM_SETTEXT", Way::SetText},
        {"EM_REPLACESEL", Way::ReplaceSelection},
    };
    for (const auto& [name, way] : ways) {
        if (way == Way::MiddleClick && !UnderWine()) {
            continue;
        }
        Start(GetParam().Before);
        const int changes = form_->Changes;
        Deliver(way, GetParam().Text);
        EXPECT_EQ(form_->Edit->Text(), GetParam().After) << name;
        EXPECT_EQ(form_->Changes - changes,
                  std::string(GetParam().After) == GetParam().Before ? 0 : 1)
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrivingText,
    testing::Values(
        Arrival{"Digits", "00", L"35", "35"}, Arrival{"TooLongIsCutAfterJudging", "", L"123", "12"},
        Arrival{"TooLongOverTheWholeTextKeepsItsFirstCharacters", "00", L"120", "12"},
        Arrival{"TenDigitsKeepTheFirstTwo", "00", L"1234567890", "12"},
        Arrival{"Letters", "00", L"aa", "00"}, Arrival{"ALetterRefusesAll", "00", L"1a", "00"},
        Arrival{"ALetterBeyondTheLimitRefusesAll", "", L"12x", ""},
        Arrival{"AChineseCharacter", "00", L"5倒", "00"},
        Arrival{"AnEmoji", "00", L"\U0001F600", "00"}, Arrival{"ALineBreak", "00", L"5\r\n", "00"}),
    [](const testing::TestParamInfo<Arrival>& info) { return std::string(info.param.Name); });

// The keys that copy, cut and paste with Ctrl are typed keys (codes 3, 24, 22), refused like any
// other that is no digit: they neither copy, cut nor paste. Ctrl+Insert copies and Shift+Delete
// cuts without asking the key handler; only a cut changes the text.
TEST_F(EntryBox, ClipboardKeysThroughTheMessageLoop) {
    struct KeyCase {
        const char* Name;
        UINT Key;
        int Held;
        const char* After;
        const wchar_t* ClipboardAfter;
        const char* Keys;
    };
    const KeyCase cases[] = {
        {"Ctrl+V", 'V', VK_CONTROL, "42", L"7", "\x16"},
        {"Ctrl+C", 'C', VK_CONTROL, "42", L"7", "\x03"},
        {"Ctrl+X", 'X', VK_CONTROL, "42", L"7", "\x18"},
        {"Ctrl+Insert", VK_INSERT, VK_CONTROL, "42", L"42", ""},
        {"Shift+Delete", VK_DELETE, VK_SHIFT, "", L"42", ""},
    };
    for (const KeyCase& c : cases) {
        SetClipboard(L"7");
        Start("42");
        const int changes = form_->Changes;
        Press(c.Key, {c.Held});
        EXPECT_EQ(form_->Edit->Text(), c.After) << c.Name;
        EXPECT_EQ(Clipboard(), c.ClipboardAfter) << c.Name;
        EXPECT_EQ(form_->Keys, c.Keys) << c.Name;
        EXPECT_EQ(form_->Changes - changes, std::string(c.After) == "42" ? 0 : 1) << c.Name;
    }
}

// An input method's characters that come one by one arrive, each judged as it comes.
TEST_F(EntryBox, InputMethodCharactersArrive) {
    Start("");
    Dispatch(WM_IME_CHAR, L'3', 1);
    Dispatch(WM_IME_CHAR, L'x', 1);
    Dispatch(WM_IME_CHAR, L'倒', 1);
    EXPECT_EQ(form_->Edit->Text(), "3");
    EXPECT_EQ(form_->Keys, std::string("3x\xB5"));
}

// The control's own undo brings back only the text it held before its last edit.
TEST_F(EntryBox, UndoBringsBackTheTextBeforeTheLastEdit) {
    Start("5");
    Press('4');
    ASSERT_EQ(form_->Edit->Text(), "4");
    const int changes = form_->Changes;
    Dispatch(WM_UNDO, 0, 0);
    EXPECT_EQ(form_->Edit->Text(), "5");
    EXPECT_EQ(form_->Changes, changes + 1);
}

} // namespace
