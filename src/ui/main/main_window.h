// The program's one permanent window: tag browser, tag-set composer and
// reference images. The browsing procedures are Browsing's: the window
// forwards the user's picks to it and redraws what each procedure says it
// changed. The text boxes hand back the GBK bytes a procedure put in them
// while they still show them.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/tag_exchange.h"
#include "history/history_store.h"
#include "search/tag_dictionaries.h"
#include "store/browsing.h"
#include "store/image_listing.h"
#include "store/library_edits.h"
#include "text/files.h"
#include "text/text.h"
#include "ui/main/history_panel.h"
#include "ui/widgets/held_text.h"

class QComboBox;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;

namespace dedidore {

class BackgroundWorkBase;
struct HistoryThumbnails;
class Dialogs;
class ListBox;
class PictureBox;
class SearchPanel;
class TagCatalog;
class TagIndex;
class TagProposalSource;
class TagSetEditor;
struct FavouriteAnswer;
struct GenerationParameters;
struct MainWindowPlaces;
struct SearchHit;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // Client area of the fixed layout; the outer size is what the frame adds.
    static constexpr int kClientWidth = 920;
    static constexpr int kClientHeight = 504;
    static constexpr int kOuterWidth = 926;
    static constexpr int kOuterHeight = 534;

    MainWindow(Text runDirectory, Dialogs& dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs while the window is still hidden: first-run folder and credits,
    // the second reference folder, and the database list.
    void mainWindowCreated();

    // The browsing chain.
    void refreshDatabaseList();
    void loadCategories();
    void loadTags();
    void tagPicked();
    void remarkChanged();
    void deleteTag();

    // Tag-set composition.
    void compose();
    void copyTagSet();
    void clearTagSet();

    // Reference images.
    void listImagesForTag();
    void listImagesForTagSet();
    void showSelectedImage();
    void nextImage();
    void previousImage();
    void copyPrompt();
    void replaceTagSet();
    void appendPrompt();
    void changeSecondFolder();
    void openFullScreenViewer();
    // The picture menu's 也列出JPEG和WebP图片: remembered, and the list made again at once.
    void setJpegAndWebpListed(bool listed);

    // The search over every database (Ctrl+F).
    void openSearch();
    void runSearch();
    void showMoreSearchResults();
    void composeSearchResult(int row);
    void goToSearchResult(int row);

    // Library edits from the lists' context menus.
    void renameCategory();
    void deleteCategory();
    void moveCategory(int step);
    void editTag();
    void moveTagTo(const Text& toCategory);
    void copyTagTo(const Text& toDb, const Text& toCategory);
    void renameDatabase();
    void deleteDatabase();
    void mergeDatabaseInto(const Text& toDb);
    void undoLibraryChange();
    // The database menu's 导入… and 导出…; a dropped file is imported as
    // 导入… imports the file chosen.
    void importCollection();
    void importFile(const Text& path);
    void exportCollection();
    // The tag set's 把未收录的tag加入数据库…
    void addUnknownTags();

    // The history and favourites (Ctrl+H, Ctrl+B, Ctrl+D).
    void openHistory(HistoryPanel::Tab tab);
    void addTagSetToFavourites();
    // The history and favourites' file, opened at the first call.
    // Shared, so a caller keeps the store it began with while a dialog runs and
    // the prepared one takes its place.
    std::shared_ptr<HistoryStore> historyStore();

    // The entry windows.
    void addCategories();
    void addTags();
    void newDatabase();

    // F11: the fixed 920 x 504 frame, or a window the user can resize and
    // maximize; the choice, place and size are remembered.
    void toggleResizable();
    void setResizable(bool resizable);
    bool isResizable() const { return resizable_; }
    // Ctrl+= / Ctrl++ and Ctrl+-: the text of the lists, the tag set, the
    // remark and prompt boxes and the panels a step larger or smaller;
    // Ctrl+0 back to the system's default font. Remembered.
    void changeTextSize(int steps);
    void resetTextSize();
    int textSizeStep() const { return textSizeStep_; }

    // Whether the pictures' index is being refreshed in the background (its
    // results may still be on their way after).
    bool pictureIndexingRuns() const;

    const Text& runDirectory() const { return runDirectory_; }
    Text currentDatabase() const;
    Text currentCategory() const;
    Text currentTag() const;
    Text selectedTag() const;
    Text secondFolder() const;
    Text tagSet() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildLayout();
    void placeControls(const MainWindowPlaces& places);
    // Lays the controls out for the window's size and text size.
    void placeControls();
    void connectFrameKeys();
    void restoreFrame();
    void rememberFrame() const;
    void applyTextSize();
    void connectHistoryPanel();
    // Keeps a tag set about to be copied, emptied or replaced (not a blank one).
    void recordInHistory(std::string_view text);
    void showHistoryRows();
    void showMoreHistoryRows();
    TextArray historyAlternatives(std::string_view query) const;
    const HistoryRow* historyRow(int row) const;
    void putHistoryEntry(int row);
    void copyHistoryEntry(int row);
    void removeHistoryEntry(int row);
    void restoreHistoryEntry();
    std::optional<FavouriteAnswer> askFavourite(const Text& title, const Text& name,
                                                const Text& group, bool groupFirst);
    void addFavourite(std::string_view text);
    void renameFavourite(int row);
    void moveFavourite(int row);
    void exportFavourites();
    void importFavourites();
    void historyPanelClosed();
    void makeThumbnails(const std::vector<std::int64_t>& ids);
    void prepareHistoryFilter();
    void connectEvents();
    // Redraws what a browsing procedure changed.
    void showChange(const BrowsingChange& change);
    void setRemarkText(std::string_view text);
    void showDatabases();
    void showLevel(ListBox* list, const BrowserLevel& level);
    void showRemark(std::string_view text);
    void setSecondFolder(std::string_view folder);
    void setPrompt(std::string_view text);
    Text prompt() const;
    // Replaces the whole tag set, as one undo step.
    void setTagSet(std::string_view text);
    void connectTagSetEditor();
    void connectPictureMenu();
    void startPictureIndexing();
    // The embedded prompts of a folder's pictures as far as indexed; null
    // before its first refresh.
    const EmbeddedPrompts* embeddedPrompts(const Text& folder) const;
    void picturePromptsRead(const Text& folder,
                            const std::shared_ptr<const EmbeddedPrompts>& prompts);
    // Reads the generation parameters of the picture just shown.
    void readShownParameters();
    // What a picture of the image list adds to the tag set: the prompt
    // inside it when it has one, else its name's prompt.
    Text picturePrompt(int row) const;
    // Lets tags and pictures be dragged into the tag set.
    void connectDrags();
    void showPictureMenu(const QPoint& globalPos);
    void connectMenus();
    // Drops of importable files onto the window and its edit boxes.
    void connectFileDrops();
    void importDroppedFiles(const QStringList& files);
    // The file read off the window thread, with a progress bar when it takes
    // a while; nullopt, with the message shown, when it cannot be read or
    // the reading was cancelled.
    std::optional<CollectionReading> readCollectionFile(const Text& path);
    void exportWildcards(const Text& folder, const TagCollection& categories);
    QMenu* newLibraryMenu(const QString& name);
    void showCategoryMenu(const QPoint& globalPos);
    void showTagMenu(const QPoint& globalPos);
    // The chooser of the categories a tag can be copied to in db.
    void chooseCategoryToCopyTo(const Text& db);
    void showDatabaseMenu(const QPoint& globalPos);
    // Runs a change of the library's files under the busy cursor.
    EditOutcome changeLibrary(const std::function<EditOutcome()>& change);
    // Shows a refused edit's message; true when it was done.
    bool reportEdit(EditOutcome outcome, NameKind kind);
    // Selects the database, then the category (at categoryRow when it is
    // there, else the first of that name, else the entry at categoryRow),
    // then the tag, each through the browsing procedures, as far as each is
    // found; false when the database is not there.
    bool showPlace(const Text& db, const Text& category, int categoryRow, const Text& tag);
    void startIndexing();
    void watchDictionaries();
    // Whether a database holds an item whose English part is english, ASCII
    // letter case aside and "_" taken as " "; by the tag index, so false
    // before it is built.
    bool tagHeldByDatabase(std::string_view english) const;
    // The Chinese name the tag dictionaries give english; empty when none.
    Text dictionaryChinese(std::string_view english) const;

    Text runDirectory_;
    Dialogs& dialogs_;
    Browsing browsing_;
    // What the controls show; only browsing_'s procedures change it.
    const Browser& browser_ = browsing_.state();
    LibraryEditor editor_;                  // its undo steps last for the session
    std::shared_ptr<const TagIndex> index_; // the databases of the catalog
    std::vector<LoadedDictionary> dictionaries_;
    // Every tag of the databases and the dictionaries: the search panel and
    // the tag set's proposals ask it; null until the first is made.
    std::shared_ptr<const TagCatalog> catalog_;
    std::unique_ptr<TagProposalSource> proposals_;
    QFileSystemWatcher* dictionaryWatcher_ = nullptr; // made with the first catalog
    std::vector<SearchHit> searchHits_;               // the results the panel shows
    QString searchQuery_;                             // the query they were found for
    std::size_t searchPages_ = 1;                     // pages of results the panel asked for
    // Background work, made at its first start: building or refreshing the
    // tag catalog, and refreshing the picture index.
    std::unique_ptr<BackgroundWorkBase> indexWork_;
    std::unique_ptr<BackgroundWorkBase> pictureIndexWork_;
    // Set as the window is made: the picture index starts after the first
    // paint, so the list shown at start-up never waits for it.
    bool indexPicturesOnFirstPaint_ = false;
    std::map<Text, std::shared_ptr<const EmbeddedPrompts>> embeddedPrompts_;
    // What the picture shown carries; shared with an open menu's actions.
    std::shared_ptr<const GenerationParameters> shownParameters_;
    std::shared_ptr<HistoryStore> history_;    // opened when first needed
    std::vector<HistoryEntry> removedHistory_; // while the panel is open, for Ctrl+Z
    std::size_t historyPages_ = 1;
    Text lastFavouriteGroup_; // proposed for the next favourite
    std::unique_ptr<HistoryThumbnails> thumbnails_;
    std::unique_ptr<BackgroundWorkBase> thumbnailWork_;
    std::unique_ptr<BackgroundWorkBase> historyFilterWork_;
    bool historyFilterReading_ = false; // until the store reading them hands it over
    bool importing_ = false;            // an import's reading or preview is on
    bool resizable_ = false;
    int textSizeStep_ = 0;
    HeldText promptText_;
    HeldText remarkText_;

    QLabel* databaseCaption_ = nullptr;          // 标签5
    QComboBox* databaseList_ = nullptr;          // 组合框1
    QPushButton* newDatabaseButton_ = nullptr;   // 按钮6
    QPushButton* refreshButton_ = nullptr;       // 按钮11
    TagSetEditor* tagSetEditor_ = nullptr;       // 标签4, 标签7, 组合框2, 编辑框1
    QLabel* pictureCaption_ = nullptr;           // 标签2
    QLabel* secondFolderCaption_ = nullptr;      // 标签9
    QLabel* secondFolderLabel_ = nullptr;        // 标签10
    QPushButton* changeFolderButton_ = nullptr;  // 按钮13
    QGroupBox* toolsGroup_ = nullptr;            // 分组框1
    QPushButton* mergeButton_ = nullptr;         // 按钮5
    QLabel* categoryCaption_ = nullptr;          // 标签1
    QPushButton* addCategoriesButton_ = nullptr; // 按钮1
    QLabel* tagCaption_ = nullptr;               // 标签3
    QPushButton* addTagsButton_ = nullptr;       // 按钮2
    PictureBox* picture_ = nullptr;              // 图片框1
    ListBox* categoryList_ = nullptr;            // 列表框1
    ListBox* tagList_ = nullptr;                 // 列表框2
    ListBox* imageList_ = nullptr;               // 列表框3
    QPushButton* previousButton_ = nullptr;      // 按钮8
    QPushButton* nextButton_ = nullptr;          // 按钮7
    QPlainTextEdit* promptBox_ = nullptr;        // 编辑框2
    QPushButton* replaceButton_ = nullptr;       // 按钮9
    QPushButton* copyPromptButton_ = nullptr;    // 按钮10
    QPushButton* appendPromptButton_ = nullptr;  // 按钮12
    QPushButton* deleteButton_ = nullptr;        // 按钮14
    QLabel* remarkCaption_ = nullptr;            // 标签6
    QLineEdit* remarkBox_ = nullptr;             // 编辑框3
    QLabel* selectedTagLabel_ = nullptr;         // 标签8
    QPushButton* clearButton_ = nullptr;         // 按钮4
    QPushButton* copyTagSetButton_ = nullptr;    // 按钮3
    SearchPanel* searchPanel_ = nullptr;
    HistoryPanel* historyPanel_ = nullptr;
};

} // namespace dedidore
