#pragma once

#include "Classes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TMenuItemDescription {
    std::string_view Name;
    std::string_view Caption;
    bool Checked = false;
};

// One command of a context menu. Its check mark is what the form set, whatever the user
// chooses: choosing an item never ticks or unticks it by itself.
class TMenuItem : public TComponent {
  public:
    TMenuItem(TComponent* owner, const TMenuItemDescription& description);

    std::function<void()> OnClick;
    void SetChecked(bool checked);
    bool Checked() const;
    std::string Caption() const;

    // Runs OnClick as choosing the item does; failures reach the error box.
    void Click();
};

// A right-click menu, built once with its form and shown again each time.
class TPopupMenu : public TComponent {
  public:
    TPopupMenu(TComponent* owner, std::string_view name);

    TMenuItem* Add(const TMenuItemDescription& description);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }

    // Opens the menu at a point on the screen, in laid-out pixels of the screen it is on.
    void Popup(int x, int y);

  private:
    std::vector<TMenuItem*> items_;
};
