#pragma once

#include "Graphics.h"

#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class QKeyEvent;
class QShowEvent;

struct TLabelDescription {
    std::string_view Name;
    TBounds Bounds;
    std::string_view Caption;
    std::optional<TFont> Font;        // the form's font when not given
    TColor Color = TColor::clDefault; // background; the form's when clDefault
    bool Visible = true;
};

// A text that sizes itself to its caption, from its top-left corner.
class TLabel : public QLabel {
  public:
    TLabel(QWidget* owner, const TLabelDescription& description);

    void SetCaption(std::string_view caption);
    std::string Caption() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Fit();
    bool fitPending_ = false;
};

struct TEditDescription {
    std::string_view Name;
    TBounds Bounds;
    std::string_view Text;
    int MaxLength = 0; // 0: no limit
};

// The one-line entry box. Every typed character goes to OnKeyPress first, as the bytes it has in
// code page 936, one call per byte; a handler that sets the key to 0 keeps the character out of
// the box. Text that arrives any other way (pasted, dropped, from an input method, written by a
// screen reader or voice control) goes through the same handler and is taken whole or not at all,
// judged whole before it is cut to MaxLength. Only the program's own SetText is not filtered.
class TEdit : public QLineEdit {
  public:
    TEdit(QWidget* owner, const TEditDescription& description);

    std::function<void(char& key)> OnKeyPress;
    // Runs after every change of the text, the program's own included.
    std::function<void()> OnChange;

    std::string Text() const;
    void SetText(std::string_view text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    class InsertionFilter;
    bool PassKeys(const QByteArray& codes);
    void Judge(QString& proposed, int& cursor);

    int maxLength_ = 0; // 0: no limit
    bool typing_ = false;
    bool settingText_ = false;
    QString committed_; // the text before the edit being checked
};

// The key codes a key press types, as the handler of a typed key sees them, or nothing for keys
// that only move, delete or change focus.
std::optional<QByteArray> TypedKeyCodes(const QKeyEvent& event);

struct TComboBoxDescription {
    std::string_view Name;
    TBounds Bounds;
    std::span<const std::string_view> Items;
    int ItemIndex = -1;
};

// A drop-down list: only its items can be chosen.
class TComboBox : public QComboBox {
  public:
    TComboBox(QWidget* owner, const TComboBoxDescription& description);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    std::string Text() const;
};

struct TButtonDescription {
    std::string_view Name;
    TBounds Bounds;
    std::string_view Caption;
};

// A push button that is never a default button: Enter does not press it behind the user's back.
class TButton : public QPushButton {
  public:
    TButton(QWidget* owner, const TButtonDescription& description);

    std::function<void()> OnClick;
};
