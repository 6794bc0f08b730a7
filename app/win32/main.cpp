// The Windows program's entry point: the same start-up as on Linux, without any desktop to prepare.

#include "Startup.h"
#include "Vcl.h"

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    return RunTimer();
}
