#include "pictures/picture_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "store/image_listing.h"
#include "text/encoding.h"
#include "text/file_search.h"
#include "text/files.h"

namespace dedidore {

namespace {

// Raised whenever the tables change or the reader learns to read more from a
// picture: a file of another version is rebuilt, since its rows would be
// wrong, and unchanged pictures would never be read again to put them right.
constexpr int kSchemaVersion = 3;
// Written into a file found damaged while in use, so the next open rebuilds it.
constexpr int kDamagedVersion = -1;
// Rows per transaction: few enough commits to be cheap, and a pass that is
// stopped (or a program that is closed) keeps most of what it read.
constexpr int kBatchRows = 1000;

// Texts are GBK, so they are BLOBs: SQLite takes TEXT for UTF-8 and must never
// convert or compare them as such. The whole text goes last, so reading names
// and prompts never reaches the overflow pages of a long one.
constexpr char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS folders(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS pictures(
  id INTEGER PRIMARY KEY,
  folder INTEGER NOT NULL,
  name BLOB NOT NULL,
  size INTEGER NOT NULL,
  modified INTEGER NOT NULL,
  has_parameters INTEGER NOT NULL,
  source INTEGER NOT NULL,
  prompt BLOB NOT NULL,
  negative_prompt BLOB NOT NULL,
  fields BLOB NOT NULL,
  raw BLOB NOT NULL,
  UNIQUE(folder, name));
)";

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

bool isBusy(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isDamage(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

int prepare(sqlite3* db, const char* sql, Statement& statement) {
    sqlite3_stmt* prepared = nullptr;
    const int result =
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    statement.reset(prepared);
    return result;
}

int queryInt(sqlite3* db, const char* sql, int& value) {
    Statement statement;
    int result = prepare(db, sql, statement);
    if (result != SQLITE_OK) {
        return result;
    }
    result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW) {
        return result == SQLITE_DONE ? SQLITE_ERROR : result;
    }
    value = sqlite3_column_int(statement.get(), 0);
    return SQLITE_OK;
}

// Resets the statement on every way out, so that none keeps a read open
// between calls (which would hold back the write-ahead log's checkpoints).
class Run {
public:
    explicit Run(const Statement& statement) : statement_(statement.get()) {}
    ~Run() { sqlite3_reset(statement_); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Bound without a copy: the bytes outlive the step.
    void bind(int index, std::string_view bytes) {
        // A null pointer would bind NULL, not the empty BLOB.
        sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                            SQLITE_STATIC);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    int step() { return sqlite3_step(statement_); }

    Text text(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        const int length = sqlite3_column_bytes(statement_, column);
        return length > 0 ? Text(bytes, static_cast<std::size_t>(length)) : Text();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3_stmt* statement_;
};

// Each field as "key<tab>value<line break>", with "\", tab and line break
// written "\\", "\t" and "\n". Byte by byte, so a GBK character whose second
// byte is "\" (0x5C) is escaped like any other and comes back exactly.
void appendEscaped(Text& out, std::string_view text) {
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
}

Text encodeFields(const std::vector<std::pair<Text, Text>>& fields) {
    Text out;
    for (const auto& [key, value] : fields) {
        appendEscaped(out, key);
        out += '\t';
        appendEscaped(out, value);
        out += '\n';
    }
    return out;
}

std::vector<std::pair<Text, Text>> decodeFields(std::string_view encoded) {
    std::vector<std::pair<Text, Text>> fields;
    Text key;
    Text part;
    bool inValue = false;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '\\' && i + 1 < encoded.size()) {
            const char escaped = encoded[++i];
            part += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped;
        } else if (c == '\t' && !inValue) {
            key = std::move(part);
            part.clear();
            inValue = true;
        } else if (c == '\n') {
            fields.emplace_back(std::move(key), std::move(part));
            key.clear();
            part.clear();
            inValue = false;
        } else {
            part += c;
        }
    }
    return fields;
}

// The position of the last separator in a GBK path, stepping by characters:
// on Windows the second byte of a character may be "\".
std::size_t lastSeparator(std::string_view path) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); i += characterLength(path, i)) {
        if (path[i] == kPathSeparator[0] || path[i] == '/') {
            found = i;
        }
    }
    return found;
}

