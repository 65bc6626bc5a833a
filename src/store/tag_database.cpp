#include "store/tag_database.h"

#include "store/database_name.h"
#include "store/english_part.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

namespace {

bool endsWithSeparator(std::string_view value) {
    // Walk by characters so the last two bytes are known to form one character.
    std::size_t pos = 0;
    std::size_t last = std::string_view::npos;
    while (pos < value.size()) {
        last = pos;
        pos += characterLength(value, pos);
    }
    return last != std::string_view::npos && value.substr(last) == kListSeparator;
}

} // namespace

Text databasePath(std::string_view runDirectory, std::string_view db) {
    return joinTexts(runDirectory, kPathSeparator, db);
}

bool createDatabase(std::string_view runDirectory, std::string_view name) {
    return writeFile(newDatabasePath(runDirectory, name), {});
}

TagDatabase::TagDatabase(std::string_view runDirectory, std::string_view db)
    : path_(databasePath(runDirectory, db)) {}

TextArray TagDatabase::readCategories() const {
    return splitText(readProfile(path_, kOtherSection, kCategoriesKey), kListSeparator);
}

TextArray TagDatabase::readTags(std::string_view category) const {
    return splitText(readProfile(path_, kTagsSection, category), kListSeparator);
}

bool TagDatabase::appendCategories(std::string_view joined) const {
    const Text old = readProfile(path_, kOtherSection, kCategoriesKey);
    return writeProfile(path_, kOtherSection, kCategoriesKey, appendedList(old, joined));
}

bool TagDatabase::appendTags(std::string_view category, std::string_view joined) const {
    const Text old = readProfile(path_, kTagsSection, category);
    return writeProfile(path_, kTagsSection, category, appendedList(old, joined));
}

bool TagDatabase::removeTag(std::string_view category, std::string_view item) const {
    const Text value = readProfile(path_, kTagsSection, category);
    return writeProfile(path_, kTagsSection, category, withoutElement(value, item));
}

Text TagDatabase::readRemark(std::string_view item) const {
    return readProfile(path_, kRemarksSection, item);
}

bool TagDatabase::writeRemark(std::string_view item, std::string_view text) const {
    return writeProfile(path_, kRemarksSection, item, text);
}

Text withoutElement(std::string_view value, std::string_view item) {
    Text kept;
    kept.reserve(value.size());
    const std::string_view separator(kListSeparator);
    std::size_t elementStart = 0;
    std::size_t pos = 0;
    while (pos < value.size()) {
        if (value.substr(pos, separator.size()) == separator) {
            const std::string_view element = value.substr(elementStart, pos - elementStart);
            if (element != item) {
                kept.append(element).append(separator);
            }
            pos += separator.size();
            elementStart = pos;
        } else {
            pos += characterLength(value, pos);
        }
    }
    kept.append(value.substr(elementStart));
    return kept;
}

Text appendedList(std::string_view old, std::string_view joined) {
    const bool needsSeparator = !old.empty() && !endsWithSeparator(old);
    return joinTexts(old, needsSeparator ? kListSeparator : "", joined, kListSeparator);
}

} // namespace dedidore
