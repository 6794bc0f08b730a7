#pragma once

// The X server as the Linux integration talks to it directly: the atoms it names, interned once
// per connection; properties read and written; requests to the window manager sent to the root
// window. Errors are expected where the windows are other programs' (they may be gone at any
// time): a read of a gone window gives nothing, a request about one is dropped.

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    std::uint32_t wmWindowTypeNormal = 0;
    std::uint32_t wmWindowTypeNotification = 0;
    std::uint32_t wmWindowTypeOnScreenDisplay = 0; // KWin's
    std::uint32_t wmUserTime = 0;
    std::uint32_t icccmState = 0;
    std::uint32_t icccmChangeState = 0;
    std::uint32_t wmDesktop = 0;
    std::uint32_t currentDesktop = 0;
};

// The connection's atoms: all asked for in one round trip, the first time.
const Atoms& AtomsOf(xcb_connection_t* connection);

// The actions of a _NET_WM_STATE request.
inline constexpr std::uint32_t StateRemove = 0;
inline constexpr std::uint32_t StateAdd = 1;
// WM_STATE and WM_CHANGE_STATE: a minimised window.
inline constexpr std::uint32_t IconicState = 3;
// A request sent on the user's behalf, as a task bar sends it: window managers honour it.
inline constexpr std::uint32_t SourcePager = 2;

using Values = std::vector<std::uint32_t>;

// A property asked for now, its reply read later: every question first, then every answer.
xcb_get_property_cookie_t AskProperty(xcb_connection_t* connection, std::uint32_t window,
                                      std::uint32_t property, std::uint32_t type);
// A property's bytes; empty when it or its window is gone, or of another type.
std::string PropertyBytes(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                          std::uint32_t type);
Values PropertyValues(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                      std::uint32_t type);
std::optional<std::uint32_t> PropertyValue(xcb_connection_t* connection,
                                           xcb_get_property_cookie_t cookie, std::uint32_t type);
// Writes 32-bit values (windows, atoms, cardinals).
void SetProperty(xcb_connection_t* connection, std::uint32_t window, std::uint32_t property,
                 std::uint32_t type, const Values& values);

bool Contains(const Values& values, std::uint32_t value);

// Whether the window and every window it is in are mapped; false when it is gone.
bool Viewable(xcb_connection_t* connection, xcb_get_window_attributes_cookie_t cookie);

// Selects events on another program's window, which may be gone already.
void SelectEvents(xcb_connection_t* connection, std::uint32_t window, std::uint32_t mask);

// A request to the window manager about `window`, the way EWMH and ICCCM ask for them.
void SendToRoot(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window,
                std::uint32_t type, std::array<std::uint32_t, 4> data);

// The window's ancestor that is a child of the root: its frame, or itself when it has none.
// 0 when it is gone.
std::uint32_t TopLevel(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window);

// A window of this connection (the toolkit's menus among them), by its resource id.
bool CreatedHere(xcb_connection_t* connection, std::uint32_t window);
