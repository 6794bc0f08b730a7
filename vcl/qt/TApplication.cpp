#include "TApplication.h"

#include "Graphics.h"
#include "TForm.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>

TApplication* Application = nullptr;

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

TApplication::TApplication(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) {
        qtApplication_ = std::make_unique<QApplication>(argc, argv);
    }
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

QWidget* TApplication::MainFormWidget() const {
    return mainForm_.get();
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    TForm* created = form.get();
    if (!mainForm_) {
        mainForm_ = std::move(form);
    } else {
        // Owned by the main form as its Qt child.
        form.release();
    }
    created->DoCreate();
}

void TApplication::Run() {
    if (!mainForm_) {
        return;
    }
    mainForm_->show();
    QApplication::exec();
}

void TApplication::ShowException(const std::exception& error) {
    if (OnException) {
        OnException(error);
        return;
    }
    // The box belongs to the window the user is working in, so that the always-on-top countdown
    // window can never cover it.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr) {
        owner = QApplication::activeWindow();
    }
    if (owner == nullptr) {
        owner = mainForm_.get();
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Title),
                    QString::fromStdString(ErrorBoxText(error.what())), QMessageBox::Ok, owner);
    box.setObjectName("ErrorBox");
    box.exec();
}
