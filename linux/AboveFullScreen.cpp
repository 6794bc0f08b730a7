#include "AboveFullScreen.h"

#include "AboveCore.h"
#include "AboveTrace.h"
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
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using Values = std::vector<std::uint32_t>;

// The actions of a _NET_WM_STATE request.
constexpr std::uint32_t StateRemove = 0;
constexpr std::uint32_t StateAdd = 1;
// WM_STATE and WM_CHANGE_STATE: a minimised window.
constexpr std::uint32_t IconicState = 3;
// A request sent on the user's behalf, as a task bar sends it: window managers honour it.
constexpr std::uint32_t SourcePager = 2;

struct Atoms {
    std::uint32_t activeWindow = 0;
    std::uint32_t supportingWmCheck = 0;
    std::uint32_t wmName = 0;
    std::uint32_t utf8String = 0;
    std::uint32_t wmState = 0;
    std::uint32_t wmStateFullScreen = 0;
    std::uint32_t wmStateHidden = 0;
    std::uint32_t wmStateAbove = 0;
    std::uint32_t wmWindowType = 0;
    std::uint32_t wmWindowTypeUtility = 0;
    std::uint32_t icccmState = 0;
    std::uint32_t icccmChangeState = 0;
    std::uint32_t wmDesktop = 0;
    std::uint32_t currentDesktop = 0;
};

// All requests go out before the first reply is awaited: one round trip to the X server, not
// one per name, while the window is being shown.
Atoms InternAtoms(xcb_connection_t* connection) {
    constexpr std::array<std::string_view, 14> names{"_NET_ACTIVE_WINDOW",
                                                     "_NET_SUPPORTING_WM_CHECK",
                                                     "_NET_WM_NAME",
                                                     "UTF8_STRING",
                                                     "_NET_WM_STATE",
                                                     "_NET_WM_STATE_FULLSCREEN",
                                                     "_NET_WM_STATE_HIDDEN",
                                                     "_NET_WM_STATE_ABOVE",
                                                     "_NET_WM_WINDOW_TYPE",
                                                     "_NET_WM_WINDOW_TYPE_UTILITY",
                                                     "WM_STATE",
                                                     "WM_CHANGE_STATE",
                                                     "_NET_WM_DESKTOP",
                                                     "_NET_CURRENT_DESKTOP"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names[i].size()),
                                     names[i].data());
    }
    std::array<std::uint32_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply != nullptr ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return {.activeWindow = atoms[0],
            .supportingWmCheck = atoms[1],
            .wmName = atoms[2],
            .utf8String = atoms[3],
            .wmState = atoms[4],
            .wmStateFullScreen = atoms[5],
            .wmStateHidden = atoms[6],
            .wmStateAbove = atoms[7],
            .wmWindowType = atoms[8],
            .wmWindowTypeUtility = atoms[9],
            .icccmState = atoms[10],
            .icccmChangeState = atoms[11],
            .wmDesktop = atoms[12],
            .currentDesktop = atoms[13]};
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* connection, std::uint32_t window,
                                      std::uint32_t property, std::uint32_t type) {
    return xcb_get_property(connection, 0, window, property, type, 0, 4096);
}

// A property's bytes; empty when it or its window is gone (errors are expected here: the
// windows read belong to other programs and may vanish at any time).
std::string PropertyBytes(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                          std::uint32_t type) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    std::free(error);
    std::string bytes;
    if (reply != nullptr && reply->type == type) {
        // The length is in bytes already, whatever the format.
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
        bytes.assign(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return bytes;
}

Values PropertyValues(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                      std::uint32_t type) {
    const std::string bytes = PropertyBytes(connection, cookie, type);
    Values values(bytes.size() / sizeof(std::uint32_t));
    if (!values.empty()) { // an empty vector's data() may be null, which memcpy must not get
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(std::uint32_t));
    }
    return values;
}

std::optional<std::uint32_t> PropertyValue(xcb_connection_t* connection,
                                           xcb_get_property_cookie_t cookie, std::uint32_t type) {
    const Values values = PropertyValues(connection, cookie, type);
    return values.empty() ? std::nullopt : std::optional(values.front());
}

