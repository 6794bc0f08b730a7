// The Win32 entry box on its own, in a real window: typed characters pass the key handler byte by
// byte, and text that arrives any other way (pasted, set or replaced from outside by another
// program or a screen reader) is judged whole before it is cut to the box's limit.

#include "Native.h"
#include "TestApplication.h"
#include "Vcl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A form with one seconds box whose handler admits digits only, as the time dialog's does.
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
    void Start(const char* text) {
        form_->Edit->SetText(text);
        form_->Keys.clear();
        Dispatch(EM_SETSEL, 0, -1);
    }
    void Paste(const wchar_t* text) {
        ASSERT_TRUE(OpenClipboard(edit_));
        EmptyClipboard();
        const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(data), text, bytes);
        GlobalUnlock(data);
        SetClipboardData(CF_UNICODETEXT, data);
        CloseClipboard();
        Dispatch(WM_PASTE, 0, 0);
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

struct Arrival {
    const char* Name;
    const char* Before; // all of it selected
    const wchar_t* Text;
    const char* After;
};

class ArrivingText : public EntryBox, public testing::WithParamInterface<Arrival> {};

TEST_P(ArrivingText, IsJudgedWholeBeforeItIsCut) {
    for (const UINT way : {UINT{WM_PASTE}, UINT{WM_SETTEXT}, UINT{EM_REPLACESEL}}) {
        Start(GetParam().Before);
        const int changes = form_->Changes;
        if (way == WM_PASTE) {
            Paste(GetParam().Text);
        } else {
            Dispatch(way, 0, reinterpret_cast<LPARAM>(GetParam().Text));
        }
        EXPECT_EQ(form_->Edit->Text(), GetParam().After) << way;
        EXPECT_EQ(form_->Changes - changes,
                  std::string(GetParam().After) == GetParam().Before ? 0 : 1)
            << way;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrivingText,
                         testing::Values(Arrival{"Digits", "00", L"35", "35"},
                                         Arrival{"TooLongIsCutAfterJudging", "", L"123", "12"},
                                         Arrival{"ALetterRefusesAll", "00", L"5x", "00"},
                                         Arrival{"ALetterBeyondTheLimitRefusesAll", "", L"12x", ""},
                                         Arrival{"AChineseCharacter", "00", L"5倒", "00"},
                                         Arrival{"ALineBreak", "00", L"5\r\n", "00"}),
                         [](const testing::TestParamInfo<Arrival>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
