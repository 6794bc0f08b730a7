// The Windows-only parts of the Win32 layer, on their own: the code page 936 bytes the key handler
// sees, the font that stands in for "宋体" and how a form keeps it, and the clock the ticker runs
// on.

#include "KeyCodes.h"
#include "Native.h"
#include "NativeTimer.h"
#include "TestApplication.h"
#include "Vcl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

namespace {

struct Cp936Case {
    char32_t Character;
    std::string Bytes; // empty: code page 936 has none for it
};

class CodePage936Bytes : public testing::TestWithParam<Cp936Case> {};

TEST_P(CodePage936Bytes, AreTheCodePagesOwnWhateverTheSystemsCodePage) {
    EXPECT_EQ(CodePage936(GetParam().Character), GetParam().Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, CodePage936Bytes,
    testing::Values(Cp936Case{U'7', "7"}, Cp936Case{U'a', "a"},
                    Cp936Case{U'倒', "\xB5\xB9"},      // two bytes, the first one a lead byte
                    Cp936Case{U'刎', "\xD8\xD8"},      // lead byte D8, the key the filter admits
                    Cp936Case{U'€', "\x80"},           // the one single byte above ASCII
                    Cp936Case{U'é', "\xA8\xA6"},       // a pinyin letter of the code page
                    Cp936Case{U'한', ""},              // no Hangul, and no best fit
                    Cp936Case{U'\U0001F600', ""},      // beyond the code page
                    Cp936Case{char32_t{0xD800}, ""})); // half a surrogate pair

TEST(KeyCodes, ArrivingTextTurnsControlCharactersAndUnmappableOnesIntoRefusedCodes) {
    EXPECT_EQ(KeyCodesOf(U"1\u5012", true), "1\xB5\xB9");
    EXPECT_EQ(KeyCodesOf(U"\r\x1b", true), "\r\x1b");
    EXPECT_EQ(KeyCodesOf(U"\r", false), std::string(1, '\0'));
    EXPECT_EQ(KeyCodesOf(U"\U0001F600", true), "?");
}

// Whatever face stands in for "宋体" shows the program's Chinese texts and has digits of one width,
// so the count does not jiggle (under Wine: a Chinese font of the Linux system).
TEST(SongFont, ShowsChineseAndHasDigitsOfEqualWidth) {
    HDC dc = GetDC(nullptr);
    for (const int height : {-19, -21}) {
        HGDIOBJ previous = SelectObject(dc, FontFor(TFont{.Name = "宋体", .Height = height}, 96));
        constexpr std::wstring_view texts = L"倒计时分秒设定总时间恢复默认值保存并退出只能输入数字";
        std::array<WORD, texts.size()> glyphs{};
        ASSERT_NE(GetGlyphIndicesW(dc, texts.data(), static_cast<int>(texts.size()), glyphs.data(),
                                   GGI_MARK_NONEXISTING_GLYPHS),
                  GDI_ERROR);
        EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF}), 0);
        std::array<INT, 10> widths{};
        ASSERT_TRUE(GetCharWidth32W(dc, L'0', L'9', widths.data()));
        EXPECT_EQ(std::count(widths.begin(), widths.end(), widths[0]), 10) << height;
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, -height);
        SelectObject(dc, previous);
    }
    ReleaseDC(nullptr, dc);
}

TEST(SongFont, ScalesWithTheDpi) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, FontFor(TFont{.Name = "宋体", .Height = -21}, 192));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 42);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
}

// A form described with a font whose name is in a text of the caller's.
class FontForm : public TForm {
  public:
    FontForm(TComponent* owner, const std::string& fontName) : TForm(owner) {
        Describe({.Name = "FontForm",
                  .Caption = "font",
                  .Bounds = {100, 100, 200, 120},
                  .Font = {.Name = fontName, .Height = -19}});
        Label = new TLabel(this, {.Name = "Label", .Bounds = {10, 10, 40, 19}, .Caption = "分"});
    }
    TLabel* Label = nullptr;
};

