// The backups the library editor keeps before every change: where they go,
// what they are called and which go when more than the kept number exist.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/database_name.h"
#include "store/library_edits.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/file_search.h"
#include "text/files.h"

namespace dedidore {
namespace {

namespace fs = std::filesystem;

using test::fileBytes;
using test::fileSystemPath;
using test::gbk;
using test::putFile;
using test::TempFolder;

// The time zone of this process while the object lives: the C library reads
// TZ again at tzset.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        set(zone);
    }
    ~TimeZone() { set(old_ ? old_->c_str() : nullptr); }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    static void set(const char* zone) {
#ifdef _WIN32
        _putenv_s("TZ", zone != nullptr ? zone : "");
        _tzset();
#else
        if (zone != nullptr) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }
    std::optional<std::string> old_;
};

class LibraryBackupsTest : public ::testing::Test {
protected:
    TempFolder dir;
    LibraryEditor editor{dir.path()};

    std::string file(const std::string& name) const { return dir.file(name); }
    void store(const std::string& name, std::u8string_view utf8) { putFile(file(name), gbk(utf8)); }
    std::string content(const std::string& name) const { return fileBytes(file(name)); }

    // The names in a folder, sorted by bytes.
    static std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::u8string name = entry.path().filename().u8string();
            names.emplace_back(name.begin(), name.end());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> backups(const std::string& db) const {
        return namesIn(fileSystemPath(editor.backupFolder(db)));
    }
    // The databases as the program lists them.
    TextArray databases() const {
        TextArray names;
        FileSearch search;
        for (Text name = findFile(file("*.ini"), SearchFilter::Files, search); !name.empty();
             name = findFile({}, SearchFilter::Files, search)) {
            names.push_back(name);
        }
        closeSearch(search);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Makes n changes of the database, each adding a tag.
    void edit(const std::string& db, int n, const std::string& prefix = "t") {
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(editor.appendTags(db, "a", prefix + std::to_string(i)), EditOutcome::Done)
                << i;
        }
    }
};

constexpr std::u8string_view kSmall = u8"[其他]\n所有分类=a；\n[tag集]\na=x；\n";

TEST_F(LibraryBackupsTest, TheNewestChangeCanBeUndoneAfterTheClockWentBack) {
    // Eight hours east of UTC, then UTC: a local clock that goes back by as
    // much as a move of the machine across zones does.
    const std::string db = gbk(u8"常用.ini");
    store(db, kSmall);
    {
        const TimeZone east("CST-8");
        edit(db, LibraryEditor::kKeptBackups);
    }
    const TimeZone utc("UTC0");
    const std::string before = content(db);
    ASSERT_EQ(editor.appendTags(db, "a", "last"), EditOutcome::Done);
    EXPECT_EQ(backups(db).size(), static_cast<std::size_t>(LibraryEditor::kKeptBackups));
    ASSERT_EQ(editor.undo(), UndoOutcome::Done) << "the backup just made must not be pruned";
    EXPECT_EQ(content(db), before);
    // And the one before it, made under the other zone.
    const std::string older = content(db);
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_NE(content(db), older);
}

