// The history and favourites' side of MainWindow: the tag sets copied,
// emptied, replaced or left at closing are recorded; Ctrl+H and Ctrl+B open
// the panel over the lists on 历史 or 收藏, Ctrl+D keeps the tag set as a
// favourite. The store is opened when first needed, so start-up never waits
// for it; thumbnails of the pictures that match the entries are made in the
// background.
#include <QFileInfo>
#include <algorithm>
#include <ctime>
#include <limits>

#include "history/history_store.h"
#include "search/tag_catalog.h"
#include "store/image_listing.h"
#include "ui/main/history_panel.h"
#include "ui/main/history_thumbnails.h"
#include "ui/main/main_window.h"
#include "ui/main/search_panel.h"
#include "ui/main/tag_set_editor.h"
#include "ui/picture/picture_decode.h"
#include "ui/widgets/background_work.h"
#include "ui/widgets/busy_cursor.h"
#include "ui/widgets/clipboard.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// Entries are shown a page at a time, as search results are.
constexpr std::size_t kHistoryPage = 200;
// Thumbnails kept for entries seen this session.
constexpr std::size_t kThumbnailsKept = 400;

// Seconds since the epoch from std::time, used as the store's timestamp for records, favourites
// and imports.
HistoryTime now() {
    return static_cast<HistoryTime>(std::time(nullptr));
}

// True for an empty text or one of only spaces, tabs and line breaks. Such a text is never
// recorded or favourited.
bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

Text message(const QString& text) {
    return fromQt(text);
}

} // namespace

// Connects each panel signal to its handler. A tab or filter change returns to page one, so the
// list starts again at the top.
void MainWindow::connectHistoryPanel() {
    HistoryPanel* panel = historyPanel_;
    connect(panel, &HistoryPanel::closed, this, [this] { historyPanelClosed(); });
    connect(panel, &HistoryPanel::tabChanged, this, [this] {
        historyPages_ = 1;
        showHistoryRows();
    });
    connect(panel, &HistoryPanel::filterChanged, this, [this] {
        historyPages_ = 1;
        showHistoryRows();
    });
    connect(panel, &HistoryPanel::moreRowsWanted, this, [this] { showMoreHistoryRows(); });
    connect(panel, &HistoryPanel::putRequested, this, [this](int row) { putHistoryEntry(row); });
    connect(panel, &HistoryPanel::copyRequested, this, [this](int row) { copyHistoryEntry(row); });
    // Adds the row's text through the same favourite dialog as the tag set; a row out of range
    // does nothing.
    connect(panel, &HistoryPanel::addToFavouritesRequested, this, [this](int row) {
        if (const HistoryRow* chosen = historyRow(row)) {
            addFavourite(Text(chosen->text));
        }
    });
    connect(panel, &HistoryPanel::removeRequested, this,
            [this](int row) { removeHistoryEntry(row); });
    connect(panel, &HistoryPanel::restoreRequested, this, [this] { restoreHistoryEntry(); });
    connect(panel, &HistoryPanel::renameRequested, this, [this](int row) { renameFavourite(row); });
    connect(panel, &HistoryPanel::moveRequested, this, [this](int row) { moveFavourite(row); });
    connect(panel, &HistoryPanel::exportRequested, this, [this] { exportFavourites(); });
    connect(panel, &HistoryPanel::importRequested, this, [this] { importFavourites(); });
    connect(panel, &HistoryPanel::thumbnailsWanted, this,
            [this](const std::vector<std::int64_t>& ids) { makeThumbnails(ids); });
}

// Opens the store on first use and keeps it in history_, showing any status message from opening
// on that first call only. Later calls return the same pointer until the filter preparation swaps
// in its own store.
std::shared_ptr<HistoryStore> MainWindow::historyStore() {
    if (history_ == nullptr) {
        const BusyCursor busy;
        history_ = HistoryStore::open(runDirectory_);
        const Text said = history_->status().message();
        if (!said.empty()) {
            dialogs_.messageBox(said, MessageStyle::Ok);
        }
    }
    return history_;
}

