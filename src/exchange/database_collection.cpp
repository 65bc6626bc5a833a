// A database file's categories, items and remarks as an export takes them,
// read as the database's own reader reads them.
#include "exchange/tag_exchange.h"
#include "store/list_value.h"
#include "store/tag_database.h"
#include "text/profile.h"

namespace dedidore {

TagCollection collectionOfDatabase(std::string_view databaseBytes) {
    TagCollection categories;
    const std::optional<std::string_view> names =
        profileValueView(databaseBytes, kOtherSection, kCategoriesKey);
    if (!names) {
        return categories;
    }
    // Thousands of tags and remarks: each section is read once.
    const ProfileSection tags(databaseBytes, kTagsSection);
    const ProfileSection remarks(databaseBytes, kRemarksSection);
    for (Text& name : listElements(*names)) {
        CollectedCategory category;
        category.items = listElements(isWritableKey(name) ? tags.value(name).value_or("") : "");
        for (const Text& item : category.items) {
            if (!isWritableKey(item)) {
                continue;
            }
            const std::optional<std::string_view> remark = remarks.value(item);
            if (remark && !remark->empty()) {
                category.remarks.emplace_back(item, Text(*remark));
            }
        }
        category.name = std::move(name);
        categories.push_back(std::move(category));
    }
    return categories;
}

} // namespace dedidore
