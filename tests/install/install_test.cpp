// `cmake --install` of this build tree into temporary program folders: what
// a new user gets, and what an existing user's folder keeps.
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "install_paths.h"
#include "store/english_part.h"
#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/encoding.h"
#include "text/file_search.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::makeFolder;
using test::nativePath;
using test::pathExists;
using test::putFile;
using test::TempFolder;

// GBK-converted at each use. The example database is installed only in some situations.
const std::u8string_view kExampleName = u8"常用提示词.ini";
// Folder that holds the user's dictionary downloads.
const std::u8string_view kDictionaries = u8"词典";

// POSIX single-quoting: each ' becomes '\'' (close, escaped quote, reopen). For example it's
// becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs the install step into folder (a GBK path); its output goes to log.
bool install(const std::string& folder, std::string& log) {
    // The log sits beside the program folder, not in it, so it never shows up among the folder's
    // entries.
    const std::string logFile = nativePath(folder) + ".log";
    const std::string command =
        shellQuoted(DEDIDORE_CMAKE_COMMAND) + " --install " + shellQuoted(DEDIDORE_BUILD_DIR) +
        " --prefix " + shellQuoted(nativePath(folder)) + " >" + shellQuoted(logFile) + " 2>&1";
    // std::system returns the shell's status, and 0 means the install step succeeded.
    const int status = std::system(command.c_str());
    // fileBytes takes the GBK path, unlike the command, which needed the native one.
    log = fileBytes(folder + ".log");
    return status == 0;
}

