#include "Menus.h"

#include "TApplication.h"

#include "Text.h"

TMenuItem::TMenuItem(QObject* owner, const TMenuItemDescription& d)
    : QAction(ToQString(d.Caption), owner) {
    setObjectName(ToQString(d.Name));
    setCheckable(true);
    SetChecked(d.Checked);
    connect(this, &QAction::triggered, this, [this] {
        // Qt toggles a checkable action on every trigger; put back the mark the form set.
        setChecked(checked_);
        CallHandler(OnClick);
    });
}

void TMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    setChecked(checked);
}

TPopupMenu::TPopupMenu(QWidget* owner, std::string_view name) : QMenu(owner) {
    setObjectName(ToQString(name));
}

TMenuItem* TPopupMenu::Add(const TMenuItemDescription& description) {
    auto* item = new TMenuItem(this, description);
    addAction(item);
    return item;
}

void TPopupMenu::Popup(const QPoint& where) {
    popup(where);
}
