// The index of the pictures' parameters, on real folders of PNG files made
// here: what one pass finds, what it keeps, and what becomes of a database
// file that is damaged, foreign, busy or cannot be written.
#include "pictures/picture_index.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <unordered_map>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "store/image_listing.h"
#include "support/gbk_literal.h"
#include "support/png_chunks.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::fileSystemPath;
using test::gbk;
using test::makeFolder;
using test::nativePath;
using test::putFile;
using test::TempFolder;

namespace fs = std::filesystem;

// A 1 × 1 grey PNG with the given tEXt chunks (keyword, text) before its image data.
std::string png(std::initializer_list<std::pair<std::string_view, std::string_view>> texts) {
    // The text chunks come between test::pngStart and test::pngEnd, so they precede the image data
    // that pngEnd writes.
    std::string out = test::pngStart();
    for (const auto& [keyword, text] : texts) {
        out += test::tEXt(keyword, text);
    }
    return out + test::pngEnd();
}

std::string utf8(std::u8string_view text) {
    // Copies the char8_t bytes unchanged, so u8 literals stay UTF-8, while gbk() gives the GBK
    // form used for names and expected texts.
    return std::string(text.begin(), text.end());
}

std::string withParameters(std::string_view parameters) {
    return png({{"parameters", parameters}});
}

// A picture as a web UI writes it: prompt, negative prompt, then the fields.
std::string webUi(std::string_view prompt) {
    // The prompt is the first line, so prompts() is expected to return exactly the given string.
    return withParameters(std::string(prompt) +
                          "\nNegative prompt: lowres\nSteps: 20, Sampler: Euler a, Seed: 1");
}

void setTime(const std::string& path, fs::file_time_type time) {
    // Goes through fileSystemPath so that GBK names reach the file system as the right path.
    fs::last_write_time(fileSystemPath(path), time);
}

fs::file_time_type timeOf(const std::string& path) {
    return fs::last_write_time(fileSystemPath(path));
}

// Compares every member the index must keep, fields included, only when both sides hold a value.
void expectSame(const std::optional<GenerationParameters>& actual,
                const std::optional<GenerationParameters>& expected) {
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
        EXPECT_EQ(actual->source, expected->source);
        EXPECT_EQ(actual->raw, expected->raw);
        EXPECT_EQ(actual->prompt, expected->prompt);
        EXPECT_EQ(actual->negativePrompt, expected->negativePrompt);
        EXPECT_EQ(actual->fields, expected->fields);
    }
}

using Prompts = std::unordered_map<Text, Text>;

// Each test gets a fresh temporary folder holding the database and the picture folder.
class PictureIndexTest : public ::testing::Test {
protected:
    TempFolder dir;
    // In folders that do not exist yet: the index makes them.
    std::string database =
        dir.file(gbk(u8"缓存")) + kPathSeparator + "index" + kPathSeparator + "pictures.sqlite";
    // Created in SetUp, while the database's folders are left for open to make.
    std::string folder = dir.file(gbk(u8"参考图"));

    void SetUp() override { makeFolder(folder); }

    std::string picture(std::string_view name) const {
        return folder + kPathSeparator + std::string(name);
    }
    // Uses EXPECT because gtest's ASSERT macros need a void function; each caller asserts on the
    // result again.
    std::unique_ptr<PictureIndex> openIndex() const {
        auto index = PictureIndex::open(database);
        EXPECT_NE(index, nullptr);
        return index;
    }
};

