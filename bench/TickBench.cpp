// Times the countdown window's own ticker at its real one-second period: the program's forms are
// created and shown as at start-up, and every OnTimer is stamped on the ticker's clock on its way
// to the form's handler.
//
// Usage: tick_bench [N]   (N ticks, 60 by default). Prints one line of key=value figures.

#include "ExtCtrls.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Ms = std::chrono::duration<double, std::milli>;

double ToMs(TickSchedule::Duration d) {
    return Ms(d).count();
}

} // namespace

int main(int argc, char* argv[]) {
    const int n = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);

    std::vector<TickSchedule::Duration> stamps;
    stamps.reserve(static_cast<std::size_t>(n) + 8);
    TickSchedule::Duration start{};
    TickSchedule::Duration end{};
    const auto handler = Form1->Timer1->OnTimer;
    bool measuring = false;
    Form1->Timer1->OnTimer = [&] {
        if (!measuring) {
            handler();
            return;
        }
        stamps.push_back(TTimer::BootTime());
        // Keep the count from reaching 00 : 00 however long the run, without touching the ticker.
        if (Form1->Countdown.Remaining < 3) {
            Form1->Countdown.Arm(10, 59);
        }
        handler();
        if (stamps.size() == static_cast<std::size_t>(n)) {
            // Watch one more period and a half: a doubled or lost tick shows in the count.
            QTimer::singleShot(1500, [&] {
                end = TTimer::BootTime();
                QApplication::quit();
            });
        }
    };
    // Once the window is up and settled, a fresh run of the ticker, as "重新计时" starts one.
    QTimer::singleShot(1500, [&] {
        Form1->Timer1->SetEnabled(false);
        Form1->Countdown.Arm(10, 59);
        measuring = true;
        start = TTimer::BootTime();
        Form1->Timer1->SetEnabled(true);
    });
    Application->Run();

    const int count = static_cast<int>(stamps.size());
    if (count < n) {
        std::fprintf(stderr, "tick_bench: ended after %d of %d ticks\n", count, n);
        return 1;
    }
    const double period = 1000.0;
    double worst = -1e9;
    double earliest = 1e9;
    int outside = 0; // ticks that did not land in their own period
    for (int k = 1; k <= std::min(count, n); ++k) {
        const double late = ToMs(stamps[k - 1] - start) - k * period;
        worst = std::max(worst, late);
        earliest = std::min(earliest, late);
        if (late < 0 || late >= period) {
            ++outside;
        }
    }
    const auto lateAt = [&](int k) { return ToMs(stamps[k - 1] - start) - k * period; };
    // Least-squares slope of lateness over the tick number: a clock running off would show here.
    double sk = 0, sl = 0, skk = 0, skl = 0;
    for (int k = 1; k <= n; ++k) {
        const double l = lateAt(k);
        sk += k;
        sl += l;
        skk += double(k) * k;
        skl += k * l;
    }
    const double slope = (n * skl - sk * sl) / (n * skk - sk * sk);
    const auto expected = static_cast<long>(ToMs(end - start) / period);
    const long lost = std::max(0L, expected - count);
    const long doubled = std::max(0L, count - expected);
    std::printf("ticks=%d expected=%ld lost=%ld doubled=%ld outside=%d mean_period_ms=%.3f "
                "first_late_ms=%.3f worst_late_ms=%.3f min_late_ms=%.3f drift_half_ms=%.3f "
                "drift_ms=%.3f slope_us_per_tick=%.3f\n",
                count, expected, lost, doubled, outside,
                ToMs(stamps[n - 1] - stamps[0]) / (n - 1), lateAt(1), worst, earliest,
                lateAt(n / 2), lateAt(n), slope * 1000.0);
    return 0;
}
