#pragma once

// The Qt side of the entry box, for the Qt-specific tests.

#include <QByteArray>

#include <optional>

class QKeyEvent;

// The key codes a key press types, as the handler of a typed key sees them, or nothing for keys
// that only move, delete or change focus.
std::optional<QByteArray> TypedKeyCodes(const QKeyEvent& event);
