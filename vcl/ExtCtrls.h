#pragma once

#include <QTimer>

#include <functional>
#include <string_view>

// The ticker. Switching it on starts a fresh period; switching it on while it runs changes
// nothing, so the running second is not stretched; switching it off stops it at once.
class TTimer : public QTimer {
  public:
    TTimer(QObject* owner, std::string_view name, int interval = 1000, bool enabled = true);

    std::function<void()> OnTimer;
    void SetEnabled(bool enabled);
    bool Enabled() const { return isActive(); }
    void SetInterval(int milliseconds) { setInterval(milliseconds); }
    int Interval() const { return interval(); }
};
