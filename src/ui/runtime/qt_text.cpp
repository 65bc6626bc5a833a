#include "ui/runtime/qt_text.h"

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

QStringList toQtList(const TextArray& texts) {
    if (texts.empty()) {
        return {};
    }
    // One conversion of the joined texts instead of one per text: lists of
    // many thousand entries are converted at the cost of a single text.
    std::size_t total = texts.size();
    for (const Text& text : texts) {
        if (text.find('\n') != Text::npos) {
            // A file name may hold a line feed: convert one by one then.
            QStringList list;
            list.reserve(static_cast<qsizetype>(texts.size()));
            for (const Text& each : texts) {
                list.append(toQt(each));
            }
            return list;
        }
        total += text.size();
    }
    Text joined;
    joined.reserve(total);
    for (const Text& text : texts) {
        joined.append(text).push_back('\n');
    }
    joined.pop_back();
    return toQt(joined).split(QLatin1Char('\n'));
}

} // namespace dedidore
