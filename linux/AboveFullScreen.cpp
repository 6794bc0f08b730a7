#include "AboveFullScreen.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Values = std::vector<std::uint32_t>;

// The actions of a _NET_WM_STATE request.
constexpr std::uint32_t StateRemove = 0;
constexpr std::uint32_t StateAdd = 1;
// WM_STATE and WM_CHANGE_STATE: a minimised window.
constexpr std::uint32_t IconicState = 3;
// _NET_WM_DESKTOP: on every desktop.
constexpr std::uint32_t AllDesktops = 0xffffffff;
// A request sent on the user's behalf, as a task bar sends it: window managers honour it.
constexpr std::uint32_t SourcePager = 2;

// All requests go out before the first reply is awaited: one round trip to the X server, not
// one per name, while the window is being shown.
template <std::size_t N>
std::array<std::uint32_t, N> Intern(xcb_connection_t* connection,
                                    const std::array<std::string_view, N>& names) {
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i) {
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names[i].size()),
                                     names[i].data());
    }
    std::array<std::uint32_t, N> atoms{};
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply != nullptr ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return atoms;
}

// A property's bytes; empty when it or its window is gone (errors are expected here: the
// windows read belong to other programs and may vanish at any time).
std::string ReadBytes(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property,
                      std::uint32_t type) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, type, 0, 4096);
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

Values ReadValues(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property,
                  std::uint32_t type) {
    const std::string bytes = ReadBytes(connection, window, property, type);
    Values values(bytes.size() / sizeof(std::uint32_t));
    if (!values.empty()) { // an empty vector's data() may be null, which memcpy must not get
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(std::uint32_t));
    }
    return values;
}

std::uint32_t ReadValue(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property,
                        std::uint32_t type) {
    const Values values = ReadValues(connection, window, property, type);
    return values.empty() ? 0 : values.front();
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

} // namespace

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
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (geometry == nullptr) {
        return nullptr;
    }
    const std::uint32_t root = geometry->root;
    std::free(geometry);
    return std::unique_ptr<AboveFullScreen>(new AboveFullScreen(connection, window, root));
}

