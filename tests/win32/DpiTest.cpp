// The two windows at 200 % (192 dots per inch) on a screen of 1280 × 800, as on a small laptop
// set to large text: sizes and fonts scaled, and the time dialog, whose designed place scaled
// would leave the screen, kept inside its monitor's work area.
//
// Wine reads the screen's DPI from the registry when a program starts, so the suite runs itself
// once more with the prefix's LogPixels at 192 (put back afterwards) and passes on its result.

#include "Native.h"
#include "TestApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr DWORD TestDpi = 192;
constexpr wchar_t AtTestDpi[] = L"TIMER_TESTS_AT_192_DPI";

HWND HandleOf(const TComponent* component) {
    return static_cast<NativeWindow*>(component->Native())->Handle();
}

class AtTwiceTheDpi : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SystemDpi(), TestDpi) << "the screen is not at 192 dots per inch";
        application_ = MakeTestApplication();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work_, 0);
    }
    void TearDown() override {
        application_.reset();
        Form1 = nullptr;
        Form2 = nullptr;
    }

    static RECT PlaceOf(const TComponent* form) {
        RECT place{};
        GetWindowRect(HandleOf(form), &place);
        return place;
    }

    std::unique_ptr<TApplication> application_;
    RECT work_{};
};

TEST_F(AtTwiceTheDpi, TheDialogIsScaledAndKeptInsideTheWorkArea) {
    const RECT dialog = PlaceOf(Form2);
    EXPECT_EQ(WindowDpi(HandleOf(Form2)), TestDpi);
    EXPECT_EQ(dialog.right - dialog.left, 612);
    EXPECT_EQ(dialog.bottom - dialog.top, 422);
    // Designed at 418, 259, that is 836, 518 here: past the right and the bottom edge.
    EXPECT_EQ(dialog.right, std::min<LONG>(work_.right, 836 + 612)) << work_.right;
    EXPECT_EQ(dialog.bottom, std::min<LONG>(work_.bottom, 518 + 422)) << work_.bottom;
    EXPECT_GE(dialog.left, work_.left);
    EXPECT_GE(dialog.top, work_.top);
    // Its controls and their font at the same scale.
    RECT edit{};
    GetWindowRect(HandleOf(Form2->Edit1), &edit);
    EXPECT_EQ(edit.right - edit.left, 66);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(HandleOf(Form2->Edit1), WM_GETFONT, 0, 0)),
              FontFor(TFont{.Name = "宋体", .Height = -19}, TestDpi));
}

TEST_F(AtTwiceTheDpi, TheCountdownWindowIsScaledWhereTheSystemPutsIt) {
    Form1->Show();
    const RECT countdown = PlaceOf(Form1);
    EXPECT_EQ(countdown.right - countdown.left, 290);
    EXPECT_EQ(countdown.bottom - countdown.top, 270);
    EXPECT_LE(countdown.right, work_.right);
    EXPECT_LE(countdown.bottom, work_.bottom);
}

// The prefix's DPI, or none, and setting it.
std::optional<DWORD> LogPixels() {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", RRF_RT_REG_DWORD,
                     nullptr, &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

void SetLogPixels(std::optional<DWORD> value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    if (value) {
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value),
                       sizeof *value);
    } else {
        RegDeleteValueW(key, L"LogPixels");
    }
    RegCloseKey(key);
}

// This program once more, with the same arguments, at the test DPI; its exit status.
int RunAtTestDpi() {
    const std::optional<DWORD> before = LogPixels();
    SetLogPixels(TestDpi);
    SetEnvironmentVariableW(AtTestDpi, L"1");
    std::wstring commandLine = GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    DWORD status = 1;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        std::fprintf(stderr, "could not start the suite again (error %lu)\n", GetLastError());
    }
    SetLogPixels(before);
    return static_cast<int>(status);
}

} // namespace

int main(int argc, char** argv) {
    if (GetEnvironmentVariableW(AtTestDpi, nullptr, 0) == 0) {
        return RunAtTestDpi();
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
