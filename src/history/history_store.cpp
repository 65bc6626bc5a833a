/*
 * Keeps the prompt history and the favourites in an SQLite file in the run directory, every text
 * stored as a GBK BLOB. HistoryStore::open connects through Database::connect; when the file is
 * damaged it is put aside and the connect tried once more, and when it is busy, newer or not
 * writable a read-only connection is opened instead. Writes run in a Transaction and update the
 * in-memory HistoryFilter once committed; history filtering reloads that filter in loadFilter when
 * SQLite's data version changes, then fetches the found rows by id. Favourites are filtered in SQL
 * through the history_contains function, and exported or imported through favourites_json. A
 * damage code met in use marks the connection broken, after which every Query fails.
 */
#include "history/history_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <string>
#include <utility>

#include "history/history_filter.h"
#include "history/history_messages.h"
#include "search/match.h"
#include "text/encoding.h"
#include "text/files.h"

namespace dedidore {

namespace {

// Raised when the tables change. A file of a higher one was made by a newer
// program, which may rely on what an older one would not keep up to date, so
// it is only read.
constexpr int kSchemaVersion = 1;

constexpr char kFileName[] = "\xC0\xFA\xCA\xB7\xD3\xEB\xCA\xD5\xB2\xD8.db"; // 历史与收藏.db
constexpr char kKeptAsideMark[] = ".\xCB\xF0\xBB\xB5-";                     // .损坏-

// Texts are GBK, so they are BLOBs: SQLite must never convert or compare them
// as UTF-8. A text is known again by its hash, then compared whole. The
// folded copy is what the filters scan, before the text, so a scan never
// reads the text's overflow pages. seq orders the history: each use takes the
// next number, so the latest is first whatever the clock did. AUTOINCREMENT
// keeps a removed entry's id free for its restoring.
constexpr char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS history(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  seq INTEGER NOT NULL,
  hash INTEGER NOT NULL,
  uses INTEGER NOT NULL,
  first_used INTEGER NOT NULL,
  last_used INTEGER NOT NULL,
  folded BLOB NOT NULL,
  text BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS history_by_hash ON history(hash);
CREATE INDEX IF NOT EXISTS history_by_seq ON history(seq);
CREATE TABLE IF NOT EXISTS favourites(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  grp BLOB NOT NULL,
  name BLOB NOT NULL,
  added INTEGER NOT NULL,
  folded_name BLOB NOT NULL,
  folded BLOB NOT NULL,
  text BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS favourites_by_group ON favourites(grp, name);
CREATE INDEX IF NOT EXISTS favourites_by_name ON favourites(name);
)";

// historyEntry and favourite read these columns by position, so the lists and those functions
// change together.
constexpr char kHistoryColumns[] = "id, text, uses, first_used, last_used, seq";
constexpr char kFavouriteColumns[] = "id, name, grp, text, added";

// Deleters that let unique_ptr close the connection and finalize statements.
struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// connect turns on extended result codes, so the low byte is masked to get the primary code.
bool isBusy(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// These codes make open put the file aside, and make noteFailure mark the connection broken.
bool isDamage(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// May run several statements in one text; rows and error messages are discarded.
int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// FNV-1a: the same on every platform and build, as a stored value must be.
std::int64_t textHash(std::string_view text) {
    // The 64-bit FNV offset basis and prime; the unsigned hash is reinterpreted as signed to fit
    // an INTEGER column.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return static_cast<std::int64_t>(hash);
}

// Whether the folded query is in the folded text at a character's start: a
// query must not be found in the second byte of a two-byte character.
bool containsFolded(std::string_view text, std::string_view query) {
    // Example: text bytes B0 41 with query 41 match at 1 after one high byte, an odd count, so it
    // is skipped and the result is false. Text 41 B0 41 matches at 0 and gives true.
    for (std::size_t at = text.find(query); at != std::string_view::npos;
         at = text.find(query, at + 1)) {
        // Bytes of 0x80 and above before it, back to one below 0x80 (which
        // always ends a character): an even number of them ends a character.
        std::size_t high = 0;
        while (high < at && static_cast<unsigned char>(text[at - high - 1]) >= 0x80) {
            ++high;
        }
        if (high % 2 == 0) {
            return true;
        }
    }
    return false;
}

// A NULL or empty BLOB becomes an empty view, so no null pointer reaches find.
std::string_view blobArgument(sqlite3_value* value) {
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    const int length = sqlite3_value_bytes(value);
    return length > 0 ? std::string_view(bytes, static_cast<std::size_t>(length))
                      : std::string_view();
}

// Called from SQL as history_contains(text, query) and gives 1 or 0. An empty query is found at 0
// of any text.
void containsFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    sqlite3_result_int(context,
                       containsFolded(blobArgument(arguments[0]), blobArgument(arguments[1])));
}

// A prepared statement, reset and finalized on every way out.
class Query {
public:
    // A null db, meaning no connection or a broken one, leaves no statement and SQLITE_MISUSE, so
    // each later step fails with that code.
    Query(sqlite3* db, const std::string& sql) {
        if (db == nullptr) {
            result_ = SQLITE_MISUSE;
            return;
        }
        sqlite3_stmt* prepared = nullptr;
        result_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr);
        statement_.reset(prepared);
    }

    bool ok() const {
        return result_ == SQLITE_OK || result_ == SQLITE_ROW || result_ == SQLITE_DONE;
    }
    int result() const { return result_; }

    // Bound without a copy: the bytes outlive the step.
    Query& bind(int index, std::string_view bytes) {
        // Without a statement the bind does nothing and the failure code stays as it was.
        if (statement_) {
            // A null pointer would bind NULL, not the empty BLOB.
            sqlite3_bind_blob64(statement_.get(), index, bytes.empty() ? "" : bytes.data(),
                                bytes.size(), SQLITE_STATIC);
        }
        return *this;
    }
    Query& bind(int index, std::int64_t value) {
        if (statement_) {
            sqlite3_bind_int64(statement_.get(), index, value);
        }
        return *this;
    }
    // True for a row; false at the end or on a failure, which result() keeps.
    bool step() {
        // After a failure, later steps return false without calling SQLite, so result() keeps that
        // failure until reset.
        if (!statement_ || !ok()) {
            return false;
        }
        result_ = sqlite3_step(statement_.get());
        return result_ == SQLITE_ROW;
    }
    // Ready to run again with new bindings.
    void reset() {
        // sqlite3_reset keeps the bindings, so a loop rebinds only what changes.
        if (statement_) {
            sqlite3_reset(statement_.get());
            result_ = SQLITE_OK;
        }
    }
    // Runs a statement that gives no rows: true when it was done.
    bool run() {
        // A statement that gives a row counts as not done.
        step();
        return result_ == SQLITE_DONE;
    }

    // A NULL or zero-length column gives an empty Text.
    Text text(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_.get(), column));
        const int length = sqlite3_column_bytes(statement_.get(), column);
        return length > 0 ? Text(bytes, static_cast<std::size_t>(length)) : Text();
    }
    std::int64_t integer(int column) const {
        return sqlite3_column_int64(statement_.get(), column);
    }

private:
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement_;
    int result_ = SQLITE_OK;
};

// SQLITE_OK with the first column of the first row. A query that gives no row returns
// SQLITE_ERROR, because DONE alone holds no value.
int queryInt(sqlite3* db, const char* sql, std::int64_t& value) {
    Query query(db, sql);
    if (query.step()) {
        value = query.integer(0);
        return SQLITE_OK;
    }
    return query.result() == SQLITE_DONE ? SQLITE_ERROR : query.result();
}

// Fields in kHistoryColumns order: id, text, uses, first_used, last_used, seq.
HistoryEntry historyEntry(const Query& query) {
    return {query.integer(0), query.text(1),    query.integer(2),
            query.integer(3), query.integer(4), query.integer(5)};
}

Favourite favourite(const Query& query) {
    return {query.integer(0), query.text(1), query.text(2), query.text(3), query.integer(4)};
}

// "20261213-2230" in local time: the user reads it beside the file's own dates.
Text localStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    // Local time formatted as year, month and day, then hour and minute.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M", &local);
    return stamp;
}

