/*
 * Passes an item's click to its handler; a popup menu owns the items it adds.
 */
#include "Menus.h"

#include "TApplication.h"

void TMenuItem::Click() {
    CallHandler(OnClick);
}

TMenuItem* TPopupMenu::Add(const TMenuItemDescription& description) {
    auto* item = new TMenuItem(this, description);
    items_.push_back(item);
    return item;
}
