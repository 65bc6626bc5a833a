/*
 * Builds and wires the main window. The constructor lays out the controls, connects signals and
 * file drops, and only then creates the proposal source and hands it to tagSetEditor_, which
 * buildLayout made. The user's picks in the lists go to browsing_'s procedures, and the
 * BrowsingChange each returns goes to showChange. The accessors copy values out of browser_, the
 * state browsing_ owns. The prompt and remark boxes store their bytes through promptText_ and
 * remarkText_. The entry windows run modally and, through callbacks, reload the lists they
 * changed.
 */
#include "ui/main/main_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include "search/tag_catalog.h"
#include "search/tag_index.h"
#include "ui/entry/batch_entry_window.h"
#include "ui/entry/new_database_window.h"
#include "ui/main/catalog_proposals.h"
#include "ui/main/full_screen_viewer.h"
#include "ui/main/history_panel.h"
#include "ui/main/history_thumbnails.h"
#include "ui/main/search_panel.h"
#include "ui/main/tag_set_editor.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/background_work.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/screen.h"

namespace dedidore {

// No maximize hint is given, and the fixed-size hint matches the setFixedSize call below.
// browsing_ and editor_ take runDirectory_, which is declared, and so initialised, before them.
MainWindow::MainWindow(Text runDirectory, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      runDirectory_(std::move(runDirectory)), dialogs_(dialogs),
      browsing_(runDirectory_, [this](const Text& folder) { return embeddedPrompts(folder); }),
      editor_(runDirectory_), thumbnails_(std::make_unique<HistoryThumbnails>()) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Dedidore助手"));
    // restoreFrame may lift this fixed size if the resizable frame was chosen before.
    setFixedSize(kClientWidth, kClientHeight);
    buildLayout();
    connectEvents();
    connectFileDrops();
    // Needs tagSetEditor_, which exists only after buildLayout.
    proposals_ = std::make_unique<CatalogProposals>(catalog_);
    tagSetEditor_->setProposalSource(proposals_.get());
    // Centred on the primary screen by the window's outer size.
    centreOnPrimaryScreen(*this, {kOuterWidth, kOuterHeight});
    // What the user chose with F11 and the text size keys last time.
    restoreFrame();
}

// The background work members are destroyed after this body runs, so each waits for its stop at
// that point.
MainWindow::~MainWindow() {
    // The editor is destroyed after the members it asks.
    tagSetEditor_->setProposalSource(nullptr);
    // Both are asked first, so closing waits for the slower of the two stops
    // only; each is waited for as it is destroyed.
    for (BackgroundWorkBase* work : {indexWork_.get(), pictureIndexWork_.get(),
                                     thumbnailWork_.get(), historyFilterWork_.get()}) {
        // Each piece of work is made at its first start, so work that never ran is null here.
        if (work != nullptr) {
            work->requestStop();
        }
    }
}

void MainWindow::connectEvents() {
    // Esc closes the window whichever control has the focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut lets the key fire while any child control has the focus.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Ctrl+F searches every tag, whichever control has the focus.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] { openSearch(); });
    // Every change of the query runs the search again.
    connect(searchPanel_, &SearchPanel::queryChanged, this, [this] { runSearch(); });
    connect(searchPanel_, &SearchPanel::composeRequested, this,
            [this](int row) { composeSearchResult(row); });
    connect(searchPanel_, &SearchPanel::goToRequested, this,
            [this](int row) { goToSearchResult(row); });
    connect(searchPanel_, &SearchPanel::moreRowsWanted, this, [this] { showMoreSearchResults(); });

    // Ctrl+H the history, Ctrl+B the favourites, Ctrl+D keeps the tag set
    // as a favourite, whichever control has the focus.
    const auto windowKey = [this](const QKeySequence& keys, const std::function<void()>& act) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // Each shortcut has the window as parent, so Qt deletes it with the window.
        connect(shortcut, &QShortcut::activated, this, act);
    };
    windowKey(QKeySequence(Qt::CTRL | Qt::Key_H),
              [this] { openHistory(HistoryPanel::Tab::History); });
    windowKey(QKeySequence(Qt::CTRL | Qt::Key_B),
              [this] { openHistory(HistoryPanel::Tab::Favourites); });
    windowKey(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { addTagSetToFavourites(); });
    connectHistoryPanel();

    // Picks are the user's: `activated` and the lists' picked() come from
    // the user only; procedures set selections without either.
    connect(databaseList_, &QComboBox::activated, this,
            [this](int index) { showChange(browsing_.pickDatabase(index)); });
    // The row is read after the list has updated its current row, and showChange redraws what the
    // procedure changed.
    connect(categoryList_, &ListBox::picked, this,
            [this] { showChange(browsing_.pickCategory(categoryList_->currentRow())); });
    connect(tagList_, &ListBox::picked, this,
            [this] { showChange(browsing_.pickTag(tagList_->currentRow())); });
    // Enter on a tag composes it as a double-click does.
    connect(tagList_, &ListBox::entryDoubleClicked, this, [this] { compose(); });
    // Enter and a double-click both end in compose.
    connect(tagList_, &ListBox::entryEntered, this, [this] { compose(); });
    connect(imageList_, &ListBox::picked, this,
            [this] { showChange(browsing_.pickImage(imageList_->currentRow())); });
    // textEdited comes only from typing, not from setText, so a procedural change must call
    // remarkChanged itself, as setRemarkText does.
    connect(remarkBox_, &QLineEdit::textEdited, this, [this] { remarkChanged(); });

