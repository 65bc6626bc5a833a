/*
 * Helpers over a database's bytes: loadDatabase reports through outcome why a file could not be
 * had, valueIn looks a value up without copying it, and setValue builds the change that writes
 * one.
 */
#include "store/database_content.h"

namespace dedidore {

bool loadDatabase(std::string_view path, Bytes& content, EditOutcome& outcome) {
    if (!isFile(path)) {
        outcome = EditOutcome::NotFound;
        return false;
    }
    if (!readFileForRewrite(path, content)) {
        outcome = EditOutcome::ReadFailed;
        return false;
    }
    return true;
}

std::string_view valueIn(std::string_view content, std::string_view section, std::string_view key) {
    // A key no value can be stored under is answered as absent before any look-up.
    if (!isWritableKey(key)) {
        return {};
    }
    return profileValueView(content, section, key).value_or(std::string_view());
}

ProfileChange setValue(std::string_view section, std::string_view key, std::string_view value) {
    return {ProfileChange::Kind::Set, Text(section), Text(key), Text(value)};
}

} // namespace dedidore
