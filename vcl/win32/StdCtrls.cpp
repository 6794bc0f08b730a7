#include "StdCtrls.h"

#include "EntryFilter.h"
#include "KeyCodes.h"
#include "Native.h"
#include "TApplication.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

template <class Native> Native& NativeOf(const TComponent& component) {
    return *static_cast<Native*>(component.Native());
}

// A label: its text in its font, sized to the text from its top-left corner; the static control
// lets clicks through to the form, so a right click on it opens the form's menu.
class NativeLabel : public NativeControl {
  public:
    NativeLabel(const TComponent* owner, const TLabelDescription& d)
        : NativeControl(owner, d.Bounds, d.Name), Background(d.Color) {
        Font = d.Font;
        MakeControl(L"STATIC", SS_LEFT | SS_NOPREFIX | (d.Visible ? WS_VISIBLE : 0), 0, d.Caption);
    }
    ~NativeLabel() override {
        if (brush_ != nullptr) {
            DeleteObject(brush_);
        }
    }

    void Layout(UINT dpi) override {
        NativeControl::Layout(dpi);
        Fit();
    }

    void Fit() {
        const std::wstring text = WindowText(Handle());
        HDC dc = GetDC(Handle());
        HGDIOBJ previous = SelectObject(dc, FontFor(EffectiveFont(), Form.Dpi));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, previous);
        ReleaseDC(Handle(), dc);
        SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HBRUSH StaticColors(HDC dc) override {
        SetTextColor(dc, ColorOf(EffectiveFont().Color, GetSysColor(COLOR_WINDOWTEXT)));
        const COLORREF background = ColorOf(Background, GetSysColor(COLOR_BTNFACE));
        SetBkColor(dc, background);
        if (Background == TColor::clDefault) {
            return GetSysColorBrush(COLOR_BTNFACE);
        }
        if (brush_ == nullptr) {
            brush_ = CreateSolidBrush(background);
        }
        return brush_;
    }

    TColor Background;

  private:
    HBRUSH brush_ = nullptr;
};

// The entry box: an EDIT control whose messages are turned into the entry filter's calls before
// the control sees them.
class NativeEdit : public NativeControl {
  public:
    NativeEdit(TEdit& edit, const TComponent* owner, const TEditDescription& d)
        : NativeControl(owner, d.Bounds, d.Name),
          Filter(edit.MakeFilter(Utf32(Wide(d.Text)), static_cast<std::size_t>(d.MaxLength))) {
        // No limit of the control's own: the filter cuts what is too long, after judging it.
        MakeControl(
            L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, d.Text, [this] {
                SetWindowSubclass(Handle(), &Messages, 0, reinterpret_cast<DWORD_PTR>(this));
            });
    }
    ~NativeEdit() override { RemoveWindowSubclass(Handle(), &Messages, 0); }

    void Command(WORD code) override {
        if (code == EN_CHANGE) {
            Filter.Shown(Utf32(WindowText(Handle())));
        }
    }

    // The program's own text, unfiltered.
    void SetOwn(const std::wstring& text) {
        Filter.Own([&] {
            SendMessageW(Handle(), OwnTextMessage, 0, reinterpret_cast<LPARAM>(text.c_str()));
        });
    }

    EntryFilter Filter;
    wchar_t PendingHighSurrogate = 0;

  private:
    // The program's own text comes as a message of its own: every WM_SETTEXT is from outside.
    static constexpr UINT OwnTextMessage = WM_APP + 10;

    static LRESULT CALLBACK Messages(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR data);
};

// A change the box proposes: the text it would hold, and where its cursor would be after it.
struct Proposal {
    std::u32string Text;
    std::size_t End = 0;
};

// The box's selection replaced by `text`, as typing, pasting and an input method do.
Proposal SelectionReplacedBy(HWND edit, std::wstring_view text) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring now = WindowText(edit);
    const std::wstring before = now.substr(0, start) + std::wstring(text);
    return {Utf32(before + now.substr(std::min<std::size_t>(end, now.size()))),
            Utf32(before).size()};
}

