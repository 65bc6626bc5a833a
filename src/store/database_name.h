// The name a user gives a new database, and the file it becomes.
#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

// Whether name can be a database file name in the program folder: no path
// separator, not "." or "..", none of < > : " | ? * and no control byte.
// Everything else, blanks included, is used as typed.
bool isAcceptableDatabaseName(std::string_view name);

// The file a database of this name is created as: name + ".ini" in the
// program folder.
Text newDatabasePath(std::string_view runDirectory, std::string_view name);

// Whether a file (not a folder) of that name exists already, by the file
// system's own comparison of names.
bool databaseExists(std::string_view runDirectory, std::string_view name);

// A listed database file's name as a user gives it: without its ".ini" (in
// any case).
Text databaseTitle(std::string_view db);

// The name of a database's folder under the backup folder: the title itself
// when that is a plain folder name on every system, so that existing backup
// folders stay where they are. A title that is empty, ends in "." or a blank
// (which Windows drops from a folder's name, "." and ".." included), or
// names a device on Windows (CON, PRN, AUX, NUL, COM0-9, LPT0-9, with or
// without an extension) becomes "%" and the title with its "%" and its
// trailing dots and blanks written as %XX; so does a title that already
// reads as such a form, which keeps the folders of distinct databases
// distinct, with or without regard to case.
Text backupFolderName(std::string_view title);

} // namespace dedidore