TEST_F(LibraryBackupsTest, OldNamesArePrunedByTheirFileTimeAndOtherFilesNeverGo) {
    const std::string db = gbk(u8"常用.ini");
    store(db, kSmall);
    const std::string folder = editor.backupFolder(db);
    test::makeFolder(folder);
    // Backups named by an older version of the program from local clocks:
    // names that sort against their real age.
    const auto oldAge = [](int days) {
        return fs::file_time_type::clock::now() - std::chrono::hours(24 * (400 - days));
    };
    std::vector<std::string> oldNames;
    for (int i = 0; i < LibraryEditor::kKeptBackups; ++i) {
        char name[40];
        // Newer files under smaller names: the first made carries the largest name.
        std::snprintf(name, sizeof name, "2026%02d%02d-120000-000-00.ini", 12 - i / 28,
                      28 - i % 28);
        oldNames.push_back(name);
        putFile(folder + kPathSeparator + name, "old " + std::to_string(i));
        fs::last_write_time(fileSystemPath(folder + kPathSeparator + name), oldAge(i));
    }
    // Files nobody named as a backup stay, whatever their names.
    const std::vector<std::string> foreign = {"00000000.ini", gbk(u8"说明.txt"),
                                              "20000101-000000-000-00.ini.txt", gbk(u8"手工.ini")};
    for (const std::string& name : foreign) {
        putFile(folder + kPathSeparator + name, "keep");
        fs::last_write_time(fileSystemPath(folder + kPathSeparator + name), oldAge(-100));
    }

    edit(db, 3);
    const std::vector<std::string> kept = backups(db);
    for (const std::string& name : foreign) {
        EXPECT_NE(std::find(kept.begin(), kept.end(), test::nativePath(name)), kept.end()) << name;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::find(kept.begin(), kept.end(), oldNames[static_cast<std::size_t>(i)]),
                  kept.end())
            << "the oldest by file time goes first: " << oldNames[static_cast<std::size_t>(i)];
    }
    EXPECT_NE(std::find(kept.begin(), kept.end(), oldNames[3]), kept.end());
    EXPECT_EQ(kept.size(), LibraryEditor::kKeptBackups + foreign.size());
    // Each change stays undoable.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(editor.undo(), UndoOutcome::Done) << i;
    }
    EXPECT_EQ(content(db), gbk(kSmall));
}

TEST_F(LibraryBackupsTest, NewBackupsSortByTheOrderTheyWereMadeWhateverTheClockSays) {
    const std::string db = gbk(u8"常用.ini");
    store(db, kSmall);
    edit(db, 3, "a");
    {
        const TimeZone farEast("XYZ-14");
        edit(db, 3, "b");
    }
    const TimeZone farWest("XYZ+12");
    edit(db, 3, "c");
    // By name, the backups are the states before each change in order.
    const std::vector<std::string> names = backups(db);
    ASSERT_EQ(names.size(), 9u);
    std::string expected = gbk(kSmall);
    const std::string folder = editor.backupFolder(db);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(fileBytes(folder + kPathSeparator + names[i]), expected) << names[i];
        const char group = "abc"[i / 3];
        expected.insert(expected.size() - 1,
                        std::string(1, group) + std::to_string(i % 3) + gbk(u8"；"));
    }
}

// A database's backup folder is one plain folder right under 备份/.
void expectPlainFolderUnderBackups(const std::string& root, const std::string& folder) {
    const std::string backups = root + kPathSeparator + gbk(u8"备份") + kPathSeparator;
    ASSERT_TRUE(folder.starts_with(backups)) << folder;
    const std::string name = folder.substr(backups.size());
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find(kPathSeparator), std::string::npos) << name;
    EXPECT_NE(name, ".");
    EXPECT_NE(name, "..");
    EXPECT_NE(name.back(), '.') << name;
    EXPECT_NE(name.back(), ' ') << name;
}

TEST_F(LibraryBackupsTest, ADatabaseNamedDotDotKeepsItsBackupsOutOfTheProgramFolder) {
    const std::string dotDot = "...ini"; // the title ".."
    const std::string other = gbk(u8"(旧)常用.ini");
    store(dotDot, kSmall);
    store(other, kSmall);
    expectPlainFolderUnderBackups(dir.path(), editor.backupFolder(dotDot));
    edit(dotDot, LibraryEditor::kKeptBackups + 2);
    EXPECT_EQ(databases(), (TextArray{other, dotDot})) << "no backup shows up as a database";
    EXPECT_EQ(content(other), gbk(kSmall));
    EXPECT_EQ(backups(dotDot).size(), static_cast<std::size_t>(LibraryEditor::kKeptBackups));
    const std::string before = content(dotDot);
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_NE(content(dotDot), before);
    ASSERT_EQ(editor.deleteDatabase(dotDot), EditOutcome::Done);
    EXPECT_EQ(databases(), TextArray{other});
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(databases(), (TextArray{other, dotDot}));
}

