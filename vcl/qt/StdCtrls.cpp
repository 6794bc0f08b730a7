#include "StdCtrls.h"

#include "EntryFilter.h"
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

#include <string>
#include <vector>

namespace {

void Place(QWidget& control, std::string_view name, const TBounds& bounds) {
    control.setObjectName(ToQString(name));
    control.setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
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

// The seconds box's rules are the entry filter's; this turns the line edit's events into its
// calls. Typed keys reach the filter before Qt sees them. Every change of the text passes the line
// edit's validator, and a text the validator hands back replaces it, also for QLineEdit::setText,
// which is what Qt's accessible line edit calls (a validator's refusal alone is ignored there).
// So the validator always accepts, handing back the filter's text. QLineEdit's own maximum length
// stays unlimited: it would cut inserted text before the validator sees it.
class EditWidget : public QLineEdit {
  public:
    EditWidget(TEdit& edit, QWidget* parent, const QString& text, int maxLength)
        : QLineEdit(parent),
          filter_(edit.MakeFilter(text.toStdU32String(), static_cast<std::size_t>(maxLength))) {
        setValidator(new Validator(*this));
        SetText(text); // before the change handler is connected: no change to report yet
        connect(this, &QLineEdit::textChanged, this,
                [this](const QString& now) { filter_.Shown(now.toStdU32String()); });
    }

    void SetText(const QString& text) {
        filter_.Own([&] { setText(text); });
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const std::optional<QByteArray> codes = TypedKeyCodes(*event);
        if (!codes) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        if (!filter_.Typed(std::string_view(codes->data(), static_cast<std::size_t>(codes->size())),
                           [&] { QLineEdit::keyPressEvent(event); })) {
            event->accept();
        }
    }

  private:
    class Validator : public QValidator {
      public:
        explicit Validator(EditWidget& edit) : QValidator(&edit), edit_(edit) {}
        State validate(QString& input, int& cursor) const override {
            edit_.Judge(input, cursor);
            return Acceptable;
        }

      private:
        EditWidget& edit_;
    };

    void Judge(QString& proposed, int& cursor) {
        const std::u32string text = proposed.toStdU32String();
        // The line edit's change ends at its cursor. A text asked about before it is set (Qt's
        // accessible line edit does so) replaces the whole text, as setText then does.
        const std::size_t end =
            proposed == this->text() ? proposed.left(cursor).toStdU32String().size() : text.size();
        const EditVerdict verdict = filter_.Proposed(text, end);
        const QString judged = QString::fromStdU32String(verdict.Text);
        if (judged != proposed) {
            proposed = judged;
            cursor = static_cast<int>(
                QString::fromStdU32String(verdict.Text.substr(0, verdict.Cursor)).size());
        }
    }

    EntryFilter filter_;
};

} // namespace

TLabel::TLabel(TComponent* owner, const TLabelDescription& d) : TControl(owner, d.Name) {
    // Copies: the widget may be made later than the description lives.
    MakeWhenNeeded([this, d, caption = std::string(d.Caption)] {
        auto* label = new LabelWidget(ParentWidgetOf(Owner()));
        Place(*label, Name(), d.Bounds);
        if (d.Font) {
            ApplyFont(*label, *d.Font);
        }
        if (d.Color != TColor::clDefault) {
            ApplyColors(*label, TColor::clDefault, d.Color);
        }
        label->SetCaption(ToQString(caption));
        label->setVisible(d.Visible);
        return MakeNative(label);
    });
}

void TLabel::SetCaption(std::string_view caption) {
    static_cast<LabelWidget*>(NativeAs<QLabel>(this))->SetCaption(ToQString(caption));
}

std::string TLabel::Caption() const {
    return ToStdString(NativeAs<QLabel>(this)->text());
}

TEdit::TEdit(TComponent* owner, const TEditDescription& d) : TControl(owner, d.Name) {
    MakeWhenNeeded([this, d, text = std::string(d.Text)] {
        auto* edit = new EditWidget(*this, ParentWidgetOf(Owner()), ToQString(text), d.MaxLength);
        Place(*edit, Name(), d.Bounds);
        return MakeNative(edit);
    });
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
    return QByteArray::fromStdString(KeyCodesOf(event.text().toStdU32String(), true));
}

TComboBox::TComboBox(TComponent* owner, const TComboBoxDescription& d) : TControl(owner, d.Name) {
    MakeWhenNeeded([this, d, items = std::vector<std::string>(d.Items.begin(), d.Items.end())] {
        auto* combo = new QComboBox(ParentWidgetOf(Owner()));
        Place(*combo, Name(), d.Bounds);
        combo->setEditable(false);
        for (const std::string& item : items) {
            combo->addItem(ToQString(item));
        }
        combo->setCurrentIndex(d.ItemIndex);
        return MakeNative(combo);
    });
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
    MakeWhenNeeded([this, d, caption = std::string(d.Caption)] {
        auto* button = new QPushButton(ToQString(caption), ParentWidgetOf(Owner()));
        Place(*button, Name(), d.Bounds);
        button->setAutoDefault(false);
        button->setDefault(false);
        QObject::connect(button, &QPushButton::clicked, button, [this] { CallHandler(OnClick); });
        return MakeNative(button);
    });
}

std::string TButton::Caption() const {
    return ToStdString(NativeAs<QPushButton>(this)->text());
}
