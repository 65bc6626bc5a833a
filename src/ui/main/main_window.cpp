#include "ui/main/main_window.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QThread>

#include "search/tag_index.h"
#include "ui/entry/batch_entry_window.h"
#include "ui/entry/new_database_window.h"
#include "ui/main/full_screen_viewer.h"
#include "ui/main/search_panel.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/screen.h"

namespace dedidore {

MainWindow::MainWindow(Text runDirectory, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      runDirectory_(std::move(runDirectory)), dialogs_(dialogs), editor_(runDirectory_) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Dedidore助手"));
    setFixedSize(kClientWidth, kClientHeight);
    buildLayout();
    connectEvents();
    // Centred on the primary screen by the window's outer size.
    centreOnPrimaryScreen(*this, {kOuterWidth, kOuterHeight});
}

MainWindow::~MainWindow() {
    // The indexer holds no pointer into the window, but its result is
    // delivered to it: wait for it rather than leave a thread behind.
    if (indexer_ != nullptr) {
        indexer_->wait();
    }
    stopPictureIndexing();
}

void MainWindow::connectEvents() {
    // Esc closes the window whichever control has the focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Ctrl+F searches every tag, whichever control has the focus.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] { openSearch(); });
    connect(searchPanel_, &SearchPanel::queryChanged, this, [this] { runSearch(); });
    connect(searchPanel_, &SearchPanel::composeRequested, this,
            [this](int row) { composeSearchResult(row); });
    connect(searchPanel_, &SearchPanel::goToRequested, this,
            [this](int row) { goToSearchResult(row); });

    // Picks are the user's: `activated` and the lists' picked() come from
    // the user only; procedures set selections without either.
    connect(databaseList_, &QComboBox::activated, this, [this](int index) {
        browser_.databases.select(index);
        loadCategories();
    });
    connect(categoryList_, &ListBox::picked, this, [this] {
        browser_.categories.select(categoryList_->currentRow());
        loadTags();
    });
    connect(tagList_, &ListBox::picked, this, [this] {
        browser_.tags.select(tagList_->currentRow());
        tagPicked();
    });
    connect(tagList_, &ListBox::entryDoubleClicked, this, [this] { compose(); });
    connect(imageList_, &ListBox::picked, this, [this] {
        browser_.images.select(imageList_->currentRow());
        showSelectedImage();
    });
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

    connectMenus();

    tagSetBox_->viewport()->installEventFilter(this);
    connect(tagSetBox_, &QPlainTextEdit::textChanged, this, [this] { keepWrappingQuick(); });
    connectTagSetEditor();
    connectPictureMenu();
}

void MainWindow::keepWrappingQuick() {
    // Tag sets rarely hold spaces, and Qt lays out a paragraph that is one
    // long word in quadratic time when wrapping at word boundaries. Large
    // tag sets therefore wrap anywhere, which is linear.
    constexpr int kWordWrapLimit = 4096;
    const auto mode = tagSetBox_->document()->characterCount() > kWordWrapLimit
                          ? QTextOption::WrapAnywhere
                          : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (tagSetBox_->wordWrapMode() != mode) {
        tagSetBox_->setWordWrapMode(mode);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tagSetBox_->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        listImagesForTagSet();
    }
    if (filterTagSetEvent(watched, event)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

Text MainWindow::currentDatabase() const {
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
    const QSignalBlocker blocker(databaseList_);
    databaseList_->clear();
    for (const Text& name : browser_.databases.entries()) {
        databaseList_->addItem(toQt(name));
    }
    databaseList_->setCurrentIndex(browser_.databases.selected());
}

void MainWindow::showLevel(ListBox* list, const BrowserLevel& level) {
    list->setEntries(level.sharedEntries());
    list->selectRow(level.selected());
}

Text MainWindow::tagSet() const {
    return tagSetText_.current(tagSetBox_->toPlainText());
}

Text MainWindow::prompt() const {
    return promptText_.current(promptBox_->toPlainText());
}

void MainWindow::setSelectedTag(std::string_view item) {
    browser_.selectedTag = Text(item);
    selectedTagLabel_->setText(toQt(browser_.selectedTag));
}

void MainWindow::setSecondFolder(std::string_view folder) {
    browser_.secondFolder = Text(folder);
    secondFolderLabel_->setText(toQt(browser_.secondFolder));
}

void MainWindow::setPrompt(std::string_view text) {
    promptBox_->setPlainText(promptText_.hold(Text(text)));
}

void MainWindow::showRemark(std::string_view text) {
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
    if (prompt().empty()) {
        return;
    }
    FullScreenViewer viewer(picture_->picture(), this);
    viewer.exec();
}

} // namespace dedidore