AboveFullScreen::AboveFullScreen(xcb_connection_t* connection, QWindow* window, std::uint32_t root)
    : connection_(connection), window_(static_cast<std::uint32_t>(window->winId())), root_(root) {
    const auto atoms =
        Intern<14>(connection_,
                   {"_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "UTF8_STRING",
                    "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN",
                    "_NET_WM_STATE_ABOVE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY",
                    "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP"});
    atoms_ = {.activeWindow = atoms[0],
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
    LearnWindowManager();
    WatchActiveWindow();
    Update();
}

AboveFullScreen::~AboveFullScreen() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    const bool wasFollowing = followed_ != 0;
    Follow(0);
    if (wasFollowing && restacksOnlyOnStateChange_) {
        // No longer kept on top, the window belongs under the slides; "above", dropped by the
        // window manager when the link came, asked for and taken back makes it restack.
        AskForState(StateAdd, atoms_.wmStateAbove);
        AskForState(StateRemove, atoms_.wmStateAbove);
    }
    if (active_ != 0) {
        SelectEvents(connection_, active_, 0);
    }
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

bool AboveFullScreen::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (changed->window == root_) {
            if (changed->atom == atoms_.supportingWmCheck) {
                LearnWindowManager();
                Update();
            } else if (changed->atom == atoms_.activeWindow) {
                WatchActiveWindow();
                Update();
                if (handBackPending_) {
                    HandKeyboardBack();
                }
            }
        } else if (changed->window == active_ && changed->atom == atoms_.wmState) {
            Update();
        } else if (changed->window == window_ &&
                   (changed->atom == atoms_.wmState || changed->atom == atoms_.icccmState ||
                    changed->atom == atoms_.wmDesktop)) {
            OwnStateChanged();
        } else if (changed->window == window_ && followed_ != 0 &&
                   (changed->atom == XCB_ATOM_WM_TRANSIENT_FOR ||
                    changed->atom == atoms_.wmWindowType)) {
            // The toolkit rewrites these when it maps the window; the link has to stay.
            if (ReadValue(connection_, window_, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW) !=
                    followed_ ||
                (following_ == FullScreenFollowing::AlwaysAsUtility &&
                 ReadValue(connection_, window_, atoms_.wmWindowType, XCB_ATOM_ATOM) !=
                     atoms_.wmWindowTypeUtility)) {
                WriteLink();
            }
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        // A frame restacked: whether the slides cover the timer is seen in the server's order.
        const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configured->event != root_ || active_ == 0 ||
            following_ != FullScreenFollowing::WhenSeenCoveredByOne) {
            break;
        }
        if (!seenCovered_) {
            Update();
        } else if (followed_ != 0 && CoveredBy(followed_)) {
            // Raised again (activated, clicked), the slides went over their transient there. Any
            // frame's notice is a reason to look: of the notices that arrive together, the
            // toolkit hands on only the last, whichever frame that one is about.
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_flush(connection_);
        }
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* unmapped = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (unmapped->window == window_) {
            OwnStateChanged();
        } else if (unmapped->window == unmapped->event && CreatedHere(unmapped->window)) {
            // The timer's menu or dialog closed; once the command chosen there has run (it may
            // open the dialog), the keyboard goes back to the slides.
            ArmHandBack();
            QTimer::singleShot(0, &focusContext_, [this] { HandKeyboardBack(); });
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroyed->window == active_ && active_ != 0) {
            active_ = 0;
            keyboardFrom_ = 0;
            Update();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void AboveFullScreen::LearnWindowManager() {
    const std::uint32_t check =
        ReadValue(connection_, root_, atoms_.supportingWmCheck, XCB_ATOM_WINDOW);
    const std::string name =
        check != 0 ? ReadBytes(connection_, check, atoms_.wmName, atoms_.utf8String) : "";
    const FullScreenFollowing following = FullScreenFollowingFor(name, WaylandSession());
    restacksOnlyOnStateChange_ = RestacksOnlyOnStateChange(name);
    if (following != following_) {
        Follow(0); // the utility type, when set, is undone under the rule it was set by
        following_ = following;
        seenCovered_ = false;
    }
}

void AboveFullScreen::WatchActiveWindow() {
    const std::uint32_t active =
        ReadValue(connection_, root_, atoms_.activeWindow, XCB_ATOM_WINDOW);
    // While the timer itself or its menu or dialog is active, the slides stay where they are
    // (some window managers keep them in their full-screen layer): the link has to stay too.
    const bool ours = active != 0 && IsOurs(active);
    if (active != 0 && !ours) {
        keyboardFrom_ = active;
    }
    if (ours) {
        return;
    }
    // Focus moving from the slides to the timer (clicked for its menu) may pass through no
    // active window at all (Openbox, when the new focus is late): while the slides are still on
    // the screen, that is no reason to let go of them, or the timer and its dialog end up under
    // them.
    if (active == 0 && followed_ != 0 && followed_ == active_ && Viewable(active_)) {
        return;
    }
    if (active_ != 0 && active_ != active) {
        SelectEvents(connection_, active_, 0);
    }
    active_ = active;
    if (active_ != 0) {
        // Selected before its state is read, so no change in between goes unnoticed; selected
        // again when the same id is named once more: it may be another window by now (closed
        // slides may be named active still when the timer looks, and the X server gives their
        // id to the next program's window).
        SelectEvents(connection_, active_,
                     XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
}

void AboveFullScreen::Update() {
    const bool wasFollowing = followed_ != 0;
    Follow(active_ != 0 && Wanted(active_) ? active_ : 0);
    if (followed_ != 0) {
        // Slides shown on another desktop than the timer's: the timer comes along, in sight.
        if (const std::uint32_t desktop = DesktopToShowOn(); desktop != AllDesktops) {
            SendToRoot(window_, atoms_.wmDesktop, {desktop, SourcePager, 0, 0});
        }
    }
    if (wasFollowing && followed_ == 0) {
        // Some window managers move a transient to its window's layer and leave it there when
        // that window leaves full screen: ask for "above" again (a no-op where it stayed).
        AskForState(StateAdd, atoms_.wmStateAbove);
        if (lostWhileFollowing_ || Lost()) {
            ShowAgain();
        }
    }
}

bool AboveFullScreen::Wanted(std::uint32_t active) {
    // A minimised slide show is out of sight; nothing to stay above.
    if (following_ == FullScreenFollowing::Never || !HasState(active, atoms_.wmStateFullScreen) ||
        HasState(active, atoms_.wmStateHidden)) {
        return false;
    }
    if (following_ == FullScreenFollowing::WhenSeenCoveredByOne && !seenCovered_) {
        seenCovered_ = CoveredBy(active);
    }
    return following_ != FullScreenFollowing::WhenSeenCoveredByOne || seenCovered_;
}

void AboveFullScreen::Follow(std::uint32_t target) {
    if (target == followed_) {
        return;
    }
    if (target != 0 && followed_ == 0 && following_ == FullScreenFollowing::AlwaysAsUtility) {
        typeBeforeUtility_ = ReadValue(connection_, window_, atoms_.wmWindowType, XCB_ATOM_ATOM);
    }
    followed_ = target;
    if (target != 0) {
        lastFollowed_ = target;
        bringBackUntil_ = std::chrono::steady_clock::time_point::max();
    }
    WriteLink();
}

// Window managers minimise, hide or move a transient along with its window, and some leave it
// so when the link goes: the timer would be lost for good. Once it no longer follows, it is
// shown again; while it follows, bringing it back would bring the slides back too.
void AboveFullScreen::OwnStateChanged() {
    Update();
    if (followed_ != 0) {
        lostWhileFollowing_ = lostWhileFollowing_ || Lost();
        return;
    }
    // The window manager may get to the timer only after the link went with the slides.
    if (lostWhileFollowing_ ||
        (lastFollowed_ != 0 && std::chrono::steady_clock::now() < bringBackUntil_ &&
         HasState(lastFollowed_, atoms_.wmStateHidden))) {
        if (Lost()) {
            ShowAgain();
        }
    }
}

bool AboveFullScreen::Minimised() const {
    return !Viewable(window_) || HasState(window_, atoms_.wmStateHidden) ||
           ReadValue(connection_, window_, atoms_.icccmState, atoms_.icccmState) == IconicState;
}

// Whether the window and every window it is in are mapped (not minimised, not on a desktop out of
// sight); false when it is gone.
bool AboveFullScreen::Viewable(std::uint32_t window) const {
    xcb_generic_error_t* error = nullptr; // another program's window may be gone
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), &error);
    std::free(error);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// The desktop to move the timer to, or AllDesktops when it is on the one shown.
std::uint32_t AboveFullScreen::DesktopToShowOn() const {
    const std::uint32_t desktop =
        ReadValue(connection_, window_, atoms_.wmDesktop, XCB_ATOM_CARDINAL);
    const std::uint32_t current =
        ReadValue(connection_, root_, atoms_.currentDesktop, XCB_ATOM_CARDINAL);
    return desktop == AllDesktops || desktop == current ? AllDesktops : current;
}

bool AboveFullScreen::Lost() const {
    return Minimised() || DesktopToShowOn() != AllDesktops;
}

void AboveFullScreen::ShowAgain() {
    lostWhileFollowing_ = false;
    bringBackUntil_ = std::min(bringBackUntil_, std::chrono::steady_clock::now() + BringBackWait);
    if (const std::uint32_t desktop = DesktopToShowOn(); desktop != AllDesktops) {
        SendToRoot(window_, atoms_.wmDesktop, {desktop, SourcePager, 0, 0});
    }
    if (Minimised()) {
        // Some leave a window minimised along with another half so, unmapped but not marked:
        // asked to minimise it first, they mark it; mapping it then brings it back where it was.
        SendToRoot(window_, atoms_.icccmChangeState, {IconicState, 0, 0, 0});
        xcb_map_window(connection_, window_);
        AskForState(StateRemove, atoms_.wmStateHidden);
    }
    xcb_flush(connection_);
}

// Clicked for its menu, or left through its dialog, the timer has the keyboard; once back from
// there, the keyboard belongs to the full-screen slides again, or the presenter's next key goes
// astray.
void AboveFullScreen::HandKeyboardBack() {
    if (!handBackPending_) {
        return;
    }
    // The timer made active long after that is the presenter's own choice: it keeps the keyboard.
    const auto now = std::chrono::steady_clock::now();
    if (now >= handBackUntil_) {
        handBackPending_ = false;
        return;
    }
    const QWindowList ours = QGuiApplication::topLevelWindows();
    const bool popupOpen = std::any_of(ours.cbegin(), ours.cend(), [](const QWindow* window) {
        return window->type() == Qt::Popup && window->isVisible();
    });
    if (popupOpen || QGuiApplication::modalWindow() != nullptr) {
        handBackPending_ = false; // still in the menu or the dialog, whose closing asks again
        return;
    }
    // Until then, whenever the timer is active: on a busy machine the window manager may make it
    // active only after its menu closed, or again after the slides got the keyboard back (Xfwm4,
    // now and then).
    if (ReadValue(connection_, root_, atoms_.activeWindow, XCB_ATOM_WINDOW) != window_) {
        return;
    }
    if (keyboardFrom_ == 0 || !HasState(keyboardFrom_, atoms_.wmStateFullScreen) ||
        HasState(keyboardFrom_, atoms_.wmStateHidden) || handBackRequests_ == MaxHandBackRequests) {
        handBackPending_ = false;
        return;
    }
    SendToRoot(keyboardFrom_, atoms_.activeWindow, {SourcePager, XCB_CURRENT_TIME, window_, 0});
    ++handBackRequests_;
    handBackUntil_ = now + HandBackWait;
    // A window manager still busy with the click that opened the menu may drop the request
    // (Xfwm4 did, now and then): while the timer keeps the keyboard, ask again a little later.
    QTimer::singleShot(HandBackRetry, &focusContext_, [this] { HandKeyboardBack(); });
}

void AboveFullScreen::ArmHandBack() {
    handBackPending_ = true;
    handBackRequests_ = 0;
    handBackUntil_ = std::chrono::steady_clock::now() + HandBackWait;
}

void AboveFullScreen::AskForState(std::uint32_t action, std::uint32_t state) {
    SendToRoot(window_, atoms_.wmState, {action, state, 0, 1}); // 1: asked by an application
}

void AboveFullScreen::WriteLink() {
    const bool asUtility = following_ == FullScreenFollowing::AlwaysAsUtility;
    if (followed_ != 0) {
        if (asUtility) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms_.wmWindowType,
                                XCB_ATOM_ATOM, 32, 1, &atoms_.wmWindowTypeUtility);
        }
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &followed_);
        // Some give the keyboard to a new transient of the active window (Metacity, now and
        // then): it goes back to the slides as after the timer's menu.
        ArmHandBack();
        // Some restack a transient over its window only when asked to raise it.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    } else {
        xcb_delete_property(connection_, window_, XCB_ATOM_WM_TRANSIENT_FOR);
        if (asUtility && typeBeforeUtility_ != 0) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms_.wmWindowType,
                                XCB_ATOM_ATOM, 32, 1, &typeBeforeUtility_);
        }
    }
    xcb_flush(connection_);
}

