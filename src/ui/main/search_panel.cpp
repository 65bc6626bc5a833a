/*
 * Shows the window's search results under a query box and turns keys and clicks into signals:
 * typing gives queryChanged, Enter or a double-click gives composeRequested, Ctrl+Enter gives
 * goToRequested, and scrolling near the end gives moreRowsWanted. showResults fills a
 * QStandardItemModel from SearchRow values, each drawn in two lines by ResultDelegate. It keeps a
 * copy of the rows in shown_, so a longer list that begins with the same rows is appended to
 * rather than rebuilt. The filling_ and rowsAwaited_ flags stop the scroll handler from asking
 * again while rows go in or while a request waits. Filters on the box and the list send keys to
 * handleKey, and an application-wide filter, set by openPanel and removed by closePanel, closes
 * the panel on a press elsewhere in the window.
 */
#include "ui/main/search_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "store/tag_word.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// The dimmed second line is what a screen reader gives as the description.
constexpr int kLocationRole = Qt::AccessibleDescriptionRole;

// A database item shows where it lives; a dictionary entry lives nowhere,
// so it shows its Chinese name beside the English one, and dimmed below
// where it came from, its post count and its hint.
QStandardItem* resultItem(const SearchRow& row) {
    // A dictionary entry's Chinese name joins the English one after a full-width comma, as
    // "cat_ears，猫耳". The location goes on its own data role so the delegate can draw it as the
    // second line.
    QString text = toQt(row.item);
    QString location;
    if (row.fromDictionary) {
        if (!row.chinese.empty()) {
            text += QStringLiteral("，") + toQt(row.chinese);
        }
        // Empty parts are skipped, so an entry with no post count and no hint reads just 词典; with
        // both it reads 词典, then the count label, then the hint, split by " · ".
        QStringList parts{QStringLiteral("词典")};
        if (row.postCount > 0) {
            parts.append(toQt(postCountLabel(row.postCount)));
        }
        if (!row.hint.empty()) {
            parts.append(toQt(row.hint));
        }
        location = parts.join(QStringLiteral(" · "));
    } else {
        // A database row's second line is its list name and category, as "db / category".
        location = toQt(row.database) + QStringLiteral(" / ") + toQt(row.category);
    }
    auto* item = new QStandardItem(text);
    item->setData(location, kLocationRole);
    // The tooltip holds both lines in full, since the painted lines may be elided to the row's
    // width.
    item->setToolTip(text + QLatin1Char('\n') + location);
    return item;
}

// A result in two lines: the tag item as stored, and dimmer below it the
// database and category it lives in.
class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The style draws the background, selection and focus with the text cleared, so the two
        // lines painted below are the only text; without the clearing the item would be written
        // twice.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString location = index.data(kLocationRole).toString();
        item.text.clear();
        const QWidget* view = item.widget;
        QStyle* style = view != nullptr ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);

        // Both lines take the highlighted text colour on a selected row, so they stay readable on
        // the selection background.
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // The text sits 4 pixels in from the left and right and 1 from the top and bottom; each
        // line is one font height tall, so the second starts one line below the first.
        const QRect text = option.rect.adjusted(4, 1, -4, -1);
        const int line = option.fontMetrics.height();
        painter->save();
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(
            QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        // Alpha 150 of 255 dims the location. It is elided in the middle so both the database and
        // the category ends stay visible, while the item is cut at its right end.
        QColor dim = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        dim.setAlpha(150);
        painter->setPen(dim);
        painter->drawText(QRect(text.left(), text.top() + line, text.width(), line),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(location, Qt::ElideMiddle, text.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width is the base delegate's; the height is two font lines plus 4 pixels. With
        // uniform item sizes set on the view, this one size stands for every row.
        const QSize one = QStyledItemDelegate::sizeHint(option, index);
        return {one.width(), option.fontMetrics.height() * 2 + 4};
    }
};

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

SearchPanel::SearchPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("searchPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);

    queryBox_ = new QLineEdit(this);
    queryBox_->setObjectName(QStringLiteral("searchQuery"));
    queryBox_->setPlaceholderText(QStringLiteral("搜索所有数据库的tag（英文、中文、拼音、备注）"));
    queryBox_->setClearButtonEnabled(true);

    model_ = new QStandardItemModel(this);
    results_ = new QListView(this);
    results_->setObjectName(QStringLiteral("searchResults"));
    results_->setModel(model_);
    results_->setItemDelegate(new ResultDelegate(results_));
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->setUniformItemSizes(true);
    results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("searchCount"));
    count_->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(queryBox_);
    layout->addWidget(results_, 1);
    layout->addWidget(count_);

    // With the filters on both widgets, the arrow, page and Enter keys typed in the box move and
    // act on the list while the focus stays in the box.
    queryBox_->installEventFilter(this);
    results_->installEventFilter(this);
    connect(results_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SearchPanel::wantMoreRowsAtTheEnd);
    connect(queryBox_, &QLineEdit::textChanged, this, &SearchPanel::queryChanged);
    connect(results_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { emit composeRequested(index.row()); });
    hide();
}

void SearchPanel::openPanel() {
    if (!isVisible()) {
        // Taken only on the first opening, so a second Ctrl+F while the panel is open does not
        // overwrite it with the query box itself.
        focusBefore_ = QApplication::focusWidget();
        // A press anywhere outside the panel closes it, as a pop-up does.
        qApp->installEventFilter(this);
    }
    show();
    raise();
    queryBox_->setFocus(Qt::ShortcutFocusReason);
    queryBox_->selectAll();
}

