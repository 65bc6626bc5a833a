#include "ui/main/history_panel.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextDocument>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// Line 1 is the display text (a favourite's name, or the tag set); what
// follows it dimmed (a favourite's tag set) and line 2 (when, how often, the
// group) have roles of their own. The second line is what a screen reader
// gives as the description.
constexpr int kDimmedRole = Qt::UserRole + 1;
constexpr int kDetailsRole = Qt::AccessibleDescriptionRole;
// Not the decoration: the style would draw it where the delegate does not.
constexpr int kThumbnailRole = Qt::UserRole + 2;

// A row shows one line however long the tag set is: more than this is never
// on screen, and eliding a megabyte at every paint would stall the view.
constexpr qsizetype kLineCharacters = 1000;
constexpr qsizetype kTooltipCharacters = 400;
constexpr int kGap = 6;

// Newlines and tabs become spaces, other control characters a visible mark,
// so a row stays one line and shows what is there.
QString oneLine(const QString& text, qsizetype cap) {
    QString line = text.left(cap);
    if (line.size() < text.size()) {
        if (!line.isEmpty() && line.back().isHighSurrogate()) {
            line.chop(1);
        }
        line += QStringLiteral("…");
    }
    for (QChar& c : line) {
        const char16_t code = c.unicode();
        if (code == u'\n' || code == u'\r' || code == u'\t' || code == 0x2028 || code == 0x2029) {
            c = QLatin1Char(' ');
        } else if (code < 0x20 || code == 0x7F) {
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
    const QDateTime when = QDateTime::fromSecsSinceEpoch(row.when);
    if (when.isValid()) {
        tip += QLatin1Char('\n') + when.toString(QStringLiteral("yyyy年M月d日 HH:mm"));
    }
    return Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal);
}

QStandardItem* entryItem(const HistoryRow& row, const QDateTime& now) {
    const QString text = toQt(row.text);
    QStringList details{whenLabel(row.when, now)};
    if (row.uses > 1) {
        details.append(QStringLiteral("×%1").arg(row.uses));
    }
    if (!row.group.empty()) {
        details.append(oneLine(toQt(row.group), kLineCharacters));
    }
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

// An entry in two lines beside its thumbnail: the tag set (or a favourite's
// name and, dimmer, its tag set), and dimmer below when it was used.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        const QWidget* view = item.widget;
        QStyle* style = view != nullptr ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);

        const QSize thumb = HistoryPanel::thumbnailSize();
        const QRect inner = option.rect.adjusted(2, 2, -4, -2);
        painter->save();
        const QImage image = index.data(kThumbnailRole).value<QImage>();
        if (!image.isNull()) {
            const QRect box(inner.left(), inner.top() + (inner.height() - thumb.height()) / 2,
                            thumb.width(), thumb.height());
            QRect at(QPoint(), image.size());
            at.moveCenter(box.center());
            painter->drawImage(at, image);
        }

        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QColor ink =
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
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
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QSize thumb = HistoryPanel::thumbnailSize();
        const int height = std::max(thumb.height(), option.fontMetrics.height() * 2) + 4;
        return {thumb.width() + kGap + 100, height};
    }
};

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

Qt::KeyboardModifiers modifiersOf(const QKeyEvent* key) {
    return key->modifiers() & ~Qt::KeypadModifier;
}

bool isShiftDelete(const QKeyEvent* key) {
    return key->key() == Qt::Key_Delete && modifiersOf(key) == Qt::ShiftModifier;
}

bool isCtrlZ(const QKeyEvent* key) {
    return key->key() == Qt::Key_Z && modifiersOf(key) == Qt::ControlModifier;
}

bool isCtrlTab(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           (modifiersOf(key) & Qt::ControlModifier) != 0;
}

} // namespace

