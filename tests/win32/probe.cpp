// Reads the running timer's windows through the Win32 API, as any other program could, and
// prints them as JSON (ASCII, other characters as \u escapes): every top-level window of the
// timer's process (its forms, its message boxes, an open menu) with its text, styles, place and
// state, and each one's child windows. The end-to-end run reads the timer with it.
//
// A window's text is read as the system keeps it, without asking the program, except an edit
// box's (a combo box's too), which the box keeps itself: that one is asked of the program
// (WM_GETTEXT); a busy program may not answer in time, and then the text is null: unknown, not
// empty. (A snapshot read all by asking came out with every text empty while the program was
// busy starting.)
//
// Usage: probe.exe          prints {"windows": [...]}; the list is empty when the timer is not
//                            running
//        probe.exe follow   prints {"watching": true} at once, waits (up to 30 s) until the
//                            timer's first window is shown, then prints a line {"t": ms since
//                            then, "windows": [...]} each time anything read changed (sampled
//                            every 10 ms), until the timer's windows are gone
// It exits with 1, saying why on stderr, when the timer's window is not shown within 30 s.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}

std::string Json(const std::optional<std::wstring>& text) {
    return text ? Json(*text) : "null";
}

std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

std::optional<std::wstring> TextOf(HWND window) {
    wchar_t text[512] = {};
    const std::wstring name = ClassOf(window);
    if (name != L"Edit" && name != L"ComboBox") {
        // A caption or a label: the text as the system keeps it, read without asking the program.
        InternalGetWindowText(window, text, 512);
        return text;
    }
    // An edit box keeps its own text: asked of the program (WM_GETTEXT is answered by the
    // window's own thread, so it reads other processes' controls).
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text),
                            SMTO_ABORTIFHUNG, 2000, &length) == 0) {
        return std::nullopt;
    }
    return text;
}

std::string Describe(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    char numbers[512];
    std::snprintf(
        numbers, sizeof numbers,
        "\"handle\": %llu, \"id\": %ld, \"style\": %lu, \"exstyle\": %lu, "
        "\"visible\": %s, \"enabled\": %s, \"rect\": [%ld, %ld, %ld, %ld], "
        "\"client\": [%ld, %ld], \"origin\": [%ld, %ld], \"owner\": %llu",
        static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
        static_cast<long>(GetWindowLongPtrW(window, GWLP_ID)),
        static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
        static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)),
        IsWindowVisible(window) ? "true" : "false", IsWindowEnabled(window) ? "true" : "false",
        rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, client.right,
        client.bottom, origin.x, origin.y,
        static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetWindow(window, GW_OWNER))));
    return "\"class\": " + Json(ClassOf(window)) + ", \"text\": " + Json(TextOf(window)) + ", " +
           numbers;
}

BOOL CALLBACK AddChild(HWND child, LPARAM data) {
    auto& children = *reinterpret_cast<std::vector<std::string>*>(data);
    children.push_back("{" + Describe(child) + "}");
    return TRUE;
}

struct Search {
    DWORD process = 0;
    std::vector<HWND> found;
};

BOOL CALLBACK AddTopLevel(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process) {
        search.found.push_back(window);
    }
    return TRUE;
}

std::string Windows() {
    Search search;
    if (HWND form = FindWindowW(L"DefenceTimerForm", nullptr)) {
        GetWindowThreadProcessId(form, &search.process);
        EnumWindows(&AddTopLevel, reinterpret_cast<LPARAM>(&search));
    }
    std::string out = "\"windows\": [";
    for (std::size_t i = 0; i < search.found.size(); ++i) {
        HWND window = search.found[i];
        std::vector<std::string> children;
        EnumChildWindows(window, &AddChild, reinterpret_cast<LPARAM>(&children));
        out += (i > 0 ? ", {" : "{") + Describe(window) + ", \"children\": [";
        for (std::size_t c = 0; c < children.size(); ++c) {
            out += (c > 0 ? ", " : "") + children[c];
        }
        out += "]}";
    }
    return out + "]";
}

BOOL CALLBACK FindShownForm(HWND window, LPARAM data) {
    if (IsWindowVisible(window) && ClassOf(window) == L"DefenceTimerForm") {
        *reinterpret_cast<bool*>(data) = true;
        return FALSE;
    }
    return TRUE;
}

// Whether any of the timer's forms is on screen.
bool Shown() {
    bool shown = false;
    EnumWindows(&FindShownForm, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

int Follow() {
    // Said before anything is looked at, so that whoever starts the timer after reading it knows
    // the first appearance will be seen.
    Print("{\"watching\": true}\n");
    const ULONGLONG waitUntil = GetTickCount64() + 30000;
    while (!Shown()) {
        if (GetTickCount64() >= waitUntil) {
            std::fputs("probe: the timer's window was not shown within 30 s\n", stderr);
            return 1;
        }
        Sleep(5);
    }
    const ULONGLONG start = GetTickCount64();
    std::string last;
    while (true) {
        const ULONGLONG now = GetTickCount64();
        std::string windows = Windows();
        if (windows != last) {
            Print("{\"t\": " + std::to_string(now - start) + ", " + windows + "}\n");
            last = std::move(windows);
        }
        if (last == "\"windows\": []") {
            return 0; // the timer has ended
        }
        Sleep(10);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::string(argv[1]) == "follow") {
        return Follow();
    }
    if (argc != 1) {
        std::fputs("usage: probe.exe [follow]\n", stderr);
        return 2;
    }
    Print("{" + Windows() + "}\n");
    return 0;
}
