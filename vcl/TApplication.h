#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

class QApplication;
class QWidget;
class TForm;

// The exception a handler may throw for a failure it cannot describe otherwise; anything that is
// no std::exception reaches the error box as one of these, with an empty message.
class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text of the error box: the message, and a full stop after it unless it ends in one already
// (or in a character that sorts before it).
std::string ErrorBoxText(std::string_view message);

// The one application object: it owns the Qt application, the forms, the title and the error box.
class TApplication {
  public:
    // Creates the Qt application, unless one exists already (as in the widget tests).
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();

    // Creates a form into its global pointer and runs its OnCreate. The first form becomes the
    // main form; later ones belong to it, so that the window manager keeps them above it.
    template <class Form> void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>(MainFormWidget());
        reference = form.get();
        Adopt(std::move(form));
    }

    std::string Title;
    TForm* MainForm() const { return mainForm_.get(); }

    // Shows the main form and processes events until it is closed.
    void Run();

    // Shows what escaped a handler in the error box, or hands it to OnException when that is set.
    void ShowException(const std::exception& error);
    std::function<void(const std::exception& error)> OnException;

  private:
    QWidget* MainFormWidget() const;
    void Adopt(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> qtApplication_;
    std::unique_ptr<TForm> mainForm_;
};

extern TApplication* Application;

// Runs an event handler the way the message loop would: whatever it throws is shown in the error
// box and the program carries on. Exceptions never travel on into Qt's own frames. Returns false
// when the handler threw.
template <class Handler, class... Args> bool CallHandler(const Handler& handler, Args&&... args) {
    if (!handler) {
        return true;
    }
    try {
        handler(std::forward<Args>(args)...);
        return true;
    } catch (const std::exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    return false;
}
