// The backups of database files and the undo journal over them.
#include "store/library_edits.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "store/database_name.h"
#include "store/tag_database.h"
#include "text/file_search.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

namespace {

constexpr char kBackupFolder[] = "\xB1\xB8\xB7\xDD"; // 备份
constexpr char kNothingToUndo[] = "\xC3\xBB\xD3\xD0\xBF\xC9\xB3\xB7\xCF\xFA\xB5\xC4\xB2\xD9\xD7\xF7"
                                  "\xA3\xA1"; // 没有可撤销的操作！
constexpr char kChangedSince[] =
    "\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xD4\xDA\xB4\xCB\xBA\xF3\xD2\xD1\xB1\xBB\xD0\xDE\xB8"
    "\xC4\xA3\xAC\xCE\xDE\xB7\xA8\xB3\xB7\xCF\xFA\xA3\xA1"; // 数据库文件在此后已被修改，无法撤销！
constexpr char kBackupMissing[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD\xB1\xB8\xB7\xDD\xCE\xC4\xBC\xFE\xA3\xAC\xCE\xDE\xB7\xA8\xB3\xB7\xCF"
    "\xFA\xA3\xA1"; // 找不到备份文件，无法撤销！
constexpr char kUndoWriteFailed[] =
    "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xA3\xAC\xCE\xB4\xD7"
    "\xF6\xC8\xCE\xBA\xCE\xD0\xDE\xB8\xC4\xA3\xA1"; // 无法写入数据库文件，未做任何修改！

// Backups are numbered in the order they are made, and pruned by that
// number: a clock that goes back (another time zone, the end of summer
// time, a fast clock put right) must never make the newest look oldest. The
// number comes first so that the names sort by it; the UTC time after it is
// for a person looking into the folder.
constexpr std::size_t kNumberDigits = 8;
constexpr std::size_t kMostNumberDigits = 18; // more would not fit the counter

Text backupName(std::uint64_t number) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    const bool known = gmtime_s(&utc, &now) == 0;
#else
    const bool known = gmtime_r(&now, &utc) != nullptr;
#endif
    char time[32] = "00000000-000000";
    if (known) {
        std::strftime(time, sizeof time, "%Y%m%d-%H%M%S", &utc);
    }
    char name[64] = {};
    std::snprintf(name, sizeof name, "%0*llu-%sZ.ini", static_cast<int>(kNumberDigits),
                  static_cast<unsigned long long>(number), time);
    return name;
}

bool isDigits(std::string_view text, std::size_t count) {
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A file the program named as a backup: numbered ("00000012-20261213-054512Z.ini"),
// or by the local time of an older version ("20261213-054512-976-00.ini"),
// which has no number and is older than every numbered one.
struct BackupFile {
    Text name;
    std::optional<std::uint64_t> number;
    std::int64_t modified = 0;
};

std::optional<BackupFile> asBackup(std::string_view name) {
    if (!name.ends_with(".ini")) {
        return std::nullopt;
    }
    const std::string_view stem = name.substr(0, name.size() - 4);
    const std::size_t dash = stem.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view first = stem.substr(0, dash);
    const std::string_view rest = stem.substr(dash + 1);
    if (rest.size() == 16 && isDigits(rest.substr(0, 8), 8) && rest[8] == '-' &&
        isDigits(rest.substr(9, 6), 6) && rest[15] == 'Z' && first.size() >= kNumberDigits &&
        isDigits(first, std::min(first.size(), kMostNumberDigits))) {
        std::uint64_t number = 0;
        for (const char c : first) {
            number = number * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return BackupFile{Text(name), number, 0};
    }
    if (isDigits(first, 8) && rest.size() == 13 && isDigits(rest.substr(0, 6), 6) &&
        rest[6] == '-' && isDigits(rest.substr(7, 3), 3) && rest[10] == '-' &&
        isDigits(rest.substr(11, 2), 2)) {
        return BackupFile{Text(name), std::nullopt, 0};
    }
    return std::nullopt;
}

// The program's backups in the folder, oldest first.
std::vector<BackupFile> backupsIn(std::string_view folder) {
    std::vector<BackupFile> found;
    for (const Text& name : findFilesUnordered(joinTexts(folder, kPathSeparator, "*.ini"))) {
        if (auto backup = asBackup(name)) {
            if (!backup->number) {
                const auto stamp = fileStamp(joinTexts(folder, kPathSeparator, name));
                backup->modified = stamp ? stamp->modified : 0;
            }
            found.push_back(std::move(*backup));
        }
    }
    std::sort(found.begin(), found.end(), [](const BackupFile& a, const BackupFile& b) {
        if (a.number.has_value() != b.number.has_value()) {
            return !a.number.has_value();
        }
        if (a.number != b.number) {
            return a.number < b.number;
        }
        if (a.modified != b.modified) {
            return a.modified < b.modified;
        }
        return compareText(a.name, b.name) < 0;
    });
    return found;
}

} // namespace

Text undoMessage(UndoOutcome outcome) {
    switch (outcome) {
    case UndoOutcome::Done:
        return {};
    case UndoOutcome::NothingToUndo:
        return kNothingToUndo;
    case UndoOutcome::ChangedSince:
        return kChangedSince;
    case UndoOutcome::BackupMissing:
        return kBackupMissing;
    case UndoOutcome::WriteFailed:
        return kUndoWriteFailed;
    }
    return {};
}

std::uint64_t contentHash(std::string_view bytes) {
    // Enough to tell a file changed by hand from the one written, at a
    // fraction of the write's cost: four lanes of eight bytes, each its own
    // chain of multiplications so that the processor runs them side by side,
    // then eight bytes a step, then the rest.
    constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ull;
    const auto mix = [](std::uint64_t hash, std::uint64_t word) {
        hash = (hash ^ word) * kPrime;
        return hash ^ (hash >> 29);
    };
    const auto take = [&bytes] {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data(), sizeof word);
        bytes.remove_prefix(sizeof word);
        return word;
    };
    std::uint64_t hash = 14695981039346656037ull ^ bytes.size();
    if (bytes.size() >= 4 * sizeof(std::uint64_t)) {
        std::uint64_t lanes[4] = {hash, hash + kPrime, hash + 2 * kPrime, hash + 3 * kPrime};
        while (bytes.size() >= 4 * sizeof(std::uint64_t)) {
            for (std::uint64_t& lane : lanes) {
                lane = mix(lane, take());
            }
        }
        for (const std::uint64_t lane : lanes) {
            hash = mix(hash, lane);
        }
    }
    while (bytes.size() >= sizeof(std::uint64_t)) {
        hash = mix(hash, take());
    }
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

LibraryEditor::LibraryEditor(std::string_view runDirectory) : runDirectory_(runDirectory) {}

Text LibraryEditor::path(std::string_view db) const {
    return databasePath(runDirectory_, db);
}

Text LibraryEditor::backupFolder(std::string_view db) const {
    return joinTexts(runDirectory_, kPathSeparator, kBackupFolder, kPathSeparator,
                     backupFolderName(databaseTitle(db)));
}

std::optional<Text> LibraryEditor::newBackupPath(std::string_view db) {
    const Text folder = backupFolder(db);
    createDirectory(joinTexts(runDirectory_, kPathSeparator, kBackupFolder));
    createDirectory(folder);
    if (!isFolder(folder)) {
        return std::nullopt;
    }
    std::uint64_t next = 1;
    for (const BackupFile& backup : backupsIn(folder)) {
        if (backup.number) {
            next = std::max(next, *backup.number + 1);
        }
    }
    // Another copy of the program may take a number at the same moment.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Text file = joinTexts(folder, kPathSeparator, backupName(next + attempt));
        if (!isFile(file) && !isFolder(file)) {
            return file;
        }
    }
    return std::nullopt;
}

std::optional<Text> LibraryEditor::backUp(std::string_view db, std::string_view content) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        auto backup = newBackupPath(db);
        if (!backup) {
            return std::nullopt;
        }
        // A second name for the file costs no copy: the write that follows
        // replaces the file by a new one and leaves the old under that name.
        // Should another program have written the file since it was read, the
        // backup holds that version, which is then what the change replaces.
        if (linkFile(path(db), *backup)) {
            return backup;
        }
        if (isFile(*backup)) {
            continue; // another copy of the program took the name first
        }
        if (!writeFile(*backup, content)) {
            return std::nullopt;
        }
        return backup;
    }
    return std::nullopt;
}