// Renames the damaged file (and a journal SQLite would otherwise play back
// into the new one) to a free name with the date; that name, or nullopt.
std::optional<Text> keepAside(const Text& path) {
    // Tries the dated name, then "-2" up to "-99", passing over names where the file or its
    // journal already exists. Gives nullopt when all are taken or the main move fails.
    const Text base = joinTexts(path, kKeptAsideMark, localStamp());
    for (int number = 1; number < 100; ++number) {
        const Text aside = number == 1 ? base : joinTexts(base, "-", std::to_string(number));
        if (isFile(aside) || isFile(joinTexts(aside, "-journal"))) {
            continue;
        }
        if (!moveFile(path, aside)) {
            return std::nullopt;
        }
        const Text journal = joinTexts(path, "-journal");
        if (isFile(journal)) {
            moveFile(journal, joinTexts(aside, "-journal"));
        }
        return aside;
    }
    return std::nullopt;
}

// A write transaction, rolled back unless committed.
// The reads between its making and its end see one state of the file, and
// take the file's lock once, not once for each statement.
class ReadTransaction {
public:
    // Begins only when the connection is in autocommit mode, so inside an open transaction it does
    // nothing and ends nothing.
    explicit ReadTransaction(sqlite3* db) : db_(db) {
        open_ = db_ != nullptr && sqlite3_get_autocommit(db_) != 0 &&
                sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ReadTransaction() {
        if (open_) {
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* db_;
    bool open_ = false;
};

class Transaction {
public:
    // IMMEDIATE takes the write lock at once, so a busy file fails here, after the busy timeout,
    // and not partway through the writes.
    explicit Transaction(sqlite3* db) : db_(db) {
        result_ = db_ == nullptr ? SQLITE_MISUSE : execute(db_, "BEGIN IMMEDIATE");
        open_ = result_ == SQLITE_OK;
    }
    ~Transaction() {
        if (open_) {
            // Anything not committed is rolled back, including a transaction whose COMMIT failed.
            execute(db_, "ROLLBACK");
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ok() const { return open_; }
    int result() const { return result_; }
    // Keeps the first failure for the store to note.
    bool fail(int result) {
        result_ = result;
        return false;
    }
    // On a failed COMMIT open_ stays set, and the destructor rolls back.
    bool commit() {
        result_ = execute(db_, "COMMIT");
        if (result_ == SQLITE_OK) {
            open_ = false;
        }
        return result_ == SQLITE_OK;
    }

private:
    sqlite3* db_;
    int result_ = SQLITE_OK;
    bool open_ = false;
};

} // namespace

// Owns the connection and the filter cache that HistoryStore reaches through database_.
struct HistoryStore::Database {
    enum class Outcome { Ready, Busy, Newer, Damaged, ReadOnlyFile, Failed };

    std::unique_ptr<sqlite3, CloseConnection> connection;
    bool broken = false; // found damaged in use: nothing more is done with it
    // The history's folded texts, read when first filtered and kept up to
    // date by this store's own changes; read anew after another program's
    // (SQLite's data version tells).
    HistoryFilter filter;
    // loadFilter reuses the filter only while it is loaded and data_version still equals
    // filterVersion.
    bool filterLoaded = false;
    std::int64_t filterVersion = 0;

    // Null once broken, so every later Query fails with SQLITE_MISUSE without touching the file.
    sqlite3* db() const { return broken ? nullptr : connection.get(); }

    // The steps run in this order: open, busy timeout, extended codes, history_contains; a
    // read-only connection stops there. A writable one then checks that the file can be written,
    // checks the schema version, refuses a version-0 file that holds tables, sets the journal
    // mode, creates the schema in a new file and reads both tables through.
    Outcome connect(const std::string& nativePath, Options options, bool readOnly) {
        sqlite3* opened = nullptr;
        const int flags =
            (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
            SQLITE_OPEN_NOMUTEX;
        int result = sqlite3_open_v2(nativePath.c_str(), &opened, flags, nullptr);
        // The handle is kept even on failure, because sqlite3_open_v2 may return one that still
        // has to be closed.
        connection.reset(opened);
        if (result != SQLITE_OK) {
            return classify(result);
        }
        // In milliseconds: how long a statement waits on another program's lock before it gives
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db(), static_cast<int>(options.busyTimeout.count()));
        sqlite3_extended_result_codes(db(), 1);
        // Registered on read-only connections too, because filterFavourites' SQL calls it.
        result = sqlite3_create_function(db(), "history_contains", 2,
                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                         nullptr, containsFunction, nullptr, nullptr);
        if (result != SQLITE_OK || readOnly) {
            return result == SQLITE_OK ? Outcome::Ready : Outcome::Failed;
        }
        if (sqlite3_db_readonly(db(), "main") != 0) {
            return Outcome::ReadOnlyFile;
        }
        std::int64_t version = 0;
        if ((result = queryInt(db(), "PRAGMA user_version", version)) != SQLITE_OK) {
            return classify(result);
        }
        if (version > kSchemaVersion) {
            return Outcome::Newer;
        }
        // user_version 0 is either a new file or a file some other program made; only one without
        // tables is taken.
        if (version == 0) {
            std::int64_t tables = 0;
            if ((result = queryInt(db(), "SELECT count(*) FROM sqlite_master", tables)) !=
                SQLITE_OK) {
                return classify(result);
            }
            if (tables != 0) {
                return Outcome::Failed; // some other program's database: left alone
            }
        }
        // A rollback journal: the folder may be on a USB stick or a share,
        // where the write-ahead log's shared memory does not work.
        if ((result = execute(db(), "PRAGMA journal_mode=DELETE")) != SQLITE_OK) {
            return classify(result);
        }
        // The schema and user_version go in one IMMEDIATE transaction, so another copy never sees
        // tables without the version.
        if (version == 0) {
            // IF NOT EXISTS: another copy of the program may have made them since the check.
            const std::string create = std::string("BEGIN IMMEDIATE;") + kSchema +
                                       "PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                                       ";COMMIT;";
            if ((result = execute(db(), create.c_str())) != SQLITE_OK) {
                execute(db(), "ROLLBACK");
                return classify(result);
            }
        }
        // Damage may lie past the header: read through both tables once.
        std::int64_t rows = 0;
        // count(*) walks each table, so damage past the first pages shows here as a damage code.
        for (const char* probe :
             {"SELECT count(*) FROM history", "SELECT count(*) FROM favourites"}) {
            if ((result = queryInt(db(), probe, rows)) != SQLITE_OK) {
                return classify(result);
            }
        }
        return Outcome::Ready;
    }

    // Reads the folded texts when they are not in memory or another
    // connection changed the file since; the failure, or SQLITE_OK.
    int loadFilter() {
        // data_version changes when another connection commits to the file; this connection's own
        // commits do not change it.
        std::int64_t version = 0;
        int result = queryInt(db(), "PRAGMA data_version", version);
        if (result != SQLITE_OK) {
            return result;
        }
        if (filterLoaded && version == filterVersion && !filter.wasteful()) {
            return SQLITE_OK;
        }
        // Cleared before reading, so a load that fails partway never counts as loaded.
        filter.clear();
        filterLoaded = false;
        // By place, so the filter keeps them in the order it scans them.
        Query all(db(), "SELECT id, seq, folded FROM history ORDER BY seq");
        while (all.step()) {
            filter.put(all.integer(0), all.integer(1), all.text(2));
        }
        if (all.result() != SQLITE_DONE) {
            filter.clear();
            return all.result();
        }
        filterLoaded = true;
        filterVersion = version;
        return SQLITE_OK;
    }

    // Busy, damaged, or anything else as Failed.
    static Outcome classify(int result) {
        return isBusy(result)     ? Outcome::Busy
               : isDamage(result) ? Outcome::Damaged
                                  : Outcome::Failed;
    }
};

// The GBK text for the window; empty when nothing needs saying.
Text HistoryStoreStatus::message() const {
    switch (reason) {
    case Reason::None:
        return {};
    case Reason::Busy:
        return kHistoryBusyMessage;
    case Reason::NewerVersion:
        return kHistoryNewerMessage;
    case Reason::DamagedKeptAside: {
        // The name after the folder's last separator: the file's own name
        // holds no byte that could be taken for one.
        const std::size_t separator = keptAside.rfind(kPathSeparator[0]);
        return historyDamagedMessage(separator == Text::npos
                                         ? std::string_view(keptAside)
                                         : std::string_view(keptAside).substr(separator + 1));
    }
    case Reason::CannotOpen:
        return kHistoryUnavailableMessage;
    }
    return {};
}

Text HistoryStore::fileName() {
    return kFileName;
}

HistoryStore::HistoryStore(std::unique_ptr<Database> database, HistoryStoreStatus status)
    : database_(std::move(database)), status_(std::move(status)) {}

HistoryStore::~HistoryStore() = default;

std::unique_ptr<HistoryStore> HistoryStore::open(std::string_view runDirectory) {
    return open(runDirectory, Options());
}

std::unique_ptr<HistoryStore> HistoryStore::open(std::string_view runDirectory, Options options) {
    using Access = HistoryStoreStatus::Access;
    using Reason = HistoryStoreStatus::Reason;
    // The store's file sits directly in the run directory.
    const Text path = joinTexts(runDirectory, kPathSeparator, kFileName);
    const auto nativePath = fileSystemName(path);
    HistoryStoreStatus status;
    // Builds a store with an empty Database, so db() is null and every call reads nothing and
    // writes nothing. The reason becomes CannotOpen unless an earlier step set one, such as
    // DamagedKeptAside.
    const auto unavailable = [&] {
        status.access = Access::Unavailable;
        if (status.reason == Reason::None) {
            status.reason = Reason::CannotOpen;
        }
        return std::unique_ptr<HistoryStore>(
            new HistoryStore(std::make_unique<Database>(), std::move(status)));
    };
    if (!nativePath || nativePath->empty()) {
        return unavailable();
    }
    status.reason = Reason::None;
    // At most two tries. The second comes only after a damaged file was put aside, so it creates a
    // new file in its place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto database = std::make_unique<Database>();
        const Database::Outcome outcome = database->connect(*nativePath, options, false);
        if (outcome == Database::Outcome::Ready) {
            status.access = Access::Writable;
            return std::unique_ptr<HistoryStore>(
                new HistoryStore(std::move(database), std::move(status)));
        }
        database.reset();
        // A file still damaged on the second try falls through to unavailable.
        if (outcome == Database::Outcome::Damaged && attempt == 0) {
            if (auto aside = keepAside(path)) {
                status.reason = Reason::DamagedKeptAside;
                status.keptAside = std::move(*aside);
                continue;
            }
            return unavailable();
        }
        if (outcome == Database::Outcome::Busy || outcome == Database::Outcome::Newer ||
            outcome == Database::Outcome::ReadOnlyFile) {
            // Shown as it is, never written: the reads wait for the file
            // as the writes would have.
            status.reason = outcome == Database::Outcome::Busy    ? Reason::Busy
                            : outcome == Database::Outcome::Newer ? Reason::NewerVersion
                                                                  : Reason::CannotOpen;
            auto reader = std::make_unique<Database>();
            // A read-only connect skips the version and schema checks, so it can open a newer
            // file. If it fails, unavailable keeps the reason just set.
            if (reader->connect(*nativePath, options, true) == Database::Outcome::Ready) {
                status.access = Access::ReadOnly;
                return std::unique_ptr<HistoryStore>(
                    new HistoryStore(std::move(reader), std::move(status)));
            }
        }
        return unavailable();
    }
    return unavailable();
}

// Only damage codes act on the store. Busy and other failures leave it as it is, so the next call
// tries again.
void HistoryStore::noteFailure(int result) const {
    if (isDamage(result)) {
        database_->broken = true;
        status_.access = HistoryStoreStatus::Access::Unavailable;
    }
}

// In one IMMEDIATE transaction: take the next seq, then look the text up by hash and whole bytes.
// An existing entry gets one more use, a new last_used and the new seq; otherwise a row is
// inserted with its folded copy. Example: with max seq 41, place is 42 and the entry becomes the
// newest.
std::optional<std::int64_t> HistoryStore::record(std::string_view text, HistoryTime when) {
    if (!writable() || text.empty()) {
        return std::nullopt;
    }
    Database& d = *database_;
    sqlite3* db = d.db();
    Transaction transaction(db);
    std::optional<std::int64_t> existing;
    std::int64_t place = 0;
    Text foldedText;
    const auto recorded = [&]() -> std::optional<std::int64_t> {
        if (!transaction.ok()) {
            return std::nullopt;
        }
        // coalesce makes an empty table start at 1.
        const int result = queryInt(db, "SELECT coalesce(max(seq), 0) + 1 FROM history", place);
        if (result != SQLITE_OK) {
            transaction.fail(result);
            return std::nullopt;
        }
        const std::int64_t hash = textHash(text);
        // The hash narrows the search through its index; comparing the text rules out a collision.
        Query find(db, "SELECT id FROM history WHERE hash = ?1 AND text = ?2");
        find.bind(1, hash).bind(2, text);
        if (find.step()) {
            existing = find.integer(0);
            Query update(db, "UPDATE history SET uses = uses + 1, last_used = ?2, seq = ?3"
                             " WHERE id = ?1");
            update.bind(1, *existing).bind(2, when).bind(3, place);
            if (!update.run()) {
                transaction.fail(update.result());
                return std::nullopt;
            }
            return existing;
        }
        if (find.result() != SQLITE_DONE) {
            transaction.fail(find.result());
            return std::nullopt;
        }
        foldedText = folded(text);
        Query insert(db, "INSERT INTO history(seq, hash, uses, first_used, last_used, folded, text)"
                         " VALUES(?1, ?2, 1, ?3, ?3, ?4, ?5)");
        insert.bind(1, place).bind(2, hash).bind(3, when).bind(4, foldedText).bind(5, text);
        if (!insert.run()) {
            transaction.fail(insert.result());
            return std::nullopt;
        }
        return sqlite3_last_insert_rowid(db);
    };
    std::optional<std::int64_t> id;
    try {
        id = recorded();
    } catch (const std::exception&) {
        id.reset(); // no memory for the folded copy of a huge text
    }
    if (id && transaction.commit()) {
        // The filter changes only after the commit, so it never holds a change that was rolled
        // back.
        if (d.filterLoaded) {
            try {
                if (existing) {
                    d.filter.setPlace(*id, place);
                } else {
                    d.filter.put(*id, place, foldedText);
                }
            } catch (const std::exception&) {
                d.filterLoaded = false; // read anew at the next filter
            }
        }
        return id;
    }
    // A failed begin, step or commit is noted; only damage codes have an effect.
    noteFailure(transaction.result());
    return std::nullopt;
}

// Gives 0 on failure, the same as an empty history.
std::int64_t HistoryStore::historyCount() const {
    std::int64_t count = 0;
    const int result = queryInt(database_->db(), "SELECT count(*) FROM history", count);
    if (result != SQLITE_OK) {
        noteFailure(result);
        return 0;
    }
    return count;
}

// Newest seq first, ties by id. Sizes are clamped to INT64_MAX because SQLite binds signed
// integers.
std::vector<HistoryEntry> HistoryStore::history(std::size_t offset, std::size_t limit) const {
    std::vector<HistoryEntry> entries;
    Query query(database_->db(), std::string("SELECT ") + kHistoryColumns +
                                     " FROM history ORDER BY seq DESC, id DESC LIMIT ?1 OFFSET ?2");
    query.bind(1, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)))
        .bind(2, static_cast<std::int64_t>(std::min<std::size_t>(offset, INT64_MAX)));
    while (query.step()) {
        entries.push_back(historyEntry(query));
    }
    noteFailure(query.result());
    return entries;
}

// Loads the filter ahead of the first keystroke; the ReadTransaction makes the version check and
// the texts one snapshot of the file.
bool HistoryStore::prepareFilter() const {
    Database& d = *database_;
    const ReadTransaction reading(d.db());
    int result = SQLITE_OK;
    try {
        result = d.loadFilter();
    } catch (const std::exception&) {
        d.filter.clear(); // no memory for the texts
        d.filterLoaded = false;
        return false;
    }
    noteFailure(result);
    return result == SQLITE_OK;
}

// True exactly when loadFilter would now reuse memory, by the same three conditions.
bool HistoryStore::filterPrepared() const {
    const Database& d = *database_;
    if (!d.filterLoaded || d.filter.wasteful()) {
        return false;
    }
    std::int64_t version = 0;
    return queryInt(d.db(), "PRAGMA data_version", version) == SQLITE_OK &&
           version == d.filterVersion;
}

std::vector<HistoryEntry> HistoryStore::filterHistory(std::string_view query,
                                                      std::size_t limit) const {
    return findHistory(query, {}, limit).entries;
}

// A blank query gives the plain history page, with the row count as total. Otherwise the folded
// query and each non-blank folded alternative go to the filter, and each id found is fetched in
// the filter's order.
HistoryStore::HistoryMatches HistoryStore::findHistory(std::string_view query,
                                                       const TextArray& alternatives,
                                                       std::size_t limit) const {
    HistoryMatches matches;
    const Text foldedQuery = folded(query);
    if (isBlankQuery(foldedQuery)) {
        matches.entries = history(0, limit);
        matches.total = static_cast<std::size_t>(std::max<std::int64_t>(historyCount(), 0));
        return matches;
    }
    TextArray foldedAlternatives;
    std::vector<std::string_view> queries{foldedQuery};
    foldedAlternatives.reserve(alternatives.size());
    for (const Text& alternative : alternatives) {
        foldedAlternatives.push_back(folded(alternative));
    }
    // Views into foldedAlternatives are taken only after it is filled, so no reallocation moves
    // their bytes.
    for (const Text& alternative : foldedAlternatives) {
        if (!isBlankQuery(alternative)) {
            queries.push_back(alternative);
        }
    }
    Database& d = *database_;
    // One snapshot covers the version check, the filter load and the row fetches.
    const ReadTransaction reading(d.db());
    int result = SQLITE_OK;
    HistoryFilter::Found found;
    try {
        result = d.loadFilter();
        if (result == SQLITE_OK) {
            found = d.filter.findAny(queries, limit);
        }
    } catch (const std::exception&) {
        d.filter.clear(); // no memory for the texts: nothing found
        d.filterLoaded = false;
        return matches;
    }
    if (result != SQLITE_OK) {
        noteFailure(result);
        return matches;
    }
    Query select(d.db(), std::string("SELECT ") + kHistoryColumns + " FROM history WHERE id = ?1");
    for (const std::int64_t id : found.ids) {
        select.bind(1, id);
        // An id with no row is skipped; any other failure throws away every result.
        if (select.step()) {
            matches.entries.push_back(historyEntry(select));
        } else if (select.result() != SQLITE_DONE) {
            noteFailure(select.result());
            return {};
        }
        select.reset();
    }
    // When the scan stopped at the limit, total is one more than the ids found.
    matches.total = found.total;
    matches.complete = found.complete;
    return matches;
}

// The row is read first and returned, so the caller can hand it to restoreHistory.
std::optional<HistoryEntry> HistoryStore::removeHistory(std::int64_t id) {
    if (!writable()) {
        return std::nullopt;
    }
    sqlite3* db = database_->db();
    Transaction transaction(db);
    std::optional<HistoryEntry> removed;
    if (transaction.ok()) {
        Query find(db, std::string("SELECT ") + kHistoryColumns + " FROM history WHERE id = ?1");
        find.bind(1, id);
        if (find.step()) {
            removed = historyEntry(find);
        } else {
            // For an unknown id this stores SQLITE_DONE, which noteFailure ignores.
            transaction.fail(find.result());
        }
    }
    if (removed) {
        Query remove(db, "DELETE FROM history WHERE id = ?1");
        remove.bind(1, id);
        if (!remove.run()) {
            transaction.fail(remove.result());
            removed.reset();
        }
    }
    if (removed && transaction.commit()) {
        // Removing from the filter directly keeps it valid without a reload.
        database_->filter.remove(id);
        return removed;
    }
    noteFailure(transaction.result());
    return std::nullopt;
}

// Puts back a removed entry, or merges it into one recorded since. Example: removed with 3 uses,
// recorded again once since: one row with 4 uses, the earlier first_used, the later last_used and
// the higher seq.
bool HistoryStore::restoreHistory(const HistoryEntry& entry) {
    if (!writable() || entry.text.empty()) {
        return false;
    }
    sqlite3* db = database_->db();
    Transaction transaction(db);
    const auto restored = [&] {
        if (!transaction.ok()) {
            return false;
        }
        const std::int64_t hash = textHash(entry.text);
        Query find(db, "SELECT id FROM history WHERE hash = ?1 AND text = ?2");
        find.bind(1, hash).bind(2, entry.text);
        if (find.step()) {
            // Recorded again since it was removed: one entry with the uses of both.
            Query merge(db, "UPDATE history SET uses = uses + ?2, first_used = min(first_used, ?3),"
                            " last_used = max(last_used, ?4), seq = max(seq, ?5) WHERE id = ?1");
            merge.bind(1, find.integer(0))
                .bind(2, entry.uses)
                .bind(3, entry.firstUsed)
                .bind(4, entry.lastUsed)
                .bind(5, entry.place);
            // A failed run stores the code and makes the lambda give false.
            return merge.run() || transaction.fail(merge.result());
        }
        if (find.result() != SQLITE_DONE) {
            return transaction.fail(find.result());
        }
        // Its own id, unless something holds it (it came from another file).
        Query taken(db, "SELECT 1 FROM history WHERE id = ?1");
        taken.bind(1, entry.id);
        const bool idTaken = taken.step();
        Query insert(db, "INSERT INTO history(id, seq, hash, uses, first_used, last_used, folded,"
                         " text) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        const Text foldedText = folded(entry.text);
        // When the id is taken or not positive, ?1 stays unbound and AUTOINCREMENT gives a new id.
        if (idTaken || entry.id <= 0) {
            // Unbound, ?1 is NULL: a new id.
        } else {
            insert.bind(1, entry.id);
        }
        insert.bind(2, entry.place)
            .bind(3, hash)
            .bind(4, std::max<std::int64_t>(entry.uses, 1))
            .bind(5, entry.firstUsed)
            .bind(6, entry.lastUsed)
            .bind(7, foldedText)
            .bind(8, entry.text);
        return insert.run() || transaction.fail(insert.result());
    };
    bool done = false;
    try {
        done = restored();
    } catch (const std::exception&) {
        done = false;
    }
    if (done && transaction.commit()) {
        database_->filterLoaded = false; // rare: read anew at the next filter
        return true;
    }
    noteFailure(transaction.result());
    return false;
}

// Nothing checks for duplicates here: the same name and text can be added twice.
std::optional<std::int64_t> HistoryStore::addFavourite(std::string_view name,
                                                       std::string_view group,
                                                       std::string_view text, HistoryTime when) {
    if (!writable() || text.empty()) {
        return std::nullopt;
    }
    sqlite3* db = database_->db();
    Transaction transaction(db);
    bool done = false;
    try {
        if (transaction.ok()) {
            const Text foldedName = folded(name);
            const Text foldedText = folded(text);
            Query insert(db, "INSERT INTO favourites(grp, name, added, folded_name, folded, text)"
                             " VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
            insert.bind(1, group)
                .bind(2, name)
                .bind(3, when)
                .bind(4, foldedName)
                .bind(5, foldedText)
                .bind(6, text);
            done = insert.run() || transaction.fail(insert.result());
        }
    } catch (const std::exception&) {
        done = false;
    }
    if (done) {
        // The rowid is read before COMMIT, while this connection's transaction is still open.
        const std::int64_t id = sqlite3_last_insert_rowid(db);
        if (transaction.commit()) {
            return id;
        }
    }
    noteFailure(transaction.result());
    return std::nullopt;
}

namespace {

// One statement that changes one favourite, in its transaction: true when it
// changed a row.
bool changeFavourite(sqlite3* db, const char* sql, std::int64_t id,
                     std::initializer_list<std::string_view> texts, int& failure) {
    // Opens its own transaction. sqlite3_changes tells whether the id existed, so an unknown id
    // gives false with failure left at SQLITE_OK.
    Transaction transaction(db);
    if (!transaction.ok()) {
        failure = transaction.result();
        return false;
    }
    Query change(db, sql);
    change.bind(1, id);
    int index = 2;
    for (const std::string_view text : texts) {
        change.bind(index++, text);
    }
    if (!change.run()) {
        failure = change.result();
        return false;
    }
    // Read before COMMIT, which is not counted as a change.
    const bool changed = sqlite3_changes(db) > 0;
    if (!transaction.commit()) {
        failure = transaction.result();
        return false;
    }
    return changed;
}

} // namespace

// Stores the folded name too, so filterFavourites finds the new name.
bool HistoryStore::renameFavourite(std::int64_t id, std::string_view name) {
    if (!writable()) {
        return false;
    }
    int failure = SQLITE_OK;
    bool changed = false;
    try {
        const Text foldedName = folded(name);
        changed = changeFavourite(database_->db(),
                                  "UPDATE favourites SET name = ?2, folded_name = ?3 WHERE id = ?1",
                                  id, {name, foldedName}, failure);
    } catch (const std::exception&) {
        changed = false;
    }
    noteFailure(failure);
    return changed;
}

// The group is stored as given; an empty group means no group.
bool HistoryStore::moveFavourite(std::int64_t id, std::string_view group) {
    if (!writable()) {
        return false;
    }
    int failure = SQLITE_OK;
    const bool changed = changeFavourite(
        database_->db(), "UPDATE favourites SET grp = ?2 WHERE id = ?1", id, {group}, failure);
    noteFailure(failure);
    return changed;
}

// An unknown id changes nothing and gives false.
bool HistoryStore::deleteFavourite(std::int64_t id) {
    if (!writable()) {
        return false;
    }
    int failure = SQLITE_OK;
    const bool changed =
        changeFavourite(database_->db(), "DELETE FROM favourites WHERE id = ?1", id, {}, failure);
    noteFailure(failure);
    return changed;
}

namespace {

// A failure ends the loop early; callers read query.result() afterwards.
std::vector<Favourite> favouritesOf(Query& query) {
    std::vector<Favourite> found;
    while (query.step()) {
        found.push_back(favourite(query));
    }
    return found;
}

} // namespace

// BLOBs sort by their bytes, so groups and names come in GBK byte order.
std::vector<Favourite> HistoryStore::favourites() const {
    Query query(database_->db(), std::string("SELECT ") + kFavouriteColumns +
                                     " FROM favourites ORDER BY grp, name, id");
    auto found = favouritesOf(query);
    noteFailure(query.result());
    return found;
}

// Only exact byte matches of group; ordered by name, then id.
std::vector<Favourite> HistoryStore::favouritesInGroup(std::string_view group) const {
    Query query(database_->db(), std::string("SELECT ") + kFavouriteColumns +
                                     " FROM favourites WHERE grp = ?1 ORDER BY name, id");
    query.bind(1, group);
    auto found = favouritesOf(query);
    noteFailure(query.result());
    return found;
}

// Builds one OR term per query over the folded name and the folded text, with ?1 the limit and ?2
// onward the queries. Example: a query and one alternative test ?2 and ?3 against both columns. A
// blank query drops the alternatives too and leaves no WHERE, giving the first limit favourites.
std::vector<Favourite> HistoryStore::filterFavourites(std::string_view query, std::size_t limit,
                                                      const TextArray& alternatives) const {
    TextArray queries{folded(query)};
    if (isBlankQuery(queries.front())) {
        queries.clear();
    } else {
        for (const Text& alternative : alternatives) {
            Text foldedAlternative = folded(alternative);
            if (!isBlankQuery(foldedAlternative)) {
                queries.push_back(std::move(foldedAlternative));
            }
        }
    }
    std::string where;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const std::string parameter = "?" + std::to_string(i + 2);
        where += where.empty() ? " WHERE " : " OR ";
        where += "history_contains(folded_name, " + parameter + ") OR history_contains(folded, " +
                 parameter + ")";
    }
    Query select(database_->db(), std::string("SELECT ") + kFavouriteColumns + " FROM favourites" +
                                      where + " ORDER BY grp, name, id LIMIT ?1");
    select.bind(1, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
    for (std::size_t i = 0; i < queries.size(); ++i) {
        select.bind(static_cast<int>(i + 2), queries[i]);
    }
    auto found = favouritesOf(select);
    noteFailure(select.result());
    return found;
}

// Distinct non-empty groups, sorted in byte order.
TextArray HistoryStore::favouriteGroups() const {
    TextArray groups;
    Query query(database_->db(),
                "SELECT DISTINCT grp FROM favourites WHERE length(grp) > 0 ORDER BY grp");
    while (query.step()) {
        groups.push_back(query.text(0));
    }
    noteFailure(query.result());
    return groups;
}

// All favourites in group and name order, each added time written as its time.
std::string HistoryStore::exportFavourites() const {
    std::vector<FavouriteRecord> records;
    for (Favourite& entry : favourites()) {
        records.push_back(
            {std::move(entry.name), std::move(entry.group), std::move(entry.text), entry.added});
    }
    return writeFavouritesJson(records);
}

// The file is read before the writable check, so a bad file reports its own error even on a
// read-only store. All records go in one transaction: any failure rolls the whole import back and
// returns no counts with the write-failed message.
FavouritesImportOutcome HistoryStore::importFavourites(std::string_view bytes, HistoryTime now) {
    FavouritesImportOutcome outcome;
    FavouritesReading reading = readFavouritesJson(bytes, now);
    if (!reading.error.empty()) {
        outcome.error = std::move(reading.error);
        return outcome;
    }
    if (!writable()) {
        outcome.error = kImportReadOnlyMessage;
        return outcome;
    }
    sqlite3* db = database_->db();
    Transaction transaction(db);
    const auto imported = [&] {
        if (!transaction.ok()) {
            return false;
        }
        Query exists(db, "SELECT 1 FROM favourites WHERE name = ?1 AND text = ?2");
        Query insert(db, "INSERT INTO favourites(grp, name, added, folded_name, folded, text)"
                         " VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        if (!exists.ok() || !insert.ok()) {
            return transaction.fail(exists.ok() ? insert.result() : exists.result());
        }
        for (const FavouriteRecord& record : reading.records) {
            exists.bind(1, record.name).bind(2, record.text);
            const bool there = exists.step();
            // A row means the name and text are already there; DONE means not. Anything else is a
            // failure.
            if (!there && exists.result() != SQLITE_DONE) {
                return transaction.fail(exists.result());
            }
            // Reset before the next record, whose bindings replace these.
            exists.reset();
            // Rows inserted earlier in this loop are seen here, so duplicates within one file are
            // skipped too.
            if (there) {
                ++outcome.skipped;
                continue;
            }
            const Text foldedName = folded(record.name);
            const Text foldedText = folded(record.text);
            insert.bind(1, record.group)
                .bind(2, record.name)
                .bind(3, record.time)
                .bind(4, foldedName)
                .bind(5, foldedText)
                .bind(6, record.text);
            if (!insert.run()) {
                return transaction.fail(insert.result());
            }
            insert.reset();
            ++outcome.added;
        }
        return true;
    };
    bool done = false;
    try {
        done = imported();
    } catch (const std::exception&) {
        done = false;
    }
    if (done && transaction.commit()) {
        return outcome;
    }
    noteFailure(transaction.result());
    // The counts are zero because the rollback undid every insert.
    return {0, 0, kImportWriteFailedMessage};
}

} // namespace dedidore
