// The program's start-up as the entry point does it, up to its first frame, and no further: for
// counting the instructions start-up takes (bench/run.sh runs it under callgrind), a figure that
// other work on the machine does not move.

#include "QtNative.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->Title = "答辩计时用";
    Form1->Show();
    NativeAs<QWidget>(Form1)->repaint();
    QApplication::processEvents();
    return 0;
}
