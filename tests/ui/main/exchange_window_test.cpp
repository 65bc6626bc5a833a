// Tag files brought in and databases taken out through the main window: the
// database menu's 导入… and 导出…, the preview's answers, a file dropped onto
// the window or an edit box, and what each leaves in the program folder.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "main/main_window_fixture.h"
#include "text/files.h"
#include "ui/widgets/qt_text.h"

// Drives the main window through its fixture to check how tag files from other tools become
// databases and how a database is written back out. Each test starts from a single database,
// 库.ini, built from kLibrary, and from the 参考图 and 外部 folders that SetUp creates before start()
// runs. File choices and preview answers are queued on the fixture's dialogs object before a menu
// entry is chosen. The test then reads what that object recorded (file questions, import
// questions, messages) and which files are left in the program folder. Menus are opened with a
// right click followed by a context-menu event, and entries are picked with the arrow keys and
// Enter. PrintTo lets gtest print QString values as quoted text in failure output.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace dedidore::test {
namespace {

namespace fs = std::filesystem;

// The starting database names two categories under 所有分类: 发型 with two items, and 空的 with no tag
// line at all. It also has one remark on long hair，长发. Undo tests compare the file's bytes with
// gbk(kLibrary), so the CRLF line ends are part of what must come back.
constexpr std::u8string_view kLibrary = u8"[其他]\r\n所有分类=发型；空的；\r\n[tag集]\r\n"
                                        u8"发型=long hair，长发；short hair，短发；\r\n"
                                        u8"[备注]\r\nlong hair，长发=到腰\r\n";

// Adds folder, menu and drop helpers to MainWindowTest; every helper reaches widgets by object
// name and drives them with input events.
class ExchangeWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        // 外部 receives the foreign files written by outside(), which keeps them out of the top
        // folder that databaseFiles() scans; 库.ini is written before start() so it is the database
        // on show.
        makeFolder(pathOf(u8"参考图"));
        makeFolder(pathOf(u8"外部"));
        putText(u8"库.ini", kLibrary);
        start();
    }

    // A file of another tool, outside the databases' folder.
    std::string outside(std::u8string_view name, std::string_view bytes) const {
        // The name goes through gbk like every other path in these tests; the returned path is
        // what importThroughMenu hands to the file dialog.
        const std::string path = pathOf(u8"外部") + kPathSeparator + gbk(name);
        putFile(path, std::string(bytes));
        return path;
    }

    QString shownDatabase() const { return control<QComboBox>("组合框1")->currentText(); }

    // The menu is taken as the application's active popup, so this is null when no menu opened;
    // callers assert on that before using it.
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    QMenu* databaseMenu() const {
        QWidget* target = control<QComboBox>("组合框1");
        const QPoint at = target->rect().center();
        // mouseClick sends only the press and release, so a context-menu event is sent by hand at
        // the same point to open the menu.
        QTest::mouseClick(target, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &request);
        return openMenu();
    }

    // Walks down the database menu with the arrow keys to the entry that
    // starts with text and presses Enter.
    void chooseInDatabaseMenu(const QString& text) {
        QMenu* menu = databaseMenu();
        ASSERT_NE(menu, nullptr);
        // With no entry active, the first Down makes the first entry active, so allowing actions +
        // 1 presses walks the whole menu once; the loop ends early as soon as the active entry
        // starts with text, so a prefix such as 撤销：导入数据库 matches the full undo label.
        const int actions = static_cast<int>(menu->actions().size());
        for (int i = 0; i <= actions && (menu->activeAction() == nullptr ||
                                         !menu->activeAction()->text().startsWith(text));
             ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        // Both checks stop the test before Enter when nothing matched, so a missing entry is
        // reported with its text instead of triggering whatever entry is active.
        ASSERT_NE(menu->activeAction(), nullptr) << text.toStdString();
        ASSERT_TRUE(menu->activeAction()->text().startsWith(text)) << text.toStdString();
        QTest::keyClick(menu, Qt::Key_Return);
    }

    void importThroughMenu(const std::string& path) {
        // The file choice is queued first because choosing 导入… opens the file dialog straight
        // away; any other preview answer must likewise be queued with previewImportNext before
        // this call.
        dialogs.chooseFileNext(path);
        chooseInDatabaseMenu(qs(u8"导入…"));
    }

    // The databases in the program folder.
    QStringList databaseFiles() const {
        QStringList names;
        // Only the program folder itself is scanned, not its subfolders, and only regular files
        // with the .ini extension count.
        for (const auto& entry : fs::directory_iterator(nativePath(dir.path()))) {
            if (entry.is_regular_file() && entry.path().extension() == ".ini") {
                // The name is read as UTF-16, so Chinese file names reach the QString intact.
                names << QString::fromStdU16String(entry.path().filename().u16string());
            }
        }
        // Sorting makes comparisons independent of directory order: 库 (2).ini sorts before 库.ini.
        names.sort();
        return names;
    }

    // Drops the files onto the widget as the platform does: enter, then drop.
    static bool drop(QWidget* target, const QList<QUrl>& urls, const QString& text = {}) {
        QMimeData mime;
        // urls and text are set only when given, so a text-only drop carries no url format at all.
        if (!urls.isEmpty()) {
            mime.setUrls(urls);
        }
        if (!text.isEmpty()) {
            mime.setText(text);
        }
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A target that refuses the enter event never receives the drop, as in a real drag; false
        // then means the widget did not want the data.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // The import runs once the drop has ended.
        QApplication::processEvents();
        // This reports only whether the target took the drop; whether anything was imported is
        // checked through dialogs.
        return dropped.isAccepted();
    }
    // toQt turns the gbk path back into a QString, so QUrl builds a local-file url from it.
    QUrl urlOf(const std::string& gbkPath) const { return QUrl::fromLocalFile(toQt(gbkPath)); }
};

