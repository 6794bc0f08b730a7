#include "TForm.h"

#include "CloseRule.h"
#include "FormWindows.h"
#include "Menus.h"
#include "QtGraphics.h"
#include "QtNative.h"
#include "StayOnTop.h"
#include "TApplication.h"
#include "Text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QIcon>
#include <QMenu>
#include <QShowEvent>
#include <QWindow>

#include <string>
#include <vector>

void TNativeDeleter::operator()(TNativeComponent* native) const noexcept {
    delete native;
}

bool TControl::Visible() const {
    return NativeAs<QWidget>(this)->isVisible();
}

void TControl::SetVisible(bool visible) {
    NativeAs<QWidget>(this)->setVisible(visible);
}

TBounds TControl::BoundsRect() const {
    const QWidget* widget = NativeAs<QWidget>(this);
    if (widget->isWindow()) {
        return {widget->x(), widget->y(), widget->width() + TForm::FrameWidth,
                widget->height() + TForm::FrameHeight};
    }
    return {widget->x(), widget->y(), widget->width(), widget->height()};
}

namespace {

StayOnTopCompanionFactory& CompanionFactory() {
    static StayOnTopCompanionFactory factory;
    return factory;
}

// The form's window: it keeps what the window system needs to know about the form and hands the
// user's actions to the form's handlers.
class FormWidget : public QWidget {
  public:
    FormWidget(TForm& form, QWidget* owner) : QWidget(owner, Qt::Window), form_(form) {}

    TFormStyle style = TFormStyle::fsNormal;
    TBorderIcons borderIcons = TBorderIcons::biDefault;
    QEventLoop* modalLoop = nullptr;

    Qt::WindowFlags FlagsFor(TFormStyle wanted) const {
        // A form with an owner is a dialog to the window system: only then does Qt make it
        // transient for the owner, which keeps it above an always-on-top owner.
        Qt::WindowFlags flags = parentWidget() != nullptr ? Qt::Dialog : Qt::Window;
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
        if (borderIcons == TBorderIcons::biDefault) {
            flags |= Qt::WindowMinMaxButtonsHint;
        }
        if (wanted == TFormStyle::fsStayOnTop) {
            flags |= Qt::WindowStaysOnTopHint;
        }
        return flags;
    }

    void SetStyle(TFormStyle wanted) {
        if (wanted == style) {
            return;
        }
        style = wanted;
        const Qt::WindowFlags flags = FlagsFor(wanted);
        if (QWindow* window = windowHandle()) {
            // Tell the window system directly: setWindowFlags would destroy and re-create a
            // shown window, which moves it and makes it flicker in front of the audience.
            overrideWindowFlags(flags);
            window->setFlags(flags);
        } else {
            setWindowFlags(flags);
        }
        UpdateCompanion();
    }

  protected:
    // Qt hides the window once the event is accepted.
    void closeEvent(QCloseEvent* event) override {
        const TClosing closing = CloseForm(form_, modalLoop != nullptr);
        if (!closing.Closes) {
            event->ignore();
            return;
        }
        event->accept();
        if (closing.EndsModalLoop) {
            modalLoop->quit();
        }
        if (closing.EndsRun) {
            QApplication::quit();
        }
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (form_.PopupMenu() == nullptr) {
            QWidget::contextMenuEvent(event);
            return;
        }
        NativeAs<QMenu>(form_.PopupMenu())->popup(event->globalPos());
    }

    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        UpdateCompanion();
    }

    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        UpdateCompanion();
    }

    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (Application != nullptr) {
            Application->FormDrawn(form_);
        }
    }

  public:
    // Its window destroyed from outside. Later, once Qt is done with the event that told of it:
    // dropping the dead window deletes the object that is delivering it.
    void WindowDestroyed() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                destroy();
                form_.Close();
            },
            Qt::QueuedConnection);
    }

  private:
    // A shown form of the program's own kept on top gets the desktop's companion, if any. An
    // owned form is transient for its owner already, and must stay so.
    void UpdateCompanion() {
        const bool wanted = style == TFormStyle::fsStayOnTop && parentWidget() == nullptr &&
                            isVisible() && CompanionFactory();
        if (!wanted) {
            companion_.reset();
        } else if (!companion_) {
            companion_ = CompanionFactory()(windowHandle());
        }
    }

    TForm& form_;
    std::unique_ptr<StayOnTopCompanion> companion_;
};

FormWidget& WidgetOf(const TForm& form) {
    return *static_cast<FormWidget*>(NativeAs<QWidget>(&form));
}

} // namespace

bool FormWindowDestroyed(WId window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<FormWidget*>(widget);
            form != nullptr && window != 0 && form->internalWinId() == window) {
            form->WindowDestroyed();
            return true;
        }
    }
    return false;
}

void SetStayOnTopCompanion(StayOnTopCompanionFactory factory) {
    CompanionFactory() = std::move(factory);
}

TNativePtr TForm::MakeWindow() {
    auto* widget = new FormWidget(*this, ParentWidgetOf(Owner()));
    if (description_) {
        const TFormDescription& d = *description_;
        widget->setObjectName(ToQString(d.Name));
        widget->setWindowTitle(ToQString(d.Caption));
        widget->borderIcons = d.BorderIcons;
        widget->style = d.FormStyle;
        widget->setWindowFlags(widget->FlagsFor(d.FormStyle));
        ApplyFont(*widget, d.Font);
        ApplyColors(*widget, TColor::clDefault, d.Color);
        widget->resize(d.Bounds.Width - FrameWidth, d.Bounds.Height - FrameHeight);
        if (d.Position == TPosition::poDesigned) {
            widget->move(d.Bounds.Left, d.Bounds.Top);
        }
        if (!d.Icon.empty()) {
            widget->setWindowIcon(ResourceIcon(d.Icon));
        }
    }
    return MakeNative(widget);
}

void TForm::ApplyTabOrder() const {
    QWidget* previous = nullptr;
    for (TControl* control : tabOrder_) {
        QWidget* widget = NativeAs<QWidget>(control);
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

std::string TForm::Caption() const {
    return ToStdString(WidgetOf(*this).windowTitle());
}

void TForm::SetFormStyle(TFormStyle style) {
    WidgetOf(*this).SetStyle(style);
}

TFormStyle TForm::FormStyle() const {
    return WidgetOf(*this).style;
}

void TForm::SetWidth(int width) {
    QWidget& widget = WidgetOf(*this);
    widget.resize(width - FrameWidth, widget.height());
}

void TForm::SetHeight(int height) {
    QWidget& widget = WidgetOf(*this);
    widget.resize(widget.width(), height - FrameHeight);
}

void TForm::Show() {
    WidgetOf(*this).show();
}

void TForm::ShowModal() {
    FormWidget& widget = WidgetOf(*this);
    widget.setWindowModality(Qt::ApplicationModal);
    widget.show();
    widget.raise();
    widget.activateWindow();
    QEventLoop loop;
    widget.modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    widget.modalLoop = nullptr;
    widget.setWindowModality(Qt::NonModal);
}

void TForm::Close() {
    WidgetOf(*this).close();
}