// Puts a change into the box as the filter decides: as the control makes it itself (`asProposed`,
// when given) if taken as proposed, otherwise the decided text with the cursor after what was
// taken; nothing when refused.
void Put(NativeEdit& native, const Proposal& proposal,
         const std::function<void()>& asProposed = {}) {
    const EditVerdict verdict = native.Filter.Proposed(proposal.Text, proposal.End);
    if (verdict.Refused) {
        return;
    }
    if (asProposed && verdict.Text == proposal.Text) {
        asProposed();
        return;
    }
    HWND window = native.Handle();
    if (Utf32(WindowText(window)) != verdict.Text) {
        DefSubclassProc(window, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(Utf16(verdict.Text).c_str()));
    }
    const auto cursor = static_cast<WPARAM>(Utf16(verdict.Text.substr(0, verdict.Cursor)).size());
    SendMessageW(window, EM_SETSEL, cursor, static_cast<LPARAM>(cursor));
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(owner)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = chars;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    return text;
}

void Paste(NativeEdit& native) {
    Put(native, SelectionReplacedBy(native.Handle(), ClipboardText(native.Handle())));
}

bool Held(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// An input method's finished text, taken from it rather than letting it arrive character by
// character as if typed.
std::wstring ImeResult(HWND window) {
    std::wstring text;
    if (HIMC context = ImmGetContext(window)) {
        const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
        if (bytes > 0) {
            text.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
            ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(),
                                     static_cast<DWORD>(bytes));
        }
        ImmReleaseContext(window, context);
    }
    return text;
}

// Typed characters (WM_CHAR) are typed keys; Enter and Escape come here as their control codes
// too, instead of being taken by the dialog keys; Tab still moves the focus. Pasted text (by any
// key, the context menu or a middle click), an input method's result and text set or replaced
// from outside arrive. Keys that remove or copy text, and undo, are the control's own. (A plain
// EDIT control takes no dropped text.)
LRESULT CALLBACK NativeEdit::Messages(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data) {
    auto& native = *reinterpret_cast<NativeEdit*>(data);
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = DefSubclassProc(window, message, wParam, lParam);
        const auto* pending = reinterpret_cast<const MSG*>(lParam);
        if (pending != nullptr && pending->message == WM_KEYDOWN &&
            (pending->wParam == VK_RETURN || pending->wParam == VK_ESCAPE)) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_CHAR: {
        const auto unit = static_cast<wchar_t>(wParam);
        if (unit >= 0xD800 && unit < 0xDC00) { // the first half of a character beyond 16 bits
            native.PendingHighSurrogate = unit;
            return 0;
        }
        std::wstring typed(1, unit);
        if (unit >= 0xDC00 && unit < 0xE000 && native.PendingHighSurrogate != 0) {
            typed.insert(typed.begin(), native.PendingHighSurrogate);
        }
        native.PendingHighSurrogate = 0;
        native.Filter.Typed(KeyCodesOf(Utf32(typed), true), [&] {
            const auto asTyped = [&] {
                for (wchar_t c : typed) {
                    DefSubclassProc(window, WM_CHAR, c, lParam);
                }
            };
            if (unit < 0x20 || unit == 0x7f) {
                asTyped(); // Backspace and the control's other editing keys
            } else {
                Put(native, SelectionReplacedBy(window, typed), asTyped);
            }
        });
        return 0;
    }
    case WM_KEYDOWN:
        // Shift+Insert pastes; the control's own paste code for it sends no WM_PASTE (Wine).
        if (wParam == VK_INSERT && Held(VK_SHIFT) && !Held(VK_MENU)) {
            Paste(native);
            return 0;
        }
        break;
    case WM_PASTE: // the context menu's Paste, Ctrl+V passed by the key handler, a middle click
        Paste(native);
        return 0;
    case WM_IME_COMPOSITION:
        if ((lParam & GCS_RESULTSTR) != 0) {
            Put(native, SelectionReplacedBy(window, ImeResult(window)));
            return 0;
        }
        break;
    case WM_IME_CHAR: // an input method's character that did not come as a finished result
        Put(native, SelectionReplacedBy(window, std::wstring(1, static_cast<wchar_t>(wParam))));
        return 0;
    case WM_SETTEXT: { // from outside: a screen reader, voice control, another program
        const std::u32string text =
            Utf32(lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"");
        Put(native, {text, text.size()});
        return TRUE;
    }
    case EM_REPLACESEL:
        Put(native, SelectionReplacedBy(
                        window, lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L""));
        return 0;
    case OwnTextMessage:
        return DefSubclassProc(window, WM_SETTEXT, 0, lParam);
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

class NativeComboBox : public NativeControl {
  public:
    NativeComboBox(const TComponent* owner, const TComboBoxDescription& d)
        : NativeControl(owner, d.Bounds, d.Name) {
        std::vector<std::wstring> items;
        for (std::string_view item : d.Items) {
            items.push_back(Wide(item));
        }
        MakeControl(L"COMBOBOX", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, "",
                    [this, items = std::move(items), index = d.ItemIndex] {
                        for (const std::wstring& item : items) {
                            SendMessageW(Handle(), CB_ADDSTRING, 0,
                                         reinterpret_cast<LPARAM>(item.c_str()));
                        }
                        SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                    });
    }

    // The laid-out height is the closed box's; the window also holds the open list, room for
    // every item.
    void Layout(UINT dpi) override {
        NativeControl::Layout(dpi);
        const int itemHeight = Scale(19, dpi);
        SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, itemHeight);
        const auto items = static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0));
        SetWindowPos(Handle(), nullptr, 0, 0, Scale(LaidOut.Width, dpi),
                     Scale(LaidOut.Height, dpi) + itemHeight * items + 2,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

class NativeButton : public NativeControl {
  public:
    NativeButton(TButton& button, const TComponent* owner, const TButtonDescription& d)
        : NativeControl(owner, d.Bounds, d.Name), Button(button) {
        MakeControl(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, d.Caption);
    }

    void Command(WORD code) override {
        if (code == BN_CLICKED) {
            CallHandler(Button.OnClick);
        }
    }

    TButton& Button;
};

} // namespace

