#include "Unit1.h"

#include "TimeEntry.h"
#include "Unit2.h"
#include "Vcl.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    CreateComponents();
}

void TForm1::FormCreate() {
    Label4->SetCaption(Countdown.ResetToDefault());
    SetWidth(145);
    SetHeight(135);
}

void TForm1::Timer1Timer() {
    const TickResult result = Countdown.Tick();
    if (result.Stop) {
        Timer1->SetEnabled(false);
    }
    Label4->SetCaption(result.Text);
}

void TForm1::N1Click() {
    SetFormStyle(TFormStyle::fsStayOnTop);
}

void TForm1::N2Click() {
    SetFormStyle(TFormStyle::fsNormal);
}

// Set time: the count pauses while the dialog is open; closing it switches the ticker on again.
void TForm1::N3Click() {
    Form2->Label4->SetVisible(false);
    Timer1->SetEnabled(false);
    Form2->ShowModal();
}

// Restart from whatever the dialog's controls hold now, saved or not.
void TForm1::N4Click() {
    const SetTime time = ConvertSetTime(Form2->ComboBox1->Text(), Form2->Edit1->Text());
    Countdown.Arm(time.Minutes, time.Seconds);
    Timer1->SetEnabled(true);
}
