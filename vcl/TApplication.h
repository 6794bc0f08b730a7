#pragma once

#include "Classes.h"
#include "ErrorBoxText.h"
#include "TForm.h"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

// The exception a handler may throw for a failure it cannot describe otherwise; anything that is
// no std::exception reaches the error box as one of these, with an empty message.
class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The one application object: it owns the toolkit's application, the forms, the title and the
// error box.
class TApplication : public TComponent {
  public:
    // Starts the toolkit, unless it runs already (as in the widget tests).
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void Initialize();

    // Creates a form into its global pointer and runs its OnCreate. The first form becomes the
    // main form; later ones are owned by it, so that the window system keeps them above it.
    template <class Form> void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>(MainForm());
        reference = form.get();
        Adopt(std::move(form));
    }

    std::string Title;
    TForm* MainForm() const { return mainForm_.get(); }

    // Shows the main form and processes events until it is closed.
    void Run();

    // Shows what escaped a handler in the error box (captioned with Title, an OK button and the
    // stop icon, owned by the window the user works in), or hands it to OnException when set.
    void ShowException(const std::exception& error);
    std::function<void(const std::exception& error)> OnException;

    // For the implementations: `form` has put a frame on the screen. Once the main form's first
    // one is out, the forms it owns are made as soon as the event loop is idle, unless something
    // needed them earlier: the first frame waits for nothing it does not show.
    void FormDrawn(const TForm& form);

  private:
    // Each implementation's: the error box described at ShowException, showing `text`; returns
    // once the user has closed it.
    void ShowErrorBox(const std::string& text);
    void Adopt(std::unique_ptr<TForm> form);
    void MakeOwnedForms();

    std::unique_ptr<TForm> mainForm_;
    bool mainFormDrawn_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // for steps still to run
};

extern TApplication* Application;

// Runs an event handler the way the message loop would: whatever it throws is shown in the error
// box and the program carries on. Exceptions never travel on into the toolkit's own frames.
// Returns false when the handler threw.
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
