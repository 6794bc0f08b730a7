#include "Unit2.h"

#include "TimeEntry.h"
#include "Unit1.h"
#include "Vcl.h"

#include <cstdint>

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* owner) : TForm(owner) {
    CreateComponents();
}

// The message stays up, over later corrections, until the dialog is next opened.
void TForm2::ShowMessage(std::string_view message) {
    Label4->SetCaption(message);
    Label4->SetVisible(true);
}

void TForm2::Reset(const EntryDefaults& defaults) {
    ComboBox1->SetItemIndex(defaults.MinutesIndex);
    Edit1->SetText(defaults.SecondsText);
}

// A key typed into the seconds box: one that is refused never reaches it.
void TForm2::Edit1KeyPress(char& Key) {
    const KeyVerdict verdict = FilterSecondsKey(static_cast<std::int8_t>(Key));
    Key = static_cast<char>(verdict.Key);
    if (!verdict.Admitted) {
        ShowMessage(verdict.Message);
    }
}

// The seconds box's text changed, by typing or otherwise: more than 59 becomes 0.
void TForm2::Edit1Change() {
    const SecondsVerdict verdict = CheckSecondsText(Edit1->Text());
    if (verdict.Refused) {
        ShowMessage(verdict.Message);
        Edit1->SetText(verdict.Replacement);
    }
}

// 恢复默认值 (restore the defaults): 08 and 00; a message shown stays.
void TForm2::Button1Click() {
    Reset(RestoreDefaults());
}

// 保存并退出 (save and leave): a time that cannot be saved keeps the dialog open.
void TForm2::Button2Click() {
    const SaveVerdict verdict = CheckSaveTexts(Edit1->Text(), ComboBox1->Text());
    if (!verdict.Passed) {
        ShowMessage(verdict.Message);
        Reset(verdict.Reset);
        return;
    }
    const SetTime time = ConvertSetTime(ComboBox1->Text(), Edit1->Text());
    Form1->Countdown.Arm(time.Minutes, time.Seconds);
    Close();
}

// The dialog closed, by 保存并退出 or its close box: the count goes on, saved or where it paused.
void TForm2::FormClose() {
    Form1->Timer1->SetEnabled(true);
}
