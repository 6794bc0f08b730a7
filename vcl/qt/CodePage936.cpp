#include "KeyCodes.h"

#include <QString>
#include <QStringEncoder>

std::string CodePage936(char32_t character) {
    // A fresh encoder each time: one that met an unmappable character keeps saying so. Qt's
    // "GBK" is code page 936 (with the euro sign at 0x80).
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(QString::fromUcs4(&character, 1));
    if (gbk.hasError()) {
        return {};
    }
    return bytes.toStdString();
}
