#pragma once

// Keeps the program's windows that are kept on top visible above a full-screen slide show, on X11
// and on XWayland. The decisions are the core's (AboveCore.h: a state machine, one row per desktop
// in AboveDesktops.h); this side only turns X events into events with facts, carries out the
// actions the core decides on, and wakes it when it asks. For a window it goes on past 取消置顶 for
// as long as the core still has something to do (the keyboard back to the slides), then ends.
// With DEFENCE_TIMER_ABOVE_TRACE naming a file, each event with its facts and each decision is
// appended there, one line each (AboveTrace.h). Elsewhere (a native Wayland platform) it does
// nothing.

#include "StayOnTop.h"

#include <QObject>

#include <memory>
#include <vector>

class QWindow;
class AboveSession;

// The Qt forms' stay-on-top companion while it lives; made by the Linux entry point once the
// application object exists, and ended before it.
class AboveFullScreen : public QObject {
  public:
    AboveFullScreen();
    ~AboveFullScreen() override;
    AboveFullScreen(const AboveFullScreen&) = delete;
    AboveFullScreen& operator=(const AboveFullScreen&) = delete;

    // Keeps a shown top-level window above the slides while the companion lives; null unless the
    // platform is X11.
    std::unique_ptr<StayOnTopCompanion> KeepAbove(QWindow* window);

  private:
    void EndWhenDone(AboveSession* session);

    // One for each window kept on top, or still handing the keyboard back after.
    std::vector<std::unique_ptr<AboveSession>> sessions_;
};