// Makes the folder and the missing ones above it.
void makeFolders(std::string_view folder) {
    if (folder.empty() || isFolder(folder)) {
        return;
    }
    const std::size_t separator = lastSeparator(folder);
    if (separator != std::string_view::npos && separator > 0) {
        makeFolders(folder.substr(0, separator));
    }
    createDirectory(folder);
}

void removeDatabaseFiles(std::string_view path) {
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        removeFile(joinTexts(path, suffix));
    }
}

// In byte order, the order the database returns its rows in, so that the two
// lists are merged in one walk. Every kind of picture a folder can be listed
// with, whichever the user lists now: the index is a cache of the folder, not
// of that choice, so a change of it lists by embedded prompts at once, with
// no wait for another pass; a picture left out costs only its reading, once.
TextArray pictureNames(std::string_view folder) {
    TextArray names = findFilesUnordered(
        joinTexts(folder, kPathSeparator, picturePattern(ListedPictures::PngJpegWebp)));
    std::sort(names.begin(), names.end());
    return names;
}

struct KnownPicture {
    std::int64_t id = 0;
    Text name;
    FileStamp stamp;
};

} // namespace

struct PictureIndex::Database {
    enum class Outcome { Ready, Rebuild, GiveUp };

    // First, so that it is closed after every statement is finalized.
    std::unique_ptr<sqlite3, CloseConnection> connection;
    Statement findFolder;
    Statement addFolder;
    Statement knownPictures;
    Statement writePicture;
    Statement forgetPicture;
    Statement folderPrompts;
    Statement pictureParameters;
    bool damaged = false;

    sqlite3* db() const { return connection.get(); }

