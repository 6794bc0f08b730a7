#pragma once

#include "Graphics.h"

#include <string_view>

class QIcon;
class QWidget;

// Gives a widget the font, falling back from a font that Linux desktops lack ("宋体") to a
// Song-style Chinese face with digits of equal width, so the count never jiggles.
void ApplyFont(QWidget& widget, const TFont& font);
// An icon from a PNG in the program's resources, loaded once however often it is asked for.
QIcon ResourceIcon(std::string_view path);
// Paints the widget's text in the font's colour and, unless clDefault, its background.
void ApplyColors(QWidget& widget, TColor textColor, TColor background);
