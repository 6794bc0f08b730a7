#include "TApplication.h"

#include "QtGraphics.h"
#include "QtNative.h"
#include "TForm.h"
#include "Text.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr, "Application") {
    // A Qt application made by someone else (the test runner) is used, not owned.
    SetNative(
        MakeNative(QApplication::instance() == nullptr ? new QApplication(argc, argv) : nullptr));
    Application = this;
}

TApplication::~TApplication() {
    // The forms go first: they are Qt widgets and need the Qt application while they are deleted.
    mainForm_.reset();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Initialize() {
    // The program's icon, if it was linked in, labels every window and the taskbar entry.
    if (QFile::exists(":/MAINICON")) {
        QApplication::setWindowIcon(ResourceIcon(":/MAINICON"));
    }
    // The main form's close ends the run explicitly (see TForm), whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::Run() {
    if (!mainForm_) {
        return;
    }
    mainForm_->Show();
    QApplication::exec();
}

void TApplication::ShowErrorBox(const std::string& text) {
    // The box belongs to the window the user is working in, so that the always-on-top countdown
    // window can never cover it.
    // A window that was just closed may still count as active until the window system says
    // otherwise; it owns no box.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr) {
        owner = QApplication::activeWindow();
    }
    if (owner == nullptr || !owner->isVisible()) {
        owner = NativeAs<QWidget>(mainForm_.get());
    }
    QMessageBox box(QMessageBox::Critical, ToQString(Title), ToQString(text), QMessageBox::Ok,
                    owner);
    box.setObjectName("ErrorBox");
    box.exec();
}