    Outcome connect(const std::string& nativePath) {
        sqlite3* opened = nullptr;
        // No busy handler is set: a cache that another writer holds is
        // skipped, never waited for.
        int result = sqlite3_open_v2(
            nativePath.c_str(), &opened,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        connection.reset(opened);
        if (result != SQLITE_OK) {
            return failed(result);
        }
        // A write-protected file opens for reading only, and could never be brought up to date.
        if (sqlite3_db_readonly(db(), "main") != 0) {
            return Outcome::Rebuild;
        }
        int version = 0;
        if ((result = queryInt(db(), "PRAGMA user_version", version)) != SQLITE_OK) {
            return failed(result);
        }
        if (version != 0 && version != kSchemaVersion) {
            return Outcome::Rebuild;
        }
        if (version == 0) {
            int tables = 0;
            if ((result = queryInt(db(), "SELECT count(*) FROM sqlite_master", tables)) !=
                SQLITE_OK) {
                return failed(result);
            }
            if (tables != 0) {
                return Outcome::Rebuild; // some other database
            }
        }
        // Large pages for a file that is mostly written in bulk: a quarter of
        // the write calls. Only a new, empty file takes it.
        if (version == 0 && (result = execute(db(), "PRAGMA page_size=16384")) != SQLITE_OK) {
            return failed(result);
        }
        // Readers go on while a pass writes. Nothing is flushed to the disk:
        // a file that a power cut damages is found damaged and made anew, and
        // that costs no more than reading the pictures again.
        if ((result = execute(db(), "PRAGMA journal_mode=WAL")) != SQLITE_OK ||
            (result = execute(db(), "PRAGMA synchronous=OFF")) != SQLITE_OK ||
            (result = execute(db(), "PRAGMA cache_size=-1024")) != SQLITE_OK) {
            return failed(result);
        }
        if (version == 0) {
            // IF NOT EXISTS: another program may have made them since the check.
            const std::string create = std::string("BEGIN IMMEDIATE;") + kSchema +
                                       "PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                                       ";COMMIT;";
            if ((result = execute(db(), create.c_str())) != SQLITE_OK) {
                execute(db(), "ROLLBACK");
                return failed(result);
            }
        }
        const std::pair<Statement*, const char*> statements[] = {
            {&findFolder, "SELECT id FROM folders WHERE path = ?1"},
            {&addFolder, "INSERT INTO folders(path) VALUES(?1)"},
            {&knownPictures,
             "SELECT id, name, size, modified FROM pictures WHERE folder = ?1 ORDER BY name"},
            {&writePicture,
             "INSERT OR REPLACE INTO pictures(folder, name, size, modified, has_parameters, "
             "source, prompt, negative_prompt, fields, raw) "
             "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"},
            {&forgetPicture, "DELETE FROM pictures WHERE id = ?1"},
            {&folderPrompts,
             "SELECT name, prompt FROM pictures "
             "WHERE folder = (SELECT id FROM folders WHERE path = ?1) AND length(prompt) > 0"},
            {&pictureParameters,
             "SELECT has_parameters, source, prompt, negative_prompt, fields, raw FROM pictures "
             "WHERE folder = (SELECT id FROM folders WHERE path = ?1) AND name = ?2"},
        };
        for (const auto& [statement, sql] : statements) {
            if ((result = prepare(db(), sql, *statement)) != SQLITE_OK) {
                return failed(result); // tables not as this version makes them
            }
        }
        return Outcome::Ready;
    }

    static Outcome failed(int result) {
        // Deleting a file that another program is writing would throw its
        // work away under it.
        return isBusy(result) ? Outcome::GiveUp : Outcome::Rebuild;
    }

    // A damaged file is marked so that the next open rebuilds it; until then
    // this connection does nothing more with it.
    void noteFailure(int result) {
        if (isDamage(result) && !damaged) {
            damaged = true;
            execute(db(), "ROLLBACK");
            execute(db(), ("PRAGMA user_version=" + std::to_string(kDamagedVersion)).c_str());
        }
    }

    int folderId(std::string_view folder, std::int64_t& id) {
        Run run(findFolder);
        run.bind(1, folder);
        const int result = run.step();
        id = result == SQLITE_ROW ? run.integer(0) : 0;
        return result == SQLITE_ROW || result == SQLITE_DONE ? SQLITE_OK : result;
    }

    int known(std::int64_t folder, std::vector<KnownPicture>& pictures) {
        Run run(knownPictures);
        run.bind(1, folder);
        int result;
        while ((result = run.step()) == SQLITE_ROW) {
            pictures.push_back({run.integer(0),
                                run.text(1),
                                {static_cast<std::uint64_t>(run.integer(2)), run.integer(3)}});
        }
        return result == SQLITE_DONE ? SQLITE_OK : result;
    }
};

namespace {

// The writes of one pass, in transactions of kBatchRows rows begun at the
// first write: a pass that finds nothing new takes no write lock at all.
class Batch {
public:
    explicit Batch(sqlite3* db) : db_(db) {}
    ~Batch() {
        if (open_) {
            execute(db_, "ROLLBACK");
        }
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    int begin() {
        if (open_) {
            return SQLITE_OK;
        }
        const int result = execute(db_, "BEGIN IMMEDIATE");
        open_ = result == SQLITE_OK;
        return result;
    }

    int written() { return ++rows_ % kBatchRows == 0 ? commit() : SQLITE_OK; }

    int commit() {
        if (!open_) {
            return SQLITE_OK;
        }
        const int result = execute(db_, "COMMIT");
        if (result == SQLITE_OK) {
            open_ = false;
        }
        return result;
    }

private:
    sqlite3* db_;
    bool open_ = false;
    int rows_ = 0;
};

// Threads that read pictures at once, each every kReaders-th of the listing.
constexpr std::size_t kReaders = 2;

using Listed = std::vector<std::pair<const Text*, const KnownPicture*>>;

// What was read of one listed picture that is new, changed or gone, as the
// row stores it. The texts are one block, made and freed in one piece: the
// writing thread frees what the reading one made, and many small pieces
// freed across threads cost more than reading the files.
struct Reading {
    std::size_t listed = 0; // its place in the listing
    bool gone = false;
    bool hasParameters = false;
    GenerationParameters::Source source = GenerationParameters::Source::WebUi;
    FileStamp stamp;
    Text texts;            // prompt, negative prompt, fields, raw
    std::size_t ends[4]{}; // where each ends in texts

