/*
 * Holds what the Win32 controls share: text conversion, DPI, fonts, colours, error reports, hidden
 * message windows and the base of every window wrapper here. A wrapper stores its own address in
 * its window's user data, so a window procedure can get from the handle back to the object.
 * Controls enter themselves in their form's list, and a form's layout passes the DPI down that
 * list, where bounds are scaled and fonts fetched from a shared cache. Failed creation ends in
 * CouldNotMake, which reads the thread's last error and throws, so it has to be called before
 * another API call can change that error.
 */
#include "Native.h"

#include "NativeIdle.h"
#include "TForm.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

std::wstring Wide(std::string_view text) {
    // The conversion functions treat a length of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // The first call only measures and the second fills. With the length passed explicitly, the
    // text needs no terminator and none is counted in the result.
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string Utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size,
                                                                  nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    return utf8;
}

// Joins surrogate pairs: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in hex. A surrogate
// without its partner is passed on as a character of its own, so no input unit is lost.
std::u32string Utf32(std::wstring_view text) {
    std::u32string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            result += 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else {
            result += unit;
        }
    }
    return result;
}

// The reverse of Utf32: 1F600 less 10000 is F600, whose upper bits give D83D and whose lower ten
// bits give DE00. Characters are expected to be at most 10FFFF.
std::wstring Utf16(std::u32string_view text) {
    std::wstring result;
    for (char32_t c : text) {
        if (c >= 0x10000) {
            result += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            result += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            result += static_cast<wchar_t>(c);
        }
    }
    return result;
}

