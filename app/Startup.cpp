/*
 * One try block covers form creation and the message loop alike; the second handler catches thrown
 * objects not derived from std::exception, which offer no message.
 */
#include "Startup.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

int RunTimer() {
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->Title = "答辩计时用";
        Application->Run();
    } catch (const std::exception& error) {
        Application->ShowException(error);
        return 1;
    } catch (...) {
        Application->ShowException(Exception(""));
        return 1;
    }
    return 0;
}
