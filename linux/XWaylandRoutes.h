#pragma once

// The XWayland routes above a full-screen slide show (AboveDesktops.h), carried out on the
// timer's own X window while it is kept on top, and undone after:
// - no focus (GNOME on Wayland): "above" keeps it over the slides; it takes no focus, so the
//   slides keep the keyboard through its menu, and its dialog hands it back to them; undone, it
//   is lowered under the slides, which cannot be raised from here;
// - on-screen display (KWin on Wayland): it takes no focus and is typed an on-screen display, which
//   KWin stacks above the active full-screen window while the slides keep the keyboard; the
//   program's other windows shown meanwhile (the time dialog) are not left transient for it;
// - unmanaged (wlroots; Enlightenment on X11 too): override-redirect and typed a notification (no
//   focus), which wlroots and Enlightenment draw above full-screen windows; the program's other
//   windows shown meanwhile (the time dialog) are made override-redirect too, or they would open
//   under the slides, and hold the keyboard while open (wlroots gives them the seat's keys but
//   leaves the X focus with the slides).
// On the last two the compositor can no longer move it (no title bar, no move): while on either
// the timer moves itself when dragged with the left button.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

struct Atoms;

class XWaylandRoutes : public QObject {
  public:
    XWaylandRoutes(xcb_connection_t* connection, QWindow* timer);
    ~XWaylandRoutes() override;
    XWaylandRoutes(const XWaylandRoutes&) = delete;
    XWaylandRoutes& operator=(const XWaylandRoutes&) = delete;

    void EnterOnScreenDisplay();
    void LeaveOnScreenDisplay();
    void EnterNoFocus();
    void LeaveNoFocus();
    void EnterUnmanaged();
    void LeaveUnmanaged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class On { Managed, NoFocus, OnScreenDisplay, Unmanaged };

    void SetOn(On on);
    void SetTypes(std::initializer_list<std::uint32_t> types);
    void SetUserTime(std::uint32_t time);
    void Remap();
    void Follow(QWindow* window);
    void StopFollowing();
    void TakeKeyboard(QWindow* window);
    void TakeKeyboardBack();
    void MapPainted();
    void DropBackground();

    xcb_connection_t* connection_;
    const Atoms& atoms_;
    QPointer<QWindow> timer_;
    On on_ = On::Managed;
    std::uint32_t background_ = 0; // the count painted before the timer is mapped
    bool dragging_ = false;
    QPoint dragOffset_;                        // from the timer's corner to the pointer
    std::vector<QPointer<QWindow>> followers_; // made override-redirect along with the timer
};
