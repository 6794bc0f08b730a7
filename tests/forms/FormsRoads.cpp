// The forms' roads, written once and run against every implementation of the component layer
// through its driver (FormsDriver.h): the start at 08 : 00, the ticks, the four menu commands,
// the dialog's three messages, saving, restoring the defaults, a restart with an empty seconds
// box and its error box, and closing. Input is real input to the native controls; what is checked
// is read back from them. GoogleTest, so the same suite is cross-built for Windows and run there
// (under Wine here). The ticker runs on the suite's own clock: a road says when seconds pass, and
// the driver makes the ticker's wake-up come at once, so no road waits whole seconds.

#include "FormsDriver.h"
#include "TestApplication.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class FormsRoads : public testing::Test {
  protected:
    void SetUp() override {
        driver_ = MakeDriver();
        application_ = MakeTestApplication();
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->Title = "答辩计时用";
        // A fresh run on the suite's clock, as the program's run starts on the real one.
        Form1->Timer1->SetClock([this] { return now_; });
        Form1->Timer1->SetEnabled(false);
        Form1->Timer1->SetEnabled(true);
        Form1->Show();
        ASSERT_TRUE(driver_->ProcessUntil([this] { return driver_->Shown(Form1); }, 10s));
    }

    void TearDown() override {
        application_.reset();
        Form1 = nullptr;
        Form2 = nullptr;
        driver_.reset();
    }

    // Seconds pass on the ticker's clock, and its wake-up comes.
    void Pass(int seconds) {
        now_ += std::chrono::seconds(seconds);
        driver_->WakeNow(Form1->Timer1);
    }

    std::string Shown() { return driver_->TextOf(Form1->Label4); }

    void ChooseFromMenu(TMenuItem* item) {
        driver_->RightClick(Form1, 40, 40);
        ASSERT_TRUE(driver_->MenuOpen(Form1->PopupMenu1));
        driver_->ChooseMenuItem(Form1->PopupMenu1, item);
    }

    // Opens the time dialog through the menu and runs `inside` within its modal loop, once it
    // is shown; `inside` closes it. Should it fail to, the dialog is closed here, and the road
    // fails.
    void InDialog(const std::function<void()>& inside) {
        bool acted = false;
        bool closedHere = false;
        std::function<void()> act = [&] {
            if (!driver_->Shown(Form2)) {
                driver_->Post(act); // not up yet: the menu command is still on its way
                return;
            }
            acted = true;
            inside();
            if (driver_->Shown(Form2)) {
                closedHere = true;
                Form2->Close();
            }
        };
        driver_->Post(act);
        ChooseFromMenu(Form1->N3);
        EXPECT_TRUE(acted);
        EXPECT_FALSE(closedHere);
        EXPECT_FALSE(driver_->Shown(Form2));
    }

    void EmptySeconds() {
        driver_->Press(Form2->Edit1, DriverKey::End);
        driver_->Press(Form2->Edit1, DriverKey::Backspace);
        driver_->Press(Form2->Edit1, DriverKey::Backspace);
        ASSERT_EQ(driver_->TextOf(Form2->Edit1), "");
    }

    void PressTimes(TControl* control, DriverKey key, int times) {
        for (int i = 0; i < times; ++i) {
            driver_->Press(control, key);
        }
    }

    std::unique_ptr<FormsDriver> driver_;
    std::unique_ptr<TApplication> application_;
    TickSchedule::Duration now_{};
};

TEST_F(FormsRoads, StartsAtEightMinutesOnTopAndCountsDownToZero) {
    EXPECT_EQ(driver_->TextOf(Form1), "倒计时");
    EXPECT_EQ(Shown(), "08 : 00");
    EXPECT_FALSE(driver_->Shown(Form2));
    const WindowLook look = driver_->LookOf(Form1);
    EXPECT_TRUE(look.TopMost);
    EXPECT_FALSE(look.MinimizeBox);
    EXPECT_FALSE(look.MaximizeBox);
    EXPECT_TRUE(look.CloseBox);

    Pass(1);
    EXPECT_EQ(Shown(), "07 : 59");
    Pass(478); // one wake-up after a long stall catches up every second
    EXPECT_EQ(Shown(), "00 : 01");
    EXPECT_TRUE(Form1->Timer1->Enabled());
    Pass(1);
    EXPECT_EQ(Shown(), "00 : 00");
    EXPECT_FALSE(Form1->Timer1->Enabled());
    Pass(5);
    EXPECT_EQ(Shown(), "00 : 00");
    EXPECT_TRUE(driver_->ErrorBoxes().empty());
}

