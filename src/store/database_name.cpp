#include "store/database_name.h"

#include "text/file_search.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

bool isAcceptableDatabaseName(std::string_view name) {
    if (name == "." || name == "..") {
        return false;
    }
    // Walk by characters: the second byte of a GBK character may equal "\" or
    // "|" and is part of a Chinese character, not a separator.
    std::size_t pos = 0;
    while (pos < name.size()) {
        const std::size_t step = characterLength(name, pos);
        if (step == 1) {
            const auto byte = static_cast<unsigned char>(name[pos]);
            if (byte < 0x20 ||
                std::string_view("\\/<>:\"|?*").find(name[pos]) != std::string_view::npos) {
                return false;
            }
        }
        pos += step;
    }
    return true;
}

Text newDatabasePath(std::string_view runDirectory, std::string_view name) {
    return joinTexts(runDirectory, kPathSeparator, name, ".ini");
}

bool databaseExists(std::string_view runDirectory, std::string_view name) {
    // A search rather than an exact look-up: a folder's own comparison of
    // names decides, so a name differing only in case counts where the file
    // system ignores case.
    FileSearch search;
    const bool exists =
        !findFile(newDatabasePath(runDirectory, name), SearchFilter::Files, search).empty();
    closeSearch(search);
    return exists;
}

Text databaseTitle(std::string_view db) {
    if (db.size() > 4 && sameProfileName(db.substr(db.size() - 4), ".ini")) {
        db.remove_suffix(4);
    }
    return Text(db);
}

} // namespace dedidore
