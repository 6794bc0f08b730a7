/*
 * Builds popup menus from Win32 menu handles and runs the handler of the item the user picks. A
 * menu hands out the ids and its items append themselves under them, keeping only the handle and
 * the id. Checked state and caption are read back from the menu itself, so Win32 holds the one
 * copy. PopupMenuAt matches the id that tracking returns against the items.
 */
#include "Menus.h"

#include "Native.h"

namespace {

class NativeMenu : public TNativeComponent {
  public:
    NativeMenu() : Menu(CreatePopupMenu()) {
        if (Menu == nullptr) {
            CouldNotMake("a menu");
        }
    }
    ~NativeMenu() override { DestroyMenu(Menu); }

    HMENU Menu;
    // Counted up before use, so the first item gets 1. TrackPopupMenu returns 0 when the menu is
    // dismissed, and 0 therefore matches no item.
    UINT LastId = 0;
};

class NativeMenuItem : public TNativeComponent {
  public:
    NativeMenuItem(HMENU menu, UINT id) : Menu(menu), Id(id) {}

    // Borrowed: NativeMenu destroys the handle, so an item must not be used after its menu is
    // gone.
    HMENU Menu;
    UINT Id;
};

NativeMenuItem& NativeOf(const TMenuItem& item) {
    return *static_cast<NativeMenuItem*>(item.Native());
}

} // namespace

TMenuItem::TMenuItem(TComponent* owner, const TMenuItemDescription& d) : TComponent(owner, d.Name) {
    MakeWhenNeeded([this, caption = Wide(d.Caption), checked = d.Checked] {
        // The cast is unchecked: an item's owner must be a popup menu, whose native part is a
        // NativeMenu.
        auto& menu = *static_cast<NativeMenu*>(Owner()->Native());
        const UINT id = ++menu.LastId;
        AppendMenuW(menu.Menu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), id,
                    caption.c_str());
        return TNativePtr(new NativeMenuItem(menu.Menu, id));
    });
}

void TMenuItem::SetChecked(bool checked) {
    const NativeMenuItem& native = NativeOf(*this);
    CheckMenuItem(native.Menu, native.Id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool TMenuItem::Checked() const {
    const NativeMenuItem& native = NativeOf(*this);
    return (GetMenuState(native.Menu, native.Id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

std::string TMenuItem::Caption() const {
    const NativeMenuItem& native = NativeOf(*this);
    wchar_t text[256] = {};
    // The count includes the terminating null, so at most 255 UTF-16 units come back.
    GetMenuStringW(native.Menu, native.Id, text, 256, MF_BYCOMMAND);
    return Utf8(text);
}

TPopupMenu::TPopupMenu(TComponent* owner, std::string_view name) : TComponent(owner, name) {
    MakeWhenNeeded([] { return TNativePtr(new NativeMenu); });
}

void TPopupMenu::Popup(int x, int y) {
    const UINT dpi = WindowDpi(FormOf(Owner()).Handle());
    PopupMenuAt(*this, POINT{Scale(x, dpi), Scale(y, dpi)});
}

// The menu belongs to its form's window and runs its own loop until an item is chosen or the
// menu is dismissed; the chosen item's OnClick runs after it has closed, as choosing does.
void PopupMenuAt(TPopupMenu& menu, POINT screen) {
    HWND owner = FormOf(menu.Owner()).Handle();
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(static_cast<NativeMenu*>(menu.Native())->Menu,
                       TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x,
                       screen.y, 0, owner, nullptr));
    for (int i = 0; i < menu.Count(); ++i) {
        if (NativeOf(*menu.Items(i)).Id == chosen) {
            menu.Items(i)->Click();
        }
    }
}
