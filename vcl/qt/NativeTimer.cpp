#include "NativeTimer.h"

#include "QtNative.h"
#include "Text.h"

#include <QTimer>

#include <ctime>

// Linux's CLOCK_BOOTTIME counts on while the machine is suspended; CLOCK_MONOTONIC stops.
TickSchedule::Duration SuspendCountingClock() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TNativePtr CreateTimerWake(std::string_view name, std::function<void()> onWake) {
    auto* wake = new QTimer;
    wake->setObjectName(ToQString(name));
    // The coarse default may move a wake-up by 5 %; a defence is timed to the second.
    wake->setTimerType(Qt::PreciseTimer);
    wake->setSingleShot(true);
    QObject::connect(wake, &QTimer::timeout, wake, std::move(onWake));
    return MakeNative(wake);
}

namespace {
QTimer& WakeOf(const TNativeComponent& wake) {
    return *static_cast<QTimer*>(wake.Object());
}
} // namespace

void ArmTimerWake(TNativeComponent& wake, std::chrono::milliseconds wait) {
    WakeOf(wake).start(static_cast<int>(wait.count()));
}

void StopTimerWake(TNativeComponent& wake) {
    WakeOf(wake).stop();
}

bool TimerWakeArmed(const TNativeComponent& wake) {
    return WakeOf(wake).isActive();
}
