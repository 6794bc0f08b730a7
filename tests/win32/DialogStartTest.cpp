// The time dialog at start-up: the countdown window's first frame waits for nothing it does not
// show, so the dialog's windows are made once the message loop has shown that frame, complete and
// in their order, or at once when anything asks for one of them before. A window the system
// cannot make is reported, not left as a null handle.

#include "Native.h"
#include "TestApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// While it lives, the system makes no window of one class, as a system out of resources would
// (a computer-based-training hook may refuse any window).
class RefusedWindows {
  public:
    explicit RefusedWindows(const wchar_t* windowClass) {
        refused_ = windowClass;
        hook_ = SetWindowsHookExW(WH_CBT, &Refuse, nullptr, GetCurrentThreadId());
    }
    ~RefusedWindows() { UnhookWindowsHookEx(hook_); }
    RefusedWindows(const RefusedWindows&) = delete;
    RefusedWindows& operator=(const RefusedWindows&) = delete;

  private:
    static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam) {
        wchar_t name[64] = {};
        if (code == HCBT_CREATEWND && GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64) > 0 &&
            lstrcmpiW(name, refused_) == 0) {
            return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline const wchar_t* refused_ = nullptr;
    HHOOK hook_ = nullptr;
};

HWND HandleOf(TComponent* component) {
    return static_cast<NativeWindow*>(component->Native())->Handle();
}

bool Waiting(const TComponent* component) {
    return !component->NativeMade();
}

class DialogStart : public testing::Test {
  protected:
    void SetUp() override {
        application_ = MakeTestApplication();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
    }
    void TearDown() override {
        application_.reset();
        Form1 = nullptr;
        Form2 = nullptr;
    }

    std::unique_ptr<TApplication> application_;
};

TEST_F(DialogStart, DialogWindowsAreMadeAfterTheFirstFrameCompleteAndInOrder) {
    EXPECT_FALSE(Waiting(Form1));
    EXPECT_FALSE(Waiting(Form1->Label4));
    EXPECT_TRUE(Waiting(Form2));
    EXPECT_TRUE(Waiting(Form2->Edit1));

    // The loop ends once every message posted before the quit has been handled: the countdown
    // window shown, then what waited for it.
    PostQuitMessage(0);
    Application->Run();

    for (TComponent* made : std::initializer_list<TComponent*>{
             Form2, Form2->Label1, Form2->Label4, Form2->ComboBox1, Form2->Edit1, Form2->Button2}) {
        EXPECT_FALSE(Waiting(made)) << made->Name();
    }
    HWND dialog = static_cast<NativeWindow*>(Form2->Native())->Handle();
    EXPECT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(GetParent(HandleOf(Form2->Edit1)), dialog);
    EXPECT_EQ(Form2->Caption(), "时间设定");
    EXPECT_EQ(Form2->Edit1->Text(), "00");
    EXPECT_EQ(Form2->ComboBox1->Text(), "08");
    EXPECT_FALSE(Form2->Label4->Visible());
    // Tab goes through the controls in the dialog's order.
    EXPECT_EQ(GetNextDlgTabItem(dialog, HandleOf(Form2->ComboBox1), FALSE), HandleOf(Form2->Edit1));
    EXPECT_EQ(GetNextDlgTabItem(dialog, HandleOf(Form2->Edit1), FALSE), HandleOf(Form2->Button1));
    EXPECT_EQ(GetNextDlgTabItem(dialog, HandleOf(Form2->Button1), FALSE), HandleOf(Form2->Button2));
}

TEST_F(DialogStart, WhatIsAskedOfAWaitingDialogItGetsAtOnce) {
    ASSERT_TRUE(Waiting(Form2));
    EXPECT_EQ(Form2->Edit1->Text(), "00");
    EXPECT_FALSE(Waiting(Form2));
    EXPECT_FALSE(Waiting(Form2->Button2));
    EXPECT_EQ(Form2->ComboBox1->Text(), "08");
    EXPECT_EQ(Form2->Label4->Caption(), "只能输入数字");
    EXPECT_FALSE(Form2->Label4->Visible());
}

// The dialog's entry box cannot be made after the first frame: the error box says so, the
// countdown window goes on, and the box is made once it is asked for and the system can.
TEST_F(DialogStart, AWindowThatCannotBeMadeAfterTheFirstFrameReachesTheErrorBox) {
    std::vector<std::string> errors;
    Application->OnException = [&](const std::exception& error) { errors.push_back(error.what()); };
    {
        const RefusedWindows refused(L"Edit");
        PostQuitMessage(0);
        Application->Run();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Could not make the window of Edit1", 0), 0u) << errors[0];
    EXPECT_FALSE(Waiting(Form2));
    EXPECT_TRUE(Waiting(Form2->Edit1));
    EXPECT_TRUE(IsWindowVisible(HandleOf(Form1)));
    EXPECT_EQ(Form2->Edit1->Text(), "00");
    EXPECT_FALSE(Waiting(Form2->Edit1));
    EXPECT_EQ(GetParent(HandleOf(Form2->Edit1)), HandleOf(Form2));
}

// Without its countdown window the program cannot start: the error box says so, and the failure
// ends the run (the entry point then returns 1).
TEST(Start, ACountdownWindowThatCannotBeMadeFailsLoudly) {
    const std::unique_ptr<TApplication> application = MakeTestApplication();
    std::vector<std::string> errors;
    Application->OnException = [&](const std::exception& error) { errors.push_back(error.what()); };
    const RefusedWindows refused(L"DefenceTimerForm");
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    ASSERT_EQ(errors.size(), 1u); // from the countdown window's OnCreate
    EXPECT_EQ(errors[0].rfind("Could not make the window of Form1", 0), 0u) << errors[0];
    EXPECT_THROW(Application->Run(), std::runtime_error);
    EXPECT_TRUE(Waiting(Form1));
    Form1 = nullptr;
    Form2 = nullptr;
}

} // namespace
