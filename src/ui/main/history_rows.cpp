#include "ui/main/history_rows.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QStandardItem>
#include <QTextDocument>
#include <QTimeZone>
#include <algorithm>

#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// What follows line 1 dimmed (a favourite's tag set); line 2 (when, how
// often, the group) is what a screen reader gives as the description.
constexpr int kDimmedRole = Qt::UserRole + 1;
// The header's kHistoryThumbnailRole is UserRole + 2, so this role and kDimmedRole never share a
// slot with it.
constexpr int kDetailsRole = Qt::AccessibleDescriptionRole;

// A row shows one line however long the tag set is: more than this is never
// on screen, and eliding a megabyte at every paint would stall the view.
constexpr qsizetype kLineCharacters = 1000;
// Applied to the name and the text separately, so a tooltip holds at most two capped lines plus
// the date.
constexpr qsizetype kTooltipCharacters = 400;
// Pixels between thumbnail and text; sizeHint adds the same gap, so both agree on where the text
// starts.
constexpr int kGap = 6;

// Newlines and tabs become spaces, other control characters a visible mark,
// so a row stays one line and shows what is there.
QString oneLine(const QString& text, qsizetype cap) {
    // The cap counts UTF-16 units. Example: a 1500-unit text gives 1000 units plus "…". If the cut
    // splits a surrogate pair, the lone high half is dropped first.
    QString line = text.left(cap);
    if (line.size() < text.size()) {
        if (!line.isEmpty() && line.back().isHighSurrogate()) {
            line.chop(1);
        }
        line += QStringLiteral("…");
    }
    for (QChar& c : line) {
        const char16_t code = c.unicode();
        // U+2028 and U+2029 are line and paragraph separators, so they would break the line just
        // as a newline does.
        if (code == u'\n' || code == u'\r' || code == u'\t' || code == 0x2028 || code == 0x2029) {
            c = QLatin1Char(' ');
        } else if (code < 0x20 || code == 0x7F) {
            // C0 controls and DEL become U+FFFD. The ellipsis added above is not a control
            // character, so it survives this loop.
            c = QChar(QChar::ReplacementCharacter);
        }
    }
    return line;
}

// The row's tooltip: plain text, so a tag set such as "<lora:x:1>" is shown
// as written and not taken for markup.
QString tooltipOf(const HistoryRow& row, const QString& text) {
    QString tip;
    if (!row.name.empty()) {
        tip += oneLine(toQt(row.name), kTooltipCharacters) + QLatin1Char('\n');
    }
    tip += oneLine(text, kTooltipCharacters);
    // fromSecsSinceEpoch uses local time here, while whenLabel uses now's zone. An invalid date
    // simply leaves the date line out.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(row.when);
    if (when.isValid()) {
        tip += QLatin1Char('\n') + when.toString(QStringLiteral("yyyy年M月d日 HH:mm"));
    }
    // Escapes <, > and & and turns the newlines into breaks, so the rich-text tooltip shows the
    // raw characters.
    return Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal);
}

} // namespace

QStandardItem* historyItem(const HistoryRow& row, const QDateTime& now) {
    const QString text = toQt(row.text);
    QStringList details{whenLabel(row.when, now)};
    if (row.uses > 1) {
        details.append(QStringLiteral("×%1").arg(row.uses));
    }
    if (!row.group.empty()) {
        details.append(oneLine(toQt(row.group), kLineCharacters));
    }
    // whenLabel returns an empty string for times out of range; dropping it prevents a leading " ·
    // ".
    details.removeAll(QString());
    auto* item = new QStandardItem();
    if (row.name.empty()) {
        item->setText(oneLine(text, kLineCharacters));
    } else {
        item->setText(oneLine(toQt(row.name), kLineCharacters));
        item->setData(oneLine(text, kLineCharacters), kDimmedRole);
    }
    item->setData(details.join(QStringLiteral(" · ")), kDetailsRole);
    item->setToolTip(tooltipOf(row, text));
    return item;
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The style draws background, selection and focus. The text is cleared so the style does not
    // draw it under the delegate's own two lines.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.text.clear();
    const QWidget* view = item.widget;
    QStyle* style = view != nullptr ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);

    const QSize thumb = HistoryPanel::thumbnailSize();
    // Insets of 2 px at top, left and bottom, and 4 px at right.
    const QRect inner = option.rect.adjusted(2, 2, -4, -2);
    painter->save();
    const QImage image = index.data(kHistoryThumbnailRole).value<QImage>();
    if (!image.isNull()) {
        // The box is centred vertically, and the image is centred inside it, so a smaller image
        // still lines up with the others.
        const QRect box(inner.left(), inner.top() + (inner.height() - thumb.height()) / 2,
                        thumb.width(), thumb.height());
        QRect at(QPoint(), image.size());
        at.moveCenter(box.center());
        painter->drawImage(at, image);
    }

    // A selected row takes the highlighted-text colour. The dimmed colour is that same ink at
    // alpha 150 of 255.
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor dim = ink;
    dim.setAlpha(150);
    const QFontMetrics& metrics = option.fontMetrics;
    const int line = metrics.height();
    const int left = inner.left() + thumb.width() + kGap;
    const int width = std::max(0, inner.right() - left);
    const int top = inner.top() + (inner.height() - 2 * line) / 2;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

    const QString first = metrics.elidedText(index.data().toString(), Qt::ElideRight, width);
    painter->setPen(ink);
    painter->drawText(QRect(left, top, width, line), flags, first);
    const QString dimmed = index.data(kDimmedRole).toString();
    const int used = metrics.horizontalAdvance(first) + metrics.horizontalAdvance(u' ') * 2;
    if (!dimmed.isEmpty() && used < width) {
        painter->setPen(dim);
        painter->drawText(QRect(left + used, top, width - used, line), flags,
                          metrics.elidedText(dimmed, Qt::ElideRight, width - used));
    }
    painter->setPen(dim);
    painter->drawText(
        QRect(left, top + line, width, line), flags,
        metrics.elidedText(index.data(kDetailsRole).toString(), Qt::ElideRight, width));
    // Undoes the pen changes, so the painter returns to the state it had before this item.
    painter->restore();
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QSize thumb = HistoryPanel::thumbnailSize();
    // The larger of thumbnail and two text lines, plus 4 px for the 2 px insets above and below.
    // The width leaves 100 px for text.
    const int height = std::max(thumb.height(), option.fontMetrics.height() * 2) + 4;
    return {thumb.width() + kGap + 100, height};
}

QString whenLabel(std::int64_t when, const QDateTime& now) {
    // Far outside any clock's range the date means nothing (and Qt's
    // milliseconds would overflow).
    constexpr std::int64_t kYears10000 = 10000LL * 366 * 24 * 3600;
    // About 316 billion seconds either way.
    if (when < -kYears10000 || when > kYears10000) {
        return {};
    }
    // Converted to now's zone, so day and today come from the same calendar.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(when).toTimeZone(now.timeZone());
    const QString time = at.time().toString(QStringLiteral("HH:mm"));
    const QDate day = at.date();
    const QDate today = now.date();
    if (day == today) {
        return QStringLiteral("今天 ") + time;
    }
    // addDays handles month and year boundaries: on 1 January, 31 December is labelled 昨天.
    if (day == today.addDays(-1)) {
        return QStringLiteral("昨天 ") + time;
    }
    if (day.year() == today.year()) {
        return QStringLiteral("%1月%2日 %3").arg(day.month()).arg(day.day()).arg(time);
    }
    // Dates from other years drop the time.
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

} // namespace dedidore