TEST_F(LibraryBackupsTest, NamesWindowsWouldShortenOrTakeForDevicesGetFoldersOfTheirOwn) {
    // "a..ini" is "a." and "a .ini" is "a ": Windows drops the trailing dot
    // and blank of a folder's name, so their backups would share "a"'s.
    const std::vector<std::string> names = {"a.ini", "a..ini", "a .ini"};
    for (const std::string& db : names) {
        store(db, kSmall);
        expectPlainFolderUnderBackups(dir.path(), editor.backupFolder(db));
    }
    for (const std::string& db : names) {
        edit(db, 2, db.substr(0, 2));
    }
    for (const std::string& db : names) {
        EXPECT_EQ(backups(db).size(), 2u) << db;
    }
    // Each database's undo finds its own backups.
    for (auto db = names.rbegin(); db != names.rend(); ++db) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(editor.undo(), UndoOutcome::Done) << *db;
        }
        EXPECT_EQ(content(*db), gbk(kSmall)) << *db;
    }
#ifndef _WIN32
    // Device names cannot be files on Windows, but the folder travels there.
    store("con.ini", kSmall);
    edit("con.ini", 1);
    EXPECT_NE(fs::path(fileSystemPath(editor.backupFolder("con.ini"))).filename(), "con");
    EXPECT_EQ(editor.undo(), UndoOutcome::Done);
#endif
}

TEST(BackupFolderName, OrdinaryTitlesKeepTheirNamesAndOddOnesMapApart) {
    const std::vector<std::string> ordinary = {
        gbk(u8"常用提示词"), "a.b", "con x", "COM10", "LPT", ".a", "a%b", "%41",
        gbk(u8"表 格"),      "x y", "nul_",  "%%"};
    for (const std::string& title : ordinary) {
        EXPECT_EQ(backupFolderName(title), title) << title;
    }
    const std::vector<std::string> odd = {
        "",     ".",       "..",    "...",  "a.",   "a ",   "a. ",  "CON",       "con",    "Con.x",
        "NUL",  "nul.tar", "aux",   "PRN",  "COM1", "com9", "LPT1", "lpt9",      "CON .x", "%2E",
        "%%2E", "%2e",     "%a%2E", "%CON", "%",    "%25",  "% ",   gbk(u8"长.")};
    std::set<std::string> folders;
    std::set<std::string> foldedFolders;
    const auto fold = [](std::string text) {
        for (char& c : text) {
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return text;
    };
    std::set<std::string> foldedTitles;
    for (const std::string& title : ordinary) {
        folders.insert(backupFolderName(title));
        foldedFolders.insert(fold(backupFolderName(title)));
        foldedTitles.insert(fold(title));
    }
    for (const std::string& title : odd) {
        const std::string folder = backupFolderName(title);
        folders.insert(folder);
        foldedFolders.insert(fold(folder));
        foldedTitles.insert(fold(title));
        ASSERT_FALSE(folder.empty()) << title;
        EXPECT_NE(folder.back(), '.') << title;
        EXPECT_NE(folder.back(), ' ') << title;
        EXPECT_EQ(folder.find_first_of("/\\"), std::string::npos) << title;
        const std::string base = fold(folder.substr(0, folder.find('.')));
        for (const char* device : {"con", "prn", "aux", "nul", "com1", "lpt1"}) {
            EXPECT_NE(base, device) << title;
        }
    }
    std::set<std::string> all(ordinary.begin(), ordinary.end());
    all.insert(odd.begin(), odd.end());
    EXPECT_EQ(folders.size(), all.size()) << "distinct titles, distinct folders";
    EXPECT_EQ(foldedFolders.size(), foldedTitles.size())
        << "and distinct where case does not count, as on Windows";
    EXPECT_EQ(backupFolderName("."), "%%2E");
    EXPECT_EQ(backupFolderName("con"), "%con");
}

} // namespace
} // namespace dedidore