TEST_F(PictureIndexTest, OnePassFindsNewChangedAndRemovedPictures) {
    putFile(picture("same.png"), webUi("cat"));
    putFile(picture("retimed.png"), webUi("dog"));
    putFile(picture("resized.png"), webUi("cow"));
    putFile(picture("removed.png"), webUi("fox"));
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    // refreshFolder returns true when the pass changed what is kept and false when it found
    // nothing to do.
    EXPECT_TRUE(index->refreshFolder(folder));
    EXPECT_FALSE(index->refreshFolder(folder)) << "a second pass finds nothing to do";

    // Same size, only the time tells; the other keeps its time, only the size tells.
    const auto then = timeOf(picture("resized.png"));
    putFile(picture("retimed.png"), webUi("pig"));
    setTime(picture("retimed.png"), then + std::chrono::seconds(10));
    putFile(picture("resized.png"), webUi("cow, field"));
    setTime(picture("resized.png"), then);
    // A file gone from the folder must also leave the index.
    fs::remove(fileSystemPath(picture("removed.png")));
    putFile(picture("added.png"), webUi("owl"));

    EXPECT_TRUE(index->refreshFolder(folder));
    const Prompts expected = {{"same.png", "cat"},
                              {"retimed.png", "pig"},
                              {"resized.png", "cow, field"},
                              {"added.png", "owl"}};
    EXPECT_EQ(index->prompts(folder), expected);
    EXPECT_FALSE(index->parameters(folder, "removed.png"));
    EXPECT_FALSE(index->refreshFolder(folder));

    // What a pass keeps is in the file, for the next program run.
    index.reset();
    index = openIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->prompts(folder), expected);
}

TEST_F(PictureIndexTest, PictureWithoutParametersIsKeptAsSuchAndNotReadAgain) {
    // Both versions of the file are the same size.
    const std::string bare = png({{"Title", std::string(17, 't')}});
    const std::string described = withParameters("a quiet lake");
    ASSERT_EQ(bare.size(), described.size());
    putFile(picture("plain.png"), bare);
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->refreshFolder(folder));
    EXPECT_FALSE(index->parameters(folder, "plain.png"));
    EXPECT_EQ(index->prompts(folder).size(), 0u);

    // New content behind the old size and time is not looked at: the pass
    // reads only what its stamp says changed.
    const auto then = timeOf(picture("plain.png"));
    putFile(picture("plain.png"), described);
    // Same size and time as before, so the stamp is unchanged and the new text is not read.
    setTime(picture("plain.png"), then);
    EXPECT_FALSE(index->refreshFolder(folder));
    EXPECT_FALSE(index->parameters(folder, "plain.png"));

    // A one-second change of time alone is enough for the file to be read again.
    setTime(picture("plain.png"), then + std::chrono::seconds(1));
    EXPECT_TRUE(index->refreshFolder(folder));
    ASSERT_TRUE(index->parameters(folder, "plain.png"));
    EXPECT_EQ(index->parameters(folder, "plain.png")->prompt, "a quiet lake");
}

TEST_F(PictureIndexTest, ParametersComeBackExactlyAsTheReaderReadThem) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Generators write UTF-8; "誠" and "乗" end in "\" (0x5C) in GBK.
    const std::string sei = utf8(u8"誠");
    const Case cases[] = {
        {"webui.png", webUi("1girl, (smile:1.2), " + utf8(u8"长发"))},
        // A quoted value is a JSON string: line break, tab and "\" in a field.
        {"backslashes.png",
         withParameters(sei + "\\n \\\\ " + utf8(u8"乗") + "\nNegative prompt: " + sei +
                        "\nSteps: 20, Note: \"a\\nb\\tc\\\\d " + sei + "\", Key " + sei + ": " +
                        sei + ", Seed: 1")},
        {"tabs.png",
         withParameters("a\tb\nNegative prompt: c\td\nSteps: 2, Sampler: x\ty, Seed: 3")},
        {"negative-only.png", withParameters("\nNegative prompt: lowres\nSteps: 1")},
        {"prompt-only.png", withParameters("just a prompt")},
        {"bare.png", png({})},
        {"novelai.png",
         png({{"Description", "a cat"},
              {"Comment", R"({"prompt": "a cat", "uc": "lowres", "steps": 28, "seed": 5})"}})},
        {"comfyui.png",
         png({{"prompt",
               R"({"3": {"class_type": "CLIPTextEncode", "inputs": {"text": "a cat"}}})"}})},
        // The last sources: the index keeps each by its number.
        {"invokeai.png", png({{"Dream", R"("a cat [lowres]" -s 50 -S 7)"}})},
        {"tensorart.png", png({{"generation_data", R"({"prompt": "a cat", "steps": 25})"}})},
        {"not-a-png.png", "GIF89a"},
        {"empty.png", ""},
    };
    // Every case is written first so that one pass indexes them all.
    for (const Case& c : cases) {
        putFile(picture(c.name), c.bytes);
    }
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    // Its return value is not checked; only what is kept afterwards is compared.
    index->refreshFolder(folder);
    Prompts expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader's result for the same file is the reference, so the index must keep each
        // source, or the absence of one, without change.
        const auto read = readGenerationParametersOfFile(picture(c.name));
        expectSame(index->parameters(folder, c.name), read);
        // prompts() is expected to list only pictures with a non-empty prompt, so
        // negative-only.png, bare.png and the unreadable files are left out.
        if (read && !read->prompt.empty()) {
            expected.emplace(c.name, read->prompt);
        }
    }
    EXPECT_EQ(index->prompts(folder), expected);
    // The fixtures reach what the fields' storage must carry.
    const auto fields = readGenerationParametersOfFile(picture("backslashes.png"));
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->fields.size(), 4u);
    EXPECT_EQ(fields->fields[1].second, "a\nb\tc\\d " + gbk(u8"誠"));
    EXPECT_EQ(fields->fields[2].first, "Key " + gbk(u8"誠"));
}

