/*
 * Serves shared GBK texts as a flat list model, converting a row to a QString only when text() or
 * data() asks for that row.
 */
#include "ui/widgets/text_list_model.h"

#include "ui/widgets/qt_text.h"

namespace dedidore {

void TextListModel::setTexts(std::shared_ptr<const TextArray> gbkTexts) {
    beginResetModel();
    // The swap of the pointer sits inside the reset, and a null pointer becomes an empty array so
    // texts_ is never null.
    texts_ = gbkTexts ? std::move(gbkTexts) : std::make_shared<const TextArray>();
    endResetModel();
}

QString TextListModel::text(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= texts_->size()) {
        return {};
    }
    return toQt((*texts_)[static_cast<std::size_t>(row)]);
}

int TextListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children, which keeps the model flat.
    return parent.isValid() ? 0 : static_cast<int>(texts_->size());
}

QVariant TextListModel::data(const QModelIndex& index, int role) const {
    // The tooltip role returns the same text as the display role; every other role gets an empty
    // variant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return text(index.row());
}

Qt::ItemFlags TextListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

} // namespace dedidore
