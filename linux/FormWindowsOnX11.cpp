#include "FormWindowsOnX11.h"

#include "FormWindows.h"

#include <QByteArray>
#include <QCoreApplication>

#include <xcb/xcb.h>

FormWindowsOnX11::FormWindowsOnX11() {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FormWindowsOnX11::~FormWindowsOnX11() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
}

bool FormWindowsOnX11::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
        // As the window itself hears of it; its parent (the root, when it has no frame) may too.
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroyed->event == destroyed->window) {
            FormWindowDestroyed(destroyed->window);
        }
    }
    return false; // the toolkit handles it as well
}
