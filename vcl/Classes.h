#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a component is on the toolkit underneath: each implementation of the layer defines it (a
// widget, a window handle, a timer) and nothing outside the layer looks inside.
class TNativeComponent;

// Deletes a native part; defined by each implementation, where the type is complete.
struct TNativeDeleter {
    void operator()(TNativeComponent* native) const noexcept;
};
using TNativePtr = std::unique_ptr<TNativeComponent, TNativeDeleter>;

// Anything a form is built from. A component belongs to its owner, which deletes it with itself,
// later components first; the forms create theirs with `new` and keep plain pointers to them.
//
// A component's native part is made when it is first needed, its owner's first: making a form's
// window makes the native parts of all its components, in the order they were created, except
// the forms it owns, which wait for their own first need (see TApplication for when that is at
// the latest). What an implementation gives is only how to make each kind's native part.
class TComponent {
  public:
    explicit TComponent(TComponent* owner, std::string_view name = {});
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }
    // The components it owns, in the order they were created.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const {
        return components_.at(static_cast<std::size_t>(index));
    }

    // The implementation's side of this component, for the layer's own code: made now if it is
    // still to come.
    TNativeComponent* Native() const;
    // Whether it has been made; asking makes nothing.
    bool NativeMade() const { return state_ == State::Made; }

  protected:
    // A native part made at once, such as the ticker's.
    void SetNative(TNativePtr native);
    // How the implementation makes this component's native part when it is first needed; its
    // owner's exists by then.
    void MakeWhenNeeded(std::function<TNativePtr()> make);
    // Whether it is made with its owner's native part (a form is not).
    virtual bool MadeWithOwner() const { return true; }
    // Runs once its native part and those of its components made with it exist.
    virtual void ComponentsMade() const {}

  private:
    enum class State { None, Waiting, Making, Made };
    void Make() const;

    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_; // owned, in the order created
    // Made on first need, also by a reader: what it shows is what the component was given.
    mutable TNativePtr native_;
    mutable std::function<TNativePtr()> make_;
    mutable State state_ = State::None;
};