TEST_F(ExchangeWindowTest, TheDatabaseMenuEndsWithImportAndExport) {
    // Both 组合框1 and 标签5 must raise the same database menu ending in 导入… and 导出…, and the export
    // entry must be enabled because 库.ini is shown.
    for (const char* target : {"组合框1", "标签5"}) {
        QWidget* widget = control<QWidget>(target);
        const QPoint at = widget->rect().center();
        QTest::mouseClick(widget, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &request);
        QMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr) << target;
        const QList<QAction*> actions = menu->actions();
        ASSERT_GE(actions.size(), 3);
        EXPECT_EQ(actions[actions.size() - 2]->text(), qs(u8"导入…"));
        EXPECT_EQ(actions[actions.size() - 1]->text(), qs(u8"导出…"));
        EXPECT_TRUE(actions.back()->isEnabled()) << "a database is shown";
        // The menu is closed each round so the second right click opens a fresh popup.
        menu->close();
    }
}

TEST_F(ExchangeWindowTest, AWildcardFileBecomesADatabaseShownAtOnceAndOneUndoTakesItAway) {
    // The file has a comment line, three entries and a blank line; one category named 姿势 with
    // three tags is expected, so neither the # line nor the empty line becomes a tag.
    importThroughMenu(outside(u8"姿势.txt", "# poses\nstanding\nsitting\n\nlooking at viewer\n"));
    ASSERT_EQ(dialogs.fileQuestions.size(), 1u);
    // The open dialog's filter must offer YAML among its file types.
    EXPECT_NE(dialogs.fileQuestions[0].filter.find("*.yaml *.yml"), std::string::npos);
    ASSERT_EQ(dialogs.importQuestions.size(), 1u);
    const ImportQuestion& question = dialogs.importQuestions[0];
    EXPECT_EQ(question.newName, gbk(u8"姿势"));
    EXPECT_EQ(question.categories, 1u);
    EXPECT_EQ(question.tags, 3u);
    EXPECT_EQ(question.format, gbk(u8"通配符 TXT"));
    EXPECT_EQ(question.firstEntries.size(), 3u);

    // messages.front() is read only in the failure message, and that runs only when messages is
    // not empty.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
    EXPECT_EQ(shownDatabase(), qs(u8"姿势.ini")) << "the imported database is shown";
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"姿势")}));
    clickEntry("列表框1", 0);
    EXPECT_EQ(entries("列表框2").size(), 3);
    // The tags are written in the order they appear in the file, each ended with ；.
    EXPECT_NE(bytesOf(u8"姿势.ini").find(gbk(u8"姿势=standing；sitting；looking at viewer；")),
              std::string::npos)
        << "in the file's order";

    // The undo entry names the import and its file; choosing it deletes 姿势.ini and removes it from
    // 组合框1.
    chooseInDatabaseMenu(qs(u8"撤销：导入数据库 姿势.ini"));
    EXPECT_EQ(databaseFiles(), QStringList({qs(u8"库.ini")}));
    EXPECT_FALSE(control<QComboBox>("组合框1")->findText(qs(u8"姿势.ini")) >= 0);
}

