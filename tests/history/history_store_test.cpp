// The history and favourites file on real folders: what is recorded and how
// it comes back, and what becomes of a file that is busy, newer or damaged.
#include "history/history_store.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "history/history_filter.h"
#include "history/history_messages.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::nativePath;
using test::putFile;
using test::TempFolder;

using Access = HistoryStoreStatus::Access;
using Reason = HistoryStoreStatus::Reason;

// Short enough for a quick test, long enough for the lock to be seen.
constexpr HistoryStore::Options kQuick{std::chrono::milliseconds(50)};

// Each call opens a new store on the folder's file with the 50 ms wait. Tests open it several
// times to act as a restart or as a second running copy.
std::unique_ptr<HistoryStore> openIn(const TempFolder& dir) {
    return HistoryStore::open(dir.path(), kQuick);
}

// Full GBK path of the store's file inside the folder. It is used to read, damage or lock the file
// from outside the store.
std::string storePath(const TempFolder& dir) {
    return dir.file(HistoryStore::fileName());
}

// Keeps the entries' order, so comparing the result also checks that the listing is newest first.
TextArray textsOf(const std::vector<HistoryEntry>& entries) {
    TextArray texts;
    for (const HistoryEntry& entry : entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

TextArray namesOf(const std::vector<Favourite>& entries) {
    TextArray names;
    for (const Favourite& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

// Runs SQL on the file through a connection of its own, as another program would.
class OtherConnection {
public:
    // The path is converted from GBK with nativePath before SQLite sees it. SQLITE_OPEN_CREATE
    // lets this connection make the file when none exists yet, which the foreign-database test
    // needs.
    explicit OtherConnection(const std::string& gbkPath) {
        sqlite3_open_v2(nativePath(gbkPath).c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    // Copying is deleted so two objects never close the same handle. Closing ends the connection
    // and lets the store under test use the file freely again.
    ~OtherConnection() { sqlite3_close(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    // Returns SQLite's result code, which the tests compare with SQLITE_OK.
    int execute(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

// The file name is GBK bytes, like every path in these tests. After one record the file exists and
// its header shows rollback-journal mode.
TEST(HistoryStore, MakesItsFileInTheProgramFolderWithARollbackJournal) {
    TempFolder dir;
    EXPECT_EQ(HistoryStore::fileName(), gbk(u8"历史与收藏.db"));
    auto store = openIn(dir);
    EXPECT_TRUE(store->writable());
    EXPECT_EQ(store->status().reason, Reason::None);
    EXPECT_EQ(store->status().message(), "");
    ASSERT_TRUE(store->record("1girl", 100));
    EXPECT_TRUE(test::pathExists(storePath(dir)));
    // No write-ahead log: its files would be left beside the database.
    EXPECT_FALSE(test::pathExists(storePath(dir) + "-wal"));
    // In the SQLite header, bytes 18 and 19 are the write and read format versions: 1 means a
    // rollback journal, and 2 would mean write-ahead logging.
    EXPECT_EQ(fileBytes(storePath(dir)).substr(18, 2), std::string("\x01\x01", 2));
}

TEST(HistoryStore, TheSameTextAgainMovesToTheTopWithOneMoreUse) {
    TempFolder dir;
    auto store = openIn(dir);
    const auto first = store->record("1girl, smile", 100);
    store->record("1boy", 200);
    store->record("cat", 300);
    // Trace: 1girl@100, 1boy@200, cat@300, then 1girl@400 merges into the first entry. That gives
    // three entries ordered 1girl, cat, 1boy, with uses 2, firstUsed 100 and lastUsed 400.
    const auto again = store->record("1girl, smile", 400);
    ASSERT_TRUE(first);
    EXPECT_EQ(again, first);
    EXPECT_EQ(store->historyCount(), 3);
    const auto entries = store->history(0, 10);
    EXPECT_EQ(textsOf(entries), (TextArray{"1girl, smile", "cat", "1boy"}));
    EXPECT_EQ(entries[0].uses, 2);
    EXPECT_EQ(entries[0].firstUsed, 100);
    EXPECT_EQ(entries[0].lastUsed, 400);
    // Newest first even when the clock went back.
    store->record("1boy", 50);
    EXPECT_EQ(store->history(0, 1)[0].text, "1boy");
    // Paging.
    EXPECT_EQ(textsOf(store->history(1, 1)), TextArray{"1girl, smile"});
    EXPECT_EQ(textsOf(store->history(3, 10)), TextArray{});
    // Nothing for an empty tag set.
    EXPECT_FALSE(store->record("", 500));
    EXPECT_EQ(store->historyCount(), 3);
}

TEST(HistoryStore, KeepsWhatItRecordedAcrossOpenings) {
    TempFolder dir;
    // Each temporary store is destroyed at the end of its statement, so the file is closed before
    // the next opening reads it.
    openIn(dir)->record("1girl", 100);
    openIn(dir)->addFavourite("a", "g", "1girl", 100);
    auto store = openIn(dir);
    EXPECT_EQ(textsOf(store->history(0, 10)), TextArray{"1girl"});
    EXPECT_EQ(namesOf(store->favourites()), TextArray{"a"});
}

TEST(HistoryStore, ARemovedEntryIsRestoredExactly) {
    TempFolder dir;
    auto store = openIn(dir);
    store->record("a", 100);
    store->record("b", 200);
    store->record("a", 300);
    store->record("c", 400);
    const auto before = store->history(0, 10);
    // Recording a, b, a, c lists c, a, b, so index 1 is the merged entry for a.
    const std::int64_t idOfA = before[1].id;
    const auto removed = store->removeHistory(idOfA);
    ASSERT_TRUE(removed);
    // The removed value equals the listed entry in every field, id included, which is what makes
    // an exact restore possible.
    EXPECT_EQ(*removed, before[1]);
    EXPECT_EQ(textsOf(store->history(0, 10)), (TextArray{"c", "b"}));
    EXPECT_FALSE(store->removeHistory(idOfA)); // gone already
    // A new entry meanwhile does not take its id.
    store->record("d", 500);
    // The restore brings back a's old id and puts a between c and b, where its lastUsed of 300
    // places it. It does not go on top above d.
    ASSERT_TRUE(store->restoreHistory(*removed));
    EXPECT_EQ(textsOf(store->history(0, 10)), (TextArray{"d", "c", "a", "b"}));
    EXPECT_EQ(store->history(0, 10)[2], before[1]);
}

TEST(HistoryStore, ARestoredEntryRecordedAgainMeanwhileIsMerged) {
    TempFolder dir;
    auto store = openIn(dir);
    store->record("a", 100);
    store->record("a", 200);
    const auto removed = store->removeHistory(store->history(0, 1)[0].id);
    ASSERT_TRUE(removed);
    // A new entry for a is made, with uses 1 and time 300, while the removed one (uses 2, 100 to
    // 200) is held outside the store.
    store->record("a", 300);
    ASSERT_TRUE(store->restoreHistory(*removed));
    const auto entries = store->history(0, 10);
    ASSERT_EQ(entries.size(), 1u);
    // Merging adds the uses (2 + 1 = 3), keeps the earlier firstUsed (100) and the later lastUsed
    // (300).
    EXPECT_EQ(entries[0].uses, 3);
    EXPECT_EQ(entries[0].firstUsed, 100);
    EXPECT_EQ(entries[0].lastUsed, 300);
}

TEST(HistoryStore, FiltersFoldingCaseAndUnderscoreNewestFirst) {
    TempFolder dir;
    auto store = openIn(dir);
    for (const char* text : {"Long_Hair, smile", "short hair", "1girl", "LONG HAIR"}) {
        store->record(text, 100);
    }
    // A GBK character whose second byte is "a" (0x61): 臁 is 0xEB 0x61.
    store->record(gbk(u8"臁"), 100);
    // One query and the texts it must find, in listed order.
    struct Case {
        std::string query;
        TextArray found;
    };
    // All five texts share time 100, so newest first here means last recorded first: 臁, LONG HAIR,
    // 1girl, short hair, Long_Hair. Matching folds case and treats "_" as a blank, so "a" finds
    // the three hair texts but not 臁, whose trail byte is 0x61.
    const Case cases[] = {
        {"long hair", {"LONG HAIR", "Long_Hair, smile"}},
        {"LONG_HAIR", {"LONG HAIR", "Long_Hair, smile"}},
        {"hair", {"LONG HAIR", "short hair", "Long_Hair, smile"}},
        {"a", {"LONG HAIR", "short hair", "Long_Hair, smile"}},
        {gbk(u8"臁"), {gbk(u8"臁")}},
        {"xyz", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textsOf(store->filterHistory(c.query, 100)), c.found) << c.query;
    }
    // The second argument caps how many matches come back.
    EXPECT_EQ(store->filterHistory("hair", 2).size(), 2u);
    EXPECT_EQ(store->filterHistory("  ", 100).size(), 5u); // a blank query finds everything
}

TEST(HistoryStore, AlternativesFindMoreEntriesEachOnceAndAreCounted) {
    // A Chinese word's English names are handed in as alternatives: an entry
    // holding the word or any of them is found, once, newest first.
    TempFolder dir;
    auto store = openIn(dir);
    store->record("long hair, smile", 100);
    store->record(gbk(u8"长发"), 200);
    store->record("very long hair, long_hair", 300);
    store->record("short hair", 400);
    // The empty alternative matches nothing extra: short hair stays out. Of the three matches, the
    // newest two fill the limit.
    const auto matches = store->findHistory(gbk(u8"长发"), {"long hair", "", "LONG HAIR"}, 2);
    EXPECT_EQ(textsOf(matches.entries), (TextArray{"very long hair, long_hair", gbk(u8"长发")}));
    EXPECT_FALSE(matches.complete); // the newest two are listed, more are there
    const auto all = store->findHistory(gbk(u8"长发"), {"long hair"}, 10);
    // total counts every match, not just the listed ones, and complete is true only when the limit
    // left none out.
    EXPECT_EQ(all.total, 3u);
    EXPECT_TRUE(all.complete);
    // With a blank query all four entries count, whatever the alternatives are.
    EXPECT_EQ(store->findHistory(" ", {"x"}, 1).total, 4u); // blank: every entry counts

    store->addFavourite(gbk(u8"长发少女"), "", "1girl", 100);
    store->addFavourite("portrait", "", "long hair, blue eyes", 100);
    store->addFavourite("other", "", "cat", 100);
    TextArray names;
    // The alternative finds "portrait" through its text, while 长发少女 is found through its name.
    for (const Favourite& favourite : store->filterFavourites(gbk(u8"长发"), 10, {"long hair"})) {
        names.push_back(favourite.name);
    }
    EXPECT_EQ(names, (TextArray{"portrait", gbk(u8"长发少女")}));
}

TEST(HistoryStore, TheFilterFollowsEveryChangeAndAnotherCopysToo) {
    TempFolder dir;
    auto store = openIn(dir);
    store->record("long hair", 100);
    store->record("short hair", 200);
    store->record("cat", 300);
    // The filter has to reflect each later change right away: re-recording reorders, removing
    // drops and restoring returns.
    EXPECT_EQ(textsOf(store->filterHistory("hair", 10)), (TextArray{"short hair", "long hair"}));
    store->record("red hair", 400);
    store->record("long hair", 500);
    EXPECT_EQ(textsOf(store->filterHistory("hair", 10)),
              (TextArray{"long hair", "red hair", "short hair"}));
    // filterHistory results carry ids, so a match can be removed directly.
    const auto removed = store->removeHistory(store->filterHistory("red", 1).at(0).id);
    ASSERT_TRUE(removed);
    EXPECT_EQ(textsOf(store->filterHistory("hair", 10)), (TextArray{"long hair", "short hair"}));
    ASSERT_TRUE(store->restoreHistory(*removed));
    EXPECT_EQ(textsOf(store->filterHistory("hair", 10)),
              (TextArray{"long hair", "red hair", "short hair"}));
    // Another running copy of the program writes the same file.
    auto other = openIn(dir);
    other->record("blue hair", 600);
    other->removeHistory(other->filterHistory("short", 1).at(0).id);
    EXPECT_EQ(textsOf(store->filterHistory("hair", 10)),
              (TextArray{"blue hair", "long hair", "red hair"}));
    EXPECT_EQ(textsOf(store->filterHistory("hair", 1)), TextArray{"blue hair"});
}

TEST(HistoryStore, KeepsEveryByteOfHugeAndUnusualTexts) {
    TempFolder dir;
    auto store = openIn(dir);
    std::string huge;
    // Repeats the phrase until the text reaches at least 10 MiB (10 << 20 = 10,485,760 bytes).
    while (huge.size() < 10u << 20) {
        huge += gbk(u8"长发, long hair, ");
    }
    // The second text is built with an explicit length of 10 so the embedded NUL and the bytes
    // after it are kept. A plain literal would stop at the NUL.
    const std::string unusual[] = {
        huge, std::string("a\0b\x01\x1F\r\n\t\x7F", 10),
        "\x81\x30\x81\x30, \x95\x32\x82\x36", // GB18030 four-byte characters
        "\xFF\x80\x81",                       // bytes that are no GBK at all
    };
    for (const std::string& text : unusual) {
        ASSERT_TRUE(store->record(text, 100));
        ASSERT_TRUE(store->addFavourite(text, text, text, 100));
    }
    // Closes the store and reopens it, so the texts are compared as read back from the file.
    store.reset();
    store = openIn(dir);
    const auto entries = store->history(0, 10);
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The listing is newest first, so entry 3 - i is the i-th recorded text. EXPECT_TRUE over
        // == keeps a failure from printing the 10 MiB text.
        EXPECT_TRUE(entries[3 - i].text == unusual[i]) << i;
    }
    const auto favourites = store->favourites();
    ASSERT_EQ(favourites.size(), 4u);
    for (const Favourite& entry : favourites) {
        EXPECT_EQ(entry.name, entry.text);
        EXPECT_EQ(entry.group, entry.text);
    }
    // Only the GB18030 text holds this four-byte sequence, so exactly one entry matches.
    EXPECT_EQ(store->filterHistory("\x95\x32\x82\x36", 10).size(), 1u);
    // The same huge text again is the same entry.
    EXPECT_EQ(store->record(huge, 200), entries[3].id);
}

TEST(HistoryStore, KeepsFavouritesInGroupsUntilTheUserDeletesThem) {
    TempFolder dir;
    auto store = openIn(dir);
    const auto portrait = store->addFavourite("portrait", gbk(u8"人物"), "1girl, smile", 100);
    const auto cat = store->addFavourite("cat", "", "cat, grass", 200);
    const auto night = store->addFavourite("night", gbk(u8"风景"), "night, stars", 300);
    ASSERT_TRUE(portrait && cat && night);
    // The favourite with the empty group adds no name to favouriteGroups.
    EXPECT_EQ(store->favouriteGroups(), (TextArray{gbk(u8"风景"), gbk(u8"人物")}));
    EXPECT_EQ(namesOf(store->favourites()), (TextArray{"cat", "night", "portrait"}));

    EXPECT_TRUE(store->renameFavourite(*portrait, "girl"));
    EXPECT_TRUE(store->moveFavourite(*cat, gbk(u8"人物")));
    EXPECT_EQ(namesOf(store->favouritesInGroup(gbk(u8"人物"))), (TextArray{"cat", "girl"}));
    // After cat moved to 人物, no favourite is left in the empty group.
    EXPECT_EQ(namesOf(store->favouritesInGroup("")), TextArray{});

    // The filter reads names and texts, never across the two.
    EXPECT_EQ(namesOf(store->filterFavourites("GIRL", 10)), TextArray{"girl"});
    EXPECT_EQ(namesOf(store->filterFavourites("grass", 10)), TextArray{"cat"});
    // Name "cat" followed by text "cat, grass" would contain "tcat" if joined. No match shows that
    // names and texts are searched separately.
    EXPECT_EQ(namesOf(store->filterFavourites("tcat", 10)), TextArray{});

    EXPECT_TRUE(store->deleteFavourite(*night));
    // A second delete, or a rename of a deleted favourite, reports false.
    EXPECT_FALSE(store->deleteFavourite(*night));
    EXPECT_FALSE(store->renameFavourite(*night, "x"));
    // 风景 disappears once its only favourite is deleted, so groups exist only through their
    // favourites.
    EXPECT_EQ(store->favouriteGroups(), TextArray{gbk(u8"人物")});
    // History changes leave favourites alone.
    store->record("1girl, smile", 400);
    store->removeHistory(store->history(0, 1)[0].id);
    EXPECT_EQ(store->favourites().size(), 2u);
}

TEST(HistoryStore, ExportedFavouritesComeBackWithoutDuplicates) {
    TempFolder dir;
    TempFolder other;
    auto store = openIn(dir);
    store->addFavourite(gbk(u8"人像"), gbk(u8"人物"), gbk(u8"1girl, 长发, ") + "\x81\x30\x81\x30",
                        1'800'000'000);
    store->addFavourite("cat", "", "cat", 100);
    // The export is taken as a string that importFavourites reads back.
    const std::string file = store->exportFavourites();

    auto copy = openIn(other);
    // Importing into an empty store in another folder adds both favourites, with no error text.
    const auto first = copy->importFavourites(file, 5);
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(first.added, 2u);
    EXPECT_EQ(copy->favourites().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Favourite mine = store->favourites()[i];
        const Favourite theirs = copy->favourites()[i];
        EXPECT_EQ(theirs.name, mine.name);
        EXPECT_EQ(theirs.group, mine.group);
        EXPECT_EQ(theirs.text, mine.text);
        // The added time survives the round trip, including the large value 1,800,000,000.
        EXPECT_EQ(theirs.added, mine.added);
    }
    // The same import again matches both favourites already present, so they are counted as
    // skipped and nothing is added.
    const auto again = copy->importFavourites(file, 5);
    EXPECT_EQ(again.added, 0u);
    EXPECT_EQ(again.skipped, 2u);
    EXPECT_EQ(copy->favourites().size(), 2u);
}

TEST(HistoryStore, RefusesABadImportWritingNothing) {
    TempFolder dir;
    auto store = openIn(dir);
    store->addFavourite("kept", "", "kept", 100);
    // The file's bytes before the imports, to prove that none of them wrote anything.
    const std::string before = fileBytes(storePath(dir));
    for (const std::string& bytes :
         {std::string("[{\"name\": \"a\", \"prompt\": \"b\""), std::string("{}"),
          std::string("\"text\""), std::string(kMaxImportBytes + 1, ' ')}) {
        const auto outcome = store->importFavourites(bytes, 100);
        EXPECT_NE(outcome.error, "");
        EXPECT_EQ(outcome.added, 0u);
    }
    EXPECT_EQ(fileBytes(storePath(dir)), before);
}

TEST(HistoryStore, ADamagedFileIsKeptAsideAndANewOneStarted) {
    struct Case {
        const char* name;
        // Takes the healthy file's bytes and returns the damaged bytes to write back.
        std::string (*damage)(std::string file);
    };
    const Case cases[] = {
        {"not a database",
         [](std::string) {
             return std::string(4096, 'x');
         }},
        {"damaged pages",
         [](std::string file) {
             // The header stays, the tables' pages are noise.
             for (std::size_t i = 4096; i < file.size(); ++i) {
                 // Overwrites every byte past the first 4096 with the pattern i * 7 + 3, truncated
                 // to a char.
                 file[i] = static_cast<char>(i * 7 + 3);
             }
             return file;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        // Two hundred openings, each recording one entry, make the file grow past its first 4096
        // bytes, so the second case has pages to damage.
        for (int i = 0; i < 200; ++i) {
            openIn(dir)->record("entry " + std::to_string(i), i);
        }
        const std::string damaged = c.damage(fileBytes(storePath(dir)));
        putFile(storePath(dir), damaged);

        auto store = openIn(dir);
        EXPECT_TRUE(store->writable());
        EXPECT_EQ(store->status().reason, Reason::DamagedKeptAside);
        const std::string aside = store->status().keptAside;
        const std::string asideStart = storePath(dir) + gbk(u8".损坏-");
        // rfind with position 0 checks that the kept-aside path begins with the store's path plus
        // ".损坏-".
        ASSERT_EQ(aside.rfind(asideStart, 0), 0u) << aside;
        // The kept-aside file holds exactly the damaged bytes.
        EXPECT_EQ(fileBytes(aside), damaged);
        // The message names the kept-aside file by its name inside the folder: the folder path and
        // the slash after it are cut off.
        EXPECT_NE(store->status().message().find(aside.substr(dir.path().size() + 1)),
                  std::string::npos);
        EXPECT_EQ(store->historyCount(), 0);
        EXPECT_TRUE(store->record("new", 1));
        store.reset();
        // The new file started in place of the damaged one opens cleanly afterwards.
        EXPECT_EQ(openIn(dir)->status().reason, Reason::None);
    }
}

TEST(HistoryStore, AFileOfANewerVersionIsReadButNeverWritten) {
    TempFolder dir;
    openIn(dir)->record("old", 100);
    {
        OtherConnection newer(storePath(dir));
        // user_version 2 marks the file as written by a newer program.
        ASSERT_EQ(newer.execute("PRAGMA user_version=2"), SQLITE_OK);
    }
    const std::string before = fileBytes(storePath(dir));
    auto store = openIn(dir);
    EXPECT_EQ(store->status().access, Access::ReadOnly);
    EXPECT_EQ(store->status().reason, Reason::NewerVersion);
    EXPECT_EQ(store->status().message(), kHistoryNewerMessage);
    EXPECT_EQ(textsOf(store->history(0, 10)), TextArray{"old"});
    EXPECT_FALSE(store->record("new", 200));
    EXPECT_FALSE(store->addFavourite("n", "", "new", 200));
    EXPECT_NE(store->importFavourites(R"([{"name":"a","prompt":"b"}])", 1).error, "");
    store.reset();
    // After the store is closed the file is byte for byte unchanged, so even opening it wrote
    // nothing.
    EXPECT_EQ(fileBytes(storePath(dir)), before);
}

TEST(HistoryStore, ALockedFileIsUsedReadOnlyAfterTheWait) {
    TempFolder dir;
    openIn(dir)->record("old", 100);
    OtherConnection other(storePath(dir));
    // The exclusive transaction holds the file's lock, so the store's open waits the 50 ms and
    // then gives up.
    ASSERT_EQ(other.execute("BEGIN EXCLUSIVE"), SQLITE_OK);
    auto store = openIn(dir);
    EXPECT_EQ(store->status().access, Access::ReadOnly);
    EXPECT_EQ(store->status().reason, Reason::Busy);
    EXPECT_EQ(store->status().message(), kHistoryBusyMessage);
    EXPECT_FALSE(store->record("new", 200));
    ASSERT_EQ(other.execute("COMMIT"), SQLITE_OK);
    // Free again, it is read, and still not written this session.
    EXPECT_EQ(textsOf(store->history(0, 10)), TextArray{"old"});
    EXPECT_FALSE(store->record("new", 200));
    EXPECT_EQ(store->historyCount(), 1);
}

TEST(HistoryStore, AForeignDatabaseOrAMissingFolderRecordsNothing) {
    TempFolder dir;
    {
        OtherConnection foreign(storePath(dir));
        // Creates the file with a table of its own, so the store finds a database that is not its
        // own.
        ASSERT_EQ(foreign.execute("CREATE TABLE notes(x)"), SQLITE_OK);
    }
    const std::string before = fileBytes(storePath(dir));
    auto store = openIn(dir);
    EXPECT_EQ(store->status().access, Access::Unavailable);
    EXPECT_EQ(store->status().message(), kHistoryUnavailableMessage);
    EXPECT_FALSE(store->record("x", 1));
    EXPECT_EQ(store->historyCount(), 0);
    EXPECT_TRUE(store->favourites().empty());
    EXPECT_EQ(fileBytes(storePath(dir)), before);

    // The folder named "missing" does not exist, so there is nowhere to make the file.
    auto nowhere = HistoryStore::open(dir.file("missing"), kQuick);
    EXPECT_EQ(nowhere->status().access, Access::Unavailable);
    EXPECT_FALSE(nowhere->record("x", 1));
}

// HistoryFilter alone: put(id, place, text) adds or replaces an entry, and find lists matching ids
// from highest place to lowest.
TEST(HistoryFilter, ListsNewestFirstWhateverOrderTheEntriesCameIn) {
    HistoryFilter filter;
    filter.put(1, 10, "red hair");
    filter.put(2, 30, "blue hair");
    filter.put(3, 20, "long hair"); // out of order, as a restored entry comes
    filter.put(4, 40, "cat");
    // Places 30, 20 and 10 give ids 2, 3, 1. Cat, at place 40, does not match.
    EXPECT_EQ(filter.find("hair", 10), (std::vector<std::int64_t>{2, 3, 1}));
    filter.setPlace(1, 50); // recorded again: now the newest
    EXPECT_EQ(filter.find("hair", 10), (std::vector<std::int64_t>{1, 2, 3}));
    filter.put(2, 60, "blue hair, smile"); // its text put anew
    filter.remove(3);
    // put replaced id 2's text and raised its place to 60, and id 3 is gone, so the list is 2
    // (60), 1 (50).
    EXPECT_EQ(filter.find("hair", 10), (std::vector<std::int64_t>{2, 1}));
    const HistoryFilter::Found two = filter.findAny({"cat", "hair"}, 2);
    EXPECT_EQ(two.ids, (std::vector<std::int64_t>{2, 1}));
    // Limit 2 cuts off id 4, so the result is incomplete.
    EXPECT_FALSE(two.complete);
    const HistoryFilter::Found all = filter.findAny({"cat", "hair", "smile"}, 10);
    // Id 2 matches both "hair" and "smile" yet appears once, and total counts ids, not matches.
    EXPECT_EQ(all.ids, (std::vector<std::int64_t>{2, 1, 4})); // each once
    EXPECT_TRUE(all.complete);
    EXPECT_EQ(all.total, 3u);
    // A GBK trail byte that looks like "a" is no match: 臁 is 0xEB 0x61.
    filter.put(5, 70, "\xEB\x61");
    // Id 5 has the highest place but is not listed: its 0x61 is a trail byte, not an "a".
    EXPECT_EQ(filter.find("a", 10), (std::vector<std::int64_t>{2, 1, 4}));
}

} // namespace
} // namespace dedidore
