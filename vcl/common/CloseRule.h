#pragma once

// What closing a form does, the same in both implementations: decided here, carried out by the
// toolkit (hide the window, end the modal loop, end the program's run).

class TForm;

struct TClosing {
    bool Closes = false;        // false: the form stays open, as after any other failed action
    bool EndsModalLoop = false; // ShowModal returns
    bool EndsRun = false;       // the main form is gone, and with it the program
};

// `onCloseRan`: the form's OnClose ran through (or it has none); `modal`: the form is shown by
// ShowModal; `mainForm`: it is the application's main form.
constexpr TClosing DecideClosing(bool onCloseRan, bool modal, bool mainForm) {
    if (!onCloseRan) {
        return {};
    }
    return {.Closes = true, .EndsModalLoop = modal, .EndsRun = mainForm};
}

// Runs the form's OnClose (what it throws goes to the error box) and decides what the close does.
TClosing CloseForm(TForm& form, bool modal);
