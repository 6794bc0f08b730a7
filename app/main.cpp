#include "AboveFullScreen.h"
#include "FormWindowsOnX11.h"
#include "Platform.h"
#include "Startup.h"
#include "Vcl.h"

#include <QGuiApplication>

int main(int argc, char* argv[]) {
    if (!PreparePlatform(argc, argv)) {
        return 1;
    }
    TApplication application(argc, argv);
    // Ties the windows to the installed desktop entry, for the taskbar's icon and name.
    QGuiApplication::setDesktopFileName("io.github.defencetimer.DefenceTimer");
    // A form's window destroyed from outside ends the form, as if it had been closed.
    const FormWindowsOnX11 formWindows;
    // The countdown window kept on top also stays above a full-screen slide show.
    AboveFullScreen above;
    return RunTimer();
}
