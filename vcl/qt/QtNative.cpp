#include "QtNative.h"

#include "NativeIdle.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

// A zero timer runs once the event loop has handled what waits now: after the frame went out.
void RunWhenIdle(std::function<void()> step) {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(step));
}

QWidget* ParentWidgetOf(const TComponent* owner) {
    for (; owner != nullptr; owner = owner->Owner()) {
        if (auto* widget = NativeAs<QWidget>(owner)) {
            return widget;
        }
    }
    return nullptr;
}