TEST_F(FormsRoads, MenuOffersFourCommandsAndKeepingOnTopSwitchesInPlace) {
    const std::vector<MenuEntry> entries = {
        {"重新计时", false}, {"时间设定", false}, {"置顶显示", true}, {"取消置顶", false}};
    driver_->RightClick(Form1, 40, 40);
    ASSERT_TRUE(driver_->MenuOpen(Form1->PopupMenu1));
    EXPECT_EQ(driver_->EntriesOf(Form1->PopupMenu1), entries);

    Pass(1);
    const TBounds place = driver_->PlaceOf(Form1);
    driver_->ChooseMenuItem(Form1->PopupMenu1, Form1->N2);
    EXPECT_FALSE(driver_->LookOf(Form1).TopMost);
    EXPECT_TRUE(driver_->Shown(Form1));
    EXPECT_EQ(driver_->PlaceOf(Form1), place);
    Pass(1);
    EXPECT_EQ(Shown(), "07 : 58");

    ChooseFromMenu(Form1->N1);
    EXPECT_TRUE(driver_->LookOf(Form1).TopMost);
    EXPECT_EQ(driver_->PlaceOf(Form1), place);
    ChooseFromMenu(Form1->N1); // on top already: nothing changes
    EXPECT_TRUE(driver_->LookOf(Form1).TopMost);
    // Choosing never moves the check marks.
    driver_->RightClick(Form1, 40, 40);
    EXPECT_EQ(driver_->EntriesOf(Form1->PopupMenu1), entries);
    ChooseFromMenu(Form1->N2);
    Pass(1);
    EXPECT_EQ(Shown(), "07 : 57");
}

TEST_F(FormsRoads, SetTimePausesTheCountAndShowsTheThreeMessages) {
    Pass(1);
    InDialog([this] {
        EXPECT_EQ(driver_->TextOf(Form2), "时间设定");
        EXPECT_FALSE(driver_->Shown(Form2->Label4));
        Pass(3); // paused while the dialog is open
        EXPECT_EQ(Shown(), "07 : 59");

        driver_->Type(Form2->Edit1, U"a");
        EXPECT_EQ(driver_->TextOf(Form2->Edit1), "00");
        EXPECT_TRUE(driver_->Shown(Form2->Label4));
        EXPECT_EQ(driver_->TextOf(Form2->Label4), "只能输入数字");

        EmptySeconds();
        driver_->Type(Form2->Edit1, U"75");
        EXPECT_EQ(driver_->TextOf(Form2->Edit1), "0");
        EXPECT_EQ(driver_->TextOf(Form2->Label4), "只能是0~59之间");

        driver_->Press(Form2->ComboBox1, DriverKey::Up);
        EXPECT_EQ(driver_->TextOf(Form2->ComboBox1), "07");
        EmptySeconds();
        driver_->Click(Form2->Button2);
        EXPECT_TRUE(driver_->Shown(Form2));
        EXPECT_EQ(driver_->TextOf(Form2->Label4), "时间不能为空");
        EXPECT_EQ(driver_->TextOf(Form2->ComboBox1), "08");
        EXPECT_EQ(driver_->TextOf(Form2->Edit1), "00");

        driver_->CloseByTitleBar(Form2);
    });
    // Closed without saving: the count goes on from the same second.
    EXPECT_TRUE(Form1->Timer1->Enabled());
    EXPECT_EQ(Shown(), "07 : 59");
    Pass(1);
    EXPECT_EQ(Shown(), "07 : 58");
    EXPECT_TRUE(driver_->ErrorBoxes().empty());
}

TEST_F(FormsRoads, OnceAtZeroTheCountStaysThereAfterTheDialog) {
    Pass(480);
    EXPECT_EQ(Shown(), "00 : 00");
    EXPECT_FALSE(Form1->Timer1->Enabled());
    InDialog([this] { driver_->CloseByTitleBar(Form2); });
    EXPECT_TRUE(Form1->Timer1->Enabled()); // closing the dialog switches the ticker on again
    Pass(1);
    EXPECT_EQ(Shown(), "00 : 00");
    EXPECT_FALSE(Form1->Timer1->Enabled());
}

TEST_F(FormsRoads, SavingFiveMinutesThirtyShowsItAtTheNextTick) {
    Pass(1);
    InDialog([this] {
        PressTimes(Form2->ComboBox1, DriverKey::Up, 3);
        EXPECT_EQ(driver_->TextOf(Form2->ComboBox1), "05");
        EmptySeconds();
        driver_->Type(Form2->Edit1, U"30");
        driver_->Click(Form2->Button2);
    });
    EXPECT_EQ(Shown(), "07 : 59"); // unchanged until the next tick
    Pass(1);
    EXPECT_EQ(Shown(), "05 : 30");
    Pass(1);
    EXPECT_EQ(Shown(), "05 : 29");
}