// A request to the window manager about `window`, the way EWMH and ICCCM ask for them.
void AboveFullScreen::SendToRoot(std::uint32_t window, std::uint32_t type,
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
    xcb_flush(connection_);
}

// A window of this connection (the toolkit's menus among them), by its resource id.
bool AboveFullScreen::CreatedHere(std::uint32_t window) const {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

bool AboveFullScreen::IsOurs(std::uint32_t window) const {
    for (QWindow* ours : QGuiApplication::allWindows()) {
        if (ours->handle() != nullptr && static_cast<std::uint32_t>(ours->winId()) == window) {
            return true;
        }
    }
    return false;
}

bool AboveFullScreen::HasState(std::uint32_t window, std::uint32_t state) const {
    const Values states = ReadValues(connection_, window, atoms_.wmState, XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), state) != states.end();
}

// Judged by the X server's stacking of the root's children (the frames), bottom first: some
// window managers' own stacking list says the timer is on top while the server draws the slides
// over it.
bool AboveFullScreen::CoveredBy(std::uint32_t window) const {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (tree == nullptr) {
        return false;
    }
    const std::span<const std::uint32_t> frames(
        xcb_query_tree_children(tree),
        static_cast<std::size_t>(xcb_query_tree_children_length(tree)));
    const bool covered = StackedAbove(frames, TopLevel(window), TopLevel(window_));
    std::free(tree);
    return covered;
}

// The window's ancestor that is a child of the root: its frame, or itself when it has none.
// 0 when it is gone.
std::uint32_t AboveFullScreen::TopLevel(std::uint32_t window) const {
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
