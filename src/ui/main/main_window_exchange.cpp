// Tag collections in and out: the database menu's 导入… and 导出…, and files
// dropped onto the window. A file is read off the window thread (the largest
// tag lists hold 140 000 rows), previewed, and written through the library's
// writer as one undo step; a database goes out in the format of the file
// type chosen in the save dialog.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <memory>

#include "exchange/tag_exchange.h"
#include "search/dictionary_names.h"
#include "store/database_name.h"
#include "store/tag_database.h"
#include "ui/main/import_sources.h"
#include "ui/main/main_window.h"
#include "ui/widgets/background_work.h"
#include "ui/widgets/busy_cursor.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

Text message(const QString& text) {
    return fromQt(text);
}

// Gives the preview's name for the format the reader recognised. Each enumerator has a case, so
// the empty string after the switch is returned only for a value outside them.
QString formatLabel(CollectionFormat format) {
    switch (format) {
    case CollectionFormat::TagList:
        return QStringLiteral("标签自动补全 CSV");
    case CollectionFormat::Translations:
        return QStringLiteral("翻译 CSV（tag,中文）");
    case CollectionFormat::DedidoreCsv:
        return QStringLiteral("Dedidore CSV");
    case CollectionFormat::KeywordGroups:
        return QStringLiteral("关键词分组 YAML");
    case CollectionFormat::NestedYaml:
        return QStringLiteral("嵌套 YAML");
    case CollectionFormat::ChineseKeyJson:
        return QStringLiteral("中文键 JSON");
    case CollectionFormat::Wildcards:
        return QStringLiteral("通配符 TXT");
    }
    return {};
}

// The export's file types, in the order of the save dialog's filter.
struct ExportType {
    // Shown in the save dialog and joined with ";;" into its filter string, so its place here is
    // the index the dialog reports back.
    QString filter;
    CollectionFormat format;
    // Extension without the dot. The file written gets it unless the typed name already ends in
    // it; a typed .yml also counts for yaml.
    QString suffix;
};
// Built once, on the first call. The index the save dialog reports is used directly into this
// vector, so reordering entries changes which format each filter writes. TagList, which import can
// read, has no entry here.
const std::vector<ExportType>& exportTypes() {
    static const std::vector<ExportType> kTypes = {
        {QStringLiteral("Dedidore CSV (*.csv)"), CollectionFormat::DedidoreCsv,
         QStringLiteral("csv")},
        {QStringLiteral("关键词分组 YAML (*.yaml)"), CollectionFormat::KeywordGroups,
         QStringLiteral("yaml")},
        {QStringLiteral("嵌套 YAML (*.yaml)"), CollectionFormat::NestedYaml,
         QStringLiteral("yaml")},
        {QStringLiteral("通配符 TXT，每个分类一个文件，存入同名文件夹 (*.txt)"),
         CollectionFormat::Wildcards, QStringLiteral("txt")},
        {QStringLiteral("翻译 CSV（tag,中文） (*.csv)"), CollectionFormat::Translations,
         QStringLiteral("csv")},
        {QStringLiteral("中文键 JSON (*.json)"), CollectionFormat::ChineseKeyJson,
         QStringLiteral("json")},
    };
    return kTypes;
}

// The first entries the preview shows.
constexpr std::size_t kPreviewEntries = 40;

// Flattens the categories into "name：item" lines for the preview and stops at kPreviewEntries. An
// empty category gives one "name：（空）" line so it still appears. Example: category A with 30 items
// and B with 15 give A's 30 lines and B's first 10.
TextArray firstEntries(const TagCollection& categories) {
    TextArray entries;
    for (const CollectedCategory& category : categories) {
        if (category.items.empty()) {
            // Pushed without a limit check. The check after the previous category keeps the count
            // below the limit here, so this line can reach the limit but not pass it.
            entries.push_back(joinTexts(category.name, message(QStringLiteral("：（空）"))));
        }
        for (const Text& item : category.items) {
            // Tested before each push, so the list ends at exactly kPreviewEntries.
            if (entries.size() >= kPreviewEntries) {
                return entries;
            }
            entries.push_back(joinTexts(category.name, message(QStringLiteral("：")), item));
        }
        // Leaves the outer loop as well, so a following empty category adds no line past the
        // limit.
        if (entries.size() >= kPreviewEntries) {
            break;
        }
    }
    return entries;
}