// Blank text is never recorded. The list is refreshed only while the History tab is showing, so
// the new or moved entry appears at once.
void MainWindow::recordInHistory(std::string_view text) {
    if (blank(text)) {
        return;
    }
    historyStore()->record(text, now());
    if (historyPanel_->isVisible() && historyPanel_->tab() == HistoryPanel::Tab::History) {
        showHistoryRows();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // What is left in the box is not lost with the window.
    recordInHistory(tagSet());
    // The frame is saved while the window still has its size and state.
    rememberFrame();
    QWidget::closeEvent(event);
}

// The store is opened before the panel shows, so any opening message comes first. Each opening
// starts again on page one and begins preparing the filter.
void MainWindow::openHistory(HistoryPanel::Tab tab) {
    searchPanel_->closePanel();
    // Called for its side effect of opening the store.
    historyStore();
    historyPanel_->openPanel(tab);
    historyPages_ = 1;
    prepareHistoryFilter();
    showHistoryRows();
}

void MainWindow::prepareHistoryFilter() {
    // Does nothing while a preparation is running, or once the window's store has its filter
    // prepared.
    if (historyFilterWork_ != nullptr && historyFilterWork_->isRunning()) {
        return;
    }
    if (historyStore()->filterPrepared()) {
        return;
    }
    // A long history's texts take a while to read: a store of its own reads
    // them on another thread and takes the place of the window's when it is
    // done; the panel lists the newest meanwhile and filters after.
    if (historyFilterWork_ == nullptr) {
        using Work = BackgroundWork<std::shared_ptr<HistoryStore>>;
        // The work object is built once and restarted by later calls.
        historyFilterWork_ = std::make_unique<Work>(
            [this]() -> Work::Job {
                return [run = runDirectory_](const std::function<bool()>&,
                                             const Work::HandOver& handOver) {
                    // A second store is opened in the job, so the job reads nothing from the
                    // window's store.
                    std::shared_ptr<HistoryStore> store = HistoryStore::open(run);
                    if (store->status().access == HistoryStoreStatus::Access::Unavailable ||
                        !store->prepareFilter()) {
                        store.reset(); // the window's store reads them itself
                    }
                    handOver(std::move(store));
                };
            },
            [this](std::shared_ptr<HistoryStore> prepared) {
                // Cleared before the swap, so showHistoryRows below filters instead of showing the
                // reading note.
                historyFilterReading_ = false;
                // Only a store as able as the one it replaces; one that could
                // not be opened as well keeps the window's.
                if (prepared != nullptr && history_ != nullptr &&
                    prepared->status().access == history_->status().access) {
                    history_ = std::move(prepared);
                }
                showHistoryRows();
            });
    }
    // Set before starting, so showHistoryRows shows the reading note instead of filtering on the
    // window thread.
    historyFilterReading_ = true;
    historyFilterWork_->start();
}

// Returns the English names of up to kNames catalog matches, which the store's filter also
// accepts. Nothing is returned without a catalog or for a blank query.
TextArray MainWindow::historyAlternatives(std::string_view query) const {
    // A Chinese word or its pinyin finds the tag sets holding a tag of that
    // Chinese name: the English names the catalog gives for it.
    TextArray alternatives;
    if (!catalog_ || blank(query)) {
        return alternatives;
    }
    // Any byte at or above 0x80 makes the query non-ASCII, which is then matched as Chinese.
    const bool ascii = std::all_of(query.begin(), query.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && query.size() < 2) {
        return alternatives; // one letter begins too many readings
    }
    constexpr std::size_t kNames = 20;
    for (const TagCatalog::Match& match :
         catalog_->search(query, kNames, TagCatalog::Scope::Best).best) {
        // English found by English is found by the filter itself; a
        // reading only when it is the word's start, not somewhere inside.
        const bool byChinese = !ascii && !match.byRemark;
        // Example: an ASCII query that matches a tag's pinyin at its start or better counts. A
        // match only inside the reading, or one found through a remark, does not.
        const bool byReading =
            ascii && match.byPinyin && !match.byRemark && match.place <= MatchPlace::Prefix;
        if (byChinese || byReading) {
            alternatives.emplace_back(catalog_->entry(match.entry).english);
        }
    }
    return alternatives;
}

// Rebuilds the panel's rows from the store for the current tab, filter and page count; it does
// nothing while the panel is hidden.
void MainWindow::showHistoryRows() {
    if (!historyPanel_->isVisible()) {
        return;
    }
    const std::shared_ptr<HistoryStore> store = historyStore();
    const Text query = fromQt(historyPanel_->filter());
    const TextArray alternatives = historyAlternatives(query);
    // Page count times kHistoryPage: three pages ask for up to 600 entries.
    const std::size_t limit = historyPages_ * kHistoryPage;
    std::vector<HistoryRow> rows;
    std::size_t total = 0;
    bool complete = true;
    const HistoryPanel::Tab tab = historyPanel_->tab();
    if (tab == HistoryPanel::Tab::History && historyFilterReading_ && !blank(query)) {
        // Filtering now would read every text here: the store reading them
        // on its own thread shows the rows when it is done.
        historyPanel_->showRows(tab, {}, 0);
        historyPanel_->showNote(QStringLiteral("正在读取历史记录…"));
        return;
    }
    if (tab == HistoryPanel::Tab::History) {
        // The entries, the total and whether the search finished come from the store.
        HistoryStore::HistoryMatches found = store->findHistory(query, alternatives, limit);
        total = found.total;
        complete = found.complete;
        for (HistoryEntry& entry : found.entries) {
            rows.push_back({.id = entry.id,
                            .text = std::move(entry.text),
                            .when = entry.lastUsed,
                            .uses = entry.uses});
        }
    } else {
        // Favourites are few: all of them that match are listed.
        for (Favourite& favourite : store->filterFavourites(
                 query, std::numeric_limits<std::size_t>::max(), alternatives)) {
            rows.push_back({.id = favourite.id,
                            .text = std::move(favourite.text),
                            .name = std::move(favourite.name),
                            .group = std::move(favourite.group),
                            .when = favourite.added});
        }
        // For favourites the total is the number of rows listed.
        total = rows.size();
    }
    historyPanel_->showRows(tab, rows, total);
    // A store that cannot be written shows its own status message instead of the paging note.
    if (!store->writable()) {
        historyPanel_->showNote(toQt(store->status().message()));
    } else if (!complete) {
        // The search stopped past the page: how many more is not known.
        historyPanel_->showNote(
            QStringLiteral("显示最近的 %1 条，向下滚动显示更多").arg(rows.size()));
    } else {
        historyPanel_->showNote({});
    }
}

void MainWindow::showMoreHistoryRows() {
    // Each request for more rows adds one page. All the rows are fetched again from the start, not
    // appended.
    ++historyPages_;
    showHistoryRows();
}

// Looks the row up in what the panel shows now. Returns nullptr for a row out of range, which
// every caller checks.
const HistoryRow* MainWindow::historyRow(int row) const {
    const std::vector<HistoryRow>& rows = historyPanel_->rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        return nullptr;
    }
    return &rows[static_cast<std::size_t>(row)];
}