TLabel::TLabel(TComponent* owner, const TLabelDescription& d) : TControl(owner, d.Name) {
    // The description's texts, kept until the control is made.
    MakeWhenNeeded([this, d = d, caption = std::string(d.Caption)]() mutable {
        d.Name = Name();
        d.Caption = caption;
        return TNativePtr(new NativeLabel(Owner(), d));
    });
}

void TLabel::SetCaption(std::string_view caption) {
    auto& native = NativeOf<NativeLabel>(*this);
    SetWindowTextW(native.Handle(), Wide(caption).c_str());
    native.Fit();
}

std::string TLabel::Caption() const {
    return Utf8(WindowText(NativeOf<NativeLabel>(*this).Handle()));
}

TEdit::TEdit(TComponent* owner, const TEditDescription& d) : TControl(owner, d.Name) {
    MakeWhenNeeded([this, d = d, text = std::string(d.Text)]() mutable {
        d.Name = Name();
        d.Text = text;
        return TNativePtr(new NativeEdit(*this, Owner(), d));
    });
}

std::string TEdit::Text() const {
    return Utf8(WindowText(NativeOf<NativeEdit>(*this).Handle()));
}

void TEdit::SetText(std::string_view text) {
    NativeOf<NativeEdit>(*this).SetOwn(Wide(text));
}

TComboBox::TComboBox(TComponent* owner, const TComboBoxDescription& d) : TControl(owner, d.Name) {
    MakeWhenNeeded(
        [this, d = d, items = std::vector<std::string>(d.Items.begin(), d.Items.end())]() mutable {
            const std::vector<std::string_view> views(items.begin(), items.end());
            d.Name = Name();
            d.Items = views;
            return TNativePtr(new NativeComboBox(Owner(), d));
        });
}

int TComboBox::ItemIndex() const {
    return static_cast<int>(
        SendMessageW(NativeOf<NativeComboBox>(*this).Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
    SendMessageW(NativeOf<NativeComboBox>(*this).Handle(), CB_SETCURSEL, static_cast<WPARAM>(index),
                 0);
}

std::string TComboBox::Text() const {
    HWND window = NativeOf<NativeComboBox>(*this).Handle();
    const auto index = SendMessageW(window, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(SendMessageW(window, CB_GETLBTEXTLEN, index, 0)) + 1,
                      L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
    return Utf8(text);
}

TButton::TButton(TComponent* owner, const TButtonDescription& d) : TControl(owner, d.Name) {
    MakeWhenNeeded([this, d = d, caption = std::string(d.Caption)]() mutable {
        d.Name = Name();
        d.Caption = caption;
        return TNativePtr(new NativeButton(*this, Owner(), d));
    });
}

std::string TButton::Caption() const {
    return Utf8(WindowText(NativeOf<NativeButton>(*this).Handle()));
}
