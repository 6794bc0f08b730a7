#pragma once

// The Qt object behind a component, for the tests of Qt details: window flags, fonts, real key
// and mouse events sent to the widgets.

#include "QtNative.h"
#include "Vcl.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

inline QWidget* QtOf(const TForm* form) {
    return NativeAs<QWidget>(form);
}
inline QLabel* QtOf(const TLabel* label) {
    return NativeAs<QLabel>(label);
}
inline QLineEdit* QtOf(const TEdit* edit) {
    return NativeAs<QLineEdit>(edit);
}
inline QComboBox* QtOf(const TComboBox* combo) {
    return NativeAs<QComboBox>(combo);
}
inline QPushButton* QtOf(const TButton* button) {
    return NativeAs<QPushButton>(button);
}
inline QMenu* QtOf(const TPopupMenu* menu) {
    return NativeAs<QMenu>(menu);
}
inline QAction* QtOf(const TMenuItem* item) {
    return NativeAs<QAction>(item);
}
inline QTimer* QtOf(const TTimer* timer) {
    return NativeAs<QTimer>(timer);
}
