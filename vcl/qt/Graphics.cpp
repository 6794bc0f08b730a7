#include "QtGraphics.h"

#include "Text.h"

#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace {

QStringList Families(std::string_view name) {
    QStringList families{ToQString(name)};
    if (name == "宋体") {
        // AR PL UMing draws Simplified Chinese in a Song style and has equal digits; Noto Serif
        // CJK SC is Song style too but its "1" is narrower. Noto Sans CJK SC has equal digits.
        families << "SimSun"
                 << "AR PL UMing CN"
                 << "Noto Serif CJK SC"
                 << "Noto Sans CJK SC";
    }
    return families;
}

QColor Resolve(TColor color, const QPalette& palette) {
    switch (color) {
    case TColor::clBtnFace:
        return palette.color(QPalette::Window);
    case TColor::clWindowText:
        return palette.color(QPalette::WindowText);
    case TColor::clWhite:
        return Qt::white;
    case TColor::clRed:
        return Qt::red;
    case TColor::clDefault:
        break;
    }
    return {};
}

} // namespace

void ApplyFont(QWidget& widget, const TFont& font) {
    QFont qfont = widget.font();
    qfont.setFamilies(Families(font.Name));
    qfont.setPixelSize(font.Height < 0 ? -font.Height : font.Height);
    qfont.setStyleStrategy(QFont::PreferAntialias);
    widget.setFont(qfont);
    if (font.Color != TColor::clWindowText) {
        ApplyColors(widget, font.Color, TColor::clDefault);
    }
}

void ApplyColors(QWidget& widget, TColor textColor, TColor background) {
    QPalette palette = widget.palette();
    if (textColor != TColor::clDefault) {
        palette.setColor(QPalette::WindowText, Resolve(textColor, palette));
    }
    if (background != TColor::clDefault) {
        palette.setColor(QPalette::Window, Resolve(background, palette));
        widget.setAutoFillBackground(true);
    }
    widget.setPalette(palette);
}

QIcon ResourceIcon(std::string_view path) {
    const QString name = ToQString(path);
    QPixmap pixmap;
    if (!QPixmapCache::find(name, &pixmap)) {
        // The format is named: a resource name without a suffix would otherwise send Qt through
        // its MIME database and image plug-ins at start-up.
        pixmap.load(name, "PNG");
        QPixmapCache::insert(name, pixmap);
    }
    return QIcon(pixmap);
}
