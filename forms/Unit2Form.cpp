// How the time-setting dialog looks: its components, places, sizes, texts and tab order, and
// which handler each event runs.

#include "Unit2.h"

#include "TimeEntry.h"
#include "Vcl.h"

void TForm2::CreateComponents() {
    Describe({.Name = "Form2",
              .Caption = "时间设定",
              .BorderIcons = TBorderIcons::biDefault,
              .FormStyle = TFormStyle::fsNormal,
              .Position = TPosition::poDesigned,
              .Bounds = {418, 259, 306, 211},
              .Color = TColor::clBtnFace,
              .Font = {.Name = "宋体", .Height = -19}});

    Label1 =
        new TLabel(this, {.Name = "Label1", .Bounds = {24, 32, 95, 19}, .Caption = "设定总时间"});
    Label2 = new TLabel(this, {.Name = "Label2", .Bounds = {32, 72, 19, 19}, .Caption = "分"});
    Label3 = new TLabel(this, {.Name = "Label3", .Bounds = {88, 72, 19, 19}, .Caption = "秒"});
    // Starts hidden; ShowMessage sets the caption and reveals it, and the countdown window's
    // N3Click hides it again before each opening.
    Label4 = new TLabel(this, {.Name = "Label4",
                               .Bounds = {144, 32, 114, 19},
                               .Caption = "只能输入数字",
                               .Font = TFont{.Name = "宋体", .Height = -19, .Color = TColor::clRed},
                               .Color = TColor::clWhite,
                               .Visible = false});
    // Index 8 selects "08". Reset also selects by position, so reordering MinutesTexts without
    // adjusting DefaultMinutesIndex would change the default time.
    ComboBox1 = new TComboBox(this, {.Name = "ComboBox1",
                                     .Bounds = {24, 104, 49, 27},
                                     .Items = MinutesTexts,
                                     .ItemIndex = DefaultMinutesIndex});
    // Two characters limit typed digits to 99, which leaves 60 to 99 for CheckSecondsText to
    // refuse.
    Edit1 = new TEdit(this, {.Name = "Edit1",
                             .Bounds = {88, 104, 33, 27},
                             .Text = DefaultSecondsText,
                             .MaxLength = SecondsMaxLength});
    Button1 = new TButton(
        this, {.Name = "Button1", .Bounds = {144, 72, 107, 25}, .Caption = "恢复默认值"});
    Button2 = new TButton(
        this, {.Name = "Button2", .Bounds = {144, 104, 105, 25}, .Caption = "保存并退出"});
    SetTabOrder({ComboBox1, Edit1, Button1, Button2});

    // The key goes by reference because Edit1KeyPress writes the verdict back into it: a refused
    // letter becomes 0. With a copy, the box would still receive the letter.
    Edit1->OnKeyPress = [this](char& key) { Edit1KeyPress(key); };
    Edit1->OnChange = [this] { Edit1Change(); };
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    // Opening the dialog from N3Click stops the ticker, and this handler is what starts it again;
    // without it the countdown would stay paused after closing.
    OnClose = [this] { FormClose(); };
}
