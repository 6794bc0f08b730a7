// How the countdown window looks: its components, places, sizes and texts, and which handler
// each event runs.

#include "Unit1.h"

#include "Vcl.h"

namespace {
// A negative height follows the Windows font convention: 21 pixels of character height, without
// the cell's internal leading.
constexpr TFont LabelFont{.Name = "宋体", .Height = -21};
}

void TForm1::CreateComponents() {
    // The size given here is provisional: FormCreate later sets 145 by 135.
    Describe({.Name = "Form1",
              .Caption = "倒计时",
              .BorderIcons = TBorderIcons::biSystemMenuOnly,
              .FormStyle = TFormStyle::fsStayOnTop,
              .Position = TPosition::poDefault,
              .Bounds = {210, 251, 148, 128},
              .Color = TColor::clBtnFace,
              .Font = {.Name = "宋体", .Height = -19},
              .Icon = ":/MAINICON"});

    Label1 = new TLabel(
        this, {.Name = "Label1", .Bounds = {24, 16, 21, 21}, .Caption = "分", .Font = LabelFont});
    Label2 = new TLabel(
        this, {.Name = "Label2", .Bounds = {82, 16, 21, 21}, .Caption = "秒", .Font = LabelFont});
    // A placeholder text, which FormCreate replaces with "08 : 00".
    Label4 = new TLabel(
        this,
        {.Name = "Label4", .Bounds = {24, 48, 77, 21}, .Caption = "00 : 00", .Font = LabelFont});

    // The interval must stay at 1000 ms, since CountdownState takes one second off per tick and
    // never reads a clock.
    Timer1 = new TTimer(this, "Timer1", 1000, true);

    PopupMenu1 = new TPopupMenu(this, "PopupMenu1");
    N4 = PopupMenu1->Add({.Name = "N4", .Caption = "重新计时"});
    N3 = PopupMenu1->Add({.Name = "N3", .Caption = "时间设定"});
    // Checked agrees with the fsStayOnTop style the form is described with above; change both
    // together.
    N1 = PopupMenu1->Add({.Name = "N1", .Caption = "置顶显示", .Checked = true});
    N2 = PopupMenu1->Add({.Name = "N2", .Caption = "取消置顶"});
    SetPopupMenu(PopupMenu1);

    // Handlers are attached once the components exist, because FormCreate and Timer1Timer use
    // Label4 and Timer1 through their pointers.
    OnCreate = [this] { FormCreate(); };
    Timer1->OnTimer = [this] { Timer1Timer(); };
    N1->OnClick = [this] { N1Click(); };
    N2->OnClick = [this] { N2Click(); };
    N3->OnClick = [this] { N3Click(); };
    N4->OnClick = [this] { N4Click(); };
}
