// The one writer of the tag library: every change of a database file goes
// through it. Renaming, deleting, moving, copying and merging categories,
// tags and databases, removing a tag, the batch appends, new databases and
// remarks. Each edit reads the files it touches, works on their content,
// keeps each old file in the backup folder and writes each file once,
// atomically; the undo journal can put the files back as long as nobody
// changed them since.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "store/library_backups.h"
#include "store/library_buffers.h"
#include "store/library_journal.h"
#include "store/library_messages.h"
#include "store/library_outcomes.h"
#include "store/name_check.h"
#include "store/tag_collection.h"
#include "text/text.h"

namespace dedidore {

class LibraryEditor {
public:
    // Databases are named as listed: the file name in runDirectory, ".ini"
    // included. Backups go to runDirectory/备份/<database>/.
    explicit LibraryEditor(std::string_view runDirectory);
    LibraryEditor(const LibraryEditor&) = delete;
    LibraryEditor& operator=(const LibraryEditor&) = delete;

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

    // The writes of the main and batch-entry windows, with a backup and a
    // journal entry. joined: the new elements with "；" between them and none
    // at the end, stored as they are, empty ones and duplicates included;
    // refused with NameNotStorable when one cannot be a key, and tags with
    // NameEmpty when the category is empty as a key.
    EditOutcome removeTag(std::string_view db, std::string_view category, std::string_view item);
    EditOutcome appendCategories(std::string_view db, std::string_view joined);
    EditOutcome appendTags(std::string_view db, std::string_view category, std::string_view joined);

    // The empty database name + ".ini": the name as typed, checked by
    // checkName (NameEmpty, BadDatabaseName) and refused with NameTaken when
    // a file of that name exists by the file system's own comparison. No
    // undo step: there is nothing in it to lose.
    EditOutcome createDatabase(std::string_view name);

    // A file of another tool brought in (see store/tag_collection.h), one
    // undo step each, written in one pass however many items it holds.
    // importDatabase: a new database of that name (without ".ini"), named as
    // createDatabase names it and refused as it refuses. importInto: appends
    // the categories, tags and remarks db lacks, as mergeDatabase does;
    // seen is the contentHash of db's file when the import was chosen, and a
    // file that holds anything else by now is refused with ChangedSince, as
    // the import was previewed against what it held then. Categories and
    // items that cannot be list elements are passed over.
    EditOutcome importDatabase(std::string_view name, const TagCollection& collection);
    EditOutcome importInto(std::string_view db, const TagCollection& collection,
                           std::optional<std::uint64_t> seen = std::nullopt);
    // The contentHash of the database's file as it is now; none when it
    // cannot be read.
    std::optional<std::uint64_t> databaseHash(std::string_view db) const;

    // Stores the remark of item: one read and one atomic write of the file,
    // as it runs for every keystroke in the remark box. No undo step and no
    // backup; the journal follows it (see LibraryJournal::remarkWritten).
    EditOutcome writeRemark(std::string_view db, std::string_view item, std::string_view remark);

    // The newest change not undone yet, e.g. "重命名分类 发型"; empty when none.
    Text undoLabel() const;
    // Puts the files of the newest change back as they were before it, with
    // the remarks typed since, and tells where that change took place. A file
    // changed since by anyone else is not overwritten: the step is refused
    // and dropped, as it can never be undone safely; the journal lasts for
    // the session, and pruning may take the backups of old steps.
    UndoOutcome undo(LibraryPlace* undone = nullptr);

    // How many backups of one database are kept.
    static constexpr int kKeptBackups = LibraryBackups::kKept;

private:
    Text path(std::string_view db) const;

    Text runDirectory_;
    LibraryBackups backups_;
    LibraryJournal journal_;
    BufferPool buffers_;
};

} // namespace dedidore
