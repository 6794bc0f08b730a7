#pragma once

// A component's native part in the Qt implementation: the one Qt object it owns. Qt-specific
// code (this implementation, its tests) reaches a component's object through NativeAs, which
// makes it first if it is still to come (see TComponent).

#include "Classes.h"

#include <QObject>
#include <QPointer>

class QWidget;

class TNativeComponent {
  public:
    explicit TNativeComponent(QObject* object) : object_(object) {}
    ~TNativeComponent() { delete object_; }
    TNativeComponent(const TNativeComponent&) = delete;
    TNativeComponent& operator=(const TNativeComponent&) = delete;

    QObject* Object() const { return object_; }

  private:
    QPointer<QObject> object_; // null also once Qt deleted it with its parent
};

// Hands a freshly created Qt object to its component.
inline TNativePtr MakeNative(QObject* object) {
    return TNativePtr(new TNativeComponent(object));
}

// The component's Qt object as the given class, or null.
template <class Q> Q* NativeAs(const TComponent* component) {
    if (component == nullptr || component->Native() == nullptr) {
        return nullptr;
    }
    return qobject_cast<Q*>(component->Native()->Object());
}

// The widget that controls of `owner` are placed in: the nearest owner that is a widget.
QWidget* ParentWidgetOf(const TComponent* owner);
