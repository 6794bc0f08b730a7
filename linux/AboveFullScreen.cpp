#include "AboveFullScreen.h"

#include "AboveCore.h"
#include "AboveTrace.h"
#include "Platform.h"
#include "XServer.h"
#include "XWaylandRoutes.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Milliseconds on the steady clock since the first call: small numbers in the traces.
Millis Now() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

} // namespace

// Keeps one window above the slides: reads facts for the core, carries out its actions. Lives
// while the window is kept on top, and after that until the core is done; its owner ends it.
class AboveSession : public QObject, public QAbstractNativeEventFilter {
  public:
    AboveSession(xcb_connection_t* connection, std::uint32_t window, std::uint32_t root,
                 std::function<void(AboveSession*)> whenDone);
    ~AboveSession() override;
    AboveSession(const AboveSession&) = delete;
    AboveSession& operator=(const AboveSession&) = delete;

    std::uint32_t Window() const { return window_; }
    void KeepOnTop(QWindow* window, bool on);
    bool Done() const { return core_.Done(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Handle(const Event& event);
    Facts ReadFacts();
    void Carry(const Action& action);
    std::string WindowManagerName();
    bool IsOurs(std::uint32_t window) const;
    void AskForState(std::uint32_t action, std::uint32_t state);
    XWaylandRoutes& Routes();

    xcb_connection_t* connection_;
    QPointer<QWindow> qwindow_; // for the presenter's clicks
    std::uint32_t window_;
    std::uint32_t root_;
    const Atoms& atoms_;
    std::function<void(AboveSession*)> whenDone_; // the owner's, to end it
    std::uint32_t rootMaskAdded_ = 0;
    std::uint32_t typeBeforeUtility_ = 0;
    AboveCore core_;
    QTimer wake_;
    TraceFile trace_;
    std::unique_ptr<XWaylandRoutes> routes_; // made when first needed
};

namespace {

std::string TraceAbout(std::uint32_t window) {
    char about[64];
    std::snprintf(about, sizeof about, "process %d, timer 0x%x", static_cast<int>(getpid()),
                  window);
    return about;
}

} // namespace

AboveSession::AboveSession(xcb_connection_t* connection, std::uint32_t window, std::uint32_t root,
                           std::function<void(AboveSession*)> whenDone)
    : connection_(connection), window_(window), root_(root), atoms_(AtomsOf(connection)),
      whenDone_(std::move(whenDone)), trace_(TraceAbout(window)) {
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_, &QTimer::timeout, this, [this] { Handle({.kind = EventKind::Wake}); });

    // The window manager announces the active window on the root window, and the X server tells
    // of every restacking of its children (the windows' frames) there. The toolkit listens to
    // some of that already; listen to the rest without taking its events away.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, root_), nullptr);
    if (attributes != nullptr) {
        rootMaskAdded_ = (XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY) &
                         ~attributes->your_event_mask;
        if (rootMaskAdded_ != 0) {
            const std::uint32_t mask = attributes->your_event_mask | rootMaskAdded_;
            xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        }
    }
    std::free(attributes);
    QCoreApplication::instance()->installNativeEventFilter(this);
    Handle({.kind = EventKind::WindowManager,
            .desktop = GuessDesktop(WindowManagerName(), IsWaylandSession())});
}

AboveSession::~AboveSession() {
    // Gone with the application: nothing left to undo on the server.
    if (QCoreApplication::instance() == nullptr || QCoreApplication::closingDown()) {
        return;
    }
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (rootMaskAdded_ != 0) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, root_), nullptr);
        if (attributes != nullptr) {
            const std::uint32_t mask = attributes->your_event_mask & ~rootMaskAdded_;
            xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        }
        std::free(attributes);
    }
    xcb_flush(connection_);
}

void AboveSession::KeepOnTop(QWindow* window, bool on) {
    if (on && window != qwindow_) {
        if (qwindow_ != nullptr) {
            qwindow_->removeEventFilter(this);
        }
        qwindow_ = window;
        qwindow_->installEventFilter(this);
    }
    Handle({.kind = on ? EventKind::Start : EventKind::Stop});
}

bool AboveSession::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        Handle({.kind = EventKind::Pressed});
    }
    return false;
}

void AboveSession::Handle(const Event& event) {
    const Facts facts = ReadFacts();
    const Decision decision = core_.On(event, facts);
    trace_.Write(event, facts, decision);
    for (const Action& action : decision.actions) {
        Carry(action);
    }
    xcb_flush(connection_);
    if (decision.wakeAt) {
        wake_.start(static_cast<int>(std::max<Millis>(0, *decision.wakeAt - Now())));
    } else {
        wake_.stop();
    }
    if (core_.Done()) {
        whenDone_(this);
    }
}

