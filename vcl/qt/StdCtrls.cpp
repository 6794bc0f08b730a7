#include "StdCtrls.h"

#include "TApplication.h"
#include "Text.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QStringEncoder>
#include <QValidator>

namespace {

void Place(QWidget& control, std::string_view name, const TBounds& bounds) {
    control.setObjectName(ToQString(name));
    control.setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

bool IsControlCharacter(char32_t c) {
    return c < 0x20 || c == 0x7f;
}

// Characters as the bytes the entry rules compare: ASCII as it is, anything else in code page
// 936, where a character it cannot hold becomes "?". A control character keeps its code when it
// was typed, and becomes 0 (which no rule admits) when it arrives in pasted text.
QByteArray CodesOf(const QString& text, bool typed) {
    QByteArray codes;
    for (char32_t c : text.toUcs4()) {
        if (IsControlCharacter(c)) {
            codes.append(typed ? static_cast<char>(c) : '\0');
        } else if (c < 0x80) {
            codes.append(static_cast<char>(c));
        } else {
            // A fresh encoder each time: one that met an unmappable character keeps saying so.
            QStringEncoder gbk("GBK");
            const QByteArray bytes = gbk.encode(QString::fromUcs4(&c, 1));
            codes.append(gbk.hasError() || bytes.isEmpty() ? QByteArray("?") : bytes);
        }
    }
    return codes;
}

} // namespace

TLabel::TLabel(QWidget* owner, const TLabelDescription& d) : QLabel(owner) {
    Place(*this, d.Name, d.Bounds);
    if (d.Font) {
        ApplyFont(*this, *d.Font);
    }
    if (d.Color != TColor::clDefault) {
        ApplyColors(*this, TColor::clDefault, d.Color);
    }
    SetCaption(d.Caption);
    setVisible(d.Visible);
}

void TLabel::SetCaption(std::string_view caption) {
    setText(ToQString(caption));
    // Measuring text loads fonts; a label not on screen yet waits until it is shown, so that
    // start-up measures only what it shows, once its window exists.
    if (isVisible()) {
        Fit();
    } else {
        fitPending_ = true;
    }
}

void TLabel::showEvent(QShowEvent* event) {
    if (fitPending_) {
        Fit();
    }
    QLabel::showEvent(event);
}

// Sized to the text from the top-left corner, so a longer caption grows to the right.
void TLabel::Fit() {
    fitPending_ = false;
    resize(sizeHint());
}

std::string TLabel::Caption() const {
    return ToStdString(text());
}

class TEdit::InsertionFilter : public QValidator {
  public:
    explicit InsertionFilter(TEdit& edit) : QValidator(&edit), edit_(edit) {}
    State validate(QString& input, int&) const override {
        return edit_.AdmitsEdit(input) ? Acceptable : Invalid;
    }

  private:
    TEdit& edit_;
};

TEdit::TEdit(QWidget* owner, const TEditDescription& d) : QLineEdit(owner) {
    Place(*this, d.Name, d.Bounds);
    if (d.MaxLength > 0) {
        setMaxLength(d.MaxLength);
    }
    SetText(d.Text);
    committed_ = text();
    setValidator(new InsertionFilter(*this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        committed_ = now;
        CallHandler(OnChange);
    });
}

std::string TEdit::Text() const {
    return ToStdString(text());
}

void TEdit::SetText(std::string_view text) {
    settingText_ = true;
    setText(ToQString(text));
    settingText_ = false;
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
    return CodesOf(event.text(), true);
}

bool TEdit::PassKeys(const QByteArray& codes) {
    for (char code : codes) {
        char key = code;
        if (!CallHandler(OnKeyPress, key) || key == 0) {
            return false;
        }
    }
    return true;
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    const std::optional<QByteArray> codes = TypedKeyCodes(*event);
    if (!codes) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!PassKeys(*codes)) {
        event->accept();
        return;
    }
    typing_ = true;
    QLineEdit::keyPressEvent(event);
    typing_ = false;
}

bool TEdit::AdmitsEdit(const QString& proposed) {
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
    const QString inserted = proposed.mid(prefix, proposed.size() - prefix - suffix);
    return inserted.isEmpty() || PassKeys(CodesOf(inserted, false));
}

TComboBox::TComboBox(QWidget* owner, const TComboBoxDescription& d) : QComboBox(owner) {
    Place(*this, d.Name, d.Bounds);
    setEditable(false);
    for (std::string_view item : d.Items) {
        addItem(ToQString(item));
    }
    setCurrentIndex(d.ItemIndex);
}

std::string TComboBox::Text() const {
    return ToStdString(currentText());
}

TButton::TButton(QWidget* owner, const TButtonDescription& d)
    : QPushButton(ToQString(d.Caption), owner) {
    Place(*this, d.Name, d.Bounds);
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { CallHandler(OnClick); });
}
