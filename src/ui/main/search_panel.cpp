#include "ui/main/search_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

constexpr int kLocationRole = Qt::UserRole + 1;

// A result in two lines: the tag item as stored, and dimmer below it the
// database and category it lives in.
class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString location = index.data(kLocationRole).toString();
        item.text.clear();
        const QWidget* view = item.widget;
        QStyle* style = view != nullptr ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);

        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QRect text = option.rect.adjusted(4, 1, -4, -1);
        const int line = option.fontMetrics.height();
        painter->save();
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(
            QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        QColor dim = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        dim.setAlpha(150);
        painter->setPen(dim);
        painter->drawText(QRect(text.left(), text.top() + line, text.width(), line),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(location, Qt::ElideMiddle, text.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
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

    queryBox_->installEventFilter(this);
    results_->installEventFilter(this);
    connect(queryBox_, &QLineEdit::textChanged, this, &SearchPanel::queryChanged);
    connect(results_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { emit composeRequested(index.row()); });
    hide();
}

void SearchPanel::openPanel() {
    if (!isVisible()) {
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
    model_->clear();
    for (const SearchRow& row : rows) {
        auto* item = new QStandardItem(toQt(row.item));
        const QString location = toQt(row.database) + QStringLiteral(" / ") + toQt(row.category);
        item->setData(location, kLocationRole);
        item->setToolTip(item->text() + QLatin1Char('\n') + location);
        model_->appendRow(item);
    }
    if (!rows.empty()) {
        const int row = std::clamp(selected, 0, static_cast<int>(rows.size()) - 1);
        results_->setCurrentIndex(model_->index(row, 0));
        results_->scrollTo(model_->index(row, 0));
    }
    if (queryBox_->text().trimmed().isEmpty()) {
        count_->clear();
    } else if (matches > rows.size()) {
        count_->setText(QStringLiteral("共 %1 个匹配，显示前 %2 个").arg(matches).arg(rows.size()));
    } else {
        count_->setText(QStringLiteral("共 %1 个匹配").arg(matches));
    }
}

void SearchPanel::showWaiting() {
    model_->clear();
    count_->setText(QStringLiteral("正在读取数据库…"));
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
    const int row = std::clamp(selectedRow() + step, 0, rows - 1);
    results_->setCurrentIndex(model_->index(row, 0));
}

bool SearchPanel::handleKey(QKeyEvent* key) {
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
                emit goToRequested(selectedRow());
            } else {
                emit composeRequested(selectedRow());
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
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }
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
