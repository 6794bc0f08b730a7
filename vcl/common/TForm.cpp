/*
 * Keeps a form's description and tab order until its window is made on first need; closing runs
 * the form's handler before the outcome is decided.
 */
#include "TForm.h"

#include "CloseRule.h"
#include "TApplication.h"

#include <stdexcept>

TForm::TForm(TComponent* owner) : TControl(owner) {
    MakeWhenNeeded([this] { return MakeWindow(); });
}

TForm::~TForm() = default;

void TForm::Describe(const TFormDescription& description) {
    if (NativeMade()) {
        throw std::logic_error("form " + description.Name + " described after its window was made");
    }
    SetName(description.Name);
    description_ = description;
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
    // Before the window exists the order is only stored; ComponentsMade applies it later.
    tabOrder_.assign(controls);
    if (NativeMade()) {
        ApplyTabOrder();
    }
}

void TForm::ComponentsMade() const {
    ApplyTabOrder();
}

void TForm::DoCreate() {
    CallHandler(OnCreate);
}

TClosing CloseForm(TForm& form, bool modal) {
    const bool ran = CallHandler(form.OnClose);
    // With no Application yet, no form counts as the main one.
    return DecideClosing(ran, modal, Application != nullptr && Application->MainForm() == &form);
}
