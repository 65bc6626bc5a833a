// What the library's writer answers: the outcome of an edit or of an undo,
// and the place an edit took place.
#pragma once

#include "text/text.h"

namespace dedidore {

enum class EditOutcome {
    Done,
    NameEmpty,        // nothing a key or a file could be named by
    NameTaken,        // the list holds that name already, or the database exists
    NameHasSeparator, // "；" in a name, which would split it in the list
    ItemHasTwoCommas, // more than one "，" in a tag item
    NameNotStorable,  // not a profile key (isWritableKey)
    BadDatabaseName,  // not isAcceptableDatabaseName
    NotFound,         // the database, category or tag is not there
    SameList,         // a move or merge onto itself
    ReadFailed,       // a file exists but cannot be read
    BackupFailed,     // the old file could not be copied; nothing was written
    WriteFailed,      // the write failed; the file is as it was
    ChangedSince,     // the file no longer holds what was shown; nothing written
};

// What a name names, for its rules and the wording of messages.
enum class NameKind { Category, Tag, Database };

enum class UndoOutcome {
    Done,
    NothingToUndo,
    ChangedSince,  // a file is no longer what the program wrote; nothing restored
    BackupMissing, // the backup copy is gone or unreadable; nothing restored
    WriteFailed,
};

// Where an edit took place: what the windows show after it, and after it is
// undone.
struct LibraryPlace {
    Text db;
    Text category; // empty: the database alone
    Text tag;      // empty: no tag
};

} // namespace dedidore