QString whenLabel(std::int64_t when, const QDateTime& now) {
    // Far outside any clock's range the date means nothing (and Qt's
    // milliseconds would overflow).
    constexpr std::int64_t kYears10000 = 10000LL * 366 * 24 * 3600;
    if (when < -kYears10000 || when > kYears10000) {
        return {};
    }
    const QDateTime at = QDateTime::fromSecsSinceEpoch(when).toTimeZone(now.timeZone());
    const QString time = at.time().toString(QStringLiteral("HH:mm"));
    const QDate day = at.date();
    const QDate today = now.date();
    if (day == today) {
        return QStringLiteral("今天 ") + time;
    }
    if (day == today.addDays(-1)) {
        return QStringLiteral("昨天 ") + time;
    }
    if (day.year() == today.year()) {
        return QStringLiteral("%1月%2日 %3").arg(day.month()).arg(day.day()).arg(time);
    }
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

HistoryPanel::HistoryPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("historyPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("historyTabs"));
    tabs_->addTab(QStringLiteral("历史"));
    tabs_->addTab(QStringLiteral("收藏"));
    // The focus stays in the filter box, where the panel's keys are.
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->setDrawBase(false);

    // 导出收藏… and 导入收藏… are reachable with no favourite to right-click.
    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("historyMenuButton"));
    menuButton_->setText(QStringLiteral("…"));
    menuButton_->setToolTip(QStringLiteral("导出、导入收藏"));
    menuButton_->setAutoRaise(true);
    menuButton_->setFocusPolicy(Qt::NoFocus);
    menuButton_->hide();

    filterBox_ = new QLineEdit(this);
    filterBox_->setObjectName(QStringLiteral("historyFilter"));
    filterBox_->setPlaceholderText(QStringLiteral("筛选（英文、中文、拼音）"));
    filterBox_->setClearButtonEnabled(true);

    model_ = new QStandardItemModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("historyList"));
    list_->setModel(model_);
    list_->setItemDelegate(new EntryDelegate(list_));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("historyNote"));
    note_->setTextFormat(Qt::PlainText);

    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(tabs_);
    top->addStretch(1);
    top->addWidget(menuButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(filterBox_);
    layout->addWidget(list_, 1);
    layout->addWidget(note_);

    filterBox_->installEventFilter(this);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        wantMoreRowsAtTheEnd();
        wantVisibleThumbnails();
    });
    connect(filterBox_, &QLineEdit::textChanged, this, [this] {
        sameQuery_ = false;
        emit filterChanged();
    });
    connect(tabs_, &QTabBar::currentChanged, this, &HistoryPanel::switchTab);
    connect(list_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { emit putRequested(index.row()); });
    connect(list_, &QListView::customContextMenuRequested, this, &HistoryPanel::showMenu);
    connect(menuButton_, &QToolButton::clicked, this,
            [this] { showFileMenu(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
    hide();
}

QSize HistoryPanel::thumbnailSize() {
    return {40, 40};
}

void HistoryPanel::openPanel(Tab tab) {
    if (!isVisible()) {
        focusBefore_ = QApplication::focusWidget();
        // A press anywhere outside the panel closes it, as a pop-up does.
        qApp->installEventFilter(this);
    }
    // Opened anew, the newest entry is chosen again.
    sameQuery_ = false;
    show();
    raise();
    setTab(tab);
    filterBox_->setFocus(Qt::ShortcutFocusReason);
    filterBox_->selectAll();
    wantVisibleThumbnails();
}

void HistoryPanel::closePanel() {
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

HistoryPanel::Tab HistoryPanel::tab() const {
    return tabs_->currentIndex() == 1 ? Tab::Favourites : Tab::History;
}

void HistoryPanel::setTab(Tab tab) {
    tabs_->setCurrentIndex(static_cast<int>(tab));
}

QString HistoryPanel::filter() const {
    return filterBox_->text();
}

void HistoryPanel::switchTab() {
    // The rows shown are the other tab's: they go, so no key or menu acts on
    // them as this tab's.
    clearRows();
    shownTab_ = tab();
    sameQuery_ = false;
    menuButton_->setVisible(shownTab_ == Tab::Favourites);
    updateNote();
    emit tabChanged();
}

void HistoryPanel::clearRows() {
    filling_ = true;
    model_->clear();
    shown_.clear();
    total_ = 0;
    rowsAwaited_ = false;
    thumbnailsAsked_.clear();
    filling_ = false;
}

void HistoryPanel::showRows(Tab tab, const std::vector<HistoryRow>& rows, std::size_t total) {
    if (tab != this->tab()) {
        return;
    }
    const bool grown =
        rows.size() >= shown_.size() && std::equal(shown_.begin(), shown_.end(), rows.begin());
    // A changed list answering the same filter keeps the selection on its
    // entry, or at its place when the entry went.
    const int oldRow = selectedRow();
    const std::int64_t oldId = oldRow >= 0 ? shown_[static_cast<std::size_t>(oldRow)].id : 0;
    const bool keepPlace = !grown && sameQuery_ && oldRow >= 0;
    if (!grown) {
        clearRows();
    }
    filling_ = true;
    const QDateTime now = QDateTime::currentDateTime();
    for (std::size_t row = shown_.size(); row < rows.size(); ++row) {
        model_->appendRow(entryItem(rows[row], now));
    }
    shown_ = rows;
    shownTab_ = tab;
    total_ = std::max(total, rows.size());
    rowsAwaited_ = false;
    sameQuery_ = true;
    if (!rows.empty() && !(grown && selectedRow() >= 0)) {
        int row = 0;
        if (keepPlace) {
            const auto same = std::find_if(rows.begin(), rows.end(),
                                           [oldId](const HistoryRow& r) { return r.id == oldId; });
            row = same != rows.end() ? static_cast<int>(same - rows.begin())
                                     : std::min(oldRow, static_cast<int>(rows.size()) - 1);
        }
        list_->setCurrentIndex(model_->index(row, 0));
        list_->scrollTo(model_->index(row, 0));
    }
    filling_ = false;
    updateNote();
    wantVisibleThumbnails();
}

void HistoryPanel::setThumbnail(std::int64_t id, const QImage& image) {
    const auto shown = std::find_if(shown_.begin(), shown_.end(),
                                    [id](const HistoryRow& row) { return row.id == id; });
    if (shown == shown_.end()) {
        return;
    }
    QStandardItem* item = model_->item(static_cast<int>(shown - shown_.begin()));
    if (item == nullptr || image.isNull()) {
        return;
    }
    // Setting the data repaints that row alone.
    item->setData(image.scaled(thumbnailSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation),
                  kThumbnailRole);
}

int HistoryPanel::selectedRow() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void HistoryPanel::showNote(const QString& note) {
    noteText_ = note;
    updateNote();
}

void HistoryPanel::updateNote() {
    // A note the window set says more than the count, which the filter
    // only needs while it narrows the entries.
    if (!noteText_.isEmpty()) {
        note_->setText(noteText_);
    } else if (!filterBox_->text().trimmed().isEmpty()) {
        note_->setText(QStringLiteral("共 %1 条").arg(total_));
    } else {
        note_->clear();
    }
}

void HistoryPanel::wantMoreRowsAtTheEnd() {
    if (filling_ || rowsAwaited_ || shown_.size() >= total_) {
        return;
    }
    // Within a page of the end, so the next rows are there before the
    // scrolling reaches it.
    const QScrollBar* bar = list_->verticalScrollBar();
    if (bar->value() < bar->maximum() - bar->pageStep()) {
        return;
    }
    rowsAwaited_ = true;
    emit moreRowsWanted();
}

void HistoryPanel::wantVisibleThumbnails() {
    if (filling_ || !isVisible() || shown_.empty()) {
        return;
    }
    const QRect area = list_->viewport()->rect();
    const QModelIndex first = list_->indexAt(area.topLeft());
    std::vector<std::int64_t> ids;
    for (int row = first.isValid() ? first.row() : 0; row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row, 0);
        if (!list_->visualRect(index).intersects(area)) {
            break;
        }
        const std::int64_t id = shown_[static_cast<std::size_t>(row)].id;
        if (index.data(kThumbnailRole).isNull() && thumbnailsAsked_.insert(id).second) {
            ids.push_back(id);
        }
    }
    if (!ids.empty()) {
        emit thumbnailsWanted(std::move(ids));
    }
}

void HistoryPanel::moveSelection(int step) {
    const int rows = model_->rowCount();
    if (rows == 0) {
        return;
    }
    const int row = std::clamp(selectedRow() + step, 0, rows - 1);
    list_->setCurrentIndex(model_->index(row, 0));
}

int HistoryPanel::rowsInAPage() const {
    // A page leaves the last row of the one before in view.
    const int row = std::max(1, list_->sizeHintForRow(0));
    return std::max(1, list_->viewport()->height() / row - 1);
}

void HistoryPanel::showMenu(const QPoint& pos) {
    const QModelIndex index = list_->indexAt(pos);
    const QPoint globalPos = list_->viewport()->mapToGlobal(pos);
    if (!index.isValid()) {
        if (tab() == Tab::Favourites) {
            showFileMenu(globalPos);
        }
        return;
    }
    list_->setCurrentIndex(index);
    const int row = index.row();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("historyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("复制")), &QAction::triggered, this,
            [this, row] { emit copyRequested(row); });
    connect(menu->addAction(QStringLiteral("放入tag集")), &QAction::triggered, this,
            [this, row] { emit putRequested(row); });
    if (tab() == Tab::History) {
        connect(menu->addAction(QStringLiteral("加入收藏…")), &QAction::triggered, this,
                [this, row] { emit addToFavouritesRequested(row); });
        QAction* remove = menu->addAction(QStringLiteral("删除"));
        // Shown for the key that does the same from the list; it acts
        // through the panel's own keys, not as a shortcut of the menu.
        remove->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
        remove->setShortcutContext(Qt::WidgetShortcut);
        remove->setShortcutVisibleInContextMenu(true);
        connect(remove, &QAction::triggered, this, [this, row] { emit removeRequested(row); });
    } else {
        connect(menu->addAction(QStringLiteral("重命名…")), &QAction::triggered, this,
                [this, row] { emit renameRequested(row); });
        connect(menu->addAction(QStringLiteral("移动到分组…")), &QAction::triggered, this,
                [this, row] { emit moveRequested(row); });
        connect(menu->addAction(QStringLiteral("删除")), &QAction::triggered, this,
                [this, row] { emit removeRequested(row); });
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("导出收藏…")), &QAction::triggered, this,
                &HistoryPanel::exportRequested);
        connect(menu->addAction(QStringLiteral("导入收藏…")), &QAction::triggered, this,
                &HistoryPanel::importRequested);
    }
    menu->popup(globalPos);
}