TEST_F(ExchangeWindowTest, ThePreviewSaysWhatTheFileRepeatsAndWhatWasMended) {
    // JSON with Chinese keys, a key given twice, a name with "；".
    importThroughMenu(outside(u8"表情.json",
                              "{\"表情\": {\"微笑\": \"smile\", \"微笑\": \"grin\"},\n"
                              " \"a；b\": {\"哭\": \"crying\"}}\n"));
    // The key 微笑 appears twice, which the preview reports as one warning; the category name a；b
    // contains the separator ；, which counts as one mended name and is written as a、b.
    ASSERT_EQ(dialogs.importQuestions.size(), 1u);
    const ImportQuestion& question = dialogs.importQuestions[0];
    EXPECT_EQ(question.format, gbk(u8"中文键 JSON"));
    EXPECT_EQ(question.warnings.size(), 1u) << "the repeated key";
    EXPECT_EQ(question.mended, 1u);
    EXPECT_EQ(question.categories, 2u);
    EXPECT_TRUE(isFile(pathOf(u8"表情.ini")));
    EXPECT_NE(bytesOf(u8"表情.ini").find(gbk(u8"所有分类=表情；a、b；")), std::string::npos)
        << bytesOf(u8"表情.ini");
}

TEST_F(ExchangeWindowTest, ATakenNameIsProposedFreeOrTheImportMergedIntoIt) {
    // 库.txt would become 库.ini, which already exists, so the preview proposes 库 (2) and preselects
    // 库.ini as the merge target; the default answer writes a new 库 (2).ini and shows it.
    const std::string file = outside(u8"库.txt", "long hair\nponytail\n");
    importThroughMenu(file);
    ASSERT_EQ(dialogs.importQuestions.size(), 1u);
    EXPECT_EQ(dialogs.importQuestions[0].newName, gbk(u8"库 (2)"));
    EXPECT_EQ(dialogs.importQuestions[0].databases[dialogs.importQuestions[0].database],
              gbk(u8"库.ini"))
        << "the database of that name is the one offered to merge into";
    EXPECT_EQ(databaseFiles(), QStringList({qs(u8"库 (2).ini"), qs(u8"库.ini")}));
    EXPECT_EQ(shownDatabase(), qs(u8"库 (2).ini"));

    // Merged: appended, the database's own items and remarks untouched.
    dialogs.previewImportNext([](const ImportQuestion& question) {
        return ImportAnswer{true, question.databases[question.database]};
    });
    importThroughMenu(file);
    const std::string merged = bytesOf(u8"库.ini");
    EXPECT_NE(merged.find(gbk(u8"所有分类=发型；空的；库；")), std::string::npos) << merged;
    EXPECT_NE(merged.find(gbk(u8"库=long hair；ponytail；")), std::string::npos) << merged;
    EXPECT_NE(merged.find(gbk(u8"long hair，长发=到腰")), std::string::npos);
    EXPECT_EQ(shownDatabase(), qs(u8"库.ini"));

    // Undoing the merge restores the exact bytes of kLibrary, CRLF line ends included.
    chooseInDatabaseMenu(qs(u8"撤销：导入数据库 库.ini"));
    EXPECT_EQ(bytesOf(u8"库.ini"), gbk(kLibrary));
}