void MainWindow::putHistoryEntry(int row) {
    const HistoryRow* chosen = historyRow(row);
    if (chosen == nullptr) {
        return;
    }
    // Copied before the panel is closed, so the text is not read through the pointer afterwards.
    const Text text = chosen->text;
    historyPanel_->closePanel();
    const Text replaced = tagSet();
    // The tag set being replaced is recorded unless it is the same text.
    if (replaced != text) {
        recordInHistory(replaced);
    }
    setTagSet(text);
}

void MainWindow::copyHistoryEntry(int row) {
    if (const HistoryRow* chosen = historyRow(row)) {
        setClipboardText(chosen->text);
    }
}

// A favourite is deleted after confirmation and cannot be brought back. A history entry is removed
// at once and kept in removedHistory_ for restoreHistoryEntry.
void MainWindow::removeHistoryEntry(int row) {
    const HistoryRow* chosen = historyRow(row);
    if (chosen == nullptr) {
        return;
    }
    const std::shared_ptr<HistoryStore> store = historyStore();
    if (historyPanel_->tab() == HistoryPanel::Tab::Favourites) {
        const QString question = QStringLiteral("确定要删除收藏“%1”吗？").arg(toQt(chosen->name));
        if (dialogs_.messageBox(message(question), MessageStyle::OkCancel) != kAnswerOk) {
            return;
        }
        store->deleteFavourite(chosen->id);
    } else if (std::optional<HistoryEntry> removed = store->removeHistory(chosen->id)) {
        removedHistory_.push_back(std::move(*removed));
    }
    showHistoryRows();
    // Selects the same position, which after the removal holds the next entry, if there is one.
    historyPanel_->selectRow(row);
}

