#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

class TPopupMenu;

enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TPosition { poDesigned, poDefault };
enum class TBorderIcons { biDefault, biSystemMenuOnly };

// How a form looks when it is created; the forms give theirs in one place.
struct TFormDescription {
    std::string_view Name;
    std::string_view Caption;
    TBorderIcons BorderIcons = TBorderIcons::biDefault;
    TFormStyle FormStyle = TFormStyle::fsNormal;
    TPosition Position = TPosition::poDesigned;
    TBounds Bounds; // outer size, title bar and frame included, as laid out
    TColor Color = TColor::clBtnFace;
    TFont Font;
    std::string_view Icon; // the program's icon resource, or empty
};

// A top-level window; the program's forms derive from it. Sizes are outer sizes as the forms were
// laid out; the client area is what is left inside a standard frame, wherever the window manager
// draws its own. A form with an owner is owned by that form's window too: the window system keeps
// it above its owner, and it is created hidden.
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
    void SetPopupMenu(TPopupMenu* menu);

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
    void Describe(const TFormDescription& description);
    // Focus moves through the controls in this order with Tab.
    void SetTabOrder(std::initializer_list<TControl*> controls);
};
