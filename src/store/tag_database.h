// A tag database: one profile file in the program folder holding the
// category list, each category's tag list and the remarks of tag items.
#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

// The sections and keys of a database file.
inline constexpr char kOtherSection[] = "\xC6\xE4\xCB\xFB";                  // 其他
inline constexpr char kCategoriesKey[] = "\xCB\xF9\xD3\xD0\xB7\xD6\xC0\xE0"; // 所有分类
inline constexpr char kTagsSection[] = "tag\xBC\xAF";                        // tag集
inline constexpr char kRemarksSection[] = "\xB1\xB8\xD7\xA2";                // 备注

// Path of the database listed as db (its file name, extension included).
Text databasePath(std::string_view runDirectory, std::string_view db);

// Creates the empty database file name + ".ini".
bool createDatabase(std::string_view runDirectory, std::string_view name);

class TagDatabase {
public:
    TagDatabase(std::string_view runDirectory, std::string_view db);

    const Text& path() const { return path_; }

    TextArray readCategories() const;
    TextArray readTags(std::string_view category) const;

    // joined: new elements with "；" between them and none at the end.
    bool appendCategories(std::string_view joined) const;
    bool appendTags(std::string_view category, std::string_view joined) const;

    // Removes every element equal to item, byte for byte.
    bool removeTag(std::string_view category, std::string_view item) const;

    Text readRemark(std::string_view item) const;
    bool writeRemark(std::string_view item, std::string_view text) const;

private:
    Text path_;
};

// The list value with every element equal to item removed; a last element
// without its "；" is never removed.
Text withoutElement(std::string_view value, std::string_view item);

// old + joined + "；", with the missing "；" of a cut or hand-edited old value
// put back first so its last element is not merged with the first new one.
Text appendedList(std::string_view old, std::string_view joined);

} // namespace dedidore
