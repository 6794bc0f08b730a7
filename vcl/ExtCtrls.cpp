#include "ExtCtrls.h"

#include "TApplication.h"
#include "Text.h"

TTimer::TTimer(QObject* owner, std::string_view name, int interval, bool enabled) : QTimer(owner) {
    setObjectName(ToQString(name));
    // The coarse default may move a tick by 5 %; a defence is timed to the second.
    setTimerType(Qt::PreciseTimer);
    setInterval(interval);
    connect(this, &QTimer::timeout, this, [this] { CallHandler(OnTimer); });
    SetEnabled(enabled);
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled && !isActive()) {
        start();
    } else if (!enabled) {
        stop();
    }
}
