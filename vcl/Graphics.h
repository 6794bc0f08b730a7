#pragma once

#include <string_view>

class QIcon;
class QWidget;

// The colours the forms are laid out with; system colours follow the desktop's palette.
enum class TColor { clDefault, clBtnFace, clWindowText, clWhite, clRed };

struct TFont {
    std::string_view Name = "宋体";
    int Height = -19; // negative: the height of the characters in pixels, as laid out
    TColor Color = TColor::clWindowText;
};

struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Gives a widget the font, falling back from a font that Linux desktops lack ("宋体") to a
// Song-style Chinese face with digits of equal width, so the count never jiggles.
void ApplyFont(QWidget& widget, const TFont& font);
// An icon from a PNG in the program's resources, loaded once however often it is asked for.
QIcon ResourceIcon(std::string_view path);
// Paints the widget's text in the font's colour and, unless clDefault, its background.
void ApplyColors(QWidget& widget, TColor textColor, TColor background);