void LibraryEditor::pruneBackups(std::string_view db, const std::vector<Text>& keep) {
    const Text folder = backupFolder(db);
    const std::vector<BackupFile> backups = backupsIn(folder);
    if (backups.size() <= static_cast<std::size_t>(kKeptBackups)) {
        return;
    }
    std::size_t excess = backups.size() - static_cast<std::size_t>(kKeptBackups);
    for (const BackupFile& backup : backups) {
        if (excess == 0) {
            break;
        }
        const Text file = joinTexts(folder, kPathSeparator, backup.name);
        // The copy an edit has just made is the only way back from it.
        if (std::find(keep.begin(), keep.end(), file) == keep.end()) {
            removeFile(file);
            --excess;
        }
    }
}

EditOutcome LibraryEditor::commitFile(Text label, LibraryPlace place, FileState file) {
    return commitFiles(std::move(label), std::move(place), {std::move(file)});
}

EditOutcome LibraryEditor::commitFiles(Text label, LibraryPlace place,
                                       std::vector<FileState> files) {
    std::erase_if(files, [](const FileState& f) { return f.before == f.after; });
    if (files.empty()) {
        return EditOutcome::Done;
    }
    JournalEntry entry{std::move(label), std::move(place), {}};
    std::vector<Text> madeHere; // removed again when the operation fails
    const auto fail = [&](EditOutcome outcome) {
        // A backup that is a second name of a file not replaced after all
        // would change with it; a new file nobody else knows of goes too.
        for (const Text& made : madeHere) {
            removeFile(made);
        }
        // A failed change leaves no trace: backup folders it left empty go.
        for (const FileState& file : files) {
            removeEmptyFolder(backupFolder(file.db));
        }
        removeEmptyFolder(joinTexts(runDirectory_, kPathSeparator, kBackupFolder));
        return outcome;
    };
    // Backups first: no file is written before every old one is safe.
    for (const FileState& file : files) {
        JournalFile record{path(file.db), file.db, std::nullopt, std::nullopt};
        if (file.before && file.after) {
            record.backup = backUp(file.db, *file.before);
            if (!record.backup) {
                return fail(EditOutcome::BackupFailed);
            }
            madeHere.push_back(*record.backup);
        }
        entry.files.push_back(std::move(record));
    }
    // Writes before removals: a rename that fails to write leaves the old file.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].after) {
            continue;
        }
        // Hashed first, while the content is still in the processor's cache.
        const std::uint64_t written = contentHash(*files[i].after);
        if (!writeFile(entry.files[i].path, *files[i].after)) {
            return fail(EditOutcome::WriteFailed);
        }
        if (!files[i].before) {
            madeHere.push_back(entry.files[i].path);
        }
        entry.files[i].written = written;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].after) {
            continue;
        }
        // Deleting is moving into the backup folder: the file is its own backup.
        const auto target = newBackupPath(files[i].db);
        if (!target || !moveFile(entry.files[i].path, *target)) {
            return fail(EditOutcome::WriteFailed);
        }
        entry.files[i].backup = *target;
    }
    std::vector<Text> made;
    for (const JournalFile& file : entry.files) {
        if (file.backup) {
            made.push_back(*file.backup);
        }
    }
    for (const FileState& file : files) {
        pruneBackups(file.db, made);
    }
    journal_.push_back(std::move(entry));
    return EditOutcome::Done;
}

