#pragma once

// The time-setting dialog: minutes picked from a list, seconds typed under the entry rules with a
// red message for what is refused, a button for the defaults and one that saves and leaves.
// Created hidden at start-up and kept, so its controls hold what they last held.

#include "TForm.h"

#include <string_view>

class TButton;
class TComboBox;
class TEdit;
class TLabel;
struct EntryDefaults;

class TForm2 : public TForm {
  public:
    explicit TForm2(TComponent* owner);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr; // the message label
    TComboBox* ComboBox1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

    void Edit1KeyPress(char& Key);
    void Edit1Change();
    void Button1Click();
    void Button2Click();
    void FormClose();

  private:
    void CreateComponents();
    void ShowMessage(std::string_view message);
    void Reset(const EntryDefaults& defaults);
};

extern TForm2* Form2;
