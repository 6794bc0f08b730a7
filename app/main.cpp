#include "AboveFullScreen.h"
#include "Platform.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

#include <QGuiApplication>

int main(int argc, char* argv[]) {
    if (!PreparePlatform()) {
        return 1;
    }
    TApplication application(argc, argv);
    // Ties the windows to the installed desktop entry, for the taskbar's icon and name.
    QGuiApplication::setDesktopFileName("io.github.defencetimer.DefenceTimer");
    // The countdown window kept on top also stays above a full-screen slide show.
    SetStayOnTopCompanion([](QWindow* window) { return AboveFullScreen::Start(window); });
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