TEST_F(PictureIndexTest, NamesAndFoldersKeepTheirExactBytes) {
    // GBK with "\" as a second byte, the characters SQL gives meaning to,
    // ASCII case, and names that are prefixes of others.
    TextArray names = {gbk(u8"参考图 s-1.png"),
                       gbk(u8"誠乗.png"),
                       "it's 100%_done [x].png",
                       "a.png",
                       "a.png.png",
                       "~!@#$^&()+=,;{}`.png",
                       gbk(u8"长发，蓝眼睛 s-9.PNG")};
#ifndef _WIN32
    names.push_back("A.png"); // a Windows folder cannot hold both
#endif
    // Holds "%", "_" and "'", which SQL's LIKE and string quoting give meaning to.
    const std::string oddFolder = dir.file(gbk(u8"誠 100%_'x'"));
    makeFolder(oddFolder);
    // The same names go into both folders with different prompts, so a lookup that mixed folders
    // would show.
    for (std::size_t i = 0; i < names.size(); ++i) {
        putFile(picture(names[i]), webUi("prompt " + std::to_string(i)));
        putFile(oddFolder + kPathSeparator + names[i], webUi("odd " + std::to_string(i)));
    }
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->refreshFolder(folder));
    EXPECT_TRUE(index->refreshFolder(oddFolder));
    for (const std::string& where : {folder, oddFolder}) {
        Prompts expected;
        for (std::size_t i = 0; i < names.size(); ++i) {
            expected.emplace(names[i], (where == folder ? "prompt " : "odd ") + std::to_string(i));
        }
        EXPECT_EQ(index->prompts(where), expected);
        // names[1] holds GBK bytes of which one is "\".
        EXPECT_EQ(index->parameters(where, names[1])->prompt, expected[names[1]]);
        // Lookups by a prefix of a kept name find nothing, so names are matched exactly.
        EXPECT_FALSE(index->parameters(where, gbk(u8"誠")));
        EXPECT_FALSE(index->parameters(where, "a.pn"));
    }
}

TEST_F(PictureIndexTest, FoldersAreKeptApart) {
    // "参考图2" begins with the other folder's whole name.
    const std::string other = folder + "2";
    makeFolder(other);
    putFile(picture("x.png"), webUi("here"));
    putFile(other + kPathSeparator + "x.png", webUi("there"));
    putFile(other + kPathSeparator + "y.png", webUi("only there"));
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->refreshFolder(folder));
    // Refreshing one folder adds nothing for another.
    EXPECT_EQ(index->prompts(other).size(), 0u) << "refreshed one folder only";
    EXPECT_TRUE(index->refreshFolder(other));
    EXPECT_EQ(index->prompts(folder), (Prompts{{"x.png", "here"}}));

    fs::remove(fileSystemPath(picture("x.png")));
    // The removal must drop x.png from this folder only, not the x.png of the other.
    EXPECT_TRUE(index->refreshFolder(folder));
    EXPECT_EQ(index->prompts(folder).size(), 0u);
    EXPECT_EQ(index->prompts(other), (Prompts{{"x.png", "there"}, {"y.png", "only there"}}));
    EXPECT_EQ(index->parameters(other, "x.png")->prompt, "there");
}