bool Contains(const Values& values, std::uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Whether the window and every window it is in are mapped; false when it is gone.
bool Viewable(xcb_connection_t* connection, xcb_get_window_attributes_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr; // another program's window may be gone
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, cookie, &error);
    std::free(error);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// Selects events on another program's window, which may be gone already.
void SelectEvents(xcb_connection_t* connection, std::uint32_t window, std::uint32_t mask) {
    const xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_discard_reply(connection, cookie.sequence);
}

bool WaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return (display != nullptr && *display != '\0') ||
           (session != nullptr && std::string_view(session) == "wayland");
}

// Milliseconds on the steady clock since the first call: small numbers in the traces.
Millis Now() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

} // namespace

// Keeps one window above the slides: reads facts for the core, carries out its actions. Lives
// while the window is kept on top, and after that until the core is done.
class AboveSession : public QObject, public QAbstractNativeEventFilter {
  public:
    AboveSession(xcb_connection_t* connection, std::uint32_t window, std::uint32_t root);
    ~AboveSession() override;
    AboveSession(const AboveSession&) = delete;
    AboveSession& operator=(const AboveSession&) = delete;

    static AboveSession* Of(std::uint32_t window);
    void KeepOnTop(QWindow* window, bool on);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Handle(const Event& event);
    Facts ReadFacts();
    void Carry(const Action& action);
    std::string WindowManagerName();
    bool IsOurs(std::uint32_t window) const;
    bool CreatedHere(std::uint32_t window) const;
    std::uint32_t TopLevel(std::uint32_t window) const;
    void AskForState(std::uint32_t action, std::uint32_t state);
    void SendToRoot(std::uint32_t window, std::uint32_t type, std::array<std::uint32_t, 4> data);
    void EndWhenDone();
    XWaylandRoutes& Routes();

    static std::vector<AboveSession*>& Live();

    xcb_connection_t* connection_;
    QPointer<QWindow> qwindow_; // for the presenter's clicks
    std::uint32_t window_;
    std::uint32_t root_;
    Atoms atoms_;
    std::uint32_t rootMaskAdded_ = 0;
    std::uint32_t typeBeforeUtility_ = 0;
    AboveCore core_;
    QTimer wake_;
    std::FILE* trace_ = nullptr;
    std::unique_ptr<XWaylandRoutes> routes_; // made when first needed
};

std::vector<AboveSession*>& AboveSession::Live() {
    static std::vector<AboveSession*> live;
    return live;
}

AboveSession* AboveSession::Of(std::uint32_t window) {
    for (AboveSession* session : Live()) {
        if (session->window_ == window) {
            return session;
        }
    }
    return nullptr;
}

AboveSession::AboveSession(xcb_connection_t* connection, std::uint32_t window, std::uint32_t root)
    : QObject(QCoreApplication::instance()), connection_(connection), window_(window), root_(root),
      atoms_(InternAtoms(connection)) {
    Live().push_back(this);
    if (const char* path = std::getenv("DEFENCE_TIMER_ABOVE_TRACE"); path != nullptr && *path) {
        trace_ = std::fopen(path, "ae");
        if (trace_ != nullptr) {
            std::setvbuf(trace_, nullptr, _IOLBF, 0);
            std::fprintf(trace_, "%s: process %d, timer 0x%x\n", SessionLine.data(),
                         static_cast<int>(getpid()), window_);
        }
    }
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_, &QTimer::timeout, this, [this] { Handle({.kind = EventKind::Wake}); });
    // Ended with the program, while the connection is still there to undo what was changed.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                     [this] { delete this; });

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
            .desktop = GuessDesktop(WindowManagerName(), WaylandSession())});
}

AboveSession::~AboveSession() {
    std::erase(Live(), this);
    if (trace_ != nullptr) {
        std::fclose(trace_);
    }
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
    if (trace_ != nullptr) {
        std::fprintf(trace_, "%s\n%s\n", FormatEvent(event, facts).c_str(),
                     FormatDecision(facts.now, decision).c_str());
    }
    for (const Action& action : decision.actions) {
        Carry(action);
    }
    xcb_flush(connection_);
    if (decision.wakeAt) {
        wake_.start(static_cast<int>(std::max<Millis>(0, *decision.wakeAt - Now())));
    } else {
        wake_.stop();
    }
    EndWhenDone();
}

