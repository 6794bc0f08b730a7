#pragma once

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
class TComponent {
  public:
    explicit TComponent(TComponent* owner, std::string_view name = {});
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = name; }

    // The implementation's side of this component, for the layer's own code.
    TNativeComponent* Native() const { return native_.get(); }

  protected:
    void SetNative(TNativePtr native) { native_ = std::move(native); }

  private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_; // owned, in the order created
    TNativePtr native_;
};