// Every name in folder as a GBK text, files and folders.
std::set<std::string> entriesOf(const std::string& folder) {
    // Lists only the top level of the folder. A std::set makes the comparison independent of
    // search order.
    std::set<std::string> names;
    for (SearchFilter filter : {SearchFilter::Files, SearchFilter::Folders}) {
        FileSearch search;
        // The first call passes the pattern and later calls pass "" to continue the same search.
        // An empty name ends it.
        for (Text name = findFile(folder + "/*", filter, search); !name.empty();
             name = findFile("", filter, search)) {
            names.insert(name);
        }
    }
    return names;
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Searching again from at + 1 also counts overlapping occurrences.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// One file or folder present before installing. bytes is used only for files.
struct Entry {
    std::u8string_view name; // relative to the program folder
    bool isFolder = false;
    std::string_view bytes;
};

// A folder's starting contents and whether the example must appear after installing.
struct InstallCase {
    const char* situation;
    std::vector<Entry> before;
    bool exampleExpected;
};

TEST(Install, CopiesTheExampleDatabaseOnlyIntoAFolderWithoutDatabases) {
    const std::string ownDatabase = gbk(u8"[其他]\r\n所有分类=猫；\r\n");
    // Any top-level file ending in .ini, whatever its case, even hidden, empty or only the
    // settings file, blocks the example. Folders named *.ini, .ini files deeper down and *.ini.bak
    // do not.
    const std::vector<InstallCase> cases = {
        {"a new folder", {}, true},
        {"a database", {{u8"动物.ini", false, ownDatabase}}, false},
        {"only the settings file", {{u8"存档.ini", false, "[x]\r\n"}}, false},
        {"an upper-case extension", {{u8"OLD.INI", false, ownDatabase}}, false},
        {"a hidden database", {{u8".hidden.ini", false, ownDatabase}}, false},
        {"an empty database", {{u8"空.ini", false, ""}}, false},
        {"no database file at the top",
         {{u8"旧.ini", true, {}},
          {u8"参考图", true, {}},
          {u8"参考图/a.ini", false, "x"},
          {u8"notes.txt", false, "notes"},
          {u8"动物.ini.bak", false, ownDatabase}},
         true},
    };
    for (const InstallCase& c : cases) {
        SCOPED_TRACE(c.situation);
        TempFolder dir;
        // A Chinese name with a blank, as users' folders have.
        const std::string folder = dir.file(gbk(u8"程序 文件夹"));
        makeFolder(folder);
        for (const Entry& entry : c.before) {
            const std::string path = folder + "/" + gbk(entry.name);
            if (entry.isFolder) {
                makeFolder(path);
            } else {
                putFile(path, entry.bytes);
            }
        }

        std::string log;
        ASSERT_TRUE(install(folder, log)) << log;

        const std::string example = folder + "/" + gbk(kExampleName);
        EXPECT_EQ(pathExists(example), c.exampleExpected) << log;
        for (const Entry& entry : c.before) {
            const std::string path = folder + "/" + gbk(entry.name);
            EXPECT_TRUE(pathExists(path));
            if (!entry.isFolder) {
                EXPECT_EQ(fileBytes(path), entry.bytes);
            }
        }
        // Installed items expected in every case.
        std::set<std::string> expected = {"dedidore", "dedidore.svg", "dedidore.desktop",
                                          gbk(kDictionaries)};
        for (const Entry& entry : c.before) {
            // find returns npos for a name without '/', and substr then keeps the whole name.
            const std::u8string_view top = entry.name.substr(0, entry.name.find(u8'/'));
            expected.insert(gbk(top));
        }
        if (c.exampleExpected) {
            expected.insert(gbk(kExampleName));
        }
        // Nothing else: "参考图" especially is left for the first start to make.
        EXPECT_EQ(entriesOf(folder), expected);
    }
}

TEST(Install, InstallingAgainKeepsTheUsersChangesToTheExample) {
    TempFolder dir;
    const std::string folder = dir.file("program");
    std::string log;
    ASSERT_TRUE(install(folder, log)) << log;
    const std::string example = folder + "/" + gbk(kExampleName);
    ASSERT_TRUE(pathExists(example)) << log;

    const std::string edited = fileBytes(example) + gbk(u8"自己的=加的；\r\n");
    putFile(example, edited);
    // The example is now itself a database in the folder, so installing again must not overwrite
    // the user's edit.
    ASSERT_TRUE(install(folder, log)) << log;
    EXPECT_EQ(fileBytes(example), edited);
}

// The dictionaries are the user's downloads: installing again renews the
// note and leaves everything else in the folder as it was.
TEST(Install, TheDictionaryFolderComesWithItsNoteAndKeepsTheUsersFiles) {
    TempFolder dir;
    const std::string folder = dir.file(gbk(u8"程序 文件夹"));
    const std::string dictionaries = folder + "/" + gbk(kDictionaries);
    std::string log;
    ASSERT_TRUE(install(folder, log)) << log;
    // A fresh install puts only the note in the dictionary folder.
    EXPECT_EQ(entriesOf(dictionaries), std::set<std::string>{gbk(u8"说明.txt")});
    const std::string note = fileBytes(dictionaries + "/" + gbk(u8"说明.txt"));
    EXPECT_TRUE(isUtf8(note)) << "read as UTF-8 on every system";
    // The note must mention the two dictionary files and the two names MIT and GB18030.
    for (const char* named : {"danbooru.csv", "danbooru.zh_CN.csv", "MIT", "GB18030"}) {
        EXPECT_NE(note.find(named), std::string::npos) << named;
    }

    const std::string ownList = "long_hair,0,4350743,\"longhair\"\n";
    const std::string ownTranslations = gbk(u8"long_hair,长发\r\n");
    putFile(dictionaries + "/danbooru.csv", ownList);
    putFile(dictionaries + "/" + gbk(u8"我的.csv"), ownTranslations);
    makeFolder(dictionaries + "/old");
    putFile(dictionaries + "/" + gbk(u8"说明.txt"), "an older note");
    ASSERT_TRUE(install(folder, log)) << log;
    EXPECT_EQ(fileBytes(dictionaries + "/danbooru.csv"), ownList);
    EXPECT_EQ(fileBytes(dictionaries + "/" + gbk(u8"我的.csv")), ownTranslations);
    EXPECT_TRUE(pathExists(dictionaries + "/old"));
    // Installing again restored the note's installed text over "an older note", while the user's
    // own files and folder stayed.
    EXPECT_EQ(fileBytes(dictionaries + "/" + gbk(u8"说明.txt")), note);
}

TEST(Install, DesktopEntryStartsTheInstalledProgram) {
    TempFolder dir;
    const std::string folder = dir.file(gbk(u8"程序 文件夹"));
    std::string log;
    ASSERT_TRUE(install(folder, log)) << log;
    const std::string entry = fileBytes(folder + "/dedidore.desktop");
    const std::string native = nativePath(folder);
    // Exec is quoted because the folder name holds a blank. Icon and Path appear unquoted.
    EXPECT_NE(entry.find("\nExec=\"" + native + "/dedidore\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + native + "/dedidore.svg\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nPath=" + native + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nName=Dedidore助手\n"), std::string::npos) << entry;
}

// The example is what a new user clicks first: every category has tags, and
// every tag is an English prompt word paired with its Chinese name.
TEST(Install, ExampleDatabaseIsWellFormedGbk) {
    TempFolder dir;
    const std::string folder = dir.file("program");
    std::string log;
    ASSERT_TRUE(install(folder, log)) << log;
    const std::string bytes = fileBytes(folder + "/" + gbk(kExampleName));
    ASSERT_FALSE(bytes.empty()) << log;
    // gbkToUtf8Exact yields nothing unless the whole file is valid GBK. The UTF-8 form is used
    // below to find the remarks section.
    const auto utf8 = gbkToUtf8Exact(bytes);
    ASSERT_TRUE(utf8) << "not GBK";
    // Equal counts mean every LF is preceded by a CR.
    EXPECT_EQ(countOf(bytes, "\n"), countOf(bytes, "\r\n")) << "lines end in CR LF";

    const TagDatabase db(folder, gbk(kExampleName));
    const TextArray categories = db.readCategories();
    EXPECT_GE(categories.size(), 5u);
    std::set<Text> items;
    for (const Text& category : categories) {
        SCOPED_TRACE(gbkToUtf8(category));
        EXPECT_FALSE(category.empty());
        const TextArray tags = db.readTags(category);
        EXPECT_GE(tags.size(), 5u);
        for (const Text& item : tags) {
            SCOPED_TRACE(gbkToUtf8(item));
            // Each tag has exactly two sides around kItemSeparator, English first.
            const TextArray sides = splitText(item, kItemSeparator);
            ASSERT_EQ(sides.size(), 2u);
            const Text english = englishPart(item);
            EXPECT_EQ(english, sides[0]);
            EXPECT_FALSE(english.empty());
            for (char c : english) {
                EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "English side in ASCII";
            }
            bool chinese = false;
            for (std::size_t i = 0; i < sides[1].size(); ++i) {
                // The Chinese side must contain at least one GBK lead byte, that is, a double-byte
                // character.
                chinese = chinese || isLeadByteAt(sides[1], static_cast<int>(i));
            }
            EXPECT_TRUE(chinese) << "Chinese side";
            // Items are collected across all categories, so a tag listed under two categories also
            // fails.
            EXPECT_TRUE(items.insert(item).second) << "listed twice";
        }
    }

    // Every remark belongs to a tag of the database.
    const std::string remarks = utf8->substr(utf8->find("[备注]"));
    std::size_t remarkCount = 0;
    for (std::size_t line = remarks.find('\n'); line != std::string::npos;
         line = remarks.find('\n', line + 1)) {
        const std::size_t equals = remarks.find('=', line);
        // No '=' after the last newline means the remark lines are over.
        if (equals == std::string::npos) {
            break;
        }
        // The name is converted back to GBK to compare with the items read through TagDatabase.
        const Text item = gbk(remarks.substr(line + 1, equals - line - 1));
        EXPECT_TRUE(items.count(item)) << gbkToUtf8(item);
        EXPECT_FALSE(db.readRemark(item).empty());
        ++remarkCount;
    }
    EXPECT_GE(remarkCount, 1u);
}

} // namespace
} // namespace dedidore
