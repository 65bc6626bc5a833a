/*
 * Builds the history panel and keeps its list view's model in step with shown_, the rows the
 * window last gave, row for row. Keys reach the panel through filters on the filter box and the
 * list. While the panel is open, an application-wide filter closes it on a press elsewhere in its
 * window; openPanel installs that filter and closePanel removes it. filling_ mutes the
 * scroll-driven requests while rows change, rowsAwaited_ makes moreRowsWanted go out once until
 * the longer list arrives, and thumbnailsAsked_ lets each id be asked for at most once per list.
 */
#include "ui/main/history_panel.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/main/history_rows.h"
#include "ui/widgets/clipboard.h"

namespace dedidore {

namespace {

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The keypad flag is dropped, so keypad Enter and Delete compare the same as the main keys.
Qt::KeyboardModifiers modifiersOf(const QKeyEvent* key) {
    return key->modifiers() & ~Qt::KeypadModifier;
}

bool isShiftDelete(const QKeyEvent* key) {
    return key->key() == Qt::Key_Delete && modifiersOf(key) == Qt::ShiftModifier;
}

bool isCtrlZ(const QKeyEvent* key) {
    return key->key() == Qt::Key_Z && modifiersOf(key) == Qt::ControlModifier;
}

// Any modifier set that includes Ctrl counts, so Ctrl+Shift+Tab, which arrives as Backtab, matches
// too.
bool isCtrlTab(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           (modifiersOf(key) & Qt::ControlModifier) != 0;
}

} // namespace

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
    list_->setItemDelegate(new HistoryRowDelegate(list_));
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

    // Key presses in the filter box and the list go to handleKey. The viewport's resizes ask for
    // the thumbnails that come into view.
    filterBox_->installEventFilter(this);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        wantMoreRowsAtTheEnd();
        wantVisibleThumbnails();
    });
    // New typing means a new query, so the next showRows selects the first row instead of keeping
    // its place.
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
    // Starts hidden; only openPanel shows it.
    hide();
}

QSize HistoryPanel::thumbnailSize() {
    // setThumbnail scales every image to this size before storing it.
    return {40, 40};
}

void HistoryPanel::openPanel(Tab tab) {
    // The focus and the app-wide filter are taken only on an open from hidden. A second open while
    // visible keeps the focus from before the first and does not install the filter again.
    if (!isVisible()) {
        focusBefore_ = QApplication::focusWidget();
        // A press anywhere outside the panel closes it, as a pop-up does.
        qApp->installEventFilter(this);
    }
    // Opened anew, the newest entry is chosen again.
    sameQuery_ = false;
    show();
    raise();
    // QTabBar signals only a real change of index, so switchTab and tabChanged follow only when
    // the tab differs.
    setTab(tab);
    filterBox_->setFocus(Qt::ShortcutFocusReason);
    filterBox_->selectAll();
    wantVisibleThumbnails();
}

void HistoryPanel::closePanel() {
    // Returning early when hidden means closed is emitted once per open.
    if (!isVisible()) {
        return;
    }
    qApp->removeEventFilter(this);
    hide();
    if (focusBefore_ != nullptr && focusBefore_->isVisible()) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
    }
    focusBefore_ = nullptr;
    emit closed();
}

void HistoryPanel::selectRow(int row) {
    const int rows = model_->rowCount();
    // Example: with 5 rows, 9 selects row 4 and -3 selects row 0. With no rows, nothing happens.
    if (rows > 0) {
        list_->setCurrentIndex(model_->index(std::clamp(row, 0, rows - 1), 0));
    }
}

void HistoryPanel::selectEntry(std::int64_t id) {
    // A linear search; an id not shown leaves the selection unchanged.
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        if (shown_[row].id == id) {
            list_->setCurrentIndex(model_->index(static_cast<int>(row), 0));
            list_->scrollTo(list_->currentIndex());
            return;
        }
    }
}

HistoryPanel::Tab HistoryPanel::tab() const {
    // Any index but 1 reads as History.
    return tabs_->currentIndex() == 1 ? Tab::Favourites : Tab::History;
}

