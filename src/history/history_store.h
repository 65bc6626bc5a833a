// The history of the tag sets the user composed and their favourites, kept in
// one SQLite file in the program folder, so that they travel and are backed
// up with it. Texts are GBK and kept as their exact bytes, whatever they hold.
//
// The file is the user's data, unlike the picture index: it is written with
// a rollback journal (it may live on a USB stick), one transaction per
// change, and nothing in it is ever thrown away. A file that is busy is used
// read-only for the session, one made by a newer version is only read, and
// only a file SQLite calls damaged is renamed aside for a new one. Nothing
// here throws; a store that could not be opened records nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/favourites_json.h"
#include "text/text.h"

namespace dedidore {

struct HistoryEntry {
    std::int64_t id = 0;
    Text text;
    std::int64_t uses = 1;
    HistoryTime firstUsed = 0;
    HistoryTime lastUsed = 0;
    std::int64_t place = 0; // its order in the history: higher is newer
    bool operator==(const HistoryEntry&) const = default;
};

struct Favourite {
    std::int64_t id = 0;
    Text name;
    Text group; // empty: in no group
    Text text;
    HistoryTime added = 0;
    bool operator==(const Favourite&) const = default;
};

struct HistoryStoreStatus {
    enum class Access {
        Writable,
        ReadOnly,   // shown, never written: see reason
        Unavailable // nothing is shown or recorded
    };
    enum class Reason {
        None,
        Busy,             // locked by another program past the wait
        NewerVersion,     // made by a newer version of the program
        DamagedKeptAside, // renamed to keptAside; a new file was started
        CannotOpen        // no file to be had, or one that is not ours
    };
    Access access = Access::Unavailable;
    Reason reason = Reason::CannotOpen;
    Text keptAside; // GBK path of the damaged file's new name
    // The one message the window shows (GBK), empty when there is nothing to say.
    Text message() const;
};

struct FavouritesImportOutcome {
    std::size_t added = 0;
    std::size_t skipped = 0; // already there: same name and text
    Text error;              // GBK; empty when the import was made
};

// One connection to the file, for one thread at a time. Two running copies of
// the program share the file through SQLite's locking (reliable on a local
// disk, not on a network share).
class HistoryStore {
public:
    struct Options {
        // How long a busy file is waited for, at opening and at each change.
        std::chrono::milliseconds busyTimeout{3000};
    };

    // The file's name in the program folder (GBK).
    static Text fileName();

    // Opens fileName() in runDirectory, making it when it is not there. Never
    // null: a store that could not be opened says why in status().
    static std::unique_ptr<HistoryStore> open(std::string_view runDirectory);
    static std::unique_ptr<HistoryStore> open(std::string_view runDirectory, Options options);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    const HistoryStoreStatus& status() const { return status_; }
    bool writable() const { return status_.access == HistoryStoreStatus::Access::Writable; }

    // History, newest first. Recording a text already there moves it to the
    // top: one more use, and when as its last. The entry's id, or nullopt
    // when nothing was recorded (an empty text, or a store that cannot write).
    std::optional<std::int64_t> record(std::string_view text, HistoryTime when);
    std::int64_t historyCount() const;
    std::vector<HistoryEntry> history(std::size_t offset, std::size_t limit) const;
    // The entries whose text holds the query, ASCII letter case ignored and
    // "_" taken for a blank, newest first; a blank query finds everything.
    // The first call reads every folded text into memory (and again after
    // another program changed the file); the others scan them there.
    std::vector<HistoryEntry> filterHistory(std::string_view query, std::size_t limit) const;
    // The texts the filter scans, read when they are not in memory yet or
    // another program changed the file since: what the first filter of a
    // long history waits for, to be done ahead on a thread of its own.
    // False when they could not be read.
    bool prepareFilter() const;
    // Whether the next filter finds them ready.
    bool filterPrepared() const;
    struct HistoryMatches {
        std::vector<HistoryEntry> entries; // up to the limit, newest first
        // Every entry found when complete; otherwise the search stopped at
        // the first entry past the limit (so total is one more than listed)
        // and more may match.
        std::size_t total = 0;
        bool complete = true;
    };
    // As filterHistory, and an entry holding any of the alternatives (such
    // as the English names of a Chinese word) is found as well.
    HistoryMatches findHistory(std::string_view query, const TextArray& alternatives,
                               std::size_t limit) const;
    // Deletes the entry and gives it back as it was, for restoreHistory.
    std::optional<HistoryEntry> removeHistory(std::int64_t id);
    // Brings a removed entry back with its id, uses and times; if its text
    // was recorded again meanwhile, the two are one entry with both uses.
    bool restoreHistory(const HistoryEntry& entry);

    // Favourites, listed by group, then name (byte order), then id.
    std::optional<std::int64_t> addFavourite(std::string_view name, std::string_view group,
                                             std::string_view text, HistoryTime when);
    bool renameFavourite(std::int64_t id, std::string_view name);
    bool moveFavourite(std::int64_t id, std::string_view group);
    bool deleteFavourite(std::int64_t id);
    std::vector<Favourite> favourites() const;
    std::vector<Favourite> favouritesInGroup(std::string_view group) const;
    // Those whose name or text holds the query, folded as filterHistory folds.
    // An alternative found in a name or text finds the favourite as well.
    std::vector<Favourite> filterFavourites(std::string_view query, std::size_t limit,
                                            const TextArray& alternatives = {}) const;
    // The groups in use, in byte order, without the empty one.
    TextArray favouriteGroups() const;

    // Every favourite as a UTF-8 JSON file (favourites_json.h).
    std::string exportFavourites() const;
    // The favourites of a file's bytes, in one transaction: all or nothing.
    // An entry whose name and text are already there (or earlier in the file)
    // is skipped.
    FavouritesImportOutcome importFavourites(std::string_view bytes, HistoryTime now);

private:
    struct Database;
    HistoryStore(std::unique_ptr<Database> database, HistoryStoreStatus status);
    // Notes a failure: a store found damaged in use writes no more.
    void noteFailure(int result) const;
    std::unique_ptr<Database> database_;
    mutable HistoryStoreStatus status_;
};

} // namespace dedidore