Facts AboveSession::ReadFacts() {
    Facts facts;
    facts.now = Now();
    const auto activeCookie = AskProperty(connection_, root_, atoms_.activeWindow, XCB_ATOM_WINDOW);
    const auto currentCookie =
        AskProperty(connection_, root_, atoms_.currentDesktop, XCB_ATOM_CARDINAL);
    const auto stateCookie = AskProperty(connection_, window_, atoms_.wmState, XCB_ATOM_ATOM);
    const auto icccmCookie =
        AskProperty(connection_, window_, atoms_.icccmState, atoms_.icccmState);
    const auto desktopCookie =
        AskProperty(connection_, window_, atoms_.wmDesktop, XCB_ATOM_CARDINAL);
    const auto linkCookie =
        AskProperty(connection_, window_, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    const auto typeCookie = AskProperty(connection_, window_, atoms_.wmWindowType, XCB_ATOM_ATOM);
    const auto attributesCookie = xcb_get_window_attributes(connection_, window_);

    facts.active = PropertyValue(connection_, activeCookie, XCB_ATOM_WINDOW).value_or(0);
    facts.activeIsOurs = facts.active != 0 && IsOurs(facts.active);
    facts.activeIsTimer = facts.active == window_;
    const QWindowList ours = QGuiApplication::topLevelWindows();
    facts.menuOrDialogOpen = QGuiApplication::modalWindow() != nullptr ||
                             std::any_of(ours.cbegin(), ours.cend(), [](const QWindow* window) {
                                 return window->type() == Qt::Popup && window->isVisible();
                             });

    // The other programs' windows: the active one and those the core keeps an eye on.
    std::vector<WindowId> windows = core_.WindowsOfInterest();
    if (facts.active != 0 && !facts.activeIsOurs &&
        std::find(windows.begin(), windows.end(), facts.active) == windows.end()) {
        windows.insert(windows.begin(), facts.active);
    }
    struct Asked {
        xcb_get_property_cookie_t state;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Asked> asked;
    for (const WindowId window : windows) {
        asked.push_back({AskProperty(connection_, window, atoms_.wmState, XCB_ATOM_ATOM),
                         xcb_get_window_attributes(connection_, window)});
    }

    TimerFacts& timer = facts.timer;
    const Values states = PropertyValues(connection_, stateCookie, XCB_ATOM_ATOM);
    timer.hidden = Contains(states, atoms_.wmStateHidden);
    timer.above = Contains(states, atoms_.wmStateAbove);
    timer.iconic = PropertyValue(connection_, icccmCookie, atoms_.icccmState) == IconicState;
    timer.desktop =
        PropertyValue(connection_, desktopCookie, XCB_ATOM_CARDINAL).value_or(AllDesktops);
    timer.currentDesktop =
        PropertyValue(connection_, currentCookie, XCB_ATOM_CARDINAL).value_or(AllDesktops);
    timer.linkedTo = PropertyValue(connection_, linkCookie, XCB_ATOM_WINDOW).value_or(0);
    timer.utility =
        PropertyValue(connection_, typeCookie, XCB_ATOM_ATOM) == atoms_.wmWindowTypeUtility;
    timer.viewable = Viewable(connection_, attributesCookie);

    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Values windowStates = PropertyValues(connection_, asked[i].state, XCB_ATOM_ATOM);
        facts.windows.push_back({.id = windows[i],
                                 .fullScreen = Contains(windowStates, atoms_.wmStateFullScreen),
                                 .hidden = Contains(windowStates, atoms_.wmStateHidden),
                                 .viewable = Viewable(connection_, asked[i].attributes)});
    }

    // Judged by the X server's stacking of the root's children (the frames), bottom first: some
    // window managers' own stacking list says the timer is on top while the server draws the
    // slides over it.
    if (core_.NeedsStacking() && !facts.windows.empty()) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (tree != nullptr) {
            const std::span<const std::uint32_t> frames(
                xcb_query_tree_children(tree),
                static_cast<std::size_t>(xcb_query_tree_children_length(tree)));
            const std::uint32_t timerFrame = TopLevel(connection_, root_, window_);
            for (WindowFacts& window : facts.windows) {
                window.coversTimer =
                    StackedAbove(frames, TopLevel(connection_, root_, window.id), timerFrame);
            }
            std::free(tree);
        }
    }
    return facts;
}