    void setParameters(const GenerationParameters& parameters) {
        hasParameters = true;
        source = parameters.source;
        const Text fields = encodeFields(parameters.fields);
        texts.reserve(parameters.prompt.size() + parameters.negativePrompt.size() + fields.size() +
                      parameters.raw.size());
        std::size_t part = 0;
        for (const std::string_view text :
             {std::string_view(parameters.prompt), std::string_view(parameters.negativePrompt),
              std::string_view(fields), std::string_view(parameters.raw)}) {
            texts += text;
            ends[part++] = texts.size();
        }
    }
    // Part 0 to 3 of texts.
    std::string_view text(std::size_t part) const {
        const std::size_t start = part == 0 ? 0 : ends[part - 1];
        return std::string_view(texts).substr(start, ends[part] - start);
    }
};

// Batches of readings from the reading threads to the writing one. It holds a
// few batches at most, so a slow writer holds the readers back rather than
// letting the readings fill the memory.
class ReadingQueue {
public:
    explicit ReadingQueue(std::size_t readers) : readers_(readers) {}

    // False once the writer has given up: the reader stops.
    bool push(std::vector<Reading>&& batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return abandoned_ || batches_.size() < kMaxBatches; });
        if (abandoned_) {
            return false;
        }
        batches_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }
    // A reader has read everything it was given, or has stopped.
    void finish() {
        const std::lock_guard lock(mutex_);
        if (--readers_ == 0) {
            changed_.notify_all();
        }
    }
    // False when every reader finished and every batch was taken.
    bool pop(std::vector<Reading>& batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return readers_ == 0 || !batches_.empty(); });
        if (batches_.empty()) {
            return false;
        }
        batch = std::move(batches_.front());
        batches_.pop_front();
        changed_.notify_all();
        return true;
    }
    // The writer takes nothing more (it failed, or it is done).
    void abandon() {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }

private:
    static constexpr std::size_t kMaxBatches = 16;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Reading>> batches_;
    std::size_t readers_; // those that have not finished
    bool abandoned_ = false;
};

// A reading thread, over every kReaders-th picture from first: the
// parameters of each that is new or whose stamp changed; a known picture
// that is gone is reported as such.
void readPictures(OpenedFolder& folder, const Listed& listed, std::size_t first,
                  const std::function<bool()>& stopped, ReadingQueue& queue) {
    constexpr std::size_t kBatch = 64;
    std::vector<Reading> batch;
    for (std::size_t i = first; i < listed.size(); i += kReaders) {
        if (stopped()) {
            break;
        }
        const KnownPicture* picture = listed[i].second;
        const Text& name = *listed[i].first;
        // A known picture is opened only when its stamp changed.
        if (picture != nullptr && folder.fileStamp(name) == picture->stamp) {
            continue;
        }
        Reading reading;
        reading.listed = i;
        // The stamp is taken as the file is opened, before reading: a file
        // written meanwhile reads as changed next time.
        if (const std::unique_ptr<OpenedFile> file = folder.openFile(name)) {
            reading.stamp = file->stamp();
            if (const auto parameters = readGenerationParameters(*file)) {
                reading.setParameters(*parameters);
            }
        } else if (const std::optional<FileStamp> stamp = folder.fileStamp(name)) {
            // There but not to be read (a pipe, or no permission): known
            // without parameters, so that it is not tried again until it changes.
            reading.stamp = *stamp;
        } else if (picture != nullptr) {
            reading.gone = true;
        } else {
            continue;
        }
        batch.push_back(std::move(reading));
        if (batch.size() == kBatch) {
            if (!queue.push(std::move(batch))) {
                break;
            }
            batch.clear();
        }
    }
    if (!batch.empty()) {
        queue.push(std::move(batch));
    }
    queue.finish();
}

} // namespace

