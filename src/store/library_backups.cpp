#include "store/library_backups.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "store/database_name.h"
#include "text/file_search.h"
#include "text/files.h"

namespace dedidore {

namespace {

constexpr char kBackupFolder[] = "\xB1\xB8\xB7\xDD"; // 备份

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

LibraryBackups::LibraryBackups(std::string_view runDirectory) : runDirectory_(runDirectory) {}

Text LibraryBackups::root() const {
    return joinTexts(runDirectory_, kPathSeparator, kBackupFolder);
}

Text LibraryBackups::folder(std::string_view db) const {
    return joinTexts(root(), kPathSeparator, backupFolderName(databaseTitle(db)));
}

std::optional<Text> LibraryBackups::newPath(std::string_view db) {
    const Text databaseFolder = folder(db);
    createDirectory(root());
    createDirectory(databaseFolder);
    if (!isFolder(databaseFolder)) {
        return std::nullopt;
    }
    std::uint64_t next = 1;
    for (const BackupFile& backup : backupsIn(databaseFolder)) {
        if (backup.number) {
            next = std::max(next, *backup.number + 1);
        }
    }
    // Another copy of the program may take a number at the same moment.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Text file = joinTexts(databaseFolder, kPathSeparator, backupName(next + attempt));
        if (!isFile(file) && !isFolder(file)) {
            return file;
        }
    }
    return std::nullopt;
}

std::optional<Text> LibraryBackups::keep(std::string_view db, std::string_view path,
                                         std::string_view content) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        auto backup = newPath(db);
        if (!backup) {
            return std::nullopt;
        }
        // A second name for the file costs no copy: the write that follows
        // replaces the file by a new one and leaves the old under that name.
        // Should another program have written the file since it was read, the
        // backup holds that version, which is then what the change replaces.
        if (linkFile(path, *backup)) {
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

void LibraryBackups::prune(std::string_view db, const std::vector<Text>& spared) {
    const Text databaseFolder = folder(db);
    const std::vector<BackupFile> backups = backupsIn(databaseFolder);
    if (backups.size() <= static_cast<std::size_t>(kKept)) {
        return;
    }
    std::size_t excess = backups.size() - static_cast<std::size_t>(kKept);
    for (const BackupFile& backup : backups) {
        if (excess == 0) {
            break;
        }
        const Text file = joinTexts(databaseFolder, kPathSeparator, backup.name);
        // The copy an edit has just made is the only way back from it.
        if (std::find(spared.begin(), spared.end(), file) == spared.end()) {
            removeFile(file);
            --excess;
        }
    }
}

void LibraryBackups::removeEmptyFolders(std::string_view db) {
    removeEmptyFolder(folder(db));
    removeEmptyFolder(root());
}

} // namespace dedidore
