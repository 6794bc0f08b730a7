#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner, std::string_view name) : owner_(owner), name_(name) {
    if (owner_ != nullptr) {
        owner_->components_.push_back(this);
    }
}

TComponent::~TComponent() {
    // Owned components go before this one's native part: theirs may live inside it.
    while (!components_.empty()) {
        delete components_.back(); // removes itself from the list
    }
    native_.reset();
    if (owner_ != nullptr) {
        std::erase(owner_->components_, this);
    }
}

void TComponent::SetNative(TNativePtr native) {
    native_ = std::move(native);
    make_ = nullptr;
    state_ = State::Made;
}

void TComponent::MakeWhenNeeded(std::function<TNativePtr()> make) {
    make_ = std::move(make);
    state_ = State::Waiting;
    // Created on an owner that is made already: made with it, now.
    if (owner_ != nullptr && owner_->state_ == State::Made && MadeWithOwner()) {
        Make();
    }
}

TNativeComponent* TComponent::Native() const {
    if (state_ == State::Waiting && owner_ != nullptr) {
        owner_->Native(); // which makes this one too, unless it waits for its own need
    }
    if (state_ == State::Waiting) {
        Make();
    }
    return native_.get();
}

void TComponent::Make() const {
    state_ = State::Making;
    try {
        native_ = make_();
    } catch (...) {
        state_ = State::Waiting; // asked for again, it is tried again
        throw;
    }
    make_ = nullptr;
    state_ = State::Made;
    for (TComponent* component : components_) {
        if (component->MadeWithOwner()) {
            component->Native();
        }
    }
    ComponentsMade();
}
