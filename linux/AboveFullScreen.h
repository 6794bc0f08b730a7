#pragma once

// Keeps an always-on-top window visible above a full-screen slide show, on X11 and on XWayland.
// The decisions are the core's (AboveCore.h: a state machine, one row per desktop in
// AboveDesktops.h); this side only turns X events into events with facts, carries out the
// actions the core decides on, and wakes it when it asks. It goes on past 取消置顶 for as long as
// the core still has something to do (the keyboard back to the slides), then ends.
// With DEFENCE_TIMER_ABOVE_TRACE naming a file, each event with its facts and each decision is
// appended there, one line each (AboveTrace.h). Elsewhere (a native Wayland platform) it does
// nothing. The Linux entry point makes it the Qt forms' stay-on-top companion.

#include "StayOnTop.h"

#include <QPointer>

#include <memory>

class QWindow;
class AboveSession;

class AboveFullScreen : public StayOnTopCompanion {
  public:
    // Starts keeping a shown top-level window above the slides; null unless the platform is X11.
    static std::unique_ptr<AboveFullScreen> Start(QWindow* window);
    // The window is no longer kept on top (or no longer shown): whatever was changed is undone.
    ~AboveFullScreen() override;
    AboveFullScreen(const AboveFullScreen&) = delete;
    AboveFullScreen& operator=(const AboveFullScreen&) = delete;

  private:
    AboveFullScreen(AboveSession* session, QWindow* window);
    QPointer<AboveSession> session_;
    QPointer<QWindow> window_;
};
