#pragma once

// Tells the forms what only the X server says of their windows (FormWindows.h): a form's window
// destroyed from outside. Listens while it lives; the Linux entry point makes it once the
// application object exists. Elsewhere than on X11 it hears nothing.

#include <QAbstractNativeEventFilter>

class FormWindowsOnX11 : public QAbstractNativeEventFilter {
  public:
    FormWindowsOnX11();
    ~FormWindowsOnX11() override;
    FormWindowsOnX11(const FormWindowsOnX11&) = delete;
    FormWindowsOnX11& operator=(const FormWindowsOnX11&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};
