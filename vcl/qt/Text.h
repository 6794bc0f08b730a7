#pragma once

#include <QString>

#include <string>
#include <string_view>

// The program keeps its texts as UTF-8; Qt keeps UTF-16.
inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}
