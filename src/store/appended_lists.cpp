/*
 * Builds the assignments that write appended lists: the category list first when categories were
 * added, then each tag list that gained items, then the remarks as given. Each appended list is
 * built into newValues, and its assignment refers to that text.
 */
#include "store/appended_lists.h"

#include "store/list_value.h"
#include "store/tag_database.h"

namespace dedidore {

std::vector<ProfileAssignment> appendedValues(std::string_view categories,
                                              std::string_view addedCategories,
                                              const std::deque<AppendedList>& lists,
                                              const std::vector<ProfileAssignment>& remarks,
                                              std::vector<Text>& newValues) {
    // Reserved whole first: the values hold views into these texts.
    newValues.clear();
    // One slot for each tag list plus one for the category list, so no push_back reallocates and
    // every earlier newValues.back() stays valid.
    newValues.reserve(lists.size() + 1);
    std::vector<ProfileAssignment> values;
    values.reserve(lists.size() + 1 + remarks.size());
    if (!addedCategories.empty()) {
        newValues.push_back(appendedList(categories, addedCategories));
        values.push_back({kOtherSection, kCategoriesKey, newValues.back()});
    }
    for (const AppendedList& list : lists) {
        // A list with nothing added writes nothing, so the target's value is left as it stands.
        if (!list.added.empty()) {
            newValues.push_back(appendedList(list.old, list.added));
            values.push_back({kTagsSection, list.key, newValues.back()});
        }
    }
    values.insert(values.end(), remarks.begin(), remarks.end());
    return values;
}

} // namespace dedidore