TEST_F(PictureIndexTest, AFolderThatIsNotThereKeepsWhatWasRead) {
    putFile(picture("x.png"), webUi("kept"));
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->refreshFolder(folder));
    const std::string away = folder + ".away";
    // The folder is moved away, so it is missing for the next pass.
    fs::rename(fileSystemPath(folder), fileSystemPath(away));
    // A missing folder counts as no change, and its rows stay.
    EXPECT_FALSE(index->refreshFolder(folder));
    EXPECT_EQ(index->prompts(folder), (Prompts{{"x.png", "kept"}}));
    // A folder never seen and not there gives no change either.
    EXPECT_FALSE(index->refreshFolder(dir.file("never")));
}

TEST_F(PictureIndexTest, IndexesEveryFileTheListingCanList) {
    // Folders named like pictures are made below; only regular files may be indexed.
    for (const char* name : {"a.png", "b.PNG", "c.jpg", "d.png.bak", "e.Png", ".png", "f.JPEG",
                             "g.webp", "h.gif", "i.jpe"}) {
        putFile(picture(name), webUi(name));
    }
    makeFolder(picture("folder.png"));
    makeFolder(picture("folder.webp"));
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    index->refreshFolder(folder);

    std::set<Text> indexed;
    for (const auto& [name, prompt] : index->prompts(folder)) {
        indexed.insert(name);
    }
    // Whichever kinds the user lists: a change of that choice finds them indexed.
    for (const ListedPictures kinds : {ListedPictures::Png, ListedPictures::PngJpegWebp}) {
        TextArray listed;
        FileSearch search;
        folderPass(folder + kPathSeparator + std::string(picturePattern(kinds)), "", search,
                   listed);
        for (const Text& name : listed) {
            EXPECT_TRUE(indexed.contains(name)) << name;
        }
    }
    // The index takes png, jpg, jpeg and webp in any letter case, including a name that is only
    // ".png", and leaves out .bak, .gif, .jpe and folders.
    EXPECT_EQ(indexed,
              (std::set<Text>{"a.png", "b.PNG", "c.jpg", "e.Png", ".png", "f.JPEG", "g.webp"}));
}

TEST_F(PictureIndexTest, AStopFlagAlreadySetReadsNothing) {
    for (int i = 0; i < 5; ++i) {
        putFile(picture(std::to_string(i) + ".png"), webUi("p"));
    }
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    // The lambda reads stop by reference, so setting it to false lets the next pass run.
    bool stop = true;
    const auto stopRequested = [&] {
        return stop;
    };
    EXPECT_FALSE(index->refreshFolder(folder, stopRequested));
    EXPECT_EQ(index->prompts(folder).size(), 0u);
    stop = false;
    EXPECT_TRUE(index->refreshFolder(folder, stopRequested));
    EXPECT_EQ(index->prompts(folder).size(), 5u);
}