void HistoryPanel::showFileMenu(const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("historyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("导出收藏…")), &QAction::triggered, this,
            &HistoryPanel::exportRequested);
    connect(menu->addAction(QStringLiteral("导入收藏…")), &QAction::triggered, this,
            &HistoryPanel::importRequested);
    menu->popup(globalPos);
}

bool HistoryPanel::handleKey(QKeyEvent* key) {
    if (isCtrlTab(key)) {
        // Two tabs: forwards and backwards both go to the other one.
        setTab(tab() == Tab::History ? Tab::Favourites : Tab::History);
        return true;
    }
    if (isCtrlZ(key)) {
        emit restoreRequested();
        return true;
    }
    if (isShiftDelete(key)) {
        // Favourites are deleted from the menu only, after a question.
        if (tab() == Tab::History && selectedRow() >= 0) {
            emit removeRequested(selectedRow());
        }
        return true;
    }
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
        moveSelection(-rowsInAPage());
        return true;
    case Qt::Key_PageDown:
        moveSelection(rowsInAPage());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selectedRow() >= 0) {
            emit putRequested(selectedRow());
        }
        return true;
    default:
        return false;
    }
}

bool HistoryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filterBox_ || watched == list_) {
        if (event->type() == QEvent::ShortcutOverride) {
            // These keys belong to the panel here, not to the window's
            // shortcuts nor to the filter box: Esc closes the panel only,
            // never the main window, and Ctrl+Z brings an entry back instead
            // of undoing the filter's typing.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape || isEnter(key) || isCtrlZ(key) ||
                isShiftDelete(key) || isCtrlTab(key)) {
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }
    if (watched == list_->viewport()) {
        if (event->type() == QEvent::Resize) {
            wantVisibleThumbnails();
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
