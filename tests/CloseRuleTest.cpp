#include "CloseRule.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct CloseCase {
    const char* name;
    bool onCloseRan;
    bool modal;
    bool mainForm;
    TClosing expected;
};

std::ostream& operator<<(std::ostream& out, const CloseCase& c) {
    return out << c.name;
}

class CloseRuleTest : public testing::TestWithParam<CloseCase> {};

constexpr TClosing StaysOpen{};
constexpr TClosing Hides{.Closes = true};
constexpr TClosing EndsModalLoop{.Closes = true, .EndsModalLoop = true};
constexpr TClosing EndsRun{.Closes = true, .EndsRun = true};
constexpr TClosing EndsModalLoopAndRun{.Closes = true, .EndsModalLoop = true, .EndsRun = true};

} // namespace

// Whichever implementation carries it out, closing a form does exactly this.
TEST_P(CloseRuleTest, DecidesWhatClosingAFormDoes) {
    const CloseCase& c = GetParam();
    const TClosing closing = DecideClosing(c.onCloseRan, c.modal, c.mainForm);
    EXPECT_EQ(closing.Closes, c.expected.Closes);
    EXPECT_EQ(closing.EndsModalLoop, c.expected.EndsModalLoop);
    EXPECT_EQ(closing.EndsRun, c.expected.EndsRun);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CloseRuleTest,
    testing::Values(
        // A failing close handler keeps the form open, whatever kind of form it is: a modal one
        // keeps its loop, the main form keeps the program running.
        CloseCase{"FailedOwnedFormStaysOpen", false, false, false, StaysOpen},
        CloseCase{"FailedModalFormStaysOpen", false, true, false, StaysOpen},
        CloseCase{"FailedMainFormStaysOpen", false, false, true, StaysOpen},
        CloseCase{"FailedModalMainFormStaysOpen", false, true, true, StaysOpen},
        // The dialog is hidden and kept, with its controls as they are.
        CloseCase{"OwnedFormHides", true, false, false, Hides},
        // The dialog opened with ShowModal: ShowModal returns.
        CloseCase{"ModalFormEndsItsLoop", true, true, false, EndsModalLoop},
        // The countdown window: the program ends.
        CloseCase{"MainFormEndsTheRun", true, false, true, EndsRun},
        CloseCase{"ModalMainFormEndsItsLoopAndTheRun", true, true, true, EndsModalLoopAndRun}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });
