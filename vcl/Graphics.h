#pragma once

#include <string>

// The colours the forms are laid out with; system colours follow the desktop's palette.
enum class TColor { clDefault, clBtnFace, clWindowText, clWhite, clRed };

// A font as laid out. Where "宋体" is missing, an implementation falls back to a face that shows
// Simplified Chinese and has digits of equal width, so the count never jiggles. It owns its name:
// a control keeps its font to lay its text out again at another DPI.
struct TFont {
    std::string Name = "宋体";
    int Height = -19; // negative: the height of the characters in pixels, as laid out
    TColor Color = TColor::clWindowText;
};

struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const TBounds&, const TBounds&) = default;
};
