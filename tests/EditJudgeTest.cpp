#include "EditJudge.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

bool AllDigits(std::u32string_view text) {
    for (char32_t c : text) {
        if (c < U'0' || c > U'9') {
            return false;
        }
    }
    return true;
}

struct EditCase {
    const char* name;
    std::u32string old;
    std::u32string proposed;
    std::size_t end; // where the change ends in the proposal: the box's cursor after it
    std::size_t maxLength;
    std::u32string judged; // empty: refused if `refused`
    bool refused;
    std::size_t cursor;
    std::u32string inserted; // what the rule was asked about; empty: not asked
};

// Named in test listings by its case name rather than its bytes.
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class JudgeEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(JudgeEditTest, JudgesTheWholeInsertionThenCutsItToTheLength) {
    const EditCase& c = GetParam();
    std::vector<std::u32string> asked;
    const EditVerdict verdict =
        JudgeEdit(c.old, c.proposed, c.end, c.maxLength, [&](auto inserted) {
            asked.emplace_back(inserted);
            return AllDigits(inserted);
        });
    EXPECT_EQ(verdict.Refused, c.refused);
    EXPECT_EQ(verdict.Text, c.refused ? c.old : c.judged);
    EXPECT_EQ(verdict.Cursor, c.cursor);
    EXPECT_EQ(asked, c.inserted.empty() ? std::vector<std::u32string>{}
                                        : std::vector<std::u32string>{c.inserted});
}

INSTANTIATE_TEST_SUITE_P(
    Edits, JudgeEditTest,
    testing::Values(
        EditCase{"AppendedDigit", U"1", U"12", 2, 2, U"12", false, 2, U"2"},
        EditCase{"InsertedInTheMiddle", U"19", U"129", 2, 0, U"129", false, 2, U"2"},
        EditCase{"ReplacedAll", U"00", U"5", 1, 2, U"5", false, 1, U"5"},
        EditCase{"DeletedOnly", U"12", U"1", 1, 2, U"1", false, 1, U""},
        EditCase{"Unchanged", U"12", U"12", 2, 2, U"12", false, 2, U""},
        EditCase{"RefusedLetter", U"1", U"1a", 2, 2, U"", true, 1, U"a"},
        EditCase{"RefusedSign", U"", U"-5", 2, 2, U"", true, 0, U"-5"},
        // The part beyond the length is judged too, not dropped unseen.
        EditCase{"TooLongRefusedAsAWhole", U"", U"12abc", 5, 2, U"", true, 0, U"12abc"},
        EditCase{"TooLongDigitsCut", U"", U"123", 3, 2, U"12", false, 2, U"123"},
        EditCase{"IntoAFullBoxDropped", U"12", U"123", 3, 2, U"12", false, 2, U"3"},
        EditCase{"ReplacingASelectionFitsTheRoom", U"12", U"1345", 4, 2, U"13", false, 2, U"345"},
        EditCase{"InsertedBeforeTheEndKeepsTheEnd", U"9", U"789", 2, 2, U"79", false, 1, U"78"},
        EditCase{"NoLimit", U"", U"12345", 5, 0, U"12345", false, 5, U"12345"},
        EditCase{"NotBmpCharactersAreWhole", U"1", U"1\U0001F600", 2, 2, U"", true, 1,
                 U"\U0001F600"},
        // Text longer than the box keeps its first characters, as a plain box does, also where
        // its end looks like the end of the old text.
        EditCase{"PastedOverTheWholeTextKeepsItsFirstCharacters", U"00", U"120", 3, 2, U"12", false,
                 2, U"120"},
        EditCase{"SetWholeKeepsItsFirstCharacters", U"00", U"1234567890", 10, 2, U"12", false, 2,
                 U"1234567890"},
        EditCase{"PastedBeforeAKeptDigit", U"5", U"125", 2, 2, U"15", false, 1, U"12"},
        // A cursor the proposal does not end at: the change lies between the common ends.
        EditCase{"EndThatDoesNotFit", U"00", U"120", 0, 2, U"10", false, 1, U"12"},
        EditCase{"EndBeyondTheProposal", U"1", U"12", 5, 2, U"12", false, 2, U"2"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(ChangeEndingAt, TakesWhatFollowsTheCursorFromTheOldEnd) {
    const TextChange change = ChangeEndingAt(U"abcdef", U"abXYcdef", 4);
    EXPECT_EQ(change.Start, 2u);
    EXPECT_EQ(change.Removed, 0u);
    EXPECT_EQ(change.Inserted, U"XY");
}

TEST(ChangeBetween, FindsTheChangedMiddle) {
    const TextChange change = ChangeBetween(U"abcdef", U"abXYef");
    EXPECT_EQ(change.Start, 2u);
    EXPECT_EQ(change.Removed, 2u);
    EXPECT_EQ(change.Inserted, U"XY");
}

} // namespace