    connect(refreshButton_, &QPushButton::clicked, this, [this] { refreshDatabaseList(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { deleteTag(); });
    connect(copyTagSetButton_, &QPushButton::clicked, this, [this] { copyTagSet(); });
    connect(clearButton_, &QPushButton::clicked, this, [this] { clearTagSet(); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { nextImage(); });
    connect(previousButton_, &QPushButton::clicked, this, [this] { previousImage(); });
    connect(copyPromptButton_, &QPushButton::clicked, this, [this] { copyPrompt(); });
    connect(replaceButton_, &QPushButton::clicked, this, [this] { replaceTagSet(); });
    connect(appendPromptButton_, &QPushButton::clicked, this, [this] { appendPrompt(); });
    connect(changeFolderButton_, &QPushButton::clicked, this, [this] { changeSecondFolder(); });
    connect(addCategoriesButton_, &QPushButton::clicked, this, [this] { addCategories(); });
    connect(addTagsButton_, &QPushButton::clicked, this, [this] { addTags(); });
    connect(newDatabaseButton_, &QPushButton::clicked, this, [this] { newDatabase(); });
    connect(picture_, &PictureBox::doubleClicked, this, [this] { openFullScreenViewer(); });

    // These run after the buttons are connected, and the tag set editor, picture menu and drags
    // are wired last.
    connectMenus();
    connectFrameKeys();

    connectTagSetEditor();
    connectPictureMenu();
    connectDrags();
}

Text MainWindow::currentDatabase() const {
    // Each accessor returns a copy from browser_, never a reference into it.
    return browser_.databases.current();
}

Text MainWindow::currentCategory() const {
    return browser_.categories.current();
}

Text MainWindow::currentTag() const {
    return browser_.tags.current();
}

Text MainWindow::selectedTag() const {
    return browser_.selectedTag;
}

Text MainWindow::secondFolder() const {
    return browser_.secondFolder;
}

void MainWindow::showDatabases() {
    // Blocked so that clearing and refilling the combo box emits no index changes to its
    // listeners.
    const QSignalBlocker blocker(databaseList_);
    databaseList_->clear();
    for (const Text& name : browser_.databases.entries()) {
        databaseList_->addItem(toQt(name));
    }
    // The selection comes from browser_, not from what the user clicked last.
    databaseList_->setCurrentIndex(browser_.databases.selected());
}

void MainWindow::showLevel(ListBox* list, const BrowserLevel& level) {
    // The list takes the level's shared entries, then selects the level's row.
    list->setEntries(level.sharedEntries());
    list->selectRow(level.selected());
}

Text MainWindow::prompt() const {
    // current gets back the held bytes while the box still shows the text they were put in as.
    return promptText_.current(promptBox_->toPlainText());
}

void MainWindow::setSecondFolder(std::string_view folder) {
    browsing_.setSecondFolder(Text(folder));
    // The label shows browser_.secondFolder as browsing_ left it, not the argument.
    secondFolderLabel_->setText(toQt(browser_.secondFolder));
}

void MainWindow::setPrompt(std::string_view text) {
    // hold keeps the bytes and returns the Qt text for the box, so a later prompt() can hand the
    // same bytes back.
    promptBox_->setPlainText(promptText_.hold(Text(text)));
}

void MainWindow::showRemark(std::string_view text) {
    // Blocked so the box's listeners see no change; remark handling runs only from setRemarkText
    // or from typing.
    const QSignalBlocker blocker(remarkBox_);
    remarkBox_->setText(remarkText_.hold(Text(text)));
}

void MainWindow::setRemarkText(std::string_view text) {
    // Setting the box from a procedure counts as a change even when the text
    // is the same, so the change handling runs here exactly once.
    showRemark(text);
    remarkChanged();
}

void MainWindow::addCategories() {
    // Modal; the callback reloads the categories after entries are added.
    BatchEntryWindow window(
        kCategoryEntry, runDirectory_, currentDatabase(), currentCategory(), dialogs_, editor_,
        [this] { loadCategories(); }, this);
    window.exec();
}

void MainWindow::addTags() {
    BatchEntryWindow window(
        kTagEntry, runDirectory_, currentDatabase(), currentCategory(), dialogs_, editor_,
        [this] { loadTags(); }, this);
    window.exec();
}

void MainWindow::newDatabase() {
    NewDatabaseWindow window(
        editor_, dialogs_, [this] { refreshDatabaseList(); }, this);
    window.exec();
}

void MainWindow::openFullScreenViewer() {
    // Nothing opens while the prompt box is empty.
    if (prompt().empty()) {
        return;
    }
    // exec blocks until the viewer is closed.
    FullScreenViewer viewer(picture_->picture(), this);
    viewer.exec();
}

} // namespace dedidore