PictureIndex::PictureIndex(std::unique_ptr<Database> database) : database_(std::move(database)) {}

PictureIndex::~PictureIndex() = default;

std::unique_ptr<PictureIndex> PictureIndex::open(std::string_view databasePath) {
    const auto nativePath = fileSystemName(databasePath);
    if (!nativePath || nativePath->empty()) {
        return nullptr;
    }
    const std::size_t separator = lastSeparator(databasePath);
    if (separator != std::string_view::npos && separator > 0) {
        makeFolders(databasePath.substr(0, separator));
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto database = std::make_unique<Database>();
        const Database::Outcome outcome = database->connect(*nativePath);
        if (outcome == Database::Outcome::Ready) {
            return std::unique_ptr<PictureIndex>(new PictureIndex(std::move(database)));
        }
        database.reset();
        if (outcome == Database::Outcome::GiveUp) {
            return nullptr;
        }
        if (attempt == 0) {
            removeDatabaseFiles(databasePath);
        }
    }
    return nullptr;
}

bool PictureIndex::refreshFolder(std::string_view folder,
                                 const std::function<bool()>& stopRequested) {
    const std::function<bool()> stopped = [&] {
        return stopRequested && stopRequested();
    };
    Database& d = *database_;
    if (d.damaged || !isFolder(folder)) {
        return false;
    }
    const TextArray names = pictureNames(folder);
    if (stopped()) {
        return false; // listing a large folder takes a moment of its own
    }

    std::int64_t folderId = 0;
    std::vector<KnownPicture> known;
    int result = d.folderId(folder, folderId);
    if (result == SQLITE_OK && folderId != 0) {
        result = d.known(folderId, known);
    }
    if (result != SQLITE_OK) {
        d.noteFailure(result);
        return false;
    }

    bool changed = false;
    Batch batch(d.db());
    const auto forget = [&](std::int64_t id) {
        int outcome = batch.begin();
        if (outcome == SQLITE_OK) {
            Run run(d.forgetPicture);
            run.bind(1, id);
            const int stepped = run.step();
            outcome = stepped == SQLITE_DONE ? batch.written() : stepped;
        }
        changed = changed || outcome == SQLITE_OK;
        return outcome;
    };
    const auto write = [&](std::string_view name, const Reading& reading) {
        int outcome = batch.begin();
        if (outcome == SQLITE_OK && folderId == 0) {
            Run run(d.addFolder);
            run.bind(1, folder);
            const int stepped = run.step();
            outcome = stepped == SQLITE_DONE ? SQLITE_OK : stepped;
            folderId = sqlite3_last_insert_rowid(d.db());
        }
        if (outcome != SQLITE_OK) {
            return outcome;
        }
        Run run(d.writePicture);
        run.bind(1, folderId);
        run.bind(2, name);
        run.bind(3, static_cast<std::int64_t>(reading.stamp.size));
        run.bind(4, reading.stamp.modified);
        run.bind(5, std::int64_t{reading.hasParameters});
        // By its number: reordering the enum needs kSchemaVersion raised.
        run.bind(6, static_cast<std::int64_t>(reading.source));
        for (int part = 0; part < 4; ++part) {
            run.bind(7 + part, reading.text(static_cast<std::size_t>(part)));
        }
        const int stepped = run.step();
        outcome = stepped == SQLITE_DONE ? batch.written() : stepped;
        changed = changed || outcome == SQLITE_OK;
        return outcome;
    };

    // Files gone are known before any is read: forget them first, so that a
    // pass stopped while reading drops them too. A folder emptied of many
    // pictures has many to forget, so the stop is asked here as well.
    Listed listed;
    listed.reserve(names.size());
    auto row = known.begin();
    const auto forgetUpTo = [&](const Text* name) {
        for (; row != known.end() && (name == nullptr || row->name < *name); ++row) {
            if (result == SQLITE_OK && !stopped()) {
                result = forget(row->id);
            }
        }
    };
    for (const Text& name : names) {
        forgetUpTo(&name);
        const bool isKnown = row != known.end() && row->name == name;
        listed.emplace_back(&name, isKnown ? &*row : nullptr);
        if (isKnown) {
            ++row;
        }
    }
    forgetUpTo(nullptr);

    // Threads read the pictures while this one writes what they read: most
    // of either is time in the system, opening files and writing pages.
    const std::unique_ptr<OpenedFolder> opened = result == SQLITE_OK ? openFolder(folder) : nullptr;
    ReadingQueue queue(opened ? kReaders : 0);
    std::vector<std::thread> readers;
    for (std::size_t first = 0; opened && first < kReaders; ++first) {
        try {
            readers.emplace_back(
                [&, first] { readPictures(*opened, listed, first, stopped, queue); });
        } catch (const std::system_error&) {
            // No thread to be had: its share waits for the next pass, as the
            // share of a stopped pass does.
            queue.finish();
        }
    }
    // Stopped, the writer leaves what is queued: those pictures are read
    // again by the next pass.
    std::vector<Reading> readings;
    while (result == SQLITE_OK && !stopped() && queue.pop(readings)) {
        for (const Reading& reading : readings) {
            const auto& [name, picture] = listed[reading.listed];
            if (reading.gone) {
                result = forget(picture->id); // gone since the listing
            } else {
                result = write(*name, reading);
            }
            if (result != SQLITE_OK) {
                break;
            }
        }
    }
    queue.abandon();
    for (std::thread& reader : readers) {
        reader.join();
    }
    if (result == SQLITE_OK) {
        result = batch.commit();
    }
    if (result != SQLITE_OK) {
        d.noteFailure(result);
    }
    return changed;
}

