#include "XWaylandRoutes.h"

#include "XServer.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

XWaylandRoutes::XWaylandRoutes(xcb_connection_t* connection, QWindow* timer)
    : connection_(connection), atoms_(AtomsOf(connection)), timer_(timer) {}

// Ended with the session (the program quitting, or nothing left to do after 取消置顶): the route
// was left already, or the window goes with the program.
XWaylandRoutes::~XWaylandRoutes() {
    SetOn(On::Managed);
}

// The toolkit writes the window's type again whenever its flags change: the type is written after.
void XWaylandRoutes::EnterOnScreenDisplay() {
    if (timer_ == nullptr) {
        return;
    }
    timer_->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    // A compositor without the on-screen display type takes the next one.
    SetTypes({atoms_.wmWindowTypeOnScreenDisplay, atoms_.wmWindowTypeNormal});
    SetOn(On::OnScreenDisplay);
    if (!timer_->isExposed()) {
        MapPainted();
    }
}

// The first picture XWayland hands KWin is the window as the X server mapped it, before the
// toolkit's painting, which XWayland hands on only once KWin has shown that one (a second or more
// on a busy machine): with no background of its own, black. The count is painted here before it
// is mapped, as the window's background, which the X server draws as it maps it; dropped once the
// toolkit paints, so that no later exposure shows a stale count.
void XWaylandRoutes::MapPainted() {
    QWidget* form = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == timer_) {
            form = widget;
        }
    }
    const auto window = static_cast<std::uint32_t>(timer_->winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (form == nullptr || geometry == nullptr) {
        std::free(geometry);
        return;
    }
    const QImage face = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // 32 bits a pixel, blue first in memory: as an X server of that byte order takes depth 24.
    if (geometry->depth == 24 && face.width() == geometry->width &&
        face.height() == geometry->height &&
        xcb_get_setup(connection_)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) {
        background_ = xcb_generate_id(connection_);
        xcb_create_pixmap(connection_, 24, background_, window, geometry->width, geometry->height);
        const std::uint32_t context = xcb_generate_id(connection_);
        xcb_create_gc(connection_, context, background_, 0, nullptr);
        for (int row = 0; row < face.height(); ++row) { // a row a request: within any limit
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, background_, context,
                          geometry->width, 1, 0, static_cast<std::int16_t>(row), 0, 24,
                          static_cast<std::uint32_t>(face.width() * 4), face.constScanLine(row));
        }
        xcb_free_gc(connection_, context);
        xcb_change_window_attributes(connection_, window, XCB_CW_BACK_PIXMAP, &background_);
    }
    std::free(geometry);
}

void XWaylandRoutes::DropBackground() {
    if (background_ == 0 || timer_ == nullptr) {
        return;
    }
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(connection_, static_cast<std::uint32_t>(timer_->winId()),
                                 XCB_CW_BACK_PIXMAP, &none);
    xcb_free_pixmap(connection_, background_);
    background_ = 0;
}

void XWaylandRoutes::LeaveOnScreenDisplay() {
    if (timer_ == nullptr) {
        return;
    }
    timer_->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    SetTypes({atoms_.wmWindowTypeNormal});
    SetOn(On::Managed);
    DropBackground();
}

// Still managed, with its title bar: only the focus is refused.
void XWaylandRoutes::EnterNoFocus() {
    if (timer_ == nullptr) {
        return;
    }
    timer_->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    SetOn(On::NoFocus);
}

// An ordinary window again, no longer "above", it is left where it was, over the slides, which
// kept the keyboard and cannot be raised from here (no X window): lowered under them instead.
void XWaylandRoutes::LeaveNoFocus() {
    if (timer_ == nullptr) {
        return;
    }
    timer_->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    SetOn(On::Managed);
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(connection_, static_cast<std::uint32_t>(timer_->winId()),
                         XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(connection_);
}

// Override-redirect is read by the compositor when the window is mapped: unmapped and mapped again.
void XWaylandRoutes::EnterUnmanaged() {
    if (timer_ == nullptr) {
        return;
    }
    timer_->setFlag(Qt::X11BypassWindowManagerHint, true);
    SetTypes({atoms_.wmWindowTypeNotification});
    SetOn(On::Unmanaged);
    Remap();
}

// Managed again: typed a utility window, which sway floats where it is instead of tiling it over
// the whole workspace, and mapped with a user time of 0, so that it takes no keyboard from the
// slides on its way.
void XWaylandRoutes::LeaveUnmanaged() {
    if (timer_ == nullptr) {
        return;
    }
    StopFollowing();
    timer_->setFlag(Qt::X11BypassWindowManagerHint, false);
    SetTypes({atoms_.wmWindowTypeUtility});
    SetUserTime(0);
    SetOn(On::Managed);
    Remap();
}

// Without a title bar (on an on-screen display, unmanaged) the timer moves itself when dragged,
// and the program's other windows are told of before they are shown; otherwise, neither.
void XWaylandRoutes::SetOn(On on) {
    const auto bare = [](On at) { return at == On::OnScreenDisplay || at == On::Unmanaged; };
    if (bare(on) != bare(on_)) {
        QCoreApplication* application = QGuiApplication::instance();
        if (bare(on)) {
            if (timer_ != nullptr) {
                timer_->installEventFilter(this);
            }
            if (application != nullptr) {
                application->installEventFilter(this);
            }
        } else {
            if (timer_ != nullptr) {
                timer_->removeEventFilter(this);
            }
            dragging_ = false;
            if (application != nullptr) {
                application->removeEventFilter(this);
                StopFollowing();
            } else {
                followers_.clear(); // gone with the application
            }
        }
    }
    on_ = on;
}

bool XWaylandRoutes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == timer_) {
        switch (event->type()) {
        case QEvent::Expose: // painted by the toolkit from now on
            DropBackground();
            break;
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                dragging_ = true;
                dragOffset_ = press->globalPosition().toPoint() - timer_->position();
            }
            break;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (dragging_ && (move->buttons() & Qt::LeftButton) != 0) {
                timer_->setPosition(move->globalPosition().toPoint() - dragOffset_);
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                dragging_ = false;
            }
            break;
        default:
            break;
        }
        return false;
    }
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr || on_ == On::Managed) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Show: // the program's own windows, told before they are mapped
        Follow(window);
        break;
    case QEvent::Expose: // on the screen: it can take the keyboard now
        if (on_ == On::Unmanaged && window->isExposed() &&
            std::find(followers_.begin(), followers_.end(), window) != followers_.end()) {
            TakeKeyboard(window);
        }
        break;
    case QEvent::Hide:
        // A list of the dialog's own took the keyboard while open and let it go as it closed.
        if (on_ == On::Unmanaged && window->type() == Qt::Popup) {
            TakeKeyboardBack();
        }
        break;
    case QEvent::FocusOut:
        // The X focus the dialog asked for when it opened was undone (see TakeKeyboard), and the
        // toolkit took that for the dialog losing the keyboard.
        if (on_ == On::Unmanaged && QGuiApplication::focusWindow() == nullptr &&
            std::find(followers_.begin(), followers_.end(), window) != followers_.end()) {
            TakeKeyboardBack();
        }
        break;
    default:
        break;
    }
    return false;
}

