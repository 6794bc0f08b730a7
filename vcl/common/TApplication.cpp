#include "TApplication.h"

TApplication* Application = nullptr;

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    TForm* created = form.get();
    if (!mainForm_) {
        mainForm_ = std::move(form);
    } else {
        form.release(); // owned by the main form, its owner
    }
    created->DoCreate();
}