std::wstring WindowText(HWND window) {
    // The extra unit is room for the terminator. The reported length may exceed the real one, so
    // the text is then cut to the number of units actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

namespace {

// GetDpiForWindow came with Windows 10 1607; before it, every monitor has the system's DPI.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
GetDpiForWindowFunction DpiForWindow() {
    // Looked up at run time, because a direct import would keep the program from starting on a
    // Windows without the function. A null result is remembered too, and WindowDpi then falls back
    // to the system's DPI.
    static const auto function = reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return function;
}

} // namespace

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT WindowDpi(HWND window) {
    if (window != nullptr) {
        if (const GetDpiForWindowFunction function = DpiForWindow()) {
            if (const UINT dpi = function(window); dpi > 0) {
                return dpi;
            }
        }
    }
    return SystemDpi();
}

// Moves a rectangle into the area without resizing it. With a width of 300 in an area from 0 to
// 1920, a left edge of 1800 becomes 1620. The maximum is taken last, so a rectangle larger than
// the area keeps its left and top edges visible and runs over on the right or bottom.
RECT KeptInside(const RECT& place, const RECT& area) {
    const LONG width = place.right - place.left;
    const LONG height = place.bottom - place.top;
    const LONG left = std::max(std::min(place.left, area.right - width), area.left);
    const LONG top = std::max(std::min(place.top, area.bottom - height), area.top);
    return {left, top, left + width, top + height};
}

namespace {

// "宋体" (SimSun) is on every Simplified Chinese Windows, and its digits are of equal width. Where
// it is missing (another language's Windows without the Chinese fonts, or Wine), the first face
// that has the program's Chinese characters and digits of equal width takes its place, so the
// count never jiggles; each face is known by its Chinese and its English name.
constexpr std::array<std::pair<const wchar_t*, const wchar_t*>, 8> SongFallbacks = {{
    {L"宋体", L"SimSun"},
    {L"新宋体", L"NSimSun"},
    {L"微软雅黑", L"Microsoft YaHei"},
    {L"黑体", L"SimHei"},
    {L"AR PL UMing CN", L"AR PL UMing CN"},
    {L"Noto Sans CJK SC", L"Noto Sans CJK SC"},
    {L"Noto Serif CJK SC", L"Noto Serif CJK SC"},
    {L"Droid Sans Fallback", L"Droid Sans Fallback"},
}};

// Whether a face is there under one of its names, shows "倒计时分秒" and has equal digits.
bool FaceFits(HDC dc, const wchar_t* chinese, const wchar_t* english) {
    LOGFONTW description{};
    // A negative height asks for the character height, without the internal leading that a cell
    // height includes.
    description.lfHeight = -21;
    description.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(description.lfFaceName, chinese, LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&description);
    HGDIOBJ previous = SelectObject(dc, font);
    std::array<wchar_t, LF_FACESIZE> chosen{};
    // GDI silently substitutes another face for a missing one, so creating the font proves
    // nothing; the name of the face really selected does.
    GetTextFaceW(dc, static_cast<int>(chosen.size()), chosen.data());
    bool fits = lstrcmpiW(chosen.data(), chinese) == 0 || lstrcmpiW(chosen.data(), english) == 0;
    if (fits) {
        constexpr std::wstring_view sample = L"倒计时分秒";
        std::array<WORD, sample.size()> glyphs{};
        // With this flag a character the face lacks is reported as glyph FFFF instead of the
        // face's default glyph.
        fits = GetGlyphIndicesW(dc, sample.data(), static_cast<int>(sample.size()), glyphs.data(),
                                GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR &&
               std::none_of(glyphs.begin(), glyphs.end(), [](WORD g) { return g == 0xFFFF; });
    }
    if (fits) {
        std::array<INT, 10> widths{};
        fits = GetCharWidth32W(dc, L'0', L'9', widths.data()) &&
               std::all_of(widths.begin(), widths.end(), [&](INT w) { return w == widths[0]; });
    }
    // The font has to leave the device context before it is deleted, as GDI objects must not be
    // deleted while selected.
    SelectObject(dc, previous);
    DeleteObject(font);
    return fits;
}

const std::wstring& SongFace() {
    static const std::wstring face = [] {
        HDC dc = GetDC(nullptr);
        // Stays the answer if no candidate fits, which leaves the substitution to GDI. The search
        // runs once, at the first request.
        std::wstring found = SongFallbacks[0].first;
        for (const auto& [chinese, english] : SongFallbacks) {
            if (FaceFits(dc, chinese, english)) {
                found = chinese;
                break;
            }
        }
        ReleaseDC(nullptr, dc);
        return found;
    }();
    return face;
}

} // namespace

HFONT FontFor(const TFont& font, UINT dpi) {
    // The cache owns its fonts until the program ends, so callers must not delete what FontFor
    // returns. The DPI is part of the key: a window that changes monitor gets another font, while
    // the earlier one stays valid for windows still using it.
    struct Fonts {
        std::map<std::tuple<std::string, int, UINT>, HFONT> made;
        ~Fonts() {
            for (const auto& entry : made) {
                DeleteObject(entry.second);
            }
        }
    };
    static Fonts fonts;
    const auto key = std::make_tuple(font.Name, font.Height, dpi);
    if (const auto found = fonts.made.find(key); found != fonts.made.end()) {
        return found->second;
    }
    const std::wstring face = font.Name == "宋体" ? SongFace() : Wide(font.Name);
    // Chinese text in a Chinese face: the character set says so whatever the system's language.
    HFONT made = CreateFontW(Scale(font.Height, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    if (made == nullptr) {
        // Turns a negative character height into a readable size: -21 is reported as 21 px.
        CouldNotMake("the font " + font.Name + " of " + std::to_string(-font.Height) + " px");
    }
    fonts.made.emplace(key, made);
    return made;
}

COLORREF ColorOf(TColor color, COLORREF fallback) {
    switch (color) {
    case TColor::clBtnFace:
        // System colours are read at each call, so a changed colour scheme shows at the next
        // request.
        return GetSysColor(COLOR_BTNFACE);
    case TColor::clWindowText:
        return GetSysColor(COLOR_WINDOWTEXT);
    case TColor::clWhite:
        return RGB(255, 255, 255);
    case TColor::clRed:
        return RGB(255, 0, 0);
    case TColor::clDefault:
        break;
    }
    return fallback;
}

void CouldNotMake(const std::string& what) {
    // Read before anything else, since building the message could itself change the last error.
    const DWORD error = GetLastError();
    std::string message = "Could not make " + what;
    wchar_t* reason = nullptr;
    if (error != 0 &&
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&reason), 0, nullptr) > 0) {
        std::wstring text = reason;
        // System messages end in a full stop and a line break. Both go, so the code can follow:
        // "Could not make a menu: Access is denied (error 5)".
        while (!text.empty() &&
               (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) {
            text.pop_back();
        }
        message += ": " + Utf8(text);
    }
    LocalFree(reason);
    if (error != 0) {
        message += " (error " + std::to_string(error) + ")";
    }
    throw std::runtime_error(message);
}

void RegisterClassOrFail(const WNDCLASSEXW& windowClass) {
    // A class that is already registered counts as success but keeps its first window procedure,
    // so each procedure needs a class name of its own.
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        CouldNotMake("the window class " + Utf8(windowClass.lpszClassName));
    }
}

HWND MakeMessageWindow(const wchar_t* className, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassOrFail(windowClass);
    // A message-only parent keeps the window off the screen and out of broadcasts, while posted
    // messages and timers still reach it.
    HWND window = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    if (window == nullptr) {
        CouldNotMake("the hidden window " + Utf8(className));
    }
    return window;
}

namespace {

constexpr UINT RunStepMessage = WM_APP + 1;

LRESULT CALLBACK IdleProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == RunStepMessage) {
        // Takes back ownership of the function RunWhenIdle allocated and frees it after the step
        // has run.
        const std::unique_ptr<std::function<void()>> step(
            reinterpret_cast<std::function<void()>*>(lParam));
        (*step)();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden window whose posted messages run steps: every message loop delivers them, the modal
// ones of the dialog, the menu and the error box included.
HWND IdleWindow() {
    static const HWND window = MakeMessageWindow(L"DefenceTimerIdle", &IdleProcedure);
    return window;
}

} // namespace

// Posted: handled once the messages waiting now are, and before the loop waits again.
void RunWhenIdle(std::function<void()> step) {
    // The message carries only a pointer and is handled after this call has returned, so the step
    // must live on the heap. If posting fails, the step is freed and does not run.
    auto* posted = new std::function<void()>(std::move(step));
    if (!PostMessageW(IdleWindow(), RunStepMessage, 0, reinterpret_cast<LPARAM>(posted))) {
        delete posted;
    }
}

NativeWindow::~NativeWindow() {
    if (handle_ != nullptr) {
        // DestroyWindow sends messages before it returns, when the derived parts of this object
        // are already gone. With the pointer cleared first, Of gives null for them.
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

NativeWindow* NativeWindow::Of(HWND window) {
    return window != nullptr
               ? reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))
               : nullptr;
}

// Attaching null only forgets the handle, so the destructor then leaves the window alone.
void NativeWindow::Attach(HWND window) {
    handle_ = window;
    if (window != nullptr) {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

void NativeWindow::Layout(UINT) {}

NativeForm& FormOf(const TComponent* owner) {
    for (const TComponent* c = owner; c != nullptr; c = c->Owner()) {
        if (const auto* form = dynamic_cast<const TForm*>(c)) {
            return *static_cast<NativeForm*>(form->Native());
        }
    }
    std::abort(); // every control is created on a form
}

NativeControl::NativeControl(const TComponent* owner, const TBounds& bounds, std::string_view name)
    : Form(FormOf(owner)), Name(name) {
    // Kept unscaled, as the source for every later layout.
    LaidOut = bounds;
    // The form only borrows the pointer; the destructor takes it out again. The position in this
    // list also decides the control's identifier: index 2 gives 102.
    Form.Controls.push_back(this);
}

void NativeControl::MakeControl(const wchar_t* windowClass, DWORD style, DWORD extendedStyle,
                                std::string_view text, std::function<void()> setUp) {
    // Control identifiers start above IDOK and IDCANCEL, which dialog keys send on their own.
    const auto id =
        static_cast<UINT_PTR>(100 + (std::find(Form.Controls.begin(), Form.Controls.end(), this) -
                                     Form.Controls.begin()));
    // Made with no size, because Layout below sets the place. For a child window the menu argument
    // carries the identifier.
    HWND made = CreateWindowExW(extendedStyle, windowClass, Wide(text).c_str(),
                                WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, Form.Handle(),
                                reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
    if (made == nullptr) {
        CouldNotMake("the window of " + Name);
    }
    // Attached before the set-up step, which may need the handle. Layout comes last, so the font
    // and size also reach whatever the set-up changed.
    Attach(made);
    if (setUp) {
        setUp();
    }
    Layout(Form.Dpi);
}

NativeControl::~NativeControl() {
    // Runs before the base destructor destroys the window, so a form's layout no longer meets this
    // control by then.
    std::erase(Form.Controls, this);
}

const TFont& NativeControl::EffectiveFont() const {
    return Font ? *Font : Form.FormFont;
}

void NativeControl::Layout(UINT dpi) {
    // Scaled from the original bounds rather than the current size, so rounding does not add up
    // over repeated DPI changes.
    SetWindowPos(Handle(), nullptr, Scale(LaidOut.Left, dpi), Scale(LaidOut.Top, dpi),
                 Scale(LaidOut.Width, dpi), Scale(LaidOut.Height, dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(EffectiveFont(), dpi)),
                 TRUE);
}

void NativeForm::Layout(UINT dpi) {
    // Stored as well as passed on, since controls made later take their scale from it.
    Dpi = dpi;
    for (NativeControl* control : Controls) {
        control->Layout(dpi);
    }
}

void TNativeDeleter::operator()(TNativeComponent* native) const noexcept {
    // The base destructor is virtual, so the actual type's own clean-up runs, such as destroying a
    // window or a menu.
    delete native;
}
