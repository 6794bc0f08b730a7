#pragma once

// The countdown window: the time left in large digits under the headings for minutes and seconds,
// the one-second ticker that drives the countdown clock, and the right-click menu. Its set-time
// and restart commands work on the time-setting dialog (Unit2).

#include "CountdownState.h"
#include "TForm.h"

class TLabel;
class TMenuItem;
class TPopupMenu;
class TTimer;

class TForm1 : public TForm {
  public:
    explicit TForm1(TComponent* owner);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label4 = nullptr;
    TTimer* Timer1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* N4 = nullptr;

    CountdownState Countdown;

    void FormCreate();
    void Timer1Timer();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();

  private:
    void CreateComponents();
};

extern TForm1* Form1;
