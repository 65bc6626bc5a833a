// The imports of other tools' files: a new database made from a collection,
// or a collection merged into a database.
#include <deque>
#include <optional>
#include <vector>

#include "store/appended_lists.h"
#include "store/database_content.h"
#include "store/database_name.h"
#include "store/english_part.h"
#include "store/library_edits.h"
#include "store/list_value.h"
#include "store/name_check.h"
#include "store/tag_database.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

namespace {

// A tag list the import appends to.

// Whether text can be one element of a list: a "；" would split it. The
// reader mends such names; one that slips through is passed over rather
// than stored as two.
bool isListElement(std::string_view text) {
    return !text.empty() && text.find(kListSeparator) == std::string_view::npos;
}

// Whether the section holds a remark, not merely an empty line, for item.
bool hasNonEmptyRemark(const ProfileSection& remarks, std::string_view item) {
    const auto remark = remarks.value(item);
    return remark && !remark->empty();
}

// The target's content with the collection's categories, items and remarks
// it lacks appended, as a merge of two databases appends them, into result
// in one pass: a tag list of 140 000 items set one at a time rewrote the
// growing file each time.
bool withCollection(std::string_view target, const TagCollection& collection, Bytes& result) {
    const ProfileSection toTags(target, kTagsSection);
    const ProfileSection toRemarks(target, kRemarksSection);
    const std::string_view toCategories = valueIn(target, kOtherSection, kCategoriesKey);
    ProfileNameSet categoryNames;
    forEachElement(toCategories, [&](std::string_view category, bool) {
        if (!category.empty()) {
            categoryNames.insert(profileName(category));
        }
        return true;
    });
    ProfileNameSet remarked; // the items given a remark here, each once
    Text addedCategories;
    std::deque<AppendedList> lists; // in place: their tables hold views
    ProfileNameSet listNames;       // lists[i].key at index i
    std::vector<ProfileAssignment> remarks;
    std::size_t bytes = 0;
    for (const CollectedCategory& category : collection) {
        if (checkName(category.name, NameKind::Category) != EditOutcome::Done) {
            continue;
        }
        if (categoryNames.insert(profileName(category.name)).second) {
            addedCategories.append(addedCategories.empty() ? "" : kListSeparator)
                .append(category.name);
        }
        const auto [at, added] = listNames.insert(profileName(category.name));
        if (added) {
            AppendedList& list = lists.emplace_back();
            list.key = category.name;
            list.old = toTags.value(category.name).value_or(std::string_view());
            forEachElement(list.old, [&](std::string_view item, bool) {
                if (!item.empty()) {
                    list.held.insert(profileName(item));
                }
                return true;
            });
        }
        AppendedList& list = lists[at];
        for (const Text& item : category.items) {
            if (isListElement(item) && list.held.insert(profileName(item)).second) {
                list.added.append(list.added.empty() ? "" : kListSeparator).append(item);
            }
        }
        for (const auto& [item, remark] : category.remarks) {
            // The target's own remark is never replaced; an item given one
            // in two categories keeps the first.
            if (!remark.empty() && isWritableKey(item) && !hasNonEmptyRemark(toRemarks, item) &&
                remarked.insert(profileName(item)).second) {
                remarks.push_back({kRemarksSection, item, remark});
                bytes += item.size() + remark.size() + 2;
            }
        }
    }

    std::vector<Text> newValues;
    const std::vector<ProfileAssignment> values =
        appendedValues(toCategories, addedCategories, lists, remarks, newValues);
    for (const Text& value : newValues) {
        bytes += value.size();
    }
    result.reserve(target.size() + bytes + 64 * values.size());
    return withProfileValues(target, values, result);
}

} // namespace

EditOutcome LibraryEditor::importDatabase(std::string_view name, const TagCollection& collection) {
    if (const EditOutcome named = checkName(name, NameKind::Database); named != EditOutcome::Done) {
        return named;
    }
    if (databaseExists(runDirectory_, name)) {
        return EditOutcome::NameTaken;
    }
    const Text db = joinTexts(name, ".ini");
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!withCollection({}, collection, content.bytes)) {
        return EditOutcome::WriteFailed;
    }
    return journal_.commit(stepLabel(EditStep::ImportDatabase, db), {db, {}, {}},
                           {{db, std::nullopt, content.bytes}});
}

EditOutcome LibraryEditor::importInto(std::string_view db, const TagCollection& collection,
                                      std::optional<std::uint64_t> seen) {
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer target(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(db), target.bytes, outcome)) {
        return outcome;
    }
    if (seen && contentHash(target.bytes) != *seen) {
        return EditOutcome::ChangedSince;
    }
    LentBuffer merged(buffers_, BufferPool::kWholeFile);
    if (!withCollection(target.bytes, collection, merged.bytes)) {
        return EditOutcome::WriteFailed;
    }
    return journal_.commit(stepLabel(EditStep::ImportDatabase, db), {Text(db), {}, {}},
                           {{Text(db), target.bytes, merged.bytes}});
}

std::optional<std::uint64_t> LibraryEditor::databaseHash(std::string_view db) const {
    const Text file = path(db);
    const std::optional<Bytes> content = readFileForRewrite(file);
    if (!content || !isFile(file)) {
        return std::nullopt;
    }
    return contentHash(*content);
}

} // namespace dedidore