void AboveSession::Carry(const Action& action) {
    switch (action.kind) {
    case ActionKind::Watch:
        SelectEvents(connection_, action.window,
                     XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        break;
    case ActionKind::Unwatch:
        SelectEvents(connection_, action.window, 0);
        break;
    case ActionKind::Link:
        SetProperty(connection_, window_, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                    {action.window});
        break;
    case ActionKind::Unlink:
        xcb_delete_property(connection_, window_, XCB_ATOM_WM_TRANSIENT_FOR);
        break;
    case ActionKind::MarkUtility:
        if (typeBeforeUtility_ == 0) {
            const auto type = PropertyValue(
                connection_, AskProperty(connection_, window_, atoms_.wmWindowType, XCB_ATOM_ATOM),
                XCB_ATOM_ATOM);
            if (type != atoms_.wmWindowTypeUtility) {
                typeBeforeUtility_ = type.value_or(0);
            }
        }
        SetProperty(connection_, window_, atoms_.wmWindowType, XCB_ATOM_ATOM,
                    {atoms_.wmWindowTypeUtility});
        break;
    case ActionKind::RestoreType:
        if (typeBeforeUtility_ != 0) {
            SetProperty(connection_, window_, atoms_.wmWindowType, XCB_ATOM_ATOM,
                        {typeBeforeUtility_});
            typeBeforeUtility_ = 0;
        }
        break;
    case ActionKind::Raise: {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        break;
    }
    case ActionKind::AskAbove:
        AskForState(StateAdd, atoms_.wmStateAbove);
        break;
    case ActionKind::DropAbove:
        AskForState(StateRemove, atoms_.wmStateAbove);
        break;
    case ActionKind::MoveToDesktop:
        SendToRoot(connection_, root_, window_, atoms_.wmDesktop,
                   {action.desktop, SourcePager, 0, 0});
        break;
    case ActionKind::Unminimise:
        // Some leave a window minimised along with another half so, unmapped but not marked:
        // asked to minimise it first, they mark it; mapping it then brings it back where it was.
        SendToRoot(connection_, root_, window_, atoms_.icccmChangeState, {IconicState, 0, 0, 0});
        xcb_map_window(connection_, window_);
        AskForState(StateRemove, atoms_.wmStateHidden);
        break;
    case ActionKind::Activate:
        SendToRoot(connection_, root_, action.window, atoms_.activeWindow,
                   {SourcePager, XCB_CURRENT_TIME, window_, 0});
        break;
    case ActionKind::MapUnfocused:
        // The toolkit writes the user time when it maps the window, the one it knows or, asked
        // so, 0; asked only for this map: shown again later, the timer takes the keyboard as
        // any window does.
        if (qwindow_ != nullptr && !qwindow_->isVisible()) {
            qwindow_->setProperty("_q_showWithoutActivating", true);
            QMetaObject::invokeMethod(
                qwindow_,
                [window = qwindow_] {
                    if (window != nullptr) {
                        window->setProperty("_q_showWithoutActivating", QVariant());
                    }
                },
                Qt::QueuedConnection);
        }
        break;
    case ActionKind::EnterOnScreenDisplay:
        Routes().EnterOnScreenDisplay();
        break;
    case ActionKind::LeaveOnScreenDisplay:
        Routes().LeaveOnScreenDisplay();
        break;
    case ActionKind::EnterNoFocus:
        Routes().EnterNoFocus();
        break;
    case ActionKind::LeaveNoFocus:
        Routes().LeaveNoFocus();
        break;
    case ActionKind::EnterUnmanaged:
        Routes().EnterUnmanaged();
        break;
    case ActionKind::LeaveUnmanaged:
        Routes().LeaveUnmanaged();
        break;
    }
}

XWaylandRoutes& AboveSession::Routes() {
    if (!routes_) {
        routes_ = std::make_unique<XWaylandRoutes>(connection_, qwindow_);
    }
    return *routes_;
}

bool AboveSession::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (changed->window == root_) {
            if (changed->atom == atoms_.supportingWmCheck) {
                Handle({.kind = EventKind::WindowManager,
                        .desktop = GuessDesktop(WindowManagerName(), IsWaylandSession())});
            } else if (changed->atom == atoms_.activeWindow) {
                // The window named active is watched before its state is read, so that no
                // change in between goes unnoticed (the core watches what is named, not ours).
                const auto active = PropertyValue(
                    connection_,
                    AskProperty(connection_, root_, atoms_.activeWindow, XCB_ATOM_WINDOW),
                    XCB_ATOM_WINDOW);
                if (active.value_or(0) != 0 && !IsOurs(*active)) {
                    SelectEvents(connection_, *active,
                                 XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
                }
                Handle({.kind = EventKind::ActiveChanged});
            }
        } else if (changed->window == window_) {
            if (changed->atom == atoms_.wmState || changed->atom == atoms_.icccmState ||
                changed->atom == atoms_.wmDesktop) {
                Handle({.kind = EventKind::TimerState});
            } else if (changed->atom == XCB_ATOM_WM_TRANSIENT_FOR ||
                       changed->atom == atoms_.wmWindowType) {
                Handle({.kind = EventKind::TimerLink});
            }
        } else if (changed->atom == atoms_.wmState && core_.Watches(changed->window)) {
            Handle({.kind = EventKind::ActiveState, .window = changed->window});
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // A frame restacked: whether the slides cover the timer is seen in the server's order.
        // Any frame's notice is a reason to look: of the notices that arrive together, the
        // toolkit hands on only the last, whichever frame that one is about.
        const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configured->event == root_ && core_.WantsRestacks()) {
            Handle({.kind = EventKind::Restacked});
        }
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* unmapped = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (unmapped->window == window_) {
            Handle({.kind = EventKind::TimerState});
        } else if (unmapped->window == unmapped->event &&
                   CreatedHere(connection_, unmapped->window)) {
            Handle({.kind = EventKind::PopupClosed}); // the timer's menu or dialog
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (core_.Watches(destroyed->window)) {
            Handle({.kind = EventKind::Destroyed, .window = destroyed->window});
        }
        break;
    }
    default:
        break;
    }
    return false;
}

