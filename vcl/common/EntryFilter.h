#pragma once

// The entry box's rules in the order they apply, decided once for every implementation. A change
// of the box's text takes one of three roads:
//
// - Typed: a key's code page 936 bytes pass the key handler one by one before the box sees the
//   key; one refused byte keeps the whole key out. The change the key then makes is not judged
//   again, only cut to the box's length.
// - Arriving: text that reaches the box any other way is judged whole, before it is cut to the
//   box's length: it is taken only when every character it adds would be taken typed (control
//   characters never are), and otherwise the box keeps its text.
// - Own: the program's own texts go in unfiltered.
//
// The box then says what it holds, and the change handler runs once for every new text. The
// filter keeps the text the handler last ran for and which road a change is on; an implementation
// only turns its native events into these calls and applies the text and cursor it gets back.
//
// Every native route into the box, how each implementation hands it to the filter, and the tests
// that cover it (Qt: tests/VclTest.cpp, FormsTest.cpp, RobustnessTest.cpp, e2e/test_time_dialog.py;
// Win32: tests/win32/EntryBoxTest.cpp, e2e_windows.py; the filter itself: EntryFilterTest.cpp):
//
// - Typing. Qt: the key press is Typed, the line edit's validator then Proposed (VclTest
//   keysBecomeTheCodesTheyType, FormsTest refusedKeysShowTheDigitsOnlyMessage, RobustnessTest,
//   e2e). Win32: WM_CHAR is Typed, then Proposed as the selection replaced by the character
//   (EntryBox.TypedCharactersPassTheHandlerAsCodePage936Bytes, TypingIntoAFullBoxChangesNothing,
//   e2e_windows.py).
// - Ctrl+V, Ctrl+C, Ctrl+X: typed keys, codes 22, 3 and 24, which the dialog refuses: no paste,
//   copy or cut. Qt: VclTest clipboardKeysPasteCopyAndCutUnderTheRules, FormsTest
//   refusedKeysShowTheDigitsOnlyMessage. Win32: WM_CHAR
//   (EntryBox.ClipboardKeysThroughTheMessageLoop).
// - Ctrl+Insert (copy), Shift+Delete (cut), Backspace, Delete: they copy or remove only, and the
//   box says what it holds afterwards (Shown). Qt: VclTest
//   clipboardKeysPasteCopyAndCutUnderTheRules, FormsTest setTimePausesAndRefusesWhatTheRulesRefuse.
//   Win32: the control's own keys (EntryBox.ClipboardKeysThroughTheMessageLoop).
// - Shift+Insert. Qt: the validator (VclTest clipboardKeysPasteCopyAndCutUnderTheRules, e2e).
//   Win32: the key itself, as WM_PASTE, since Wine's control pastes it without WM_PASTE
//   (EntryBox ArrivingText).
// - The context menu's Paste. Qt: the validator (e2e). Win32: WM_PASTE (EntryBox ArrivingText).
// - Middle click. Qt: the primary selection through the validator (e2e). Win32: WM_PASTE under
//   Wine (EntryBox ArrivingText); Windows' own control does not paste.
// - Drop. Qt: the validator (VclTest textArrivingWithoutTypingIsTakenWholeOrNotAtAll). Win32: a
//   plain EDIT control takes no dropped text.
// - Input method. Qt: the input method event through the validator (VclTest
//   textArrivingWithoutTypingIsTakenWholeOrNotAtAll, textLongerThanTheBoxKeepsItsFirstCharacters).
//   Win32: WM_IME_COMPOSITION's result, or WM_IME_CHAR one character at a time
//   (EntryBox.InputMethodCharactersArrive).
// - Accessibility and other programs. Qt: the accessible line edit's set, insert and replace text
//   through the validator (VclTest, FormsTest textFromTheAccessibilityInterfaceIsJudgedLikeTyping,
//   e2e). Win32: WM_SETTEXT (the whole text) and EM_REPLACESEL (EntryBox ArrivingText).
// - Undo and redo (context menu). Qt: the validator (VclTest
//   undoBringsBackTheTextBeforeTheLastEditUnderTheRules). Win32: the control's own undo, which only
//   brings back the text it held before its last edit
//   (EntryBox.UndoBringsBackTheTextBeforeTheLastEdit).
// - The program's SetText: Own on both (VclTest theProgramsOwnTextsAreNotFiltered, the forms'
//   roads); on Win32 as a message of its own, so that every WM_SETTEXT is from outside.

#include "EditJudge.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the filter calls on its box's component.
struct EntryHandlers {
    // Runs the key handler on one code; false when the handler failed.
    std::function<bool(char& key)> KeyPress;
    // The codes the key handler sees of text arriving without typing.
    std::function<std::string(std::u32string_view text)> CodesOf;
    // Runs the change handler.
    std::function<void()> Change;
};

class EntryFilter {
  public:
    EntryFilter(std::u32string text, std::size_t maxLength, EntryHandlers handlers);

    // A typed key, as the codes it types. When every code passes the key handler, `type` runs
    // and lets the box apply the key; the change it proposes meanwhile is typed. Returns whether
    // the box may take the key.
    bool Typed(std::string_view codes, const std::function<void()>& type);

    // The program's own text: `put` runs and puts it in the box, unfiltered.
    void Own(const std::function<void()>& put);

    // A change the box proposes: the text it would hold, with its cursor at `end`, after what
    // the change put in. Text too long for the box keeps the first characters that fit. Returns
    // what the box is to hold instead and where its cursor goes then; a verdict whose text is the
    // proposal leaves the box as it is.
    EditVerdict Proposed(std::u32string_view text, std::size_t end);

    // The box holds `text` now: the change handler runs when it differs from the text it last
    // ran for. Changes its handler makes (other than the program's own) arrive.
    void Shown(std::u32string_view text);

    // The text the change handler last ran for (the first text before any change).
    const std::u32string& Text() const { return committed_; }

  private:
    enum class Road { Arriving, Typed, Own };

    bool PassKeys(std::string_view codes);
    // Runs `step` with changes on `road`, and puts the earlier road back.
    void On(Road road, const std::function<void()>& step);

    std::u32string committed_;
    std::size_t maxLength_;
    EntryHandlers handlers_;
    Road road_ = Road::Arriving;
    // A text handed back instead of a proposal: the box proposes it next, taken as it is.
    std::optional<std::u32string> handedBack_;
};
