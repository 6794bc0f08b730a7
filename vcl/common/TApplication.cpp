#include "TApplication.h"

#include "ErrorBoxText.h"
#include "NativeIdle.h"

TApplication* Application = nullptr;

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    TForm* created = form.get();
    if (!mainForm_) {
        mainForm_ = std::move(form);
    } else {
        form.release(); // owned by the main form, its owner
        if (mainFormDrawn_) {
            created->Native(); // nothing to wait for any more
        }
    }
    created->DoCreate();
}

void TApplication::ShowException(const std::exception& error) {
    if (OnException) {
        OnException(error);
        return;
    }
    ShowErrorBox(ErrorBoxText(error.what()));
}

void TApplication::FormDrawn(const TForm& form) {
    if (&form != mainForm_.get() || mainFormDrawn_) {
        return;
    }
    mainFormDrawn_ = true;
    RunWhenIdle([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) {
            // A form that cannot be made is reported, and the program goes on.
            CallHandler(std::function<void()>([this] { MakeOwnedForms(); }));
        }
    });
}

void TApplication::MakeOwnedForms() {
    for (int i = 0; i < mainForm_->ComponentCount(); ++i) {
        if (auto* form = dynamic_cast<TForm*>(mainForm_->Components(i))) {
            form->Native();
        }
    }
}
