#pragma once

#include <string>
#include <string_view>

// The text of the error box: the message, and a full stop after it unless it ends in one already
// (or in a character that sorts before it).
inline std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}