// Brings back the most recently removed entry first. It switches to the History tab so the
// restored entry can be selected.
void MainWindow::restoreHistoryEntry() {
    if (removedHistory_.empty()) {
        return;
    }
    const HistoryEntry entry = std::move(removedHistory_.back());
    removedHistory_.pop_back();
    historyStore()->restoreHistory(entry);
    if (historyPanel_->tab() != HistoryPanel::Tab::History) {
        historyPanel_->setTab(HistoryPanel::Tab::History);
    }
    showHistoryRows();
    historyPanel_->selectEntry(entry.id);
}

// Passes the store's favourite groups for the group field. Adding passes false for groupFirst and
// moving passes true.
std::optional<FavouriteAnswer> MainWindow::askFavourite(const Text& title, const Text& name,
                                                        const Text& group, bool groupFirst) {
    return dialogs_.askFavourite({.title = title,
                                  .name = name,
                                  .group = group,
                                  .groups = historyStore()->favouriteGroups(),
                                  .groupFirst = groupFirst});
}

// Uses the proposed name when the dialog's name is left blank. The group is remembered only after
// a successful save and offered for the next favourite.
void MainWindow::addFavourite(std::string_view text) {
    if (blank(text)) {
        return;
    }
    const std::shared_ptr<HistoryStore> store = historyStore();
    const std::optional<FavouriteAnswer> answer =
        askFavourite(message(QStringLiteral("加入收藏")), proposedFavouriteName(text),
                     lastFavouriteGroup_, false);
    if (!answer) {
        return;
    }
    if (!store->addFavourite(blank(answer->name) ? proposedFavouriteName(text) : answer->name,
                             answer->group, text, now())) {
        dialogs_.messageBox(message(QStringLiteral("收藏没有保存：历史与收藏的文件现在不能写入。")),
                            MessageStyle::Ok);
        return;
    }
    lastFavouriteGroup_ = answer->group;
    if (historyPanel_->isVisible() && historyPanel_->tab() == HistoryPanel::Tab::Favourites) {
        showHistoryRows();
    }
}

void MainWindow::addTagSetToFavourites() {
    addFavourite(tagSet());
}

void MainWindow::renameFavourite(int row) {
    const HistoryRow* chosen = historyRow(row);
    if (chosen == nullptr) {
        return;
    }
    // The id is kept before the dialog; showHistoryRows rebuilds the panel's rows that chosen
    // points into.
    const std::int64_t id = chosen->id;
    const std::optional<TextArray> answer = dialogs_.askTexts(
        message(QStringLiteral("重命名收藏")), {{message(QStringLiteral("名称")), chosen->name}});
    // Cancel, an empty answer or a blank name leaves the favourite as it was.
    if (!answer || answer->empty() || blank(answer->front())) {
        return;
    }
    historyStore()->renameFavourite(id, answer->front());
    showHistoryRows();
    historyPanel_->selectEntry(id);
}

