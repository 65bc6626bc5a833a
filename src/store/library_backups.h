// The backups of database files: before the library's writer replaces or
// removes a database, the old file is kept in runDirectory/备份/<database>/,
// under a name numbered in the order the backups are made, and the oldest
// beyond the kept number go.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace dedidore {

class LibraryBackups {
public:
    explicit LibraryBackups(std::string_view runDirectory);

    // How many backups of one database are kept.
    static constexpr int kKept = 100;

    // runDirectory/备份, which holds a folder for each database.
    Text root() const;
    Text folder(std::string_view db) const;

    // A free name in the database's folder, the folders made if need be.
    std::optional<Text> newPath(std::string_view db);
    // Keeps the file at path, whose content is content, as a new backup of
    // the database, and tells where.
    std::optional<Text> keep(std::string_view db, std::string_view path, std::string_view content);
    // Takes the oldest backups of the database beyond the kept number, never
    // one of spared.
    void prune(std::string_view db, const std::vector<Text>& spared);
    // Removes the database's folder and the root when a failed change left
    // them empty.
    void removeEmptyFolders(std::string_view db);

private:
    Text runDirectory_;
};

} // namespace dedidore
