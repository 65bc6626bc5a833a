// What merging a database and importing a collection both write: lists the
// target lacks elements of, appended to.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "text/profile.h"
#include "text/text.h"

namespace dedidore {

struct AppendedList {
    std::string_view key; // the category as the source spells it
    std::string_view old; // the target's list
    ProfileNameSet held;  // the names of its items
    Text added;           // the items appended, joined
};

// The values to write: the category list, then the tag lists, then the
// remarks, the order in which sections the target lacks are added at its
// end. The values' texts are kept in newValues, which must outlive them.
std::vector<ProfileAssignment> appendedValues(std::string_view categories,
                                              std::string_view addedCategories,
                                              const std::deque<AppendedList>& lists,
                                              const std::vector<ProfileAssignment>& remarks,
                                              std::vector<Text>& newValues);

} // namespace dedidore