std::string AboveSession::WindowManagerName() {
    const auto check = PropertyValue(
        connection_, AskProperty(connection_, root_, atoms_.supportingWmCheck, XCB_ATOM_WINDOW),
        XCB_ATOM_WINDOW);
    if (!check) {
        return "";
    }
    return PropertyBytes(connection_,
                         AskProperty(connection_, *check, atoms_.wmName, atoms_.utf8String),
                         atoms_.utf8String);
}

bool AboveSession::IsOurs(std::uint32_t window) const {
    for (QWindow* ours : QGuiApplication::allWindows()) {
        if (ours->handle() != nullptr && static_cast<std::uint32_t>(ours->winId()) == window) {
            return true;
        }
    }
    return false;
}

void AboveSession::AskForState(std::uint32_t action, std::uint32_t state) {
    SendToRoot(connection_, root_, window_, atoms_.wmState,
               {action, state, 0, 1}); // 1: asked by an application
}

namespace {

// While it lives, its window is kept above the slides.
class KeptAbove : public StayOnTopCompanion {
  public:
    KeptAbove(AboveSession* session, QWindow* window) : session_(session), window_(window) {
        session_->KeepOnTop(window, true);
    }
    // The window is no longer kept on top (or no longer shown): whatever was changed is undone.
    ~KeptAbove() override {
        if (session_ != nullptr) {
            session_->KeepOnTop(window_, false);
        }
    }
    KeptAbove(const KeptAbove&) = delete;
    KeptAbove& operator=(const KeptAbove&) = delete;

  private:
    QPointer<AboveSession> session_; // ended by its owner with the program
    QPointer<QWindow> window_;
};

} // namespace

AboveFullScreen::AboveFullScreen() {
    SetStayOnTopCompanion([this](QWindow* window) { return KeepAbove(window); });
    // Ended with the program, while the connection is still there to undo what was changed.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                     [this] { sessions_.clear(); });
}

AboveFullScreen::~AboveFullScreen() {
    SetStayOnTopCompanion({});
}

std::unique_ptr<StayOnTopCompanion> AboveFullScreen::KeepAbove(QWindow* window) {
    if (window == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return nullptr;
    }
    // Still handing the keyboard back after the window was last kept on top: the same session.
    const auto id = static_cast<std::uint32_t>(window->winId());
    const auto found =
        std::find_if(sessions_.begin(), sessions_.end(),
                     [id](const std::unique_ptr<AboveSession>& s) { return s->Window() == id; });
    AboveSession* session = found != sessions_.end() ? found->get() : nullptr;
    if (session == nullptr) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
        if (geometry == nullptr) {
            return nullptr;
        }
        const std::uint32_t root = geometry->root;
        std::free(geometry);
        sessions_.push_back(std::make_unique<AboveSession>(
            connection, id, root, [this](AboveSession* done) { EndWhenDone(done); }));
        session = sessions_.back().get();
    }
    return std::make_unique<KeptAbove>(session, window);
}

// Once the window is no longer kept on top and the core has nothing left to do; later, after
// whatever is delivering the event that got it there.
void AboveFullScreen::EndWhenDone(AboveSession* done) {
    QTimer::singleShot(0, this, [this, session = QPointer<AboveSession>(done)] {
        if (session != nullptr && session->Done()) {
            std::erase_if(sessions_, [&session](const std::unique_ptr<AboveSession>& s) {
                return s.get() == session;
            });
        }
    });
}
