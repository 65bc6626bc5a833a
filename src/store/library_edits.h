// Edits of the tag library: renaming, deleting, moving, copying and merging
// categories, tags and databases, and the existing tag removal and batch
// appends. Each operation reads the files it touches, works on their content,
// keeps each old file in the backup folder and writes each file once,
// atomically; the undo journal can put the files back as long as nobody
// changed them since.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/files.h"
#include "text/text.h"

namespace dedidore {

enum class EditOutcome {
    Done,
    NameTaken,        // the list holds that name already
    NameHasSeparator, // "；" in a name, which would split it in the list
    ItemHasTwoCommas, // more than one "，" in a tag item
    NameNotStorable,  // empty, or not a profile key (isWritableKey)
    BadDatabaseName,  // not isAcceptableDatabaseName
    NotFound,         // the database, category or tag is not there
    SameList,         // a move or merge onto itself
    ReadFailed,       // a file exists but cannot be read
    BackupFailed,     // the old file could not be copied; nothing was written
    WriteFailed,      // the write failed; the file is as it was
    ChangedSince,     // the file no longer holds what was shown; nothing written
};

// What a name names, for the wording of messages.
enum class NameKind { Category, Tag, Database };

// The message a window shows for an outcome other than Done, in GBK, e.g.
// "已存在同名分类！" or "已存在相同tag！".
Text editMessage(EditOutcome outcome, NameKind kind);

// Whether name can be stored as a category (kind Category) or tag item (kind Tag).
EditOutcome checkName(std::string_view name, NameKind kind);

enum class UndoOutcome {
    Done,
    NothingToUndo,
    ChangedSince,  // a file is no longer what the program wrote; nothing restored
    BackupMissing, // the backup copy is gone or unreadable; nothing restored
    WriteFailed,
};

Text undoMessage(UndoOutcome outcome);

// Where an edit took place: what the windows show after it, and after it is
// undone.
struct LibraryPlace {
    Text db;
    Text category; // empty: the database alone
    Text tag;      // empty: no tag
};

// The hash the journal keeps of the content it wrote.
std::uint64_t contentHash(std::string_view bytes);

class LibraryEditor {
public:
    // Databases are named as listed: the file name in runDirectory, ".ini"
    // included. Backups go to runDirectory/备份/<database>/.
    explicit LibraryEditor(std::string_view runDirectory);

    const Text& runDirectory() const { return runDirectory_; }
    Text backupFolder(std::string_view db) const;

    // The number of tags of the category, for the deletion's confirmation.
    int tagCount(std::string_view db, std::string_view category) const;

    EditOutcome renameCategory(std::string_view db, std::string_view category,
                               std::string_view newName);
    // Takes every element equal to category out of the list and, unless
    // another element still names it, its tag list.
    EditOutcome deleteCategory(std::string_view db, std::string_view category);
    // Swaps the index-th element of the category list (from 0), which must
    // be category, with the one before (step -1) or after (step 1). Another
    // name there means the file changed since the list was shown: refused
    // with ChangedSince rather than moving what the user did not choose.
    EditOutcome moveCategory(std::string_view db, std::string_view category, int index, int step);

    // Renames the item in every category of the database holding it; its
    // remark follows when newItem has none.
    EditOutcome editTag(std::string_view db, std::string_view item, std::string_view newItem);
    // From one category of the database to another.
    EditOutcome moveTag(std::string_view db, std::string_view category, std::string_view item,
                        std::string_view toCategory);
    // To a category of another database, with the remark when the target has none.
    EditOutcome copyTag(std::string_view db, std::string_view item, std::string_view toDb,
                        std::string_view toCategory);

    // newName without ".ini", as the new-database window takes it.
    EditOutcome renameDatabase(std::string_view db, std::string_view newName);
    // Moves the file into the backup folder.
    EditOutcome deleteDatabase(std::string_view db);
    // Appends the categories, tags and remarks of db that toDb lacks.
    EditOutcome mergeDatabase(std::string_view db, std::string_view toDb);

    // The existing writes of the main and batch-entry windows, with a backup
    // and a journal entry.
    EditOutcome removeTag(std::string_view db, std::string_view category, std::string_view item);
    EditOutcome appendCategories(std::string_view db, std::string_view joined);
    EditOutcome appendTags(std::string_view db, std::string_view category, std::string_view joined);

    // The newest change not undone yet, e.g. "重命名分类 发型"; empty when none.
    Text undoLabel() const;
    // Puts the files of the newest change back as they were before it, and
    // tells where that change took place. A file changed since by anyone
    // else is not overwritten: the step is refused and dropped, as it can
    // never be undone safely; the journal lasts for the session, and pruning
    // may take the backups of old steps.
    UndoOutcome undo(LibraryPlace* undone = nullptr);

    // How many backups of one database are kept.
    static constexpr int kKeptBackups = 100;

private:
    // One file of an operation: its content before (none: it does not exist)
    // and after (none: it goes into the backup folder).
    struct FileState {
        Text db;
        std::optional<std::string_view> before;
        std::optional<std::string_view> after;
    };
    struct JournalFile {
        Text path;
        Text db;
        std::optional<Text> backup;           // the copy of the old file; none: it did not exist
        std::optional<std::uint64_t> written; // the hash of what was written; none: removed
    };
    struct JournalEntry {
        Text label;
        LibraryPlace place;
        std::vector<JournalFile> files;
    };

    // Backs up, writes and journals the files of one operation.
    EditOutcome commitFiles(Text label, LibraryPlace place, std::vector<FileState> files);
    EditOutcome commitFile(Text label, LibraryPlace place, FileState file);
    // A free name in the database's backup folder, the folder made if need be.
    std::optional<Text> newBackupPath(std::string_view db);
    std::optional<Text> backUp(std::string_view db, std::string_view content);
    // Takes the oldest backups of the database beyond the kept number, never
    // one of keep.
    void pruneBackups(std::string_view db, const std::vector<Text>& keep);
    Text path(std::string_view db) const;

    // Buffers as large as a database, lent to one operation and kept for the
    // next: new memory of that size costs a page fault every 4 KB, which on a
    // large database took longer than the edit itself.
    class Buffer;
    Bytes takeBuffer(std::size_t expected);
    void keepBuffer(Bytes buffer);
    static constexpr std::size_t kKeptBuffers = 5; // the most one operation uses

    Text runDirectory_;
    std::vector<JournalEntry> journal_;
    std::vector<Bytes> buffers_;
};

} // namespace dedidore