Text LibraryEditor::undoLabel() const {
    return journal_.empty() ? Text() : journal_.back().label;
}

UndoOutcome LibraryEditor::undo(LibraryPlace* undone) {
    if (journal_.empty()) {
        return UndoOutcome::NothingToUndo;
    }
    const JournalEntry& entry = journal_.back();
    // Every file is checked before any is touched: an undo restores all or nothing.
    std::vector<std::optional<Bytes>> restored;
    std::vector<Bytes> currents;
    for (const JournalFile& file : entry.files) {
        Bytes current;
        if (file.written) {
            const auto bytes = isFile(file.path) ? readFileForRewrite(file.path) : std::nullopt;
            if (!bytes || contentHash(*bytes) != *file.written) {
                journal_.pop_back();
                return UndoOutcome::ChangedSince;
            }
            current = *bytes;
        } else if (isFile(file.path) || isFolder(file.path)) {
            journal_.pop_back();
            return UndoOutcome::ChangedSince;
        }
        std::optional<Bytes> old;
        if (file.backup) {
            old = isFile(*file.backup) ? readFileForRewrite(*file.backup) : std::nullopt;
            if (!old) {
                journal_.pop_back();
                return UndoOutcome::BackupMissing;
            }
        }
        restored.push_back(std::move(old));
        currents.push_back(std::move(current));
    }
    for (std::size_t i = 0; i < entry.files.size(); ++i) {
        const JournalFile& file = entry.files[i];
        if (!restored[i]) {
            continue;
        }
        // The state being undone is a change of the file too: it gets its backup.
        std::optional<Text> backup;
        if (file.written && !(backup = backUp(file.db, currents[i]))) {
            return UndoOutcome::WriteFailed;
        }
        if (!writeFile(file.path, *restored[i])) {
            if (backup) {
                removeFile(*backup); // possibly a second name of the file kept as it is
            }
            return UndoOutcome::WriteFailed;
        }
    }
    for (std::size_t i = 0; i < entry.files.size(); ++i) {
        const JournalFile& file = entry.files[i];
        if (restored[i]) {
            continue;
        }
        // A file the change created goes into the backup folder, not away.
        const auto target = newBackupPath(file.db);
        if (!target || !moveFile(file.path, *target)) {
            return UndoOutcome::WriteFailed;
        }
    }
    if (undone != nullptr) {
        *undone = std::move(journal_.back().place);
    }
    journal_.pop_back();
    return UndoOutcome::Done;
}

} // namespace dedidore