void SearchPanel::closePanel() {
    if (!isVisible()) {
        return;
    }
    qApp->removeEventFilter(this);
    hide();
    // The earlier widget may have been hidden meanwhile; the focus goes back only if it is still
    // visible.
    if (focusBefore_ != nullptr && focusBefore_->isVisible()) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
    }
    focusBefore_ = nullptr;
}

QString SearchPanel::query() const {
    return queryBox_->text();
}

void SearchPanel::showResults(const std::vector<SearchRow>& rows, std::size_t matches,
                              int selected) {
    // Appending rows and setting the current index can move the scroll bar; while filling_ is set,
    // wantMoreRowsAtTheEnd ignores those moves.
    filling_ = true;
    // The old rows must be a prefix of the new ones: with 200 shown and 400 arriving whose first
    // 200 are equal, only rows 200 to 399 are appended. Any other list, a shorter one too, clears
    // the model first.
    const bool grown =
        rows.size() >= shown_.size() && std::equal(shown_.begin(), shown_.end(), rows.begin());
    if (!grown) {
        model_->clear();
        shown_.clear();
    }
    for (std::size_t row = shown_.size(); row < rows.size(); ++row) {
        model_->appendRow(resultItem(rows[row]));
    }
    // The copy is what the next call compares with, and handleKey reads fromDictionary from it by
    // the selected row.
    shown_ = rows;
    matches_ = matches;
    // Clearing it lets the next scroll to the end ask again.
    rowsAwaited_ = false;
    if (!rows.empty()) {
        // A stale or out-of-range selection is clamped, so it selects the first or the last row.
        const int row = std::clamp(selected, 0, static_cast<int>(rows.size()) - 1);
        // A grown list keeps the view where the user scrolled it, unless the
        // selection moved.
        if (!grown || row != selectedRow()) {
            results_->setCurrentIndex(model_->index(row, 0));
            results_->scrollTo(model_->index(row, 0));
        }
    }
    filling_ = false;
    // A blank query shows no count. Otherwise 1234 matches with 200 rows shown read 共 1234 个匹配，显示前
    // 200 个.
    if (queryBox_->text().trimmed().isEmpty()) {
        count_->clear();
    } else if (matches > rows.size()) {
        count_->setText(QStringLiteral("共 %1 个匹配，显示前 %2 个").arg(matches).arg(rows.size()));
    } else {
        count_->setText(QStringLiteral("共 %1 个匹配").arg(matches));
    }
}

void SearchPanel::showWaiting() {
    // Everything the last results left is cleared, so the next showResults starts a new list
    // instead of growing an old one.
    filling_ = true;
    model_->clear();
    shown_.clear();
    matches_ = 0;
    rowsAwaited_ = false;
    filling_ = false;
    count_->setText(QStringLiteral("正在读取数据库…"));
}

void SearchPanel::wantMoreRowsAtTheEnd() {
    // Nothing is asked while rows go in, while a request waits, or once every match is shown.
    if (filling_ || rowsAwaited_ || shown_.size() >= matches_) {
        return;
    }
    // Within a page of the end, so the next rows are there before the
    // scrolling reaches it.
    const QScrollBar* bar = results_->verticalScrollBar();
    // With a maximum of 1000 and a page step of 100, values below 900 return; from 900 on, the
    // request is sent.
    if (bar->value() < bar->maximum() - bar->pageStep()) {
        return;
    }
    // Set before emitting, so scrolling on before the answer does not ask twice; showResults and
    // showWaiting clear it.
    rowsAwaited_ = true;
    emit moreRowsWanted();
}

int SearchPanel::selectedRow() const {
    const QModelIndex current = results_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void SearchPanel::moveSelection(int step) {
    const int rows = model_->rowCount();
    if (rows == 0) {
        return;
    }
    // With nothing selected, selectedRow is -1, so Down lands on row 0; the page keys move ten
    // rows and stop at either end.
    const int row = std::clamp(selectedRow() + step, 0, rows - 1);
    results_->setCurrentIndex(model_->index(row, 0));
}

bool SearchPanel::handleKey(QKeyEvent* key) {
    // true marks the key as handled, and the filter swallows it. Other keys reach the box, so
    // typing still edits the query.
    switch (key->key()) {
    case Qt::Key_Escape:
        closePanel();
        return true;
    case Qt::Key_Up:
        moveSelection(-1);
        return true;
    case Qt::Key_Down:
        moveSelection(1);
        return true;
    case Qt::Key_PageUp:
        moveSelection(-10);
        return true;
    case Qt::Key_PageDown:
        moveSelection(10);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selectedRow() >= 0) {
            if (key->modifiers() & Qt::ControlModifier) {
                // A dictionary entry is in no database: there is nowhere to go.
                if (!shown_[static_cast<std::size_t>(selectedRow())].fromDictionary) {
                    emit goToRequested(selectedRow());
                }
            } else {
                emit composeRequested(selectedRow());
                // After composing, the focus goes back to the box with the query selected, so the
                // next search is typed over it.
                queryBox_->setFocus(Qt::OtherFocusReason);
                queryBox_->selectAll();
            }
        }
        return true;
    default:
        return false;
    }
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == queryBox_ || watched == results_) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Esc and Enter belong to the panel here, not to the window's
            // shortcuts: Esc closes the panel only, never the main window.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape || isEnter(key)) {
                // Accepting the override makes Qt deliver the key as an ordinary key press, which
                // handleKey then handles.
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }
    // Every widget of the application passes through here while the panel is open. A press inside
    // the panel, or in another top-level window such as a dialog, leaves it open; only a press
    // elsewhere in the same window closes it.
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget != this && !isAncestorOf(widget) &&
            widget->window() == window()) {
            closePanel();
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace dedidore
