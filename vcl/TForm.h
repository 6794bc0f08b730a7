#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class TPopupMenu;

enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TPosition { poDesigned, poDefault };
enum class TBorderIcons { biDefault, biSystemMenuOnly };

// How a form looks when it is created; the forms give theirs in one place. The form keeps it until
// its window is made.
struct TFormDescription {
    std::string Name;
    std::string Caption;
    TBorderIcons BorderIcons = TBorderIcons::biDefault;
    TFormStyle FormStyle = TFormStyle::fsNormal;
    TPosition Position = TPosition::poDesigned;
    TBounds Bounds; // outer size, title bar and frame included, as laid out
    TColor Color = TColor::clBtnFace;
    TFont Font;
    std::string Icon; // the program's icon resource, or empty
};

// A top-level window; the program's forms derive from it. Sizes are outer sizes as the forms were
// laid out; the client area is what is left inside a standard frame, wherever the window manager
// draws its own. A form with an owner is owned by that form's window too: the window system keeps
// it above its owner, and it is created hidden. Its window, and its components' native parts with
// it, are made when first needed (see TComponent).
class TForm : public TControl {
  public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    std::function<void()> OnCreate;
    // Runs whenever the form closes, by Close or by the title bar's close button; when it throws,
    // the form stays open.
    std::function<void()> OnClose;

    std::string Caption() const;
    void SetFormStyle(TFormStyle style);
    TFormStyle FormStyle() const;
    void SetWidth(int width);
    void SetHeight(int height);
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
    // The menu a right click on the form opens, or null.
    TPopupMenu* PopupMenu() const { return popupMenu_; }

    void Show();
    // Shows the form modal to the whole application and returns once it is closed.
    void ShowModal();
    void Close();

    // Runs OnCreate once the form and its components exist, before it is first shown.
    void DoCreate();

    // The size of the frame around the client area that the laid-out outer sizes include.
    static constexpr int FrameWidth = 16;
    static constexpr int FrameHeight = 39;

  protected:
    // How it looks, given before its window is made: the forms describe theirs as they create
    // their components.
    void Describe(const TFormDescription& description);
    // Focus moves through the controls in this order with Tab.
    void SetTabOrder(std::initializer_list<TControl*> controls);

  private:
    bool MadeWithOwner() const override { return false; }
    void ComponentsMade() const override;
    // Each implementation's: the window as described, and the tab order put into it.
    TNativePtr MakeWindow();
    void ApplyTabOrder() const;

    std::optional<TFormDescription> description_; // none: a plain window
    std::vector<TControl*> tabOrder_;
    TPopupMenu* popupMenu_ = nullptr;
};
