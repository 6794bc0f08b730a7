#pragma once

// A component's native part in the Qt implementation: the one Qt object it owns. Qt-specific
// code (this implementation, its tests) reaches a component's object through NativeAs.
//
// A form created hidden with an owner (the time dialog at start-up) gets its widgets, and its
// controls theirs, only after the main form has put its first frame on the screen, or as soon as
// anything asks for one of them: the first frame waits for nothing it does not show. The work
// asked of such widgets meanwhile waits in one queue and runs in the order it was asked for.

#include "Classes.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

class TNativeComponent {
  public:
    explicit TNativeComponent(QObject* object) : object_(object) {}
    // Built when the queue of waiting work runs (see RunWaitingWork).
    explicit TNativeComponent(std::function<QObject*()> build);
    ~TNativeComponent();
    TNativeComponent(const TNativeComponent&) = delete;
    TNativeComponent& operator=(const TNativeComponent&) = delete;

    // The object, built first (with all the work waiting before it) if it is still to come.
    QObject* Object() const;
    bool Waiting() const { return static_cast<bool>(build_); }
    // Runs `step` with the object now, or in the queue when the object is still to come.
    void WhenBuilt(std::function<void(QObject& object)> step);

  private:
    void Build() const;

    // Built on first use, so also by readers.
    mutable QPointer<QObject> object_; // null also once Qt deleted it with its parent
    mutable std::function<QObject*()> build_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // for the queued work's sake
};

// Hands a freshly created Qt object to its component.
inline TNativePtr MakeNative(QObject* object) {
    return TNativePtr(new TNativeComponent(object));
}

// Builds the object now, or later when the component belongs to a form whose widget waits.
TNativePtr MakeNativeFor(const TComponent* owner, std::function<QObject*()> build);
// The same for a form: an owned form waits until the first frame of the program is shown.
TNativePtr MakeFormNative(const TComponent* owner, std::function<QObject*()> build);

// Runs all waiting work, in order. Runs by itself once the first frame is shown.
void RunWaitingWork();
// A new application object starts: no frame of it has been shown yet.
void ForgetFirstFrame();
// A form of the program's own has put its first frame on the screen.
void FirstFrameShown();

// The component's Qt object as the given class, or null.
template <class Q> Q* NativeAs(const TComponent* component) {
    if (component == nullptr || component->Native() == nullptr) {
        return nullptr;
    }
    return qobject_cast<Q*>(component->Native()->Object());
}

// The widget that controls of `owner` are placed in: the nearest owner that is a widget.
QWidget* ParentWidgetOf(const TComponent* owner);
