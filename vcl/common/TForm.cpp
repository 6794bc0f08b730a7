#include "TForm.h"

#include "TApplication.h"

void TForm::DoCreate() {
    CallHandler(OnCreate);
}
