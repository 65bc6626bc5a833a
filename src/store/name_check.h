// The one check of the names a user gives: categories and tag items, which
// are list elements and profile keys, and databases, which are file names.
// The menus, the batch-entry window and the new-database window all ask it;
// each words the outcome in its own message.
#pragma once

#include <string_view>

#include "store/library_outcomes.h"
#include "text/text.h"

namespace dedidore {

// The first rule the name breaks, Done when none:
// - Category and Tag: NameEmpty when it is empty as a key (blanks and control
//   bytes only), NameHasSeparator for a "；", NameNotStorable when it cannot be
//   a profile key (isWritableKey: "[" or ";" first, "=" anywhere, half a
//   character at the end), and for a tag ItemHasTwoCommas for more than one
//   "，".
// - Database (the name without ".ini"): NameEmpty when it is empty, blanks
//   being a name; BadDatabaseName when it is not isAcceptableDatabaseName.
// Whether a database of that name exists is the writer's to tell.
EditOutcome checkName(std::string_view name, NameKind kind);

// The entries of a batch ("；" between them) that checkName finds
// NameNotStorable. A batch stores what its preview shows: an empty entry or
// a tag with two "，" is stored as it is, but a name that cannot be a key
// would hide other entries or be lost.
TextArray unstorableEntries(std::string_view entries, NameKind kind);
// Whether there is such an entry, without making the list.
bool holdsUnstorableEntry(std::string_view entries, NameKind kind);

} // namespace dedidore
