#include "TForm.h"

#include "AboveFullScreen.h"
#include "Menus.h"
#include "TApplication.h"
#include "Text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QIcon>
#include <QShowEvent>
#include <QWindow>

TForm::TForm(QWidget* owner) : QWidget(owner, Qt::Window) {}

TForm::~TForm() = default;

void TForm::Describe(const TFormDescription& d) {
    setObjectName(ToQString(d.Name));
    setWindowTitle(ToQString(d.Caption));
    borderIcons_ = d.BorderIcons;
    style_ = d.FormStyle;
    setWindowFlags(FlagsFor(style_));
    ApplyFont(*this, d.Font);
    ApplyColors(*this, TColor::clDefault, d.Color);
    SetWidth(d.Bounds.Width);
    SetHeight(d.Bounds.Height);
    if (d.Position == TPosition::poDesigned) {
        move(d.Bounds.Left, d.Bounds.Top);
    }
    if (!d.Icon.empty()) {
        setWindowIcon(ResourceIcon(d.Icon));
    }
}

Qt::WindowFlags TForm::FlagsFor(TFormStyle style) const {
    // A form with an owner is a dialog to the window system: only then does Qt make it transient
    // for the owner, which keeps it above an always-on-top owner.
    Qt::WindowFlags flags = parentWidget() != nullptr ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint;
    if (borderIcons_ == TBorderIcons::biDefault) {
        flags |= Qt::WindowMinMaxButtonsHint;
    }
    if (style == TFormStyle::fsStayOnTop) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    return flags;
}

void TForm::SetFormStyle(TFormStyle style) {
    if (style == style_) {
        return;
    }
    style_ = style;
    const Qt::WindowFlags flags = FlagsFor(style);
    if (QWindow* window = windowHandle()) {
        // Tell the window system directly: setWindowFlags would destroy and re-create a shown
        // window, which moves it and makes it flicker in front of the audience.
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
    UpdateAboveFullScreen();
}

void TForm::UpdateAboveFullScreen() {
    // An owned form is transient for its owner already, and must stay so.
    const bool wanted =
        style_ == TFormStyle::fsStayOnTop && parentWidget() == nullptr && isVisible();
    if (!wanted) {
        aboveFullScreen_.reset();
    } else if (!aboveFullScreen_) {
        aboveFullScreen_ = AboveFullScreen::Start(windowHandle());
    }
}

void TForm::SetWidth(int width) {
    resize(width - FrameWidth, height());
}

void TForm::SetHeight(int height) {
    resize(width(), height - FrameHeight);
}

void TForm::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
}

void TForm::Close() {
    close();
}

void TForm::DoCreate() {
    CallHandler(OnCreate);
}

void TForm::closeEvent(QCloseEvent* event) {
    if (!CallHandler(OnClose)) {
        // A failing close handler keeps the form open, as it would any other failed action.
        event->ignore();
        return;
    }
    event->accept();
    if (modalLoop_ != nullptr) {
        modalLoop_->quit();
    }
    if (Application != nullptr && Application->MainForm() == this) {
        QApplication::quit();
    }
}

void TForm::contextMenuEvent(QContextMenuEvent* event) {
    if (popupMenu_ == nullptr) {
        QWidget::contextMenuEvent(event);
        return;
    }
    popupMenu_->Popup(event->globalPos());
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateAboveFullScreen();
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    UpdateAboveFullScreen();
}

void TForm::SetTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}
