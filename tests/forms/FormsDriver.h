#pragma once

// What the one forms suite (FormsRoads.cpp) needs from an implementation of the component layer:
// the event loop, real input as a user gives it, and reading what the window system shows. Each
// implementation has its own driver (QtDriver.cpp: Qt Test events; Win32Driver.cpp: window
// messages and keyboard input) and defines MakeDriver. The suite reaches the forms through the
// face (Form1, Form2 and their components) only to name what the driver acts on or reads, and to
// put the ticker on a clock of its own.

#include "Vcl.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Keys that move, delete or change the choice rather than type a character.
enum class DriverKey { Backspace, Delete, Home, End, Left, Right, Up, Down, Tab };

// How the window system shows a top-level window.
struct WindowLook {
    bool TopMost = false;
    bool MinimizeBox = false;
    bool MaximizeBox = false;
    bool CloseBox = false;
};

struct MenuEntry {
    std::string Caption;
    bool Checked = false;

    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// An error box as it appeared; the driver answered it with OK.
struct ErrorBoxSeen {
    std::string Caption;
    std::string Text;
    bool StopIcon = false;
    bool OkOnly = false;
    std::string Owner; // the caption of the window that owns it
};

class FormsDriver {
  public:
    virtual ~FormsDriver() = default;

    // The event loop. Post runs `step` soon on whichever loop runs then (a modal dialog's or an
    // error box's included); ProcessUntil processes events until `done` or the limit passes.
    virtual void Post(std::function<void()> step) = 0;
    virtual bool ProcessUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds limit) = 0;

    // Input. Each returns once the window system has delivered it; one that opens a modal window
    // returns when that window closes.
    virtual void RightClick(TForm* form, int x, int y) = 0;
    virtual void ChooseMenuItem(TPopupMenu* menu, TMenuItem* item) = 0; // in the open menu
    virtual void Type(TEdit* edit, std::u32string_view characters) = 0;
    virtual void Press(TControl* control, DriverKey key) = 0;
    virtual void Click(TButton* button) = 0;
    virtual void CloseByTitleBar(TForm* form) = 0;
    // Makes the ticker's wake-up come now rather than when it is due.
    virtual void WakeNow(TTimer* timer) = 0;

    // Reading what is shown: a form's title, a label's caption, an edit's or a list's text.
    virtual std::string TextOf(const TControl* control) = 0;
    virtual bool Shown(const TControl* control) = 0;
    virtual WindowLook LookOf(const TForm* form) = 0;
    virtual TBounds PlaceOf(const TForm* form) = 0;
    virtual bool MenuOpen(const TPopupMenu* menu) = 0;
    virtual std::vector<MenuEntry> EntriesOf(const TPopupMenu* menu) = 0;

    // Every error box since the driver was made, in order; each was answered with OK.
    virtual std::vector<ErrorBoxSeen> ErrorBoxes() = 0;
};

// Made once per test, before the application object; the application object's toolkit exists.
std::unique_ptr<FormsDriver> MakeDriver();
