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
    const EditVerdict verdict = JudgeEdit(c.old, c.proposed, c.maxLength, [&](auto inserted) {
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
        EditCase{"AppendedDigit", U"1", U"12", 2, U"12", false, 2, U"2"},
        EditCase{"InsertedInTheMiddle", U"19", U"129", 0, U"129", false, 2, U"2"},
        EditCase{"ReplacedAll", U"00", U"5", 2, U"5", false, 1, U"5"},
        EditCase{"DeletedOnly", U"12", U"1", 2, U"1", false, 1, U""},
        EditCase{"Unchanged", U"12", U"12", 2, U"12", false, 2, U""},
        EditCase{"RefusedLetter", U"1", U"1a", 2, U"", true, 1, U"a"},
        EditCase{"RefusedSign", U"", U"-5", 2, U"", true, 0, U"-5"},
        // The part beyond the length is judged too, not dropped unseen.
        EditCase{"TooLongRefusedAsAWhole", U"", U"12abc", 2, U"", true, 0, U"12abc"},
        EditCase{"TooLongDigitsCut", U"", U"123", 2, U"12", false, 2, U"123"},
        EditCase{"IntoAFullBoxDropped", U"12", U"123", 2, U"12", false, 2, U"3"},
        EditCase{"ReplacingASelectionFitsTheRoom", U"12", U"1345", 2, U"13", false, 2, U"345"},
        EditCase{"InsertedBeforeTheEndKeepsTheEnd", U"9", U"789", 2, U"79", false, 1, U"78"},
        EditCase{"NoLimit", U"", U"12345", 0, U"12345", false, 5, U"12345"},
        EditCase{"NotBmpCharactersAreWhole", U"1", U"1\U0001F600", 2, U"", true, 1, U"\U0001F600"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(ChangeBetween, FindsTheChangedMiddle) {
    const TextChange change = ChangeBetween(U"abcdef", U"abXYef");
    EXPECT_EQ(change.Start, 2u);
    EXPECT_EQ(change.Removed, 2u);
    EXPECT_EQ(change.Inserted, U"XY");
}

} // namespace
