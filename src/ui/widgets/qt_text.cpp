/*
 * Converts between GBK bytes and QString by way of UTF-8, with gbkToUtf8 and utf8ToGbk handling
 * the GBK side.
 */
#include "ui/widgets/qt_text.h"

#include "text/encoding.h"

namespace dedidore {

QString toQt(std::string_view gbk) {
    const std::string utf8 = gbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Text fromQt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace dedidore