// A window of the program's own other than the timer and its menus (those are override-redirect
// already): shown as the timer is, or the slides would cover it. Typed by the toolkit (a dialog),
// it is given the keyboard when it maps and hands it back to the slides when it goes.
void XWaylandRoutes::Follow(QWindow* window) {
    if (window == timer_ || !window->isTopLevel() || window->type() == Qt::Popup ||
        window->type() == Qt::ToolTip || window->flags().testFlag(Qt::X11BypassWindowManagerHint)) {
        return;
    }
    if (on_ == On::OnScreenDisplay) {
        // Left transient for the timer, KWin would hand the keyboard back to it when the dialog
        // closes, which takes none; on its own the dialog, active, is above the slides anyway,
        // and once it closes KWin gives the keyboard back to the slides. The toolkit writes the
        // link as it maps the window: taken away after that.
        QMetaObject::invokeMethod(
            this,
            [this, window = QPointer<QWindow>(window)] {
                if (window != nullptr && window->handle() != nullptr) {
                    xcb_delete_property(connection_, static_cast<std::uint32_t>(window->winId()),
                                        XCB_ATOM_WM_TRANSIENT_FOR);
                    xcb_flush(connection_);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    window->setFlag(Qt::X11BypassWindowManagerHint, true);
    followers_.emplace_back(window);
}

// wlroots gives the seat's keyboard to an unmanaged window when it maps (a dialog, unlike the
// timer's notification type), but keeps the X input focus where the compositor last put it:
// nowhere, while Wayland-native slides have it, and undoes the dialog's own request for it. The
// keys XWayland gets would go nowhere: held by the dialog, they reach it. The X server tells the
// toolkit nothing of a hold taken while the focus is nowhere, so the dialog is named the active
// window here (the caret, the focus frame). The X server lets the keys go as the dialog closes.
void XWaylandRoutes::TakeKeyboard(QWindow* window) {
    window->setKeyboardGrabEnabled(false); // a hold of its own, not one its list took over
    window->setKeyboardGrabEnabled(true);
    if (QGuiApplication::focusWindow() == nullptr) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == window) {
                QApplication::setActiveWindow(widget);
            }
        }
    }
}

// Later, unless a list or menu of the program's holds the keyboard now (it gives it back as it
// closes): to the dialogs still open.
void XWaylandRoutes::TakeKeyboardBack() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QWindowList ours = QGuiApplication::topLevelWindows();
            if (on_ != On::Unmanaged ||
                std::any_of(ours.cbegin(), ours.cend(), [](const QWindow* window) {
                    return window->type() == Qt::Popup && window->isVisible();
                })) {
                return;
            }
            for (const QPointer<QWindow>& follower : followers_) {
                if (follower != nullptr && follower->isExposed()) {
                    TakeKeyboard(follower);
                }
            }
        },
        Qt::QueuedConnection);
}

// Managed again the next time they are shown.
void XWaylandRoutes::StopFollowing() {
    for (const QPointer<QWindow>& window : followers_) {
        if (window != nullptr) {
            window->setFlag(Qt::X11BypassWindowManagerHint, false);
        }
    }
    followers_.clear();
}

void XWaylandRoutes::SetTypes(std::initializer_list<std::uint32_t> types) {
    SetProperty(connection_, static_cast<std::uint32_t>(timer_->winId()), atoms_.wmWindowType,
                XCB_ATOM_ATOM, Values(types));
}

void XWaylandRoutes::SetUserTime(std::uint32_t time) {
    SetProperty(connection_, static_cast<std::uint32_t>(timer_->winId()), atoms_.wmUserTime,
                XCB_ATOM_CARDINAL, {time});
}

// On the X server directly: hidden through the toolkit, the form would take itself for hidden and
// no longer be kept on top.
void XWaylandRoutes::Remap() {
    const auto window = static_cast<std::uint32_t>(timer_->winId());
    xcb_unmap_window(connection_, window);
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
}
