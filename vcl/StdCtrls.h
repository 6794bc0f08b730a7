#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class EntryFilter;

struct TLabelDescription {
    std::string_view Name;
    TBounds Bounds;
    std::string_view Caption;
    std::optional<TFont> Font;        // the form's font when not given
    TColor Color = TColor::clDefault; // background; the form's when clDefault
    bool Visible = true;
};

// A text that sizes itself to its caption, from its top-left corner.
class TLabel : public TControl {
  public:
    TLabel(TComponent* owner, const TLabelDescription& description);

    void SetCaption(std::string_view caption);
    std::string Caption() const;
};

struct TEditDescription {
    std::string_view Name;
    TBounds Bounds;
    std::string_view Text;
    int MaxLength = 0; // 0: no limit
};

// The one-line entry box. Every typed character goes to OnKeyPress first, as the bytes it has in
// code page 936, one call per byte; Backspace, Enter, Escape and Ctrl with a letter arrive as
// their control codes. A handler that sets the key to 0 keeps the character out of the box.
// Text that arrives any other way (pasted, dropped, from an input method, written by a screen
// reader or voice control) goes through the same handler and is taken whole or not at all, judged
// whole before it is cut to MaxLength. Only the program's own SetText is not filtered. The rules
// and their order are the same on every implementation (EntryFilter.h).
class TEdit : public TControl {
  public:
    TEdit(TComponent* owner, const TEditDescription& description);

    std::function<void(char& key)> OnKeyPress;
    // Runs after every change of the text, the program's own included.
    std::function<void()> OnChange;

    std::string Text() const;
    // The program's own texts are not filtered.
    void SetText(std::string_view text);

    // For the implementations: the rules their native box follows, from its first text `text`,
    // cut to `maxLength` (0: no limit); they run OnKeyPress and OnChange.
    EntryFilter MakeFilter(std::u32string text, std::size_t maxLength);
};

struct TComboBoxDescription {
    std::string_view Name;
    TBounds Bounds;
    std::span<const std::string_view> Items;
    int ItemIndex = -1;
};

// A drop-down list: only its items can be chosen.
class TComboBox : public TControl {
  public:
    TComboBox(TComponent* owner, const TComboBoxDescription& description);

    int ItemIndex() const;
    void SetItemIndex(int index);
    std::string Text() const;
};

struct TButtonDescription {
    std::string_view Name;
    TBounds Bounds;
    std::string_view Caption;
};

// A push button that is never a default button: Enter does not press it behind the user's back.
class TButton : public TControl {
  public:
    TButton(TComponent* owner, const TButtonDescription& description);

    std::function<void()> OnClick;
    std::string Caption() const;
};
