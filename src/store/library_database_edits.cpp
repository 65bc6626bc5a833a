// The edits of whole databases: renaming, deleting, merging and creating.
#include <deque>
#include <optional>
#include <vector>

#include "store/appended_lists.h"
#include "store/database_content.h"
#include "store/database_name.h"
#include "store/library_edits.h"
#include "store/list_value.h"
#include "store/tag_database.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

EditOutcome LibraryEditor::renameDatabase(std::string_view db, std::string_view newName) {
    if (const EditOutcome named = checkName(newName, NameKind::Database);
        named != EditOutcome::Done) {
        return named;
    }
    const Text newDb = joinTexts(newName, ".ini");
    if (newDb == db) {
        return EditOutcome::Done;
    }
    if (databaseExists(runDirectory_, newName)) {
        return EditOutcome::NameTaken;
    }
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(db), content.bytes, outcome)) {
        return outcome;
    }
    return journal_.commit(
        stepLabel(EditStep::RenameDatabase, db), {Text(db), {}, {}},
        {{newDb, std::nullopt, content.bytes}, {Text(db), content.bytes, std::nullopt}});
}

EditOutcome LibraryEditor::deleteDatabase(std::string_view db) {
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(db), content.bytes, outcome)) {
        return outcome;
    }
    return journal_.commit(stepLabel(EditStep::DeleteDatabase, db), {Text(db), {}, {}},
                           {{Text(db), content.bytes, std::nullopt}});
}

namespace {

// Whether the section holds a remark, not merely an empty line, for item.
bool hasRemark(const ProfileSection& remarks, std::string_view item) {
    const auto remark = remarks.value(item);
    return remark && !remark->empty();
}

// A target tag list a merge appends to.

} // namespace

EditOutcome LibraryEditor::mergeDatabase(std::string_view db, std::string_view toDb) {
    if (db == toDb) {
        return EditOutcome::SameList;
    }
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer source(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(db), source.bytes, outcome)) {
        return outcome;
    }
    LentBuffer target(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(toDb), target.bytes, outcome)) {
        return outcome;
    }
    // Each file is read once, its lists and remarks looked up in tables, and
    // the target's content is written once with every change: a change at a
    // time rescanned the growing file for every tag.
    const ProfileSection fromTags(source.bytes, kTagsSection);
    const ProfileSection fromRemarks(source.bytes, kRemarksSection);
    const ProfileSection toTags(target.bytes, kTagsSection);
    const ProfileSection toRemarks(target.bytes, kRemarksSection);
    const std::string_view toCategories = valueIn(target.bytes, kOtherSection, kCategoriesKey);
    // Names as the lists' readers compare them (sameProfileName).
    ProfileNameSet categoryNames;
    forEachElement(toCategories, [&](std::string_view category, bool) {
        if (!category.empty()) {
            categoryNames.insert(profileName(category));
        }
        return true;
    });

    const std::vector<ListElement> fromCategories =
        elementsOf(valueIn(source.bytes, kOtherSection, kCategoriesKey));
    Text addedCategories;
    std::deque<AppendedList> lists; // in place: their tables hold views
    ProfileNameSet listNames;       // lists[i].key at index i
    std::vector<ProfileAssignment> remarks;
    remarks.reserve(fromRemarks.entries().size());
    for (const ListElement& category : fromCategories) {
        if (category.text.empty()) {
            continue;
        }
        if (categoryNames.insert(profileName(category.text)).second) {
            addedCategories.append(addedCategories.empty() ? "" : kListSeparator)
                .append(category.text);
        }
        if (!isWritableKey(category.text)) {
            continue; // no tag list can be stored under that name
        }
        const auto [at, added] = listNames.insert(profileName(category.text));
        if (added) {
            AppendedList& list = lists.emplace_back();
            list.key = category.text;
            list.old = toTags.value(category.text).value_or(std::string_view());
            forEachElement(list.old, [&](std::string_view item, bool) {
                if (!item.empty()) {
                    list.held.insert(profileName(item));
                }
                return true;
            });
        }
        AppendedList& list = lists[at];
        const std::string_view items = fromTags.value(category.text).value_or(std::string_view());
        list.added.reserve(list.added.size() + items.size());
        forEachElement(items, [&](std::string_view item, bool) {
            if (item.empty()) {
                return true;
            }
            if (list.held.insert(profileName(item)).second) {
                list.added.append(list.added.empty() ? "" : kListSeparator).append(item);
            }
            // A remark the target lacks comes along whether or not it
            // held the tag; its own is never replaced. A tag in two
            // categories gives its remark twice, written once.
            const auto remark = isWritableKey(item) ? fromRemarks.value(item) : std::nullopt;
            if (remark && !remark->empty() && !hasRemark(toRemarks, item)) {
                remarks.push_back({kRemarksSection, item, *remark});
            }
            return true;
        });
    }

    std::vector<Text> newValues;
    const std::vector<ProfileAssignment> values =
        appendedValues(toCategories, addedCategories, lists, remarks, newValues);
    LentBuffer merged(buffers_, target.bytes.size() + source.bytes.size());
    if (!withProfileValues(target.bytes, values, merged.bytes)) {
        return EditOutcome::WriteFailed;
    }
    return journal_.commit(stepLabel(EditStep::MergeDatabase, joinTexts(db, " -> ", toDb)),
                           {Text(toDb), {}, {}}, {{Text(toDb), target.bytes, merged.bytes}});
}

EditOutcome LibraryEditor::createDatabase(std::string_view name) {
    if (const EditOutcome named = checkName(name, NameKind::Database); named != EditOutcome::Done) {
        return named;
    }
    if (databaseExists(runDirectory_, name)) {
        return EditOutcome::NameTaken;
    }
    // Written as every file is, through a temporary one: a failure leaves
    // nothing behind, and a folder of that name stays as it is.
    return writeFile(newDatabasePath(runDirectory_, name), {}) ? EditOutcome::Done
                                                               : EditOutcome::WriteFailed;
}

} // namespace dedidore