TEST_F(ExchangeWindowTest,
       NothingIsWrittenWhenThePreviewIsCancelledTheFileIsBrokenOrTheDatabaseChanged) {
    // A preview answered with nullopt is a cancel: the question was asked, but no database file is
    // written.
    dialogs.previewImportNext([](const ImportQuestion&) { return std::nullopt; });
    importThroughMenu(outside(u8"姿势.txt", "standing\n"));
    EXPECT_EQ(dialogs.importQuestions.size(), 1u);
    EXPECT_EQ(databaseFiles(), QStringList({qs(u8"库.ini")}));

    // The reader's own message; no preview.
    importThroughMenu(outside(u8"坏.json", "{\"a\": {\"b\": \n"));
    // The question count stays at one: a JSON file that fails to parse never reaches the preview,
    // and a non-empty message is shown instead.
    EXPECT_EQ(dialogs.importQuestions.size(), 1u);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(dialogs.messages[0].text.empty());
    EXPECT_EQ(databaseFiles(), QStringList({qs(u8"库.ini")}));

    // A file too large is refused before it is read.
    const std::string huge = pathOf(u8"外部") + kPathSeparator + "huge.csv";
    {
        // Seeking to kMaxCollectionBytes and writing one byte gives a file of kMaxCollectionBytes
        // + 1 bytes, one over the limit, without building that much data in memory.
        std::FILE* out = std::fopen(nativePath(huge).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fseek(out, static_cast<long>(kMaxCollectionBytes), SEEK_SET);
        std::fputc('\n', out);
        std::fclose(out);
    }
    importThroughMenu(huge);
    // The refusal is the second message, it contains 太大, and still no preview question is asked.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[1].text.find(gbk(u8"太大")), std::string::npos);
    EXPECT_EQ(dialogs.importQuestions.size(), 1u);

    // Another program writes the database while the preview is open.
    dialogs.previewImportNext([this](const ImportQuestion& question) {
        putText(u8"库.ini", u8"[其他]\r\n所有分类=别人的；\r\n");
        return ImportAnswer{true, question.databases[question.database]};
    });
    importThroughMenu(outside(u8"库.txt", "ponytail\n"));
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[2].text, gbk(u8"数据库文件在此后已被修改，请刷新后重试！"));
    EXPECT_EQ(bytesOf(u8"库.ini"), gbk(u8"[其他]\r\n所有分类=别人的；\r\n"));
    EXPECT_EQ(databaseFiles(), QStringList({qs(u8"库.ini")}));
}

