#include "store/library_journal.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "store/tag_database.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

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

LibraryJournal::LibraryJournal(std::string_view runDirectory, LibraryBackups& backups)
    : runDirectory_(runDirectory), backups_(backups) {}

EditOutcome LibraryJournal::commit(Text label, LibraryPlace place, std::vector<FileChange> files,
                                   std::optional<RenamedItem> renamed) {
    std::erase_if(files, [](const FileChange& f) { return f.before == f.after; });
    if (files.empty()) {
        return EditOutcome::Done;
    }
    Entry entry{std::move(label), std::move(place), {}, std::move(renamed)};
    std::vector<Text> madeHere; // removed again when the operation fails
    const auto fail = [&](EditOutcome outcome) {
        // A backup that is a second name of a file not replaced after all
        // would change with it; a new file nobody else knows of goes too.
        for (const Text& made : madeHere) {
            removeFile(made);
        }
        // A failed change leaves no trace: backup folders it left empty go.
        for (const FileChange& file : files) {
            backups_.removeEmptyFolders(file.db);
        }
        return outcome;
    };
    // Backups first: no file is written before every old one is safe.
    for (const FileChange& file : files) {
        File record{databasePath(runDirectory_, file.db), file.db, std::nullopt, std::nullopt, {}};
        if (file.before && file.after) {
            record.backup = backups_.keep(file.db, record.path, *file.before);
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
        const auto target = backups_.newPath(files[i].db);
        if (!target || !moveFile(entry.files[i].path, *target)) {
            return fail(EditOutcome::WriteFailed);
        }
        entry.files[i].backup = *target;
    }
    std::vector<Text> made;
    for (const File& file : entry.files) {
        if (file.backup) {
            made.push_back(*file.backup);
        }
    }
    for (const FileChange& file : files) {
        backups_.prune(file.db, made);
    }
    entries_.push_back(std::move(entry));
    return EditOutcome::Done;
}

LibraryJournal::File* LibraryJournal::newestRecord(std::string_view path, std::size_t count) {
    for (std::size_t i = std::min(count, entries_.size()); i-- > 0;) {
        for (File& file : entries_[i].files) {
            if (file.path == path) {
                return &file;
            }
        }
    }
    return nullptr;
}

void LibraryJournal::keepRemark(std::vector<Remark>& remarks, std::string_view item,
                                std::string_view text) {
    const auto same = std::find_if(remarks.begin(), remarks.end(), [&](const Remark& remark) {
        return sameProfileName(remark.item, item);
    });
    if (same == remarks.end()) {
        remarks.push_back({Text(item), Text(text)});
    } else {
        *same = {Text(item), Text(text)};
    }
}

void LibraryJournal::remarkWritten(std::string_view path, std::string_view before,
                                   std::string_view after, std::string_view item,
                                   std::string_view remark) {
    File* record = newestRecord(path, entries_.size());
    if (record == nullptr || !record->written || *record->written != contentHash(before)) {
        return; // no step to follow, or one that another program's change already stopped
    }
    record->written = contentHash(after);
    // Picking a tag writes its remark again as it reads: that is no remark
    // typed since, and an undo of the step that brought it must take it away.
    // Once one is typed, the next keystrokes need not look.
    const bool typedBefore =
        std::any_of(record->remarks.begin(), record->remarks.end(),
                    [&](const Remark& kept) { return sameProfileName(kept.item, item); });
    if (typedBefore || profileValueView(before, kRemarksSection, item) !=
                           profileValueView(after, kRemarksSection, item)) {
        keepRemark(record->remarks, item, remark);
    }
}

Text LibraryJournal::newestLabel() const {
    return entries_.empty() ? Text() : entries_.back().label;
}

UndoOutcome LibraryJournal::undo(LibraryPlace* undone) {
    if (entries_.empty()) {
        return UndoOutcome::NothingToUndo;
    }
    const Entry& entry = entries_.back();
    // Every file is checked before any is touched: an undo restores all or nothing.
    std::vector<std::optional<Bytes>> restored;
    std::vector<Bytes> currents;
    for (const File& file : entry.files) {
        Bytes current;
        if (file.written) {
            const auto bytes = isFile(file.path) ? readFileForRewrite(file.path) : std::nullopt;
            if (!bytes || contentHash(*bytes) != *file.written) {
                entries_.pop_back();
                return UndoOutcome::ChangedSince;
            }
            current = *bytes;
        } else if (isFile(file.path) || isFolder(file.path)) {
            entries_.pop_back();
            return UndoOutcome::ChangedSince;
        }
        std::optional<Bytes> old;
        if (file.backup) {
            old = isFile(*file.backup) ? readFileForRewrite(*file.backup) : std::nullopt;
            if (!old) {
                entries_.pop_back();
                return UndoOutcome::BackupMissing;
            }
        }
        restored.push_back(std::move(old));
        currents.push_back(std::move(current));
    }

    // The remarks typed since the step come back with what it changed. Those
    // typed into a file the undo takes away (a database under the name it
    // was renamed to) go into the one it brings back (the database under its
    // old name). A tag the step renamed is back under its old name, and so
    // is the remark typed for it; a tag the step deleted is back with its
    // remark, as deleting never took that. Typed into a file that was there
    // before, a remark is written into the restored file even when the tag
    // it belongs to went with the undo (a tag that came with a merge or a
    // copy): remarks outlive their tags in a database, and this one is then
    // there again when the tag is.
    std::vector<Remark> fromTakenAway;
    for (const File& file : entry.files) {
        if (!file.backup && file.written) {
            fromTakenAway.insert(fromTakenAway.end(), file.remarks.begin(), file.remarks.end());
        }
    }
    std::vector<std::vector<Remark>> carried(entry.files.size());
    std::vector<Bytes> contents(entry.files.size());
    for (std::size_t i = 0; i < entry.files.size(); ++i) {
        const File& file = entry.files[i];
        if (!restored[i]) {
            continue;
        }
        std::vector<Remark> remarks;
        for (const Remark& remark : file.remarks) {
            keepRemark(remarks, remark.item, remark.text);
        }
        if (!file.written) {
            for (const Remark& remark : fromTakenAway) {
                keepRemark(remarks, remark.item, remark.text);
            }
        }
        if (entry.renamed) {
            for (Remark& remark : remarks) {
                if (sameProfileName(remark.item, entry.renamed->newName)) {
                    remark.item = entry.renamed->oldName;
                }
            }
        }
        std::vector<ProfileAssignment> values;
        for (const Remark& remark : remarks) {
            values.push_back({kRemarksSection, remark.item, remark.text});
        }
        // A file that takes no remark (one another program wrote in UTF-16)
        // comes back as it was.
        if (values.empty() || !withProfileValues(*restored[i], values, contents[i])) {
            contents[i] = *restored[i];
        }
        carried[i] = std::move(remarks);
    }

    for (std::size_t i = 0; i < entry.files.size(); ++i) {
        const File& file = entry.files[i];
        if (!restored[i]) {
            continue;
        }
        // The state being undone is a change of the file too: it gets its backup.
        std::optional<Text> backup;
        if (file.written && !(backup = backups_.keep(file.db, file.path, currents[i]))) {
            return UndoOutcome::WriteFailed;
        }
        if (!writeFile(file.path, contents[i])) {
            if (backup) {
                removeFile(*backup); // possibly a second name of the file kept as it is
            }
            return UndoOutcome::WriteFailed;
        }
    }
    for (std::size_t i = 0; i < entry.files.size(); ++i) {
        const File& file = entry.files[i];
        if (restored[i]) {
            continue;
        }
        // A file the change created goes into the backup folder, not away.
        const auto target = backups_.newPath(file.db);
        if (!target || !moveFile(file.path, *target)) {
            return UndoOutcome::WriteFailed;
        }
    }

    // The step before on the same file wrote what just came back, unless
    // another program changed the file in between: it now finds the file as
    // written here, and the remarks in it to write again when it is undone.
    const std::size_t older = entries_.size() - 1;
    for (std::size_t i = 0; i < entry.files.size(); ++i) {
        if (!restored[i]) {
            continue;
        }
        File* before = newestRecord(entry.files[i].path, older);
        if (before != nullptr && before->written && *before->written == contentHash(*restored[i])) {
            before->written = contentHash(contents[i]);
            for (const Remark& remark : carried[i]) {
                keepRemark(before->remarks, remark.item, remark.text);
            }
        }
    }
    if (undone != nullptr) {
        *undone = std::move(entries_.back().place);
    }
    entries_.pop_back();
    return UndoOutcome::Done;
}

} // namespace dedidore
