#pragma once

// The application object as the tests use it: on the Qt application the test runner made, with
// what would reach the error box recorded as the box would show it, instead of a blocking box.

#include "TApplication.h"
#include "TestApplication.h"

#include <memory>
#include <string>
#include <vector>

class RecordingApplication {
  public:
    std::vector<std::string> errors;

    RecordingApplication() {
        application_ = MakeTestApplication();
        Application->OnException = [this](const std::exception& error) {
            errors.push_back(ErrorBoxText(error.what()));
        };
    }

  private:
    std::unique_ptr<TApplication> application_;
};
