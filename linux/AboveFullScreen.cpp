#include "AboveFullScreen.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Values = std::vector<std::uint32_t>;

// The actions of a _NET_WM_STATE request.
constexpr std::uint32_t StateRemove = 0;
constexpr std::uint32_t StateAdd = 1;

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
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
        bytes.assign(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)) *
                               (reply->format / 8));
    }
    std::free(reply);
    return bytes;
}

Values ReadValues(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property,
                  std::uint32_t type) {
    const std::string bytes = ReadBytes(connection, window, property, type);
    Values values(bytes.size() / sizeof(std::uint32_t));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(std::uint32_t));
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
    return std::unique_ptr<AboveFullScreen>(new AboveFullScreen(connection, id, root));
}

AboveFullScreen::AboveFullScreen(xcb_connection_t* connection, std::uint32_t window,
                                 std::uint32_t root)
    : connection_(connection), window_(window), root_(root) {
    const auto atoms = Intern<11>(
        connection_, {"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING", "_NET_SUPPORTING_WM_CHECK",
                      "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN",
                      "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE", "_NET_WM_WINDOW_TYPE",
                      "_NET_WM_WINDOW_TYPE_UTILITY"});
    atoms_ = {.activeWindow = atoms[0],
              .clientListStacking = atoms[1],
              .supportingWmCheck = atoms[2],
              .wmName = atoms[3],
              .utf8String = atoms[4],
              .wmState = atoms[5],
              .wmStateFullScreen = atoms[6],
              .wmStateHidden = atoms[7],
              .wmStateAbove = atoms[8],
              .wmWindowType = atoms[9],
              .wmWindowTypeUtility = atoms[10]};

    // The window manager announces the active window and the stacking on the root window. The
    // toolkit listens there already; should it not, listen without taking its events away.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, root_), nullptr);
    if (attributes != nullptr &&
        (attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE) == 0) {
        rootMaskAdded_ = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const std::uint32_t mask = attributes->your_event_mask | rootMaskAdded_;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    }
    std::free(attributes);

    QCoreApplication::instance()->installNativeEventFilter(this);
    LearnWindowManager();
    WatchActiveWindow();
    Update();
}

AboveFullScreen::~AboveFullScreen() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    Follow(0);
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
            } else if (changed->atom == atoms_.clientListStacking &&
                       following_ == FullScreenFollowing::WhenSeenCoveredByOne && !seenCovered_) {
                Update();
            }
        } else if (changed->window == active_ && changed->atom == atoms_.wmState) {
            Update();
        } else if (changed->window == window_ && changed->atom == atoms_.wmState) {
            ShowIfMinimizedAlong();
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
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroyed->window == active_ && active_ != 0) {
            active_ = 0;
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
    if (following != following_) {
        Follow(0); // the utility type, when set, is undone under the rule it was set by
        following_ = following;
        seenCovered_ = false;
    }
}

void AboveFullScreen::WatchActiveWindow() {
    std::uint32_t active = ReadValue(connection_, root_, atoms_.activeWindow, XCB_ATOM_WINDOW);
    if (active != 0 && IsOurs(active)) {
        active = 0;
    }
    if (active == active_) {
        return;
    }
    if (active_ != 0) {
        SelectEvents(connection_, active_, 0);
    }
    active_ = active;
    if (active_ != 0) {
        // Selected before its state is read, so no change in between goes unnoticed.
        SelectEvents(connection_, active_,
                     XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
}

void AboveFullScreen::Update() {
    const bool wasFollowing = followed_ != 0;
    Follow(active_ != 0 && Wanted(active_) ? active_ : 0);
    if (wasFollowing && followed_ == 0) {
        // Some window managers move a transient to its window's layer and leave it there when
        // that window leaves full screen: ask for "above" again (a no-op where it stayed).
        AskForState(StateAdd, atoms_.wmStateAbove);
    }
}

bool AboveFullScreen::Wanted(std::uint32_t active) {
    // A minimised slide show is out of sight; nothing to stay above.
    if (following_ == FullScreenFollowing::Never || !HasState(active, atoms_.wmStateFullScreen) ||
        HasState(active, atoms_.wmStateHidden)) {
        return false;
    }
    if (following_ == FullScreenFollowing::WhenSeenCoveredByOne && !seenCovered_) {
        const Values stacking =
            ReadValues(connection_, root_, atoms_.clientListStacking, XCB_ATOM_WINDOW);
        seenCovered_ = StackedAbove(stacking, active, window_);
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
    }
    WriteLink();
}

// A window manager that minimises a window minimises its transients along with it: the timer
// would vanish with a minimised slide show. It comes back once the link is gone; before that,
// bringing it back would bring the slide show back too.
void AboveFullScreen::ShowIfMinimizedAlong() {
    Update();
    if (followed_ != 0 || lastFollowed_ == 0 || !HasState(window_, atoms_.wmStateHidden) ||
        !HasState(lastFollowed_, atoms_.wmStateHidden)) {
        return;
    }
    lastFollowed_ = 0;
    AskForState(StateRemove, atoms_.wmStateHidden);
}

void AboveFullScreen::AskForState(std::uint32_t action, std::uint32_t state) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window_;
    message.type = atoms_.wmState;
    message.data.data32[0] = action;
    message.data.data32[1] = state;
    message.data.data32[3] = 1; // asked by an application
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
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
