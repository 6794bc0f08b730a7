// The entry box's rules on their own, without a toolkit: a box driven the way the implementations
// drive the filter, through its three roads (typed keys, text arriving any other way, the
// program's own text), with a key handler that takes digits and Backspace, as the time dialog's
// does, and a change handler that puts "0" in place of 60 or more.

#include "EntryFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What a test does to the box: a typed key (its codes, and the text the key makes), text that
// arrives otherwise, or the program's own text. `end` is where the box's cursor is after the
// change; unless given, at the end of the text.
struct Step {
    enum Kind { Type, Arrive, Own } kind;
    std::string codes; // for Type
    std::u32string text;
    std::size_t end = std::u32string::npos;
};

Step Typed(std::string codes, std::u32string makes) {
    return {Step::Type, std::move(codes), std::move(makes)};
}
Step Arriving(std::u32string text, std::size_t end = std::u32string::npos) {
    return {Step::Arrive, {}, std::move(text), end};
}
Step Own(std::u32string text) {
    return {Step::Own, {}, std::move(text)};
}

// A box as the implementations drive the filter. `proposesAgain`: the box proposes a text it was
// handed back once more before it takes it, as Qt's line edit does with its validator's result.
class Box {
  public:
    Box(std::u32string text, bool proposesAgain)
        : text_(text), proposesAgain_(proposesAgain),
          filter_(std::move(text), 2,
                  {.KeyPress = [this](char& key) { return KeyPress(key); },
                   .CodesOf = [](std::u32string_view text) { return CodesOf(text); },
                   .Change = [this] { Change(); }}) {}

    void Take(const Step& step) {
        switch (step.kind) {
        case Step::Type:
            filter_.Typed(step.codes, [&] { Apply(step.text, step.end); });
            break;
        case Step::Arrive:
            Apply(step.text, step.end);
            break;
        case Step::Own:
            filter_.Own([&] { Apply(step.text, step.end); });
            break;
        }
    }

    std::u32string text_;
    std::string keys;                  // every code the key handler saw
    std::vector<std::u32string> shown; // the text at each run of the change handler

  private:
    // Arriving text as the key handler sees it: control characters as 0, which no rule takes.
    static std::string CodesOf(std::u32string_view text) {
        std::string codes;
        for (char32_t c : text) {
            codes += c < 0x20 ? '\0' : c < 0x80 ? static_cast<char>(c) : '?';
        }
        return codes;
    }

    bool KeyPress(char& key) {
        keys += key;
        if ((key < '0' || key > '9') && key != '\b') {
            key = 0;
        }
        return true;
    }

    void Change() {
        shown.push_back(text_);
        const bool digits = text_.find_first_not_of(U"0123456789") == std::u32string::npos;
        if (digits && text_.size() == 2 && text_ >= U"60") {
            Take(Own(U"0"));
        }
    }

    void Apply(const std::u32string& proposal, std::size_t end) {
        EditVerdict verdict = filter_.Proposed(proposal, std::min(end, proposal.size()));
        if (proposesAgain_ && verdict.Text != proposal) {
            const EditVerdict again = filter_.Proposed(verdict.Text, verdict.Cursor);
            EXPECT_EQ(again.Text, verdict.Text) << "a text handed back is taken as it is";
        }
        text_ = verdict.Text;
        filter_.Shown(text_);
    }

    bool proposesAgain_;
    EntryFilter filter_;
};

struct FilterCase {
    const char* name;
    std::u32string before;
    std::vector<Step> steps;
    std::u32string after;
    std::string keys;                  // what the key handler saw, in order
    std::vector<std::u32string> shown; // the texts the change handler ran for
};

void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << c.name;
}

class EntryFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(EntryFilterTest, TakesEachRoadAndReportsEachNewTextOnce) {
    const FilterCase& c = GetParam();
    for (const bool proposesAgain : {false, true}) {
        Box box(c.before, proposesAgain);
        for (const Step& step : c.steps) {
            box.Take(step);
        }
        EXPECT_EQ(box.text_, c.after) << "proposes again: " << proposesAgain;
        EXPECT_EQ(box.keys, c.keys) << "proposes again: " << proposesAgain;
        EXPECT_EQ(box.shown, c.shown) << "proposes again: " << proposesAgain;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, EntryFilterTest,
    testing::Values(
        FilterCase{"TypedDigit", U"1", {Typed("2", U"12")}, U"12", "2", {U"12"}},
        FilterCase{"TypedLetterNeverReachesTheBox", U"1", {Typed("a", U"1a")}, U"1", "a", {}},
        // The first byte of a two-byte character is refused: the second is never asked about.
        FilterCase{
            "TypedCharacterOfTwoBytes", U"1", {Typed("\xB5\xB9", U"1\u5012")}, U"1", "\xB5", {}},
        FilterCase{"TypedIntoAFullBoxIsCut", U"12", {Typed("3", U"123")}, U"12", "3", {}},
        FilterCase{"TypedBackspace", U"12", {Typed("\b", U"1")}, U"1", "\b", {U"1"}},
        FilterCase{"TypedSixtyOrMoreBecomesZero",
                   U"",
                   {Typed("7", U"7"), Typed("5", U"75")},
                   U"0",
                   "75",
                   {U"7", U"75", U"0"}},
        FilterCase{"ArrivingDigits", U"", {Arriving(U"42")}, U"42", "42", {U"42"}},
        FilterCase{"ArrivingLetterRefusesAll", U"3", {Arriving(U"31a")}, U"3", "1a", {}},
        FilterCase{"ArrivingLineBreak", U"3", {Arriving(U"3\n")}, U"3", std::string(1, '\0'), {}},
        // Judged whole before the cut, and not judged again when the box proposes the cut text.
        FilterCase{"ArrivingTooLongIsCut", U"", {Arriving(U"123")}, U"12", "123", {U"12"}},
        // Longer than the box: the first characters that fit, wherever the cursor ends.
        FilterCase{"ArrivingOverTheWholeTextKeepsItsFirstCharacters",
                   U"00",
                   {Arriving(U"120")},
                   U"12",
                   "120",
                   {U"12"}},
        FilterCase{"ArrivingBeforeAKeptDigit", U"5", {Arriving(U"125", 2)}, U"15", "12", {U"15"}},
        FilterCase{
            "ArrivingTooLongWithALetterBeyondTheCut", U"", {Arriving(U"12x")}, U"", "12x", {}},
        FilterCase{
            "ArrivingSixtyOrMoreBecomesZero", U"", {Arriving(U"99")}, U"0", "99", {U"99", U"0"}},
        FilterCase{"ArrivingRemovalAsksNothing", U"12", {Arriving(U"2", 0)}, U"2", "", {U"2"}},
        FilterCase{"OwnTextIsNotFiltered", U"00", {Own(U"ab")}, U"ab", "", {U"ab"}},
        FilterCase{"OwnTextIsNotCut", U"", {Own(U"12345")}, U"12345", "", {U"12345"}},
        FilterCase{"OwnTextUnchangedIsNoChange", U"08", {Own(U"08")}, U"08", "", {}},
        // After the program's own text, what arrives is judged again.
        FilterCase{"ArrivingAfterOwnText",
                   U"",
                   {Own(U"1"), Arriving(U"1b"), Typed("2", U"12")},
                   U"12",
                   "b2",
                   {U"1", U"12"}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(EntryFilter, AKeyHandlerThatFailsRefusesTheKeyAndTheText) {
    int changes = 0;
    EntryFilter filter(U"1", 2,
                       {.KeyPress = [](char&) { return false; },
                        .CodesOf = [](std::u32string_view) { return std::string("5"); },
                        .Change = [&] { ++changes; }});
    bool applied = false;
    EXPECT_FALSE(filter.Typed("5", [&] { applied = true; }));
    EXPECT_FALSE(applied);
    const EditVerdict verdict = filter.Proposed(U"15", 2);
    EXPECT_TRUE(verdict.Refused);
    EXPECT_EQ(verdict.Text, U"1");
    EXPECT_EQ(changes, 0);
}

} // namespace
