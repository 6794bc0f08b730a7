#include "Unit1.h"

#include "TimeEntry.h"
#include "Unit2.h"
#include "Vcl.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    CreateComponents();
}

// At start-up, once the window and its parts exist: 08 : 00, and the window's own size.
void TForm1::FormCreate() {
    Label4->SetCaption(Countdown.ResetToDefault());
    SetWidth(145);
    SetHeight(135);
}

// Each second of the ticker: one second less, and at 00 : 00 the ticker stops.
void TForm1::Timer1Timer() {
    const TickResult result = Countdown.Tick();
    if (result.Stop) {
        Timer1->SetEnabled(false);
    }
    Label4->SetCaption(result.Text);
}

// 置顶显示 (keep on top) chosen from the menu.
void TForm1::N1Click() {
    SetFormStyle(TFormStyle::fsStayOnTop);
}

// 取消置顶 (stop keeping on top) chosen from the menu: an ordinary window again.
void TForm1::N2Click() {
    SetFormStyle(TFormStyle::fsNormal);
}

// 时间设定 (set the time): the count pauses while the dialog is open, and goes on once it closes.
void TForm1::N3Click() {
    Form2->Label4->SetVisible(false);
    Timer1->SetEnabled(false);
    Form2->ShowModal();
}

// 重新计时 (restart): from whatever the dialog's controls hold now, saved or not.
void TForm1::N4Click() {
    const SetTime time = ConvertSetTime(Form2->ComboBox1->Text(), Form2->Edit1->Text());
    Countdown.Arm(time.Minutes, time.Seconds);
    Timer1->SetEnabled(true);
}
