#include "StdCtrls.h"

#include "KeyCodes.h"
#include "QtGraphics.h"
#include "QtNative.h"
#include "QtStdCtrls.h"
#include "TApplication.h"
#include "Text.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QValidator>

namespace {

void Place(QWidget& control, std::string_view name, const TBounds& bounds) {
    control.setObjectName(ToQString(name));
    control.setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

std::u32string Ucs4(const QString& text) {
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// Measuring text loads fonts; a label not on screen yet waits until it is shown, so that
// start-up measures only what it shows, once its window exists.
class LabelWidget : public QLabel {
  public:
    using QLabel::QLabel;

    void SetCaption(const QString& caption) {
        setText(caption);
        if (isVisible()) {
            Fit();
        } else {
            fitPending_ = true;
        }
    }

  protected:
    void showEvent(QShowEvent* event) override {
        if (fitPending_) {
            Fit();
        }
        QLabel::showEvent(event);
    }

  private:
    // Sized to the text from the top-left corner, so a longer caption grows to the right.
    void Fit() {
        fitPending_ = false;
        resize(sizeHint());
    }

    bool fitPending_ = false;
};

// Typed keys pass the component's key handler before Qt sees them; text that arrives otherwise
// (paste, drop, an input method's commit) is judged whole by a validator.
class EditWidget : public QLineEdit {
  public:
    EditWidget(TEdit& edit, QWidget* parent) : QLineEdit(parent), edit_(edit) {
        setValidator(new InsertionFilter(*this));
        connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
            committed_ = now;
            CallHandler(edit_.OnChange);
        });
    }

    void SetText(const QString& text) {
        settingText_ = true;
        setText(text);
        settingText_ = false;
        committed_ = this->text();
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const std::optional<QByteArray> codes = TypedKeyCodes(*event);
        if (!codes) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        if (!edit_.PassKeys(std::string_view(codes->data(), codes->size()))) {
            event->accept();
            return;
        }
        typing_ = true;
        QLineEdit::keyPressEvent(event);
        typing_ = false;
    }

  private:
    class InsertionFilter : public QValidator {
      public:
        explicit InsertionFilter(EditWidget& edit) : QValidator(&edit), edit_(edit) {}
        State validate(QString& input, int&) const override {
            return edit_.AdmitsEdit(input) ? Acceptable : Invalid;
        }

      private:
        EditWidget& edit_;
    };

    bool AdmitsEdit(const QString& proposed) {
        if (typing_ || settingText_) {
            return true; // typed keys were filtered already; the program's own texts are trusted
        }
        const QString& old = committed_;
        qsizetype prefix = 0;
        while (prefix < old.size() && prefix < proposed.size() && old[prefix] == proposed[prefix]) {
            ++prefix;
        }
        qsizetype suffix = 0;
        while (suffix < old.size() - prefix && suffix < proposed.size() - prefix &&
               old[old.size() - 1 - suffix] == proposed[proposed.size() - 1 - suffix]) {
            ++suffix;
        }
        return edit_.AdmitsArriving(Ucs4(proposed.mid(prefix, proposed.size() - prefix - suffix)));
    }

    TEdit& edit_;
    bool typing_ = false;
    bool settingText_ = false;
    QString committed_; // the text before the edit being checked
};

} // namespace

TLabel::TLabel(TComponent* owner, const TLabelDescription& d) : TControl(owner, d.Name) {
    auto* label = new LabelWidget(ParentWidgetOf(owner));
    SetNative(MakeNative(label));
    Place(*label, d.Name, d.Bounds);
    if (d.Font) {
        ApplyFont(*label, *d.Font);
    }
    if (d.Color != TColor::clDefault) {
        ApplyColors(*label, TColor::clDefault, d.Color);
    }
    SetCaption(d.Caption);
    label->setVisible(d.Visible);
}

void TLabel::SetCaption(std::string_view caption) {
    static_cast<LabelWidget*>(NativeAs<QLabel>(this))->SetCaption(ToQString(caption));
}

std::string TLabel::Caption() const {
    return ToStdString(NativeAs<QLabel>(this)->text());
}

TEdit::TEdit(TComponent* owner, const TEditDescription& d) : TControl(owner, d.Name) {
    auto* edit = new EditWidget(*this, ParentWidgetOf(owner));
    SetNative(MakeNative(edit));
    Place(*edit, d.Name, d.Bounds);
    if (d.MaxLength > 0) {
        edit->setMaxLength(d.MaxLength);
    }
    edit->SetText(ToQString(d.Text));
}

std::string TEdit::Text() const {
    return ToStdString(NativeAs<QLineEdit>(this)->text());
}

void TEdit::SetText(std::string_view text) {
    static_cast<EditWidget*>(NativeAs<QLineEdit>(this))->SetText(ToQString(text));
}

std::optional<QByteArray> TypedKeyCodes(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return std::nullopt;
    case Qt::Key_Backspace:
        return QByteArray(1, '\b');
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier)) {
        // Ctrl with a letter (or one of [\]^_) types a control character: Ctrl+C is 3.
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Underscore) {
            return QByteArray(1, static_cast<char>(event.key() - Qt::Key_At));
        }
        return std::nullopt;
    }
    if (event.text().isEmpty()) {
        return std::nullopt;
    }
    return QByteArray::fromStdString(KeyCodesOf(Ucs4(event.text()), true));
}

TComboBox::TComboBox(TComponent* owner, const TComboBoxDescription& d) : TControl(owner, d.Name) {
    auto* combo = new QComboBox(ParentWidgetOf(owner));
    SetNative(MakeNative(combo));
    Place(*combo, d.Name, d.Bounds);
    combo->setEditable(false);
    for (std::string_view item : d.Items) {
        combo->addItem(ToQString(item));
    }
    combo->setCurrentIndex(d.ItemIndex);
}

int TComboBox::ItemIndex() const {
    return NativeAs<QComboBox>(this)->currentIndex();
}

void TComboBox::SetItemIndex(int index) {
    NativeAs<QComboBox>(this)->setCurrentIndex(index);
}

std::string TComboBox::Text() const {
    return ToStdString(NativeAs<QComboBox>(this)->currentText());
}

TButton::TButton(TComponent* owner, const TButtonDescription& d) : TControl(owner, d.Name) {
    auto* button = new QPushButton(ToQString(d.Caption), ParentWidgetOf(owner));
    SetNative(MakeNative(button));
    Place(*button, d.Name, d.Bounds);
    button->setAutoDefault(false);
    button->setDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] { CallHandler(OnClick); });
}

std::string TButton::Caption() const {
    return ToStdString(NativeAs<QPushButton>(this)->text());
}
