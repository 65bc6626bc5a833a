// A database file's content as the library's writer reads and changes it.
#pragma once

#include <string_view>

#include "store/library_outcomes.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

// The database's content into content; false with outcome set to NotFound
// when it is missing, ReadFailed when it cannot be read.
bool loadDatabase(std::string_view path, Bytes& content, EditOutcome& outcome);

// The value as a view into the content, for a value that is only looked at;
// empty when absent or under a key no value can be stored under.
std::string_view valueIn(std::string_view content, std::string_view section, std::string_view key);

// A change that sets the value.
ProfileChange setValue(std::string_view section, std::string_view key, std::string_view value);

} // namespace dedidore