void HistoryPanel::setTab(Tab tab) {
    // This relies on the enum's values matching the order the tabs were added in.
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
    // filling_ is set around the clear so the scroll signals it causes neither ask for rows nor
    // for thumbnails. The asked set is cleared so the next list asks for its thumbnails again.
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
    // Example: three rows shown and five given whose first three are equal is a grown list, so
    // only rows 3 and 4 are appended.
    const bool grown =
        rows.size() >= shown_.size() && std::equal(shown_.begin(), shown_.end(), rows.begin());
    // A changed list answering the same filter keeps the selection on its
    // entry, or at its place when the entry went.
    const int oldRow = selectedRow();
    // The old id is read here, before clearRows empties shown_.
    const std::int64_t oldId = oldRow >= 0 ? shown_[static_cast<std::size_t>(oldRow)].id : 0;
    const bool keepPlace = !grown && sameQuery_ && oldRow >= 0;
    if (!grown) {
        clearRows();
    }
    filling_ = true;
    const QDateTime now = QDateTime::currentDateTime();
    // After clearRows, shown_ is empty, so the loop rebuilds every row. For a grown list it
    // appends only the new tail.
    for (std::size_t row = shown_.size(); row < rows.size(); ++row) {
        model_->appendRow(historyItem(rows[row], now));
    }
    shown_ = rows;
    shownTab_ = tab;
    // total is at least the rows given, so shown_ never exceeds total_.
    total_ = std::max(total, rows.size());
    rowsAwaited_ = false;
    sameQuery_ = true;
    // A grown list keeps an existing selection. Otherwise the first row is chosen, or the kept
    // place. Example: if the old row was 4, its id is gone and 3 rows remain, row 2 is chosen.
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
    // The model's rows were appended in shown_'s order, so the index found in shown_ is the model
    // row.
    QStandardItem* item = model_->item(static_cast<int>(shown - shown_.begin()));
    // A null image leaves the row blank. Its id stays in the asked set, so it is not asked for
    // again for this list.
    if (item == nullptr || image.isNull()) {
        return;
    }
    // Setting the data repaints that row alone.
    item->setData(image.scaled(thumbnailSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation),
                  kHistoryThumbnailRole);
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
    // No request while rows are being filled, while one is still unanswered, or when every match
    // is already shown.
    if (filling_ || rowsAwaited_ || shown_.size() >= total_) {
        return;
    }
    // Within a page of the end, so the next rows are there before the
    // scrolling reaches it.
    const QScrollBar* bar = list_->verticalScrollBar();
    // Example: with a maximum of 1000 and a page step of 200, the request goes out once the value
    // reaches 800.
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
    // The walk starts at the row at the viewport's top, or at row 0 when none is there, and stops
    // at the first row that lies outside the viewport.
    for (int row = first.isValid() ? first.row() : 0; row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row, 0);
        if (!list_->visualRect(index).intersects(area)) {
            break;
        }
        const std::int64_t id = shown_[static_cast<std::size_t>(row)].id;
        // Only rows with no thumbnail yet and not asked for before in this list are requested.
        if (index.data(kHistoryThumbnailRole).isNull() && thumbnailsAsked_.insert(id).second) {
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
    // With nothing selected, selectedRow is -1, so both Up and Down clamp to row 0.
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
    // A press on no row offers only the file menu, and only in the favourites tab.
    if (!index.isValid()) {
        if (tab() == Tab::Favourites) {
            showFileMenu(globalPos);
        }
        return;
    }
    // The row under the cursor is selected and captured now, so the actions act on it.
    // WA_DeleteOnClose frees each menu once it closes.
    list_->setCurrentIndex(index);
    const int row = index.row();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("historyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("复制")), &QAction::triggered, this,
            [this, row, globalPos] {
                emit copyRequested(row);
                showCopied(list_->viewport(), globalPos);
            });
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
    // Returns true when the key is used. A false return lets the filter box or the list handle the
    // key, so typing still reaches the filter.
    if (isCtrlTab(key)) {
        // Two tabs: forwards and backwards both go to the other one.
        setTab(tab() == Tab::History ? Tab::Favourites : Tab::History);
        return true;
    }
    if (isCtrlZ(key)) {
        emit restoreRequested();
        return true;
    }
    // Shift+Delete is consumed in the favourites tab too, so it does nothing there.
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
        // Accepting the ShortcutOverride makes Qt send these keys as a KeyPress to the focused
        // widget instead of firing a shortcut, and that KeyPress then reaches handleKey below.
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
    // This branch is reached through the app-wide filter. Presses on the panel, its children or
    // another window, such as a menu or a dialog, leave it open.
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