TEST_F(PictureIndexTest, EveryPictureKeepsItsOwnPromptWhenAPassIsStoppedHalfWayAndThenFinished) {
    // More pictures than the readers hand over at once and than one
    // transaction holds, each with a prompt of its own.
    constexpr int kCount = 2500;
    for (int i = 0; i < kCount; ++i) {
        putFile(picture(std::to_string(i) + ".png"), webUi("prompt " + std::to_string(i)));
    }
    // Strips ".png" from each name, so "17.png" must carry "prompt 17"; a prompt stored under the
    // wrong picture fails here.
    const auto expectOwnPrompts = [&](const Prompts& prompts) {
        for (const auto& [name, prompt] : prompts) {
            EXPECT_EQ("prompt " + name.substr(0, name.size() - 4), prompt) << name;
        }
    };
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    // Stopped once asked 200 times: by then the readers have read about as
    // many pictures, and the writer has written some of them.
    std::atomic<int> asked = 0;
    // Calls 1 to 200 return false and the 201st returns true, so the pass stops part way.
    index->refreshFolder(folder, [&] { return ++asked > 200; });
    const Prompts stopped = index->prompts(folder);
    EXPECT_LT(stopped.size(), static_cast<std::size_t>(kCount)) << "it stopped half way";
    expectOwnPrompts(stopped);

    // A pass with no stop callback must finish what the stopped one left.
    index->refreshFolder(folder);
    const Prompts prompts = index->prompts(folder);
    EXPECT_EQ(prompts.size(), static_cast<std::size_t>(kCount));
    expectOwnPrompts(prompts);
    EXPECT_FALSE(index->refreshFolder(folder)) << "nothing changed since";
}

#ifndef _WIN32
TEST_F(PictureIndexTest, APipeAmongThePicturesIsNeverWaitedFor) {
    putFile(picture("a.png"), webUi("a cat"));
    // The folder already exists from SetUp.
    makeFolder(folder);
    // Opening a named pipe for reading blocks until a writer appears, so the pass must never open
    // it that way; the 5-second bound checks this.
    ASSERT_EQ(::mkfifo(nativePath(picture("pipe.png")).c_str(), 0644), 0);
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    const auto start = std::chrono::steady_clock::now();
    index->refreshFolder(folder);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(index->prompts(folder), (Prompts{{"a.png", "a cat"}}));
    EXPECT_FALSE(index->parameters(folder, "pipe.png"));
    // The pipe is remembered as seen, so the next pass finds nothing to do.
    EXPECT_FALSE(index->refreshFolder(folder)) << "known, and not tried again";
}
#endif

// A database file left in some state, which open must replace with a working index.
struct BadFile {
    // Becomes the test name through the generator below.
    const char* name;
    // A function pointer, so the captureless lambdas below convert to it.
    void (*make)(const std::string& path);
};

// Lets gtest print the parameter by its name instead of its bytes.
void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

// Creates the file if it is missing and runs the SQL on it. The ASSERT returns only from this
// helper.
void withDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(nativePath(path).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Each maker leaves the file in a state that PictureIndex::open must replace with a working
// database.
const BadFile kBadFiles[] = {
    {"Garbage",
     [](const std::string& path) {
         std::string garbage;
         for (int i = 0; i < 5000; ++i) {
             // 5000 bytes of a fixed pattern that does not start with a database header.
             garbage += static_cast<char>(i * 7919 % 251);
         }
         putFile(path, garbage);
     }},
    {"Empty",
     [](const std::string& path) {
         putFile(path, "");
     }},
    {"CutDatabase",
     [](const std::string& path) {
         // A 100000-byte blob spreads the database over many pages; keeping only the first 3000
         // bytes leaves a header whose pages are missing.
         withDatabase(path, "CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(100000));");
         putFile(path, fileBytes(path).substr(0, 3000));
     }},
    {"OtherVersion",
     [](const std::string& path) {
         // A table with the index's name, but under another user_version.
         withDatabase(path, "CREATE TABLE pictures(x); PRAGMA user_version=99;");
     }},
    {"OtherDatabase",
     [](const std::string& path) {
         // A valid SQLite database that has none of the index's tables.
         withDatabase(path, "CREATE TABLE notes(x);");
     }},
    {"LeftoverLog",
     [](const std::string& path) {
         putFile(path, "");
         // The -wal and -shm names are SQLite's write-ahead log files. Filled with junk next to an
         // empty database, they must not block a new index.
         putFile(path + "-wal", std::string(5000, 'w'));
         putFile(path + "-shm", std::string(40000, 's'));
     }},
};

// Runs OpenMakesItAnewAndItWorks once for each entry of kBadFiles.
class PictureIndexBadFile : public PictureIndexTest,
                            public ::testing::WithParamInterface<BadFile> {};

TEST_P(PictureIndexBadFile, OpenMakesItAnewAndItWorks) {
    putFile(picture("x.png"), webUi("x"));
    // The bad file is written before open runs, so its folders are made here.
    makeFolder(dir.file(gbk(u8"缓存")));
    makeFolder(dir.file(gbk(u8"缓存")) + kPathSeparator + "index");
    GetParam().make(database);
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->refreshFolder(folder));
    EXPECT_EQ(index->parameters(folder, "x.png")->prompt, "x");
    index.reset();
    index = openIndex();
    ASSERT_NE(index, nullptr);
    // False on a second open shows that the rebuilt file kept the rows of the first pass.
    EXPECT_FALSE(index->refreshFolder(folder)) << "the new file keeps what it read";
    EXPECT_EQ(index->parameters(folder, "x.png")->prompt, "x");
}

