// Reads the running timer's windows through the Win32 API, as any other program could, and
// prints them as one line of JSON (ASCII, other characters as \u escapes): every top-level window
// of the timer's process (its forms, its message boxes, an open menu) with its text, styles,
// place and state, and each one's child windows. The end-to-end run reads the timer with it.
//
// Usage: probe.exe            prints {"windows": [...]}; the list is empty when the timer is not
//                              running
//        probe.exe watch MS   waits (up to 30 s) until the timer's first window is shown, then
//                              for MS milliseconds prints a line {"t": ms since then, "windows":
//                              [...]} each time anything read changed (sampled every 10 ms)

#include <windows.h>

#include <cstdio>
#include <cstdlib>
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

std::wstring TextOf(HWND window) {
    // WM_GETTEXT is answered by the window's own thread, so it reads other processes' controls.
    wchar_t text[512] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        2000, nullptr);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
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

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::string(argv[1]) == "watch") {
        const ULONGLONG waitUntil = GetTickCount64() + 30000;
        while (!Shown() && GetTickCount64() < waitUntil) {
            Sleep(5);
        }
        const ULONGLONG start = GetTickCount64();
        const ULONGLONG end = start + std::strtoull(argv[2], nullptr, 10);
        std::string last;
        for (ULONGLONG now = start; now < end; now = GetTickCount64()) {
            std::string windows = Windows();
            if (windows != last) {
                Print("{\"t\": " + std::to_string(now - start) + ", " + windows + "}\n");
                last = std::move(windows);
            }
            Sleep(10);
        }
        return 0;
    }
    Print("{" + Windows() + "}\n");
    return 0;
}
