/*
 * checkName applies the naming rules in a fixed order and returns the first one broken. Database
 * names take their own test instead. The two batch helpers walk a "；"-separated batch with
 * forEachElement and run checkName on each entry, keeping only the NameNotStorable outcome.
 */
#include "store/name_check.h"

#include "store/database_name.h"
#include "store/english_part.h"
#include "store/list_value.h"
#include "text/profile.h"

namespace dedidore {

namespace {

// Counts matches that do not overlap, stepping a whole character past a miss so the pattern is
// matched only where a character starts; "a，b，c" with "，" gives 2.
std::size_t countOf(std::string_view text, std::string_view pattern) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.substr(pos, pattern.size()) == pattern) {
            ++count;
            pos += pattern.size();
        } else {
            pos += characterLength(text, pos);
        }
    }
    return count;
}

bool isUnstorable(std::string_view entry, NameKind kind) {
    return checkName(entry, kind) == EditOutcome::NameNotStorable;
}

} // namespace

EditOutcome checkName(std::string_view name, NameKind kind) {
    if (kind == NameKind::Database) {
        if (name.empty()) {
            return EditOutcome::NameEmpty;
        }
        return isAcceptableDatabaseName(name) ? EditOutcome::Done : EditOutcome::BadDatabaseName;
    }
    if (profileName(name).empty()) {
        return EditOutcome::NameEmpty;
    }
    if (findText(name, kListSeparator) >= 0) {
        return EditOutcome::NameHasSeparator;
    }
    // Before the commas: a batch refuses this one alone and must see it in a
    // tag with two "，" too.
    if (!isWritableKey(name)) {
        return EditOutcome::NameNotStorable;
    }
    // A single "，" is allowed, so only a second one fails.
    if (kind == NameKind::Tag && countOf(name, kItemSeparator) > 1) {
        return EditOutcome::ItemHasTwoCommas;
    }
    return EditOutcome::Done;
}

TextArray unstorableEntries(std::string_view entries, NameKind kind) {
    TextArray refused;
    // The terminated flag is ignored, so an unterminated last entry is checked too; an empty last
    // one is never visited.
    forEachElement(entries, [&](std::string_view entry, bool) {
        if (isUnstorable(entry, kind)) {
            refused.emplace_back(entry);
        }
        return true;
    });
    return refused;
}

bool holdsUnstorableEntry(std::string_view entries, NameKind kind) {
    bool found = false;
    forEachElement(entries, [&](std::string_view entry, bool) {
        // Stops at the first unstorable entry, so found ends true only when the walk stopped on
        // one.
        found = isUnstorable(entry, kind);
        return !found;
    });
    return found;
}

} // namespace dedidore