// Names each instance after its BadFile, as in
// States/PictureIndexBadFile.OpenMakesItAnewAndItWorks/Garbage.
INSTANTIATE_TEST_SUITE_P(States, PictureIndexBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PictureIndexTest, DamageFoundInUseIsRepairedAtTheNextOpen) {
    // Enough long rows for the tables to spread over many pages.
    TextArray names;
    // 300 prompts of 400 letters each, cycling from 'a', so p1.png carries 400 'b's.
    for (int i = 0; i < 300; ++i) {
        names.push_back("p" + std::to_string(i) + ".png");
        putFile(picture(names.back()), webUi(std::string(400, 'a' + i % 26)));
    }
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->refreshFolder(folder));
    index.reset();

    // The first pages (the file's header and the table of tables) stay, so
    // the file opens; the pages of the pictures are scrambled.
    std::string bytes = fileBytes(database);
    // Pages of 4096 bytes, SQLite's default; more than 20 of them, so the damage from byte 12288
    // on covers most of the data.
    ASSERT_GT(bytes.size(), 20u * 4096);
    for (std::size_t i = 3 * 4096; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 131 % 256);
    }
    putFile(database, bytes);

    // open may or may not give an index here; if it does, every call must return without a crash.
    index = PictureIndex::open(database);
    if (index != nullptr) {
        // Whatever it gives back now, it must not crash.
        index->prompts(folder);
        index->parameters(folder, "p1.png");
        index->refreshFolder(folder);
        index.reset();
    }
    // After damage has shown itself in use, the next open must give an index that rereads all 300
    // pictures.
    index = openIndex();
    ASSERT_NE(index, nullptr);
    index->refreshFolder(folder);
    EXPECT_EQ(index->prompts(folder).size(), names.size());
    EXPECT_EQ(index->parameters(folder, "p1.png")->prompt, std::string(400, 'b'));
}

TEST_F(PictureIndexTest, ABusyFileIsNeitherWaitedForNorRebuilt) {
    putFile(picture("a.png"), webUi("a"));
    auto index = openIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(index->refreshFolder(folder));
    putFile(picture("b.png"), webUi("b"));

    // Another program in the middle of writing.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(nativePath(database).c_str(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock and holds it until COMMIT.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The pass gives up at once rather than waiting, and keeps what it had.
    EXPECT_FALSE(index->refreshFolder(folder));
    EXPECT_EQ(index->prompts(folder), (Prompts{{"a.png", "a"}}));
    // A second open may fail here. If it succeeds, it must see the old row and not an emptied,
    // rebuilt file.
    auto second = PictureIndex::open(database);
    if (second != nullptr) {
        EXPECT_EQ(second->prompts(folder).size(), 1u) << "opened, so not rebuilt";
    }

    EXPECT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    // Once the lock is gone, the pass picks up b.png.
    EXPECT_TRUE(index->refreshFolder(folder));
    EXPECT_EQ(index->prompts(folder).size(), 2u);
}

