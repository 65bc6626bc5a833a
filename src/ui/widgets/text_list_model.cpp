#include "ui/widgets/text_list_model.h"

#include "ui/widgets/qt_text.h"

namespace dedidore {

void TextListModel::setTexts(const TextArray& gbkTexts) {
    beginResetModel();
    joined_.clear();
    spans_.clear();
    spans_.reserve(gbkTexts.size());
    bool separable = true;
    std::size_t total = gbkTexts.size();
    for (const Text& text : gbkTexts) {
        separable = separable && text.find('\n') == Text::npos;
        total += text.size();
    }
    if (separable && !gbkTexts.empty()) {
        // One conversion of all texts joined by line feeds; the line feeds
        // then mark where each entry starts.
        Text all;
        all.reserve(total);
        for (const Text& text : gbkTexts) {
            all.append(text).push_back('\n');
        }
        joined_ = toQt(all);
        qsizetype start = 0;
        for (qsizetype end = joined_.indexOf(QLatin1Char('\n')); end >= 0;
             end = joined_.indexOf(QLatin1Char('\n'), start)) {
            spans_.push_back({start, end - start});
            start = end + 1;
        }
    } else {
        // A file name may hold a line feed: convert one by one then.
        for (const Text& text : gbkTexts) {
            const QString converted = toQt(text);
            spans_.push_back({joined_.size(), converted.size()});
            joined_.append(converted);
        }
    }
    endResetModel();
}

QString TextListModel::text(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= spans_.size()) {
        return {};
    }
    const Span& span = spans_[static_cast<std::size_t>(row)];
    return joined_.mid(span.offset, span.length);
}

int TextListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(spans_.size());
}

QVariant TextListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return text(index.row());
}

} // namespace dedidore
