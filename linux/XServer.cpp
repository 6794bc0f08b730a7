/*
 * Wraps the xcb calls for atoms, window properties, event selection and the window tree. Reading a
 * property has two halves: AskProperty sends the request and returns a cookie, and PropertyBytes,
 * PropertyValues or PropertyValue waits for the reply, so several requests can share one round
 * trip. Replies and errors come from xcb as malloc'd memory and are freed here. Another program's
 * window may vanish at any moment, so a failed read gives an empty, false or 0 result.
 */
#include "XServer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// The names, in the order of the members of Atoms.
constexpr std::array<std::pair<std::string_view, std::uint32_t Atoms::*>, 18> Names{{
    {"_NET_ACTIVE_WINDOW", &Atoms::activeWindow},
    {"_NET_SUPPORTING_WM_CHECK", &Atoms::supportingWmCheck},
    {"_NET_WM_NAME", &Atoms::wmName},
    {"UTF8_STRING", &Atoms::utf8String},
    {"_NET_WM_STATE", &Atoms::wmState},
    {"_NET_WM_STATE_FULLSCREEN", &Atoms::wmStateFullScreen},
    {"_NET_WM_STATE_HIDDEN", &Atoms::wmStateHidden},
    {"_NET_WM_STATE_ABOVE", &Atoms::wmStateAbove},
    {"_NET_WM_WINDOW_TYPE", &Atoms::wmWindowType},
    {"_NET_WM_WINDOW_TYPE_UTILITY", &Atoms::wmWindowTypeUtility},
    {"_NET_WM_WINDOW_TYPE_NORMAL", &Atoms::wmWindowTypeNormal},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", &Atoms::wmWindowTypeNotification},
    {"_KDE_NET_WM_WINDOW_TYPE_ON_SCREEN_DISPLAY", &Atoms::wmWindowTypeOnScreenDisplay},
    {"_NET_WM_USER_TIME", &Atoms::wmUserTime},
    {"WM_STATE", &Atoms::icccmState},
    {"WM_CHANGE_STATE", &Atoms::icccmChangeState},
    {"_NET_WM_DESKTOP", &Atoms::wmDesktop},
    {"_NET_CURRENT_DESKTOP", &Atoms::currentDesktop},
}};

// All requests go out before the first reply is awaited: one round trip to the X server, not
// one per name, while the window is being shown.
Atoms InternAtoms(xcb_connection_t* connection) {
    // Cookie i belongs to Names[i], and the second loop relies on that to store each reply in the
    // right member.
    std::array<xcb_intern_atom_cookie_t, Names.size()> cookies{};
    for (std::size_t i = 0; i < Names.size(); ++i) {
        const std::string_view name = Names[i].first;
        // The 0 asks the server to create a name it does not know yet, so an atom is missing only
        // when the request itself fails.
        cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    }
    Atoms atoms;
    for (std::size_t i = 0; i < Names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms.*Names[i].second = reply != nullptr ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return atoms;
}

} // namespace

const Atoms& AtomsOf(xcb_connection_t* connection) {
    // The program has one connection, the toolkit's, for as long as it runs.
    static std::vector<std::pair<xcb_connection_t*, std::unique_ptr<const Atoms>>> interned;
    for (const auto& [known, atoms] : interned) {
        if (known == connection) {
            return *atoms;
        }
    }
    // Each Atoms has its own allocation, so references handed out earlier stay valid when the
    // vector grows and moves its elements.
    interned.emplace_back(connection, std::make_unique<const Atoms>(InternAtoms(connection)));
    return *interned.back().second;
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* connection, std::uint32_t window,
                                      std::uint32_t property, std::uint32_t type) {
    // The first 0 keeps the property in place after reading. The length is counted in units of 4
    // bytes, so at most 4096 * 4 = 16384 bytes come back and anything longer is cut off.
    return xcb_get_property(connection, 0, window, property, type, 0, 4096);
}

std::string PropertyBytes(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                          std::uint32_t type) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    std::free(error);
    std::string bytes;
    // A missing property comes back with type 0 and one of another type with its own, so both give
    // an empty string, just like a property that is set but empty. The type must be the one given
    // to AskProperty.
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
    // The division drops an incomplete last value: 10 bytes give 2 values.
    Values values(bytes.size() / sizeof(std::uint32_t));
    if (!values.empty()) { // an empty vector's data() may be null, which memcpy must not get
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(std::uint32_t));
    }
    return values;
}

std::optional<std::uint32_t> PropertyValue(xcb_connection_t* connection,
                                           xcb_get_property_cookie_t cookie, std::uint32_t type) {
    const Values values = PropertyValues(connection, cookie, type);
    // Only the first value counts; nullopt covers a missing property, a wrong type and a window
    // that is gone.
    return values.empty() ? std::nullopt : std::optional(values.front());
}

void SetProperty(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property,
                 std::uint32_t type, const Values& values) {
    // With format 32 the length is the number of values, not of bytes. The request is only queued
    // here and goes out with a later flush or when a reply is awaited.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
}

bool Contains(const Values& values, std::uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool Viewable(xcb_connection_t* connection, xcb_get_window_attributes_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr; // another program's window may be gone
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, cookie, &error);
    std::free(error);
    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped parent gives false.
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

void SelectEvents(xcb_connection_t* connection, std::uint32_t window, std::uint32_t mask) {
    // The mask replaces the one this connection had on the window, so it must hold every event
    // still wanted. Other programs' selections are not touched.
    const xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask);
    // The request is checked and its outcome discarded, so an error for a vanished window never
    // reaches the event loop and no round trip is spent waiting.
    xcb_discard_reply(connection, cookie.sequence);
}

void SendToRoot(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window,
                std::uint32_t type, std::array<std::uint32_t, 4> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    // The message has room for five values; the fifth stays 0 from the initialisation.
    std::copy(data.begin(), data.end(), std::begin(message.data.data32));
    // The event goes to the root, while message.window names the window it is about. These two
    // masks are how a window manager, which selects them on the root, gets to see it.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

std::uint32_t TopLevel(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window) {
    // Climbs one parent per round trip. For a window inside a frame inside the root, the first
    // pass moves to the frame and the second returns it. A window of 0 gives 0.
    while (window != 0) {
        // Another program's window may be gone: the error is expected, not news.
        xcb_generic_error_t* error = nullptr;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error);
        std::free(error);
        if (tree == nullptr) {
            return 0;
        }
        const std::uint32_t parent = tree->parent;
        std::free(tree);
        // The root has no parent, so asking for the root itself returns the root.
        if (parent == root || parent == 0) {
            return window;
        }
        window = parent;
    }
    return 0;
}

bool CreatedHere(xcb_connection_t* connection, std::uint32_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The server gives each connection a range of ids: a fixed base plus the bits of the mask.
    // With base 0x800000 and mask 0x1fffff, 0x800003 reduces to 0x800000 and is ours, while
    // 0xa00003 reduces to 0xa00000 and is not.
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}