TEST_F(PictureIndexTest, AFileLockedByAnotherProgramIsLeftToIt) {
    // A database without a write-ahead log, locked for writing: even reading
    // it is refused, and it is not this index's to delete.
    const std::string path = dir.file("locked.sqlite");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(nativePath(path).c_str(), &other), SQLITE_OK);
    // In the default journal mode, an uncommitted write under BEGIN EXCLUSIVE keeps other
    // connections from reading, so open must give nothing.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE notes(x); BEGIN EXCLUSIVE; INSERT INTO notes "
                           "VALUES('kept');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(PictureIndex::open(path), nullptr);
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The committed row is still there, so open neither deleted nor replaced the file.
    ASSERT_EQ(sqlite3_open(nativePath(path).c_str(), &other), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT x FROM notes", -1, &read, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), "kept");
    sqlite3_finalize(read);
    sqlite3_close(other);
}

TEST_F(PictureIndexTest, APlaceThatCannotHoldTheFileGivesNoIndex) {
    // A folder where the file should be, with something in it, and a file
    // where a folder should be: neither may be deleted to make room.
    makeFolder(dir.file("folder.sqlite"));
    putFile(dir.file("folder.sqlite") + kPathSeparator + "keep", "k");
    putFile(dir.file("file"), "f");
    EXPECT_EQ(PictureIndex::open(dir.file("folder.sqlite")), nullptr);
    // A path through a regular file cannot be made into folders.
    EXPECT_EQ(PictureIndex::open(dir.file("file") + kPathSeparator + "pictures.sqlite"), nullptr);
    EXPECT_EQ(fileBytes(dir.file("folder.sqlite") + kPathSeparator + "keep"), "k");
    EXPECT_EQ(fileBytes(dir.file("file")), "f");
    // An empty path gives no index.
    EXPECT_EQ(PictureIndex::open(""), nullptr);
}

#ifndef _WIN32
// Permission bits do not bind root, who can write anything.
bool permissionsBind(const std::string& readOnlyFile) {
    // Opening for append succeeds on a read-only file only if the bits do not bind this user.
    std::ofstream probe(fileSystemPath(readOnlyFile), std::ios::app);
    return !probe.is_open();
}

TEST_F(PictureIndexTest, AReadOnlyFileIsMadeAnewAndAReadOnlyFolderGivesNoIndex) {
    putFile(picture("x.png"), webUi("x"));
    {
        auto index = openIndex();
        ASSERT_NE(index, nullptr);
        index->refreshFolder(folder);
    }
    // The database is made read-only for everyone.
    ASSERT_EQ(::chmod(nativePath(database).c_str(), 0444), 0);
    if (!permissionsBind(database)) {
        GTEST_SKIP() << "permission bits do not bind this user";
    }
    auto index = PictureIndex::open(database);
    ASSERT_NE(index, nullptr) << "the folder can be written, so the file is made anew";
    EXPECT_TRUE(index->refreshFolder(folder));
    EXPECT_EQ(index->parameters(folder, "x.png")->prompt, "x");
    index.reset();

    const std::string locked = dir.file("locked");
    makeFolder(locked);
    // A folder without write permission, so neither the file nor a folder below it can be made.
    ASSERT_EQ(::chmod(nativePath(locked).c_str(), 0555), 0);
    EXPECT_EQ(PictureIndex::open(locked + "/pictures.sqlite"), nullptr);
    EXPECT_EQ(PictureIndex::open(locked + "/below/pictures.sqlite"), nullptr);

    // A working file in a folder that has since become read-only: the log
    // files beside it cannot be made.
    const std::string folderOfFile = dir.file(gbk(u8"缓存")) + "/index";
    // The index folder becomes read-only, so the files beside the database cannot be made. open
    // may give an index or none, and either must be usable without a crash.
    ASSERT_EQ(::chmod(nativePath(folderOfFile).c_str(), 0555), 0);
    index = PictureIndex::open(database);
    if (index != nullptr) {
        index->refreshFolder(folder);
        index->prompts(folder);
    }
    index.reset();
    // Restores write permission, so the folders can be written and removed again after the test.
    ASSERT_EQ(::chmod(nativePath(folderOfFile).c_str(), 0755), 0);
    ASSERT_EQ(::chmod(nativePath(locked).c_str(), 0755), 0);
}
#endif

} // namespace
} // namespace dedidore