// Laid out again at another DPI, the form's controls get the font it was described with, whatever
// became of the text the description named it with.
TEST(FormFont, IsKeptPastTheDescription) {
    const std::unique_ptr<TApplication> application = MakeTestApplication();
    std::string fontName = "宋体";
    FontForm form(nullptr, fontName);
    fontName.replace(0, fontName.size(), "Arial!"); // as many bytes, in place
    auto& native = *static_cast<NativeForm*>(form.Native());
    native.Layout(192);
    HWND label = static_cast<NativeWindow*>(form.Label->Native())->Handle();
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)),
              FontFor(TFont{.Name = "宋体", .Height = -19}, 192));
}

// A form with an entry box, which takes the focus when the form is activated.
class FocusForm : public TForm {
  public:
    explicit FocusForm(TComponent* owner) : TForm(owner) {
        Describe({.Name = "FocusForm", .Caption = "focus", .Bounds = {100, 100, 200, 120}});
        Edit = new TEdit(this, {.Name = "Edit", .Bounds = {10, 10, 60, 27}, .Text = ""});
    }
    TEdit* Edit = nullptr;
};

// Activated, the form gives the focus to its control; activated minimised, it gives it to
// nobody, as the system's own handling of the activation does.
TEST(FormActivation, GivesTheFocusAwayOnlyWhenNotMinimised) {
    const std::unique_ptr<TApplication> application = MakeTestApplication();
    FocusForm form(nullptr);
    form.Show();
    HWND window = static_cast<NativeWindow*>(form.Native())->Handle();
    HWND edit = static_cast<NativeWindow*>(form.Edit->Native())->Handle();
    SetFocus(nullptr);
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, TRUE), 0);
    EXPECT_EQ(GetFocus(), nullptr);
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, FALSE), 0);
    EXPECT_EQ(GetFocus(), edit);
}

struct PlaceCase {
    const char* Name;
    RECT Place;
    RECT Kept;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.Name;
}

class KeptInsideTheWorkArea : public testing::TestWithParam<PlaceCase> {};

// In a work area of 1280 × 760 below a task bar 40 pixels high.
TEST_P(KeptInsideTheWorkArea, MovesAsLittleAsItTakesAndNeverResizes) {
    const RECT kept = KeptInside(GetParam().Place, RECT{0, 40, 1280, 800});
    EXPECT_EQ(kept.left, GetParam().Kept.left);
    EXPECT_EQ(kept.top, GetParam().Kept.top);
    EXPECT_EQ(kept.right, GetParam().Kept.right);
    EXPECT_EQ(kept.bottom, GetParam().Kept.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Places, KeptInsideTheWorkArea,
    testing::Values(
        PlaceCase{"Inside", {418, 259, 724, 470}, {418, 259, 724, 470}},
        // The time dialog's designed place and size at 200 %.
        PlaceCase{"PastTheRightAndBottomEdges", {836, 518, 1448, 940}, {668, 378, 1280, 800}},
        PlaceCase{"PastTheRightEdgeOnly", {1000, 100, 1300, 300}, {980, 100, 1280, 300}},
        PlaceCase{"UnderTheTaskBar", {100, 10, 400, 210}, {100, 40, 400, 240}},
        PlaceCase{"LeftOfTheScreen", {-50, 100, 250, 300}, {0, 100, 300, 300}},
        PlaceCase{"LargerThanTheArea", {-10, 0, 1390, 900}, {0, 40, 1400, 940}}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.Name); });

// The ticker's clock moves with the system's tick count, which counts on through sleep.
TEST(SuspendCountingClock, RunsWithTheTickCount) {
    const auto clockBefore = SuspendCountingClock();
    const ULONGLONG ticksBefore = GetTickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto clockPassed =
        std::chrono::duration_cast<std::chrono::milliseconds>(SuspendCountingClock() - clockBefore)
            .count();
    const auto ticksPassed = static_cast<long long>(GetTickCount64() - ticksBefore);
    EXPECT_GE(clockPassed, 250);
    EXPECT_NEAR(static_cast<double>(clockPassed), static_cast<double>(ticksPassed), 40.0);
}

} // namespace
