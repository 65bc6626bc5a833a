// How an entry of the history panel looks: its item, with the texts of its
// two lines, and the delegate that draws them beside its thumbnail.
#pragma once

#include <QStyledItemDelegate>
#include <cstdint>

#include "ui/main/history_panel.h"

class QDateTime;
class QStandardItem;

namespace dedidore {

// Where an item keeps its thumbnail, already at HistoryPanel::thumbnailSize().
// Not the decoration role: the style would draw it where the delegate does not.
constexpr int kHistoryThumbnailRole = Qt::UserRole + 2;

// When an entry was last used, as its row says it: "今天 14:32", "昨天 14:32",
// "12月3日 14:32" this year, "2025年12月3日" before; in now's time zone.
QString whenLabel(std::int64_t when, const QDateTime& now);

// The item of an entry: line 1 the tag set, or a favourite's name followed
// dimmed by its tag set; line 2 (the accessible description) when it was
// used, how often and its group; the tooltip with the whole (capped) text.
// Control characters are shown, never acted on, and a long text is cut
// before it reaches the view.
QStandardItem* historyItem(const HistoryRow& row, const QDateTime& now);

// An entry in two lines beside its thumbnail, all rows of one height.
class HistoryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace dedidore
