#include "NativeTimer.h"

#include "Native.h"

#include <functional>
#include <map>
#include <utility>

namespace {

// The ticker's wake-ups are WM_TIMER messages of one hidden window: they come through every
// message loop, the modal ones of the dialog, the menu and the error box included, so the count
// goes on while any of them is open.
class NativeWake : public TNativeComponent {
  public:
    NativeWake(std::function<void()> wake, UINT_PTR id) : Wake(std::move(wake)), Id(id) {}
    ~NativeWake() override;

    std::function<void()> Wake;
    const UINT_PTR Id;
    bool Armed = false;
};

std::map<UINT_PTR, NativeWake*>& Wakes() {
    static std::map<UINT_PTR, NativeWake*> wakes;
    return wakes;
}

LRESULT CALLBACK WakeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    KillTimer(window, wParam); // one-shot
    // A message may still come for a timer that was stopped or deleted meanwhile.
    const auto found = Wakes().find(wParam);
    if (found != Wakes().end() && found->second->Armed) {
        found->second->Armed = false;
        found->second->Wake();
    }
    return 0;
}

HWND WakeWindow() {
    static const HWND window = MakeMessageWindow(L"DefenceTimerTicker", &WakeProcedure);
    return window;
}

NativeWake::~NativeWake() {
    KillTimer(WakeWindow(), Id);
    Wakes().erase(Id);
}

// Interrupt time counts on while the machine sleeps or hibernates ("biased" interrupt time);
// QueryInterruptTimePrecise reads it to a fraction of a microsecond, but only from Windows 10 on.
// Before that, GetTickCount64 reads the same count to the system's clock tick (10 to 16 ms),
// and also includes time spent in sleep or hibernation. (QueryUnbiasedInterruptTime would not do:
// it leaves out sleep and hibernation, so a count would fall behind across a suspend; and
// QueryPerformanceCounter promises nothing about sleep.)
using QueryInterruptTimeFunction = VOID(WINAPI*)(PULONGLONG);
QueryInterruptTimeFunction PreciseInterruptTime() {
    static const auto function = [] {
        HMODULE library = GetModuleHandleW(L"kernelbase.dll");
        return library == nullptr
                   ? nullptr
                   : reinterpret_cast<QueryInterruptTimeFunction>(reinterpret_cast<void*>(
                         GetProcAddress(library, "QueryInterruptTimePrecise")));
    }();
    return function;
}

} // namespace

TickSchedule::Duration SuspendCountingClock() {
    if (const QueryInterruptTimeFunction precise = PreciseInterruptTime()) {
        ULONGLONG hundredsOfNanoseconds = 0;
        precise(&hundredsOfNanoseconds);
        return std::chrono::nanoseconds(hundredsOfNanoseconds * 100);
    }
    return std::chrono::milliseconds(GetTickCount64());
}

TNativePtr CreateTimerWake(std::string_view, std::function<void()> wakeUp) {
    static UINT_PTR lastId = 0;
    auto* wake = new NativeWake(std::move(wakeUp), ++lastId);
    Wakes().emplace(wake->Id, wake);
    return TNativePtr(wake);
}

void ArmTimerWake(TNativeComponent& native, std::chrono::milliseconds wait) {
    auto& wake = static_cast<NativeWake&>(native);
    // SetTimer waits at least USER_TIMER_MINIMUM (10 ms) and wakes at the system's clock tick;
    // a wake-up before the period's end is armed again by the ticker for the rest.
    const auto milliseconds = static_cast<UINT>(std::max<std::int64_t>(wait.count(), 0));
    wake.Armed = SetTimer(WakeWindow(), wake.Id, milliseconds, nullptr) != 0;
}

void StopTimerWake(TNativeComponent& native) {
    auto& wake = static_cast<NativeWake&>(native);
    KillTimer(WakeWindow(), wake.Id);
    wake.Armed = false;
}

TimerWakeMessage TimerWakeOf(const TNativeComponent& native) {
    return {WakeWindow(), static_cast<const NativeWake&>(native).Id};
}

bool TimerWakeArmed(const TNativeComponent& native) {
    return static_cast<const NativeWake&>(native).Armed;
}