TEST_F(ExchangeWindowTest, ALongTagListIsReadWithAProgressBarWhoseCancelWritesNothing) {
    std::string list;
    // Each line is tag_i,0,count, with counts falling from 1000000 to 800001, so ordering by post
    // count gives the same order as i.
    for (int i = 0; i < 200'000; ++i) {
        list += "tag_" + std::to_string(i) + ",0," + std::to_string(1'000'000 - i) + ",\n";
    }
    const std::string file = outside(u8"大列表.csv", list);
    // Cancelled as soon as the reading is on.
    bool sawProgress = false;
    QTimer watch;
    // The timer is expected to fire while the import reads. On the first tick that finds the
    // dialog named importProgress, it checks that the button says 取消 and clicks it; sawProgress
    // stops later ticks from clicking again.
    QObject::connect(&watch, &QTimer::timeout, window.get(), [&] {
        auto* progress = window->findChild<QProgressDialog*>("importProgress");
        if (progress == nullptr || sawProgress) {
            return;
        }
        sawProgress = true;
        auto* cancel = progress->findChild<QPushButton*>();
        // An ASSERT inside the lambda returns only from the lambda, not from the test.
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), qs(u8"取消"));
        cancel->click();
    });
    watch.start(5);
    importThroughMenu(file);
    EXPECT_TRUE(sawProgress);
    // A cancelled read asks no preview question, shows no message, writes nothing and takes its
    // progress dialog away.
    EXPECT_TRUE(dialogs.importQuestions.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(databaseFiles(), QStringList({qs(u8"库.ini")}));
    EXPECT_EQ(window->findChild<QProgressDialog*>("importProgress"), nullptr);
    // The timer stops before the second import so that read runs to the end.
    watch.stop();

    // Read to the end, the whole list is one category in post-count order.
    importThroughMenu(file);
    ASSERT_EQ(dialogs.importQuestions.size(), 1u);
    // All 200000 lines count as tags; the trailing comma after the count adds none.
    EXPECT_EQ(dialogs.importQuestions[0].tags, 200'000u);
    const std::string written = bytesOf(u8"大列表.ini");
    // tag_0 is expected back as tag 0, and the first three tags directly after = show that the
    // list is in post-count order.
    EXPECT_NE(written.find(gbk(u8"=tag 0；tag 1；tag 2；")), std::string::npos);
    EXPECT_NE(written.find(gbk(u8"tag 199999；")), std::string::npos);
}

TEST_F(ExchangeWindowTest, AnExportedDatabaseComesBackAsItWas) {
    // The first entry of 组合框1, 库.ini, is picked before exporting.
    pickEntry("组合框1", 0);
    const std::string csv = pathOf(u8"外部") + kPathSeparator + gbk(u8"库.csv");
    dialogs.chooseFileNext(csv, 0);
    chooseInDatabaseMenu(qs(u8"导出…"));
    ASSERT_EQ(dialogs.fileQuestions.size(), 1u);
    // The save dialog proposes the database's name with the .csv extension of file type 0.
    EXPECT_EQ(dialogs.fileQuestions[0].proposedName, gbk(u8"库.csv"));
    const std::string written = fileBytes(csv);
    ASSERT_GE(written.size(), 3u);
    // The exported CSV starts with the UTF-8 byte order mark.
    EXPECT_EQ(written.substr(0, 3), "\xEF\xBB\xBF");

    // Read back, the CSV becomes 库 (2).ini because 库.ini exists. Both categories return, including
    // the empty 空的, along with both items in order and the remark.
    importThroughMenu(csv);
    EXPECT_EQ(shownDatabase(), qs(u8"库 (2).ini"));
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"发型"), qs(u8"空的")}));
    clickEntry("列表框1", 0);
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"long hair，长发"), qs(u8"short hair，短发")}));
    EXPECT_NE(bytesOf(u8"库 (2).ini").find(gbk(u8"long hair，长发=到腰")), std::string::npos);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ExchangeWindowTest, EachFileTypeOfTheSaveDialogWritesItsFormatWhichImportsAgain) {
    // The dialog proposes "库.csv": the type chosen decides the extension.
    const struct {
        // type is the index of the save dialog's file type, file is the name expected on disk, and
        // format is the preview's label when that file is read back.
        std::size_t type;
        const char* file;
        std::u8string_view format;
    } cases[] = {
        {0, "out.csv", u8"Dedidore CSV"}, {1, "out.yaml", u8"关键词分组 YAML"},
        {2, "out.yaml", u8"嵌套 YAML"},   {4, "out.csv", u8"翻译 CSV（tag,中文）"},
        {5, "out.json", u8"中文键 JSON"},
    };
    pickEntry("组合框1", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets a folder named after its type index, so the out.yaml files of types 1 and
        // 2 never meet.
        const std::string folder = pathOf(u8"外部") + kPathSeparator + std::to_string(c.type);
        makeFolder(folder);
        // The dialog always returns out.csv; the file actually written takes its extension from
        // the chosen type, as the yaml and json cases show.
        dialogs.chooseFileNext(folder + kPathSeparator + "out.csv", c.type);
        chooseInDatabaseMenu(qs(u8"导出…"));
        const std::string written = folder + kPathSeparator + c.file;
        ASSERT_TRUE(isFile(written));
        // The preview is cancelled so that nothing is written; only its question is examined.
        dialogs.previewImportNext([](const ImportQuestion&) { return std::nullopt; });
        importThroughMenu(written);
        ASSERT_FALSE(dialogs.importQuestions.empty());
        const ImportQuestion& question = dialogs.importQuestions.back();
        EXPECT_EQ(question.format, gbk(c.format));
        EXPECT_EQ(question.tags, 2u) << "both items come back";
        // One of the first entries must end with ：long hair，长发, so the item's full text survives
        // every format.
        const std::string item = gbk(u8"：long hair，长发");
        EXPECT_TRUE(std::any_of(question.firstEntries.begin(), question.firstEntries.end(),
                                [&](const Text& entry) { return entry.ends_with(item); }))
            << (question.firstEntries.empty() ? std::string() : question.firstEntries[0]);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ExchangeWindowTest, WildcardsGoToAFolderAndAreNotOverwrittenWithoutAsking) {
    pickEntry("组合框1", 0);
    const std::string chosen = pathOf(u8"外部") + kPathSeparator + gbk(u8"库.txt");
    // Type 3 writes one wildcard file per category into a folder named after the chosen file's
    // stem, 外部/库, so 发型 lands in 发型.txt.
    dialogs.chooseFileNext(chosen, 3);
    chooseInDatabaseMenu(qs(u8"导出…"));
    const std::string folder = pathOf(u8"外部") + kPathSeparator + gbk(u8"库");
    const std::string hair = folder + kPathSeparator + gbk(u8"发型.txt");
    ASSERT_TRUE(isFile(hair));
    EXPECT_NE(fileBytes(hair).find("long hair"), std::string::npos);
    // The category file is replaced by hand so the next export finds a file of its own already
    // there.
    putFile(hair, "mine\n");

    dialogs.chooseFileNext(chosen, 3);
    // With the file already present, the export asks an OK/Cancel question; answering Cancel
    // leaves mine untouched.
    dialogs.answer(kAnswerCancel);
    chooseInDatabaseMenu(qs(u8"导出…"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].style, MessageStyle::OkCancel);
    EXPECT_EQ(fileBytes(hair), "mine\n");

    dialogs.chooseFileNext(chosen, 3);
    // Answering OK lets the export overwrite the file with the category again.
    dialogs.answer(kAnswerOk);
    chooseInDatabaseMenu(qs(u8"导出…"));
    EXPECT_NE(fileBytes(hair).find("long hair"), std::string::npos);
}

TEST_F(ExchangeWindowTest, ADroppedTagFileIsImportedAndAPictureOrTextIsNot) {
    const std::string picture = outside(u8"图.png", "\x89PNG\r\n\x1A\n");
    // The picture is refused at drag enter, so drop returns false and no preview is opened.
    EXPECT_FALSE(drop(window.get(), {urlOf(picture)}));
    EXPECT_TRUE(dialogs.importQuestions.empty());

    // A wildcard text file dropped on the window is accepted, imported and shown straight away.
    EXPECT_TRUE(drop(window.get(), {urlOf(outside(u8"姿势.txt", "standing\n"))}));
    ASSERT_EQ(dialogs.importQuestions.size(), 1u);
    EXPECT_EQ(shownDatabase(), qs(u8"姿势.ini"));

    // The edit boxes hand a tag file to the window instead of inserting its path.
    auto* box = control<QPlainTextEdit>("编辑框1");
    box->setPlainText(qs(u8"1girl"));
    // The drop goes to the viewport, where QPlainTextEdit receives drops; 表情.txt is imported and
    // 1girl stays as it was.
    EXPECT_TRUE(drop(box->viewport(), {urlOf(outside(u8"表情.txt", "smile\n"))}));
    EXPECT_EQ(dialogs.importQuestions.size(), 2u);
    EXPECT_EQ(box->toPlainText(), qs(u8"1girl"));
    EXPECT_TRUE(isFile(pathOf(u8"表情.ini")));
    auto* remark = control<QLineEdit>("编辑框3");
    // The single-line 编辑框3 behaves the same way: it stays empty and a third import happens.
    EXPECT_TRUE(drop(remark, {urlOf(outside(u8"服装.txt", "dress\n"))}));
    EXPECT_EQ(dialogs.importQuestions.size(), 3u);
    EXPECT_TRUE(remark->text().isEmpty());

    // Text and pictures dropped on the tag set are none of the window's business.
    drop(box->viewport(), {urlOf(picture)});
    EXPECT_EQ(dialogs.importQuestions.size(), 3u);
    // A text-only drop carries no urls, so the box inserts smile as ordinary text and nothing is
    // imported.
    drop(box->viewport(), {}, QStringLiteral("smile"));
    EXPECT_TRUE(box->toPlainText().contains(QStringLiteral("smile")));
    EXPECT_EQ(dialogs.importQuestions.size(), 3u);
}

} // namespace
} // namespace dedidore::test
