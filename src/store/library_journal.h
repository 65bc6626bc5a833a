// The undo journal of the library's writer. A step backs up, writes and
// records the files of one edit; undo puts the newest step's files back as
// long as nobody changed them since, which a hash of what was written tells.
// Remarks are written between the steps, a keystroke at a time, and are no
// steps: the journal follows them, so that a remark typed after an edit
// neither makes that edit "changed since" nor is lost when it is undone.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/library_backups.h"
#include "store/library_outcomes.h"
#include "text/files.h"
#include "text/text.h"

namespace dedidore {

// The hash the journal keeps of the content it wrote.
std::uint64_t contentHash(std::string_view bytes);

// One file of an edit: its content before (none: it does not exist) and
// after (none: it goes into the backup folder).
struct FileChange {
    Text db;
    std::optional<std::string_view> before;
    std::optional<std::string_view> after;
};

// A tag item an edit renamed, remark and all: a remark typed for it under its
// new name goes back to the old name with it when the edit is undone.
struct RenamedItem {
    Text oldName;
    Text newName;
};

class LibraryJournal {
public:
    // Databases are named as listed; backups keeps their old files.
    LibraryJournal(std::string_view runDirectory, LibraryBackups& backups);

    // Backs up every file that exists and changes, then writes the new ones
    // and removes the others, and records the step. Files whose content stays
    // are left alone; an edit that changes nothing is no step. On a failure
    // nothing is changed and nothing recorded.
    EditOutcome commit(Text label, LibraryPlace place, std::vector<FileChange> files,
                       std::optional<RenamedItem> renamed = std::nullopt);

    // A remark was written into the file at path, which held before and now
    // holds after. When the newest step on that file wrote before (or a
    // remark written since did), its hash follows, and a remark that reads
    // otherwise than before is kept to be written again into what an undo
    // restores.
    void remarkWritten(std::string_view path, std::string_view before, std::string_view after,
                       std::string_view item, std::string_view remark);

    // The newest step not undone yet; empty when none.
    Text newestLabel() const;

    // Puts the files of the newest step back as they were before it, with
    // the remarks typed since written into them again, and tells where that
    // step took place. A file changed since by anyone else is not
    // overwritten: the step is refused and dropped, as it can never be undone
    // safely.
    UndoOutcome undo(LibraryPlace* undone);

private:
    struct Remark {
        Text item;
        Text text;
    };
    struct File {
        Text path;
        Text db;
        std::optional<Text> backup;           // the copy of the old file; none: it did not exist
        std::optional<std::uint64_t> written; // the hash of its content now; none: removed
        std::vector<Remark> remarks;          // typed since the step, the newest for each item
    };
    struct Entry {
        Text label;
        LibraryPlace place;
        std::vector<File> files;
        std::optional<RenamedItem> renamed;
    };

    // The record of the newest of the first count steps that touched path.
    File* newestRecord(std::string_view path, std::size_t count);
    static void keepRemark(std::vector<Remark>& remarks, std::string_view item,
                           std::string_view text);

    Text runDirectory_;
    LibraryBackups& backups_;
    std::vector<Entry> entries_;
};

} // namespace dedidore
