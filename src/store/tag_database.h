// A tag database: one profile file in the program folder holding the
// category list, each category's tag list and the remarks of tag items. Read
// here; every change goes through the library's writer (LibraryEditor).
#pragma once

#include <optional>
#include <string>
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

class TagDatabase {
public:
    TagDatabase(std::string_view runDirectory, std::string_view db);

    const Text& path() const { return path_; }

    TextArray readCategories() const;
    TextArray readTags(std::string_view category) const;
    Text readRemark(std::string_view item) const;
    // The whole file as stored, for an export; nullopt when it is missing
    // or cannot be read.
    std::optional<std::string> readContent() const;

private:
    Text path_;
};

} // namespace dedidore