void MainWindow::moveFavourite(int row) {
    const HistoryRow* chosen = historyRow(row);
    if (chosen == nullptr) {
        return;
    }
    // A copy, so the name, group and id are not read through a pointer into the panel's rows after
    // the dialog.
    const HistoryRow favourite = *chosen;
    const std::optional<FavouriteAnswer> answer =
        askFavourite(message(QStringLiteral("移动到分组")), favourite.name, favourite.group, true);
    if (!answer) {
        return;
    }
    const std::shared_ptr<HistoryStore> store = historyStore();
    // Renamed only when a non-blank, different name is given; the move is made even to the same
    // group.
    if (!blank(answer->name) && answer->name != favourite.name) {
        store->renameFavourite(favourite.id, answer->name);
    }
    store->moveFavourite(favourite.id, answer->group);
    showHistoryRows();
    historyPanel_->selectEntry(favourite.id);
}

void MainWindow::exportFavourites() {
    const Text path = dialogs_.chooseFileToSave(message(QStringLiteral("导出收藏")),
                                                message(QStringLiteral("JSON 文件 (*.json)")),
                                                message(QStringLiteral("收藏.json")));
    if (path.empty()) {
        return;
    }
    // The store's favourites go out as one JSON text to the chosen path.
    const std::string json = historyStore()->exportFavourites();
    if (!writeFile(path, json)) {
        dialogs_.messageBox(message(QStringLiteral("导出失败：文件不能写入。")), MessageStyle::Ok);
    }
}

void MainWindow::importFavourites() {
    const Text path =
        dialogs_.chooseFileToOpen(message(QStringLiteral("导入收藏")),
                                  message(QStringLiteral("JSON 文件 (*.json);;所有文件 (*)")));
    if (path.empty()) {
        return;
    }
    const std::shared_ptr<HistoryStore> store = historyStore();
    // A huge file is refused before it is read.
    const std::optional<FileStamp> stamp = fileStamp(path);
    FavouritesImportOutcome outcome;
    if (!stamp) {
        outcome.error = message(QStringLiteral("导入失败：文件不能读取。"));
    } else if (stamp->size > kMaxImportBytes) {
        outcome.error = message(QStringLiteral("导入失败：文件太大，不是收藏文件。"));
    } else {
        const BusyCursor busy;
        // The store parses the bytes and reports how many were added and skipped, or an error.
        outcome = store->importFavourites(readFile(path), now());
    }
    if (!outcome.error.empty()) {
        dialogs_.messageBox(outcome.error, MessageStyle::Ok);
        return;
    }
    // Switches to Favourites so the imported entries are listed under the note with the counts.
    historyPanel_->setTab(HistoryPanel::Tab::Favourites);
    showHistoryRows();
    historyPanel_->showNote(QStringLiteral("导入了 %1 条收藏，%2 条已有，未重复导入")
                                .arg(outcome.added)
                                .arg(outcome.skipped));
}

void MainWindow::historyPanelClosed() {
    // What was removed can be brought back only while the panel is open.
    removedHistory_.clear();
}