// Once the window is no longer kept on top and the core has nothing left to do; later, after
// whatever is delivering the event that got it there.
void AboveSession::EndWhenDone() {
    if (core_.Done()) {
        QTimer::singleShot(0, this, [this] {
            if (core_.Done()) {
                delete this;
            }
        });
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
            const std::uint32_t timerFrame = TopLevel(window_);
            for (WindowFacts& window : facts.windows) {
                window.coversTimer = StackedAbove(frames, TopLevel(window.id), timerFrame);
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
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &action.window);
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
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms_.wmWindowType,
                            XCB_ATOM_ATOM, 32, 1, &atoms_.wmWindowTypeUtility);
        break;
    case ActionKind::RestoreType:
        if (typeBeforeUtility_ != 0) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms_.wmWindowType,
                                XCB_ATOM_ATOM, 32, 1, &typeBeforeUtility_);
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
        SendToRoot(window_, atoms_.wmDesktop, {action.desktop, SourcePager, 0, 0});
        break;
    case ActionKind::Unminimise:
        // Some leave a window minimised along with another half so, unmapped but not marked:
        // asked to minimise it first, they mark it; mapping it then brings it back where it was.
        SendToRoot(window_, atoms_.icccmChangeState, {IconicState, 0, 0, 0});
        xcb_map_window(connection_, window_);
        AskForState(StateRemove, atoms_.wmStateHidden);
        break;
    case ActionKind::Activate:
        SendToRoot(action.window, atoms_.activeWindow, {SourcePager, XCB_CURRENT_TIME, window_, 0});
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
                        .desktop = GuessDesktop(WindowManagerName(), WaylandSession())});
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
        } else if (unmapped->window == unmapped->event && CreatedHere(unmapped->window)) {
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

// A window of this connection (the toolkit's menus among them), by its resource id.
bool AboveSession::CreatedHere(std::uint32_t window) const {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

bool AboveSession::IsOurs(std::uint32_t window) const {
    for (QWindow* ours : QGuiApplication::allWindows()) {
        if (ours->handle() != nullptr && static_cast<std::uint32_t>(ours->winId()) == window) {
            return true;
        }
    }
    return false;
}

// The window's ancestor that is a child of the root: its frame, or itself when it has none.
// 0 when it is gone.
std::uint32_t AboveSession::TopLevel(std::uint32_t window) const {
    while (window != 0) {
        // Another program's window may be gone: the error is expected, not news.
        xcb_generic_error_t* error = nullptr;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), &error);
        std::free(error);
        if (tree == nullptr) {
            return 0;
        }
        const std::uint32_t parent = tree->parent;
        std::free(tree);
        if (parent == root_ || parent == 0) {
            return window;
        }
        window = parent;
    }
    return 0;
}

void AboveSession::AskForState(std::uint32_t action, std::uint32_t state) {
    SendToRoot(window_, atoms_.wmState, {action, state, 0, 1}); // 1: asked by an application
}

// A request to the window manager about `window`, the way EWMH and ICCCM ask for them.
void AboveSession::SendToRoot(std::uint32_t window, std::uint32_t type,
                              std::array<std::uint32_t, 4> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), std::begin(message.data.data32));
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

std::unique_ptr<AboveFullScreen> AboveFullScreen::Start(QWindow* window) {
    if (window == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return nullptr;
    }
    const auto id = static_cast<std::uint32_t>(window->winId());
    AboveSession* session = AboveSession::Of(id);
    if (session == nullptr) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
        if (geometry == nullptr) {
            return nullptr;
        }
        const std::uint32_t root = geometry->root;
        std::free(geometry);
        session = new AboveSession(connection, id, root); // owned by the application object
    }
    session->KeepOnTop(window, true);
    return std::unique_ptr<AboveFullScreen>(new AboveFullScreen(session, window));
}

AboveFullScreen::AboveFullScreen(AboveSession* session, QWindow* window)
    : session_(session), window_(window) {}

AboveFullScreen::~AboveFullScreen() {
    if (session_ != nullptr) {
        session_->KeepOnTop(window_, false);
    }
}