std::unordered_map<Text, Text> PictureIndex::prompts(std::string_view folder) const {
    Database& d = *database_;
    std::unordered_map<Text, Text> prompts;
    if (d.damaged) {
        return prompts;
    }
    Run run(d.folderPrompts);
    run.bind(1, folder);
    int result;
    while ((result = run.step()) == SQLITE_ROW) {
        prompts.emplace(run.text(0), run.text(1));
    }
    if (result != SQLITE_DONE) {
        d.noteFailure(result);
        return {};
    }
    return prompts;
}

std::optional<GenerationParameters> PictureIndex::parameters(std::string_view folder,
                                                             std::string_view name) const {
    Database& d = *database_;
    if (d.damaged) {
        return std::nullopt;
    }
    Run run(d.pictureParameters);
    run.bind(1, folder);
    run.bind(2, name);
    const int result = run.step();
    if (result != SQLITE_ROW) {
        if (result != SQLITE_DONE) {
            d.noteFailure(result);
        }
        return std::nullopt;
    }
    const std::int64_t source = run.integer(1);
    if (run.integer(0) == 0 || source < 0 ||
        source > static_cast<int>(GenerationParameters::Source::TensorArt)) {
        return std::nullopt;
    }
    GenerationParameters parameters;
    parameters.source = static_cast<GenerationParameters::Source>(source);
    parameters.prompt = run.text(2);
    parameters.negativePrompt = run.text(3);
    parameters.fields = decodeFields(run.text(4));
    parameters.raw = run.text(5);
    return parameters;
}

} // namespace dedidore
