/*
 * Reads one database file through the profile functions, with its path fixed at construction; list
 * values are split into elements by listElements, and a remark comes back as stored.
 */
#include "store/tag_database.h"

#include "store/list_value.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

Text databasePath(std::string_view runDirectory, std::string_view db) {
    return joinTexts(runDirectory, kPathSeparator, db);
}

TagDatabase::TagDatabase(std::string_view runDirectory, std::string_view db)
    : path_(databasePath(runDirectory, db)) {}

TextArray TagDatabase::readCategories() const {
    return listElements(readProfile(path_, kOtherSection, kCategoriesKey));
}

TextArray TagDatabase::readTags(std::string_view category) const {
    return listElements(readProfile(path_, kTagsSection, category));
}

Text TagDatabase::readRemark(std::string_view item) const {
    return readProfile(path_, kRemarksSection, item);
}

std::optional<std::string> TagDatabase::readContent() const {
    // The existence test comes first so that a missing file gives nullopt.
    if (!isFile(path_)) {
        return std::nullopt;
    }
    return readFileForRewrite(path_);
}

} // namespace dedidore
