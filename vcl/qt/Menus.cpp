/*
 * Backs menu items and popup menus with Qt actions and menus, made when first needed. A trigger in
 * Qt ends in the item's Click.
 */
#include "Menus.h"

#include "QtNative.h"
#include "Text.h"

#include <QAction>
#include <QMenu>

namespace {

// Remembers the check mark the form set, which choosing the item must not change.
class MenuAction : public QAction {
  public:
    using QAction::QAction;
    bool checkedByForm = false;
};

MenuAction& ActionOf(const TMenuItem& item) {
    // The unchecked cast holds because the item's constructor makes its native object as a
    // MenuAction.
    return *static_cast<MenuAction*>(item.Native()->Object());
}

} // namespace

TMenuItem::TMenuItem(TComponent* owner, const TMenuItemDescription& d) : TComponent(owner, d.Name) {
    // The caption is copied, since this may run after the description's text is gone.
    MakeWhenNeeded([this, caption = std::string(d.Caption), checked = d.Checked] {
        // Asking for the owner's menu makes it first if needed; null when the owner is not a menu,
        // and the action then has no parent.
        auto* menu = NativeAs<QMenu>(Owner());
        auto* action = new MenuAction(ToQString(caption), menu);
        action->setObjectName(ToQString(Name()));
        action->setCheckable(true);
        action->checkedByForm = checked;
        action->setChecked(checked);
        if (menu != nullptr) {
            menu->addAction(action);
        }
        QObject::connect(action, &QAction::triggered, action, [this, action] {
            // Qt toggles a checkable action on every trigger; put back the mark the form set.
            action->setChecked(action->checkedByForm);
            // Comes after the mark is restored, so a handler reads the form's value from Checked,
            // and its own SetChecked is not overwritten.
            Click();
        });
        return MakeNative(action);
    });
}

void TMenuItem::SetChecked(bool checked) {
    // Both are set: with the action alone, the next trigger would bring back the older mark.
    ActionOf(*this).checkedByForm = checked;
    ActionOf(*this).setChecked(checked);
}

bool TMenuItem::Checked() const {
    return ActionOf(*this).isChecked();
}

std::string TMenuItem::Caption() const {
    return ToStdString(ActionOf(*this).text());
}

TPopupMenu::TPopupMenu(TComponent* owner, std::string_view name) : TComponent(owner, name) {
    MakeWhenNeeded([this] {
        auto* menu = new QMenu(ParentWidgetOf(Owner()));
        menu->setObjectName(ToQString(Name()));
        return MakeNative(menu);
    });
}

void TPopupMenu::Popup(int x, int y) {
    // Takes screen coordinates and returns at once, without waiting for a choice.
    NativeAs<QMenu>(this)->popup(QPoint(x, y));
}
