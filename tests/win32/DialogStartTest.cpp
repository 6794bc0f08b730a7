// The time dialog at start-up: the countdown window's first frame waits for nothing it does not
// show, so the dialog's windows are made once the message loop has shown that frame, complete and
// in their order, or at once when anything asks for one of them before.

#include "Native.h"
#include "TestApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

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

} // namespace
