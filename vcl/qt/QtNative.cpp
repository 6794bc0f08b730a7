#include "QtNative.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <deque>

namespace {

struct WaitingWork {
    std::deque<std::function<void()>> queue; // in the order it was asked for
    bool running = false;
    bool firstFrameShown = false;
};

WaitingWork& Queued() {
    static WaitingWork work;
    return work;
}

// The native part of the nearest owner that has one.
TNativeComponent* NearestNative(const TComponent* owner) {
    for (; owner != nullptr; owner = owner->Owner()) {
        if (owner->Native() != nullptr) {
            return owner->Native();
        }
    }
    return nullptr;
}

} // namespace

TNativeComponent::TNativeComponent(std::function<QObject*()> build) : build_(std::move(build)) {
    Queued().queue.push_back([this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) {
            Build();
        }
    });
}

TNativeComponent::~TNativeComponent() {
    delete object_;
}

void TNativeComponent::Build() const {
    if (build_) {
        object_ = std::exchange(build_, nullptr)();
    }
}

QObject* TNativeComponent::Object() const {
    if (build_) {
        if (Queued().running) {
            Build(); // asked for by work queued before its own building; nothing is skipped
        } else {
            RunWaitingWork();
        }
    }
    return object_;
}

void TNativeComponent::WhenBuilt(std::function<void(QObject& object)> step) {
    if (!build_) {
        if (object_ != nullptr) {
            step(*object_);
        }
        return;
    }
    Queued().queue.push_back([this, alive = std::weak_ptr<int>(alive_), step = std::move(step)] {
        if (!alive.expired() && Object() != nullptr) {
            step(*Object());
        }
    });
}

TNativePtr MakeNativeFor(const TComponent* owner, std::function<QObject*()> build) {
    const TNativeComponent* parent = NearestNative(owner);
    if (parent != nullptr && parent->Waiting()) {
        return TNativePtr(new TNativeComponent(std::move(build)));
    }
    return MakeNative(build());
}

TNativePtr MakeFormNative(const TComponent* owner, std::function<QObject*()> build) {
    if (owner != nullptr && !Queued().firstFrameShown) {
        return TNativePtr(new TNativeComponent(std::move(build)));
    }
    return MakeNative(build());
}

void RunWaitingWork() {
    WaitingWork& work = Queued();
    if (work.running) {
        return;
    }
    work.running = true;
    while (!work.queue.empty()) {
        const std::function<void()> next = std::move(work.queue.front());
        work.queue.pop_front();
        next();
    }
    work.running = false;
}

void ForgetFirstFrame() {
    Queued().firstFrameShown = false;
}

void FirstFrameShown() {
    WaitingWork& work = Queued();
    if (work.firstFrameShown) {
        return;
    }
    work.firstFrameShown = true;
    // After the frame went out: the event loop's next round.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { RunWaitingWork(); });
}

QWidget* ParentWidgetOf(const TComponent* owner) {
    for (; owner != nullptr; owner = owner->Owner()) {
        if (auto* widget = NativeAs<QWidget>(owner)) {
            return widget;
        }
    }
    return nullptr;
}
