#include "StdCtrls.h"

#include "KeyCodes.h"
#include "TApplication.h"

bool TEdit::PassKeys(std::string_view codes) {
    for (char code : codes) {
        char key = code;
        if (!CallHandler(OnKeyPress, key) || key == 0) {
            return false;
        }
    }
    return true;
}

bool TEdit::AdmitsArriving(std::u32string_view inserted) {
    return inserted.empty() || PassKeys(KeyCodesOf(inserted, false));
}