// A database name nobody uses yet: the name itself, else "名字 (2)", "名字 (3)"…
Text freeDatabaseName(std::string_view runDirectory, const Text& name) {
    if (!databaseExists(runDirectory, name)) {
        return name;
    }
    // Has no upper bound: it ends at the first candidate that databaseExists reports absent. The
    // candidate's form is "name (n)", with a space before the bracket.
    for (int n = 2;; ++n) {
        Text candidate = joinTexts(name, " (", std::to_string(n), ")");
        if (!databaseExists(runDirectory, candidate)) {
            return candidate;
        }
    }
}

} // namespace

// Text boxes take drops themselves, so the window's handlers would not see files dropped on them;
// the filter passes such drops to importDroppedFiles. Only boxes that exist when this runs get the
// filter, so it must run after the controls are built.
void MainWindow::connectFileDrops() {
    setAcceptDrops(true);
    auto* redirect =
        new FileDropRedirect(this, [this](const QStringList& files) { importDroppedFiles(files); });
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        box->installEventFilter(redirect);
    }
    for (QPlainTextEdit* box : findChildren<QPlainTextEdit*>()) {
        box->installEventFilter(redirect);
        // A plain-text box receives drag and drop events on its viewport, so the filter is
        // installed on both the box and its viewport.
        box->viewport()->installEventFilter(redirect);
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting only when importableFiles finds something lets the cursor refuse other data.
    if (!importableFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    // Qt asks again as the drag moves, so the same test is repeated here.
    if (!importableFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = importableFiles(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    importDroppedFiles(files);
}

void MainWindow::importDroppedFiles(const QStringList& files) {
    // After the drop has ended: the program that dragged the files is not
    // kept waiting while the preview is open.
    QTimer::singleShot(0, this, [this, files] {
        // Files are imported in turn. Each importFile call runs its own reading loop and preview,
        // so the files are previewed one after another.
        for (const QString& file : files) {
            importFile(fromQt(QDir::toNativeSeparators(file)));
        }
    });
}

void MainWindow::importCollection() {
    const Text path = dialogs_.chooseFileToOpen(
        message(QStringLiteral("导入标签文件")),
        message(
            QStringLiteral("标签文件，UTF-8 或 GB18030 (*.csv *.tsv *.txt *.json *.yaml *.yml);;"
                           "所有文件 (*)")));
    // Nothing is imported for an empty path.
    if (!path.empty()) {
        importFile(path);
    }
}

// Reports an unreadable or oversized file and returns nothing; it also returns nothing when the
// user cancels. Otherwise it returns the reading, which may still carry an error for the caller to
// show. The reading runs as background work while a nested event loop waits here for the result or
// a cancel.
std::optional<CollectionReading> MainWindow::readCollectionFile(const Text& path) {
    const Text fileName = fromQt(QFileInfo(toQt(path)).fileName());
    // A huge file is refused before it is read.
    const std::optional<FileStamp> stamp = fileStamp(path);
    // isFile also turns away a path that has a stamp but is not a regular file.
    if (!stamp || !isFile(path)) {
        dialogs_.messageBox(message(QStringLiteral("导入失败：文件不能读取。")), MessageStyle::Ok);
        return std::nullopt;
    }
    // The limit is printed in MB: shifting right by 20 divides by 1 048 576, so a limit of 8 388
    // 608 bytes prints as 8.
    if (stamp->size > kMaxCollectionBytes) {
        dialogs_.messageBox(
            message(QStringLiteral("导入失败：文件太大（超过 %1 MB），不是标签文件。")
                        .arg(kMaxCollectionBytes >> 20)),
            MessageStyle::Ok);
        return std::nullopt;
    }
    std::optional<Bytes> bytes;
    {
        const BusyCursor busy;
        bytes = readFileForRewrite(path);
    }
    // The size is checked again on the bytes actually read, since the file may have grown after it
    // was stamped.
    if (!bytes || bytes->size() > kMaxCollectionBytes) {
        dialogs_.messageBox(message(QStringLiteral("导入失败：文件不能读取。")), MessageStyle::Ok);
        return std::nullopt;
    }

    std::optional<CollectionReading> result;
    bool cancelled = false;
    QEventLoop loop;
    // Shared by the job and the timer: the job stores the fraction done, from 0 to 1, and the
    // timer reads it.
    auto done = std::make_shared<std::atomic<double>>(0.0);
    using Work = BackgroundWork<CollectionReading>;
    Work work(
        [&]() -> Work::Job {
            // The file's bytes are moved into a buffer owned by the job; fileName and the progress
            // pointer are captured by value.
            return [content = std::make_shared<const Bytes>(std::move(*bytes)), fileName, done,
                    names = std::make_shared<DictionaryNames>(runDirectory_, dictionaries_)](
                       const std::function<bool()>& stopRequested, const Work::HandOver& handOver) {
                ReadingControl control;
                // The lookup is handed the same stop test, so a cancel can also end a slow name
                // lookup.
                control.chineseOf = [&](std::string_view name) {
                    return names->chineseOf(name, stopRequested);
                };
                control.stopRequested = stopRequested;
                control.progress = [&](double part) {
                    done->store(part);
                };
                // The reading goes to the callback below, which stores it and ends the nested
                // loop.
                handOver(readCollection(*content, fileName, control));
            };
        },
        [&](CollectionReading reading) {
            // Setting result before quitting lets the code after exec() find it.
            result = std::move(reading);
            loop.quit();
        });
    // Shown only when the reading takes a while: a small file is previewed at once.
    QProgressDialog progress(QStringLiteral("正在读取 %1…").arg(toQt(fileName)),
                             QStringLiteral("取消"), 0, 1000, this);
    progress.setObjectName(QStringLiteral("importProgress"));
    progress.setWindowTitle(QStringLiteral("导入"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog; it is hidden below once the loop has ended.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, &progress,
            [&] { progress.setValue(static_cast<int>(done->load() * 1000)); });
    // Cancel leaves the loop at once without waiting for the job. The stop request tells the job
    // to end, and the flag makes this call return nothing even if a reading had arrived.
    connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        work.requestStop();
        loop.quit();
    });
    // Polls every 50 ms. The timer starts before the work, so the first progress is picked up.
    ticks.start(50);
    work.start();
    // Blocks here, still handling events, until the reading arrives or Cancel is pressed.
    loop.exec();
    ticks.stop();
    progress.hide();
    if (cancelled || !result) {
        return std::nullopt;
    }
    return result;
}

// Guarded by importing_, because the nested reading loop and the preview dialog let another drop
// or menu call arrive before this one returns.
void MainWindow::importFile(const Text& path) {
    if (importing_) {
        return; // one at a time: a drop during a preview waits for none
    }
    importing_ = true;
    // Its destructor clears importing_, so every return below releases the guard.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{importing_};

    const Text fileName = fromQt(QFileInfo(toQt(path)).fileName());
    const Text name = importedDatabaseName(fileName);
    // The database of the file's name, which the preview offers to merge
    // into; what it holds now is what the import is checked against.
    const Text sameName = joinTexts(name, ".ini");
    const TextArray databases = browser_.databases.entries();
    // An index equal to databases.size() means none was found.
    std::size_t preselected = databases.size();
    // If a name repeats, the last match wins.
    for (std::size_t i = 0; i < databases.size(); ++i) {
        if (databases[i] == sameName) {
            preselected = i;
        }
    }
    // When no database has the file's name, the current database is preselected instead.
    if (preselected == databases.size()) {
        for (std::size_t i = 0; i < databases.size(); ++i) {
            if (databases[i] == currentDatabase()) {
                preselected = i;
            }
        }
    }
    const Text preselectedDb = preselected < databases.size() ? databases[preselected] : Text();
    // Hashed before the file is read, so a change made during reading and preview shows up when
    // the merge compares hashes.
    const std::optional<std::uint64_t> seen =
        preselectedDb.empty() ? std::nullopt : editor_.databaseHash(preselectedDb);

    const std::optional<CollectionReading> reading = readCollectionFile(path);
    if (!reading) {
        return;
    }
    if (!reading->error.empty()) {
        dialogs_.messageBox(reading->error, MessageStyle::Ok);
        return;
    }
    if (reading->categories.empty()) {
        dialogs_.messageBox(message(QStringLiteral("文件中没有可导入的分类或tag。")),
                            MessageStyle::Ok);
        return;
    }

    ImportQuestion question;
    question.fileName = fileName;
    question.format = fromQt(formatLabel(reading->format));
    question.categories = reading->categories.size();
    question.tags = reading->tags;
    question.remarks = reading->remarks;
    question.mended = reading->mended;
    question.skipped = reading->skipped;
    question.warnings = reading->warnings;
    question.firstEntries = firstEntries(reading->categories);
    // Proposed name for a new database; freeDatabaseName adds " (n)" when the name is taken.
    question.newName = freeDatabaseName(runDirectory_, name);
    question.databases = databases;
    // May equal databases.size() when neither the file's name nor the current database was found.
    question.database = preselected;
    const std::optional<ImportAnswer> answer = dialogs_.previewImport(question);
    if (!answer) {
        return;
    }

    Text shown;
    EditOutcome outcome = EditOutcome::Done;
    if (answer->merge) {
        shown = answer->name;
        // Checked again: a file changed since the import began is not
        // written over what the preview was made against.
        const std::optional<std::uint64_t> expected =
            shown == preselectedDb ? seen : editor_.databaseHash(shown);
        outcome =
            changeLibrary([&] { return editor_.importInto(shown, reading->categories, expected); });
    } else {
        // The list's entries carry ".ini", which answer->name lacks, so it is added for showPlace.
        shown = joinTexts(answer->name, ".ini");
        outcome = changeLibrary(
            [&] { return editor_.importDatabase(answer->name, reading->categories); });
    }
    // The list is reloaded and the database shown only when reportEdit reports success.
    if (reportEdit(outcome, NameKind::Database)) {
        refreshDatabaseList();
        showPlace(shown, {}, -1, {});
    }
}

// Reads the current database's content, converts it to a collection and writes it in the format of
// the chosen filter. With no current database it does nothing.
void MainWindow::exportCollection() {
    const Text db = currentDatabase();
    if (db.empty()) {
        return;
    }
    QStringList filters;
    for (const ExportType& type : exportTypes()) {
        filters.push_back(type.filter);
    }
    // Passed to the dialog for the chosen filter's index; it stays 0 if the dialog leaves it
    // unchanged.
    std::size_t chosen = 0;
    const Text path = dialogs_.chooseFileToSave(message(QStringLiteral("导出数据库 ") + toQt(db)),
                                                message(filters.join(QStringLiteral(";;"))),
                                                joinTexts(databaseTitle(db), ".csv"), &chosen);
    if (path.empty()) {
        return;
    }
    // An index past the table falls back to the first type, Dedidore CSV.
    const ExportType& type = exportTypes()[chosen < exportTypes().size() ? chosen : 0];
    const std::optional<std::string> content = TagDatabase(runDirectory_, db).readContent();
    if (!content) {
        dialogs_.messageBox(editMessage(EditOutcome::ReadFailed, NameKind::Database),
                            MessageStyle::Ok);
        return;
    }
    const TagCollection categories = collectionOfDatabase(*content);
    const QFileInfo target(toQt(path));
    // The name typed may still carry the extension of another file type
    // (the dialog proposes ".csv"): the type chosen decides.
    static const QStringList kSuffixes = {QStringLiteral("csv"), QStringLiteral("yaml"),
                                          QStringLiteral("yml"), QStringLiteral("json"),
                                          QStringLiteral("txt")};
    const QString suffix = target.suffix().toLower();
    const bool knownSuffix = kSuffixes.contains(suffix);
    if (type.format == CollectionFormat::Wildcards) {
        // A folder of the name chosen, without its extension, with a file
        // for each category.
        const QString folder =
            knownSuffix ? target.dir().filePath(target.completeBaseName()) : target.filePath();
        exportWildcards(fromQt(QDir::toNativeSeparators(folder)), categories);
        return;
    }
    Text file = path;
    // A .yml name is accepted for a YAML type and kept as typed.
    const bool fits =
        suffix == type.suffix || (suffix == QStringLiteral("yml") && type.suffix == "yaml");
    if (!fits) {
        // Example: "tags.csv" with 嵌套 YAML chosen has a known suffix and becomes "tags.yaml".
        // "tags.v2" keeps its whole name and becomes "tags.v2.yaml".
        const QString base =
            knownSuffix ? target.dir().filePath(target.completeBaseName()) : target.filePath();
        file = fromQt(QDir::toNativeSeparators(base + QLatin1Char('.') + type.suffix));
        // The dialog asked about the name chosen, not this one.
        if (isFile(file) &&
            dialogs_.messageBox(
                message(QStringLiteral("文件“%1”已存在，要覆盖它吗？").arg(toQt(file))),
                MessageStyle::OkCancel) != kAnswerOk) {
            return;
        }
    }
    bool written = false;
    {
        const BusyCursor busy;
        // The busy cursor covers both converting the collection and writing it.
        written = writeFile(file, writeCollection(categories, type.format));
    }
    if (!written) {
        dialogs_.messageBox(message(QStringLiteral("导出失败：无法写入文件“%1”。").arg(toQt(file))),
                            MessageStyle::Ok);
    }
}

// Creates the folder if needed and asks once before overwriting any file of the same names. It
// then writes every file and reports how many failed.
void MainWindow::exportWildcards(const Text& folder, const TagCollection& categories) {
    if (!isFolder(folder) && !createDirectory(folder)) {
        dialogs_.messageBox(
            message(QStringLiteral("导出失败：无法建立文件夹“%1”。").arg(toQt(folder))),
            MessageStyle::Ok);
        return;
    }
    const std::vector<WildcardFile> files = writeWildcards(categories);
    int existing = 0;
    for (const WildcardFile& file : files) {
        // Counts only files with the names about to be written; other files in the folder are left
        // alone.
        existing += isFile(joinTexts(folder, kPathSeparator, file.name)) ? 1 : 0;
    }
    if (existing > 0 &&
        dialogs_.messageBox(message(QStringLiteral("文件夹“%1”中已有 %2 个同名文件，要覆盖它们吗？")
                                        .arg(toQt(folder))
                                        .arg(existing)),
                            MessageStyle::OkCancel) != kAnswerOk) {
        return;
    }
    int failed = 0;
    {
        const BusyCursor busy;
        for (const WildcardFile& file : files) {
            // A failed write does not stop the rest; each failure is counted for the single
            // message below.
            failed += writeFile(joinTexts(folder, kPathSeparator, file.name), file.bytes) ? 0 : 1;
        }
    }
    if (failed > 0) {
        dialogs_.messageBox(message(QStringLiteral("导出失败：%1 个文件无法写入文件夹“%2”。")
                                        .arg(failed)
                                        .arg(toQt(folder))),
                            MessageStyle::Ok);
    }
}

} // namespace dedidore