// For each id the panel asks about, a cached thumbnail of the row's text is shown at once;
// otherwise the row is queued in thumbnails_->wanted. Ids not among the current rows are skipped.
void MainWindow::makeThumbnails(const std::vector<std::int64_t>& ids) {
    const HistoryPanel::Tab tab = historyPanel_->tab();
    for (const std::int64_t id : ids) {
        for (const HistoryRow& row : historyPanel_->rows()) {
            if (row.id != id) {
                continue;
            }
            // The cache is keyed by the entry's text, so entries with the same text share one
            // thumbnail.
            const auto made = thumbnails_->made.find(row.text);
            if (made != thumbnails_->made.end()) {
                if (!made->second.isNull()) {
                    historyPanel_->setThumbnail(id, made->second);
                }
            } else {
                thumbnails_->wanted.push_back({tab, id, row.text, {}});
            }
            break;
        }
    }
    if (thumbnails_->wanted.empty()) {
        return;
    }
    // The work object is built once. Its first lambda makes a job from the queue as it stands and
    // moves it out, so requests made after that start a new queue.
    if (thumbnailWork_ == nullptr) {
        using Work = BackgroundWork<HistoryThumbnail>;
        thumbnailWork_ = std::make_unique<Work>(
            [this]() -> Work::Job {
                std::vector<HistoryThumbnail> wanted = std::move(thumbnails_->wanted);
                // A moved-from vector is only valid, not certainly empty, so it is cleared for new
                // requests.
                thumbnails_->wanted.clear();
                if (wanted.empty()) {
                    return {};
                }
                const Text folder = secondFolder();
                // The prompts the pictures carry are shared snapshots: the
                // run keeps them alive while it lists by them.
                const Text reference = referenceFolder(runDirectory_);
                std::shared_ptr<const EmbeddedPrompts> referencePrompts;
                std::shared_ptr<const EmbeddedPrompts> secondPrompts;
                if (const auto found = embeddedPrompts_.find(reference);
                    found != embeddedPrompts_.end()) {
                    referencePrompts = found->second;
                }
                if (const auto found = embeddedPrompts_.find(folder);
                    found != embeddedPrompts_.end()) {
                    secondPrompts = found->second;
                }
                // The listing settings and the background colour are read on the window thread and
                // captured by value, so the job reads no widget.
                const ListedPictures kinds = browser_.listedPictures;
                const QColor background = palette().color(QPalette::Button);
                return [run = runDirectory_, folder, referencePrompts, secondPrompts, kinds,
                        background,
                        wanted = std::move(wanted)](const std::function<bool()>& stopRequested,
                                                    const Work::HandOver& handOver) mutable {
                    const QSize box = HistoryPanel::thumbnailSize();
                    for (HistoryThumbnail& thumbnail : wanted) {
                        // Checked before each picture, so a stop ends the run between thumbnails;
                        // the ones already handed over are kept.
                        if (stopRequested()) {
                            return;
                        }
                        const TextArray names =
                            listReferenceImages(run, folder, thumbnail.text, referencePrompts.get(),
                                                secondPrompts.get(), kinds);
                        // The first picture listed is used. With none found, the thumbnail is
                        // still handed over, with an empty image.
                        if (!names.empty()) {
                            const QImage image = decodePicture(
                                readFile(imagePath(run, folder, names.front())), background, box);
                            if (!image.isNull()) {
                                // Scaled to fit the box, keeping the picture's proportions.
                                thumbnail.image = image.scaled(box, Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation);
                            }
                        }
                        // Handed over one at a time, so thumbnails appear as each is made.
                        handOver(std::move(thumbnail));
                    }
                };
            },
            [this](HistoryThumbnail made) {
                // The whole cache is emptied when it reaches kThumbnailsKept entries, rather than
                // dropping the oldest.
                if (thumbnails_->made.size() >= kThumbnailsKept) {
                    thumbnails_->made.clear();
                }
                // A picture not found now may be found once the pictures'
                // prompts are indexed: only what was found is kept.
                if (!made.image.isNull()) {
                    thumbnails_->made[made.text] = made.image;
                }
                // Shown only if the panel is still on the tab that asked; otherwise the cache
                // serves it when that tab asks again.
                if (!made.image.isNull() && historyPanel_->tab() == made.tab) {
                    historyPanel_->setThumbnail(made.id, made.image);
                }
            });
        // Lowest priority, so thumbnail decoding gives way to other work.
        thumbnailWork_->setLowestPriority();
    }
    thumbnailWork_->start();
}

} // namespace dedidore