TEST_F(FormsRoads, RestoringDefaultsPutsBackEightAndZeroAndLeavesTheMessage) {
    InDialog([this] {
        driver_->Type(Form2->Edit1, U"x");
        EXPECT_TRUE(driver_->Shown(Form2->Label4));
        driver_->Press(Form2->ComboBox1, DriverKey::Down);
        EXPECT_EQ(driver_->TextOf(Form2->ComboBox1), "09");
        EmptySeconds();
        driver_->Type(Form2->Edit1, U"7");
        driver_->Click(Form2->Button1);
        EXPECT_EQ(driver_->TextOf(Form2->ComboBox1), "08");
        EXPECT_EQ(driver_->TextOf(Form2->Edit1), "00");
        EXPECT_TRUE(driver_->Shown(Form2->Label4));
        EXPECT_EQ(driver_->TextOf(Form2->Label4), "只能输入数字");
        driver_->CloseByTitleBar(Form2);
    });
    // Opening the dialog again hides the message.
    InDialog([this] {
        EXPECT_FALSE(driver_->Shown(Form2->Label4));
        driver_->CloseByTitleBar(Form2);
    });
}

TEST_F(FormsRoads, RestartCountsFromTheDialogsCurrentTexts) {
    Pass(1);
    ChooseFromMenu(Form1->N4);
    Pass(1);
    EXPECT_EQ(Shown(), "08 : 00");

    InDialog([this] {
        PressTimes(Form2->ComboBox1, DriverKey::Up, 5);
        EmptySeconds();
        driver_->Type(Form2->Edit1, U"15");
        driver_->CloseByTitleBar(Form2); // not saved
    });
    Pass(1);
    EXPECT_EQ(Shown(), "07 : 59");
    ChooseFromMenu(Form1->N4);
    Pass(1);
    EXPECT_EQ(Shown(), "03 : 15");
}

TEST_F(FormsRoads, RestartWithAnEmptySecondsBoxShowsTheErrorBoxAndTheCountGoesOn) {
    InDialog([this] {
        EmptySeconds();
        driver_->CloseByTitleBar(Form2);
    });
    Pass(1);
    ChooseFromMenu(Form1->N4);
    const std::vector<ErrorBoxSeen> boxes = driver_->ErrorBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "答辩计时用");
    EXPECT_EQ(boxes[0].Text, "'' is not a valid integer value.");
    EXPECT_TRUE(boxes[0].StopIcon);
    EXPECT_TRUE(boxes[0].OkOnly);
    EXPECT_EQ(boxes[0].Owner, "倒计时");
    EXPECT_EQ(Shown(), "07 : 59");
    EXPECT_TRUE(Form1->Timer1->Enabled());
    Pass(1);
    EXPECT_EQ(Shown(), "07 : 58");
}

TEST_F(FormsRoads, ClosingTheCountdownWindowEndsTheRun) {
    bool closed = false;
    driver_->Post([&] {
        closed = true;
        driver_->CloseByTitleBar(Form1);
    });
    Application->Run(); // returns only once the run ends
    EXPECT_TRUE(closed);
    EXPECT_FALSE(driver_->Shown(Form1));
}

// A close whose handler fails leaves the window as it was (the dialog open in its loop, the
// count paused; the countdown window up, the program running) and shows the failure in the error
// box; the next close that works closes it as usual.
TEST_F(FormsRoads, AFailingCloseKeepsTheWindowOpenUntilAClosingThatWorks) {
    bool failing = true;
    const auto failOnce = [&](std::function<void()> handler) {
        return [&failing, handler] {
            if (failing) {
                failing = false;
                throw Exception("not now");
            }
            if (handler) {
                handler();
            }
        };
    };

    Form2->OnClose = failOnce(Form2->OnClose);
    InDialog([this] {
        driver_->CloseByTitleBar(Form2);
        EXPECT_TRUE(driver_->Shown(Form2));
        EXPECT_FALSE(Form1->Timer1->Enabled());
        driver_->CloseByTitleBar(Form2);
    });
    EXPECT_TRUE(Form1->Timer1->Enabled());

    failing = true;
    Form1->OnClose = failOnce(Form1->OnClose);
    bool shownAfterFailedClose = false;
    driver_->Post([&] {
        driver_->CloseByTitleBar(Form1);
        shownAfterFailedClose = driver_->Shown(Form1);
        driver_->CloseByTitleBar(Form1);
    });
    Application->Run(); // returns only once the run ends
    EXPECT_TRUE(shownAfterFailedClose);
    EXPECT_FALSE(driver_->Shown(Form1));

    const std::vector<ErrorBoxSeen> boxes = driver_->ErrorBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, "not now.");
    EXPECT_EQ(boxes[0].Owner, "时间设定");
    EXPECT_EQ(boxes[1].Text, "not now.");
    EXPECT_EQ(boxes[1].Owner, "倒计时");
}

} // namespace
