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
