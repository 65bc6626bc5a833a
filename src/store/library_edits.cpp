/*
 * Implements the category, tag and remark edits of LibraryEditor, each on the content of one
 * database file (copyTag reads two and changes only the target). A typical edit checks the new
 * name before any I/O and loads the file into a buffer lent from buffers_. It then checks the list
 * it touches and builds a list of ProfileChange values. withProfileChanges applies them into a
 * second lent buffer, and journal_.commit receives the old and new bytes, keeps the backup and
 * writes the file. writeRemark writes the file itself and only reports it through remarkWritten,
 * so it leaves no undo step; path, undoLabel and undo forward to databasePath and the journal.
 */
#include "store/library_edits.h"

#include <optional>
#include <utility>
#include <vector>

#include "store/database_content.h"
#include "store/list_value.h"
#include "store/tag_database.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

// The members are built in declaration order, so backups_ already exists when journal_ is handed a
// reference to it.
LibraryEditor::LibraryEditor(std::string_view runDirectory)
    : runDirectory_(runDirectory), backups_(runDirectory), journal_(runDirectory, backups_) {}

Text LibraryEditor::path(std::string_view db) const {
    return databasePath(runDirectory_, db);
}

Text LibraryEditor::backupFolder(std::string_view db) const {
    return backups_.folder(db);
}

Text LibraryEditor::undoLabel() const {
    return journal_.newestLabel();
}

UndoOutcome LibraryEditor::undo(LibraryPlace* undone) {
    return journal_.undo(undone);
}

// Reads the profile value straight from the file rather than through a lent buffer. Elements whose
// text is empty are not counted.
int LibraryEditor::tagCount(std::string_view db, std::string_view category) const {
    int count = 0;
    for (const ListElement& e : elementsOf(readProfile(path(db), kTagsSection, category))) {
        count += e.text.empty() ? 0 : 1;
    }
    return count;
}

EditOutcome LibraryEditor::renameCategory(std::string_view db, std::string_view category,
                                          std::string_view newName) {
    // The name is checked before the file is read, so a refused name costs no I/O and leaves no
    // step.
    if (const EditOutcome named = checkName(newName, NameKind::Category);
        named != EditOutcome::Done) {
        return named;
    }
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    // On failure loadDatabase leaves its own outcome in outcome, which is returned as it is.
    if (!loadDatabase(path(db), content.bytes, outcome)) {
        return outcome;
    }
    std::vector<ListElement> list =
        elementsOf(valueIn(content.bytes, kOtherSection, kCategoriesKey));
    // Only an element spelled exactly as category counts; a spelling differing in case gives
    // NotFound.
    if (!holdsExactly(list, category)) {
        return EditOutcome::NotFound;
    }
    if (holdsOtherSpelling(list, newName, category)) {
        return EditOutcome::NameTaken;
    }
    // Every exact copy of category is renamed, duplicates included, so none is left pointing at
    // the old key.
    for (ListElement& e : list) {
        if (e.text == category) {
            e.text = Text(newName);
        }
    }
    std::vector<ProfileChange> changes = {
        setValue(kOtherSection, kCategoriesKey, joinElements(list))};
    // The tag list is only touched under a key that can be stored; otherwise just the category
    // list changes.
    if (isWritableKey(category)) {
        // A spelling that differs only in case still names the old tag list:
        // it keeps it, and the new name gets a copy.
        if (holdsName(list, category) && !sameProfileName(category, newName)) {
            // When the old key has no value there is nothing to copy, and only the category list
            // changes.
            if (const auto tags = profileValueView(content.bytes, kTagsSection, category)) {
                changes.push_back(setValue(kTagsSection, newName, *tags));
            }
        } else {
            // Also reached for a change of case only, where sameProfileName holds and the key is
            // renamed in place.
            changes.push_back(
                {ProfileChange::Kind::Rename, kTagsSection, Text(category), Text(newName)});
        }
    }
    // changed receives the result and spare serves withProfileChanges when more than one change is
    // applied; both start at the content's size.
    LentBuffer changed(buffers_, content.bytes.size());
    LentBuffer spare(buffers_, content.bytes.size());
    if (!withProfileChanges(content.bytes, changes, changed.bytes, spare.bytes)) {
        return EditOutcome::WriteFailed;
    }
    // The journal drops a file whose before and after are equal, so an edit that changes nothing
    // returns Done without an undo step.
    return journal_.commit(stepLabel(EditStep::RenameCategory, category),
                           {Text(db), Text(category), {}},
                           {{Text(db), content.bytes, changed.bytes}});
}

EditOutcome LibraryEditor::deleteCategory(std::string_view db, std::string_view category) {
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(db), content.bytes, outcome)) {
        return outcome;
    }
    std::vector<ListElement> list =
        elementsOf(valueIn(content.bytes, kOtherSection, kCategoriesKey));
    if (!holdsExactly(list, category)) {
        return EditOutcome::NotFound;
    }
    // All exact copies go; one differing only in case stays in the list.
    std::erase_if(list, [&](const ListElement& e) { return e.text == category; });
    std::vector<ProfileChange> changes = {
        setValue(kOtherSection, kCategoriesKey, joinElements(list))};
    // When a remaining element still names the category (e.g. one differing in case), its tag list
    // is kept for it.
    if (isWritableKey(category) && !holdsName(list, category)) {
        changes.push_back({ProfileChange::Kind::Remove, kTagsSection, Text(category), {}});
    }
    LentBuffer changed(buffers_, content.bytes.size());
    LentBuffer spare(buffers_, content.bytes.size());
    if (!withProfileChanges(content.bytes, changes, changed.bytes, spare.bytes)) {
        return EditOutcome::WriteFailed;
    }
    return journal_.commit(stepLabel(EditStep::DeleteCategory, category),
                           {Text(db), Text(category), {}},
                           {{Text(db), content.bytes, changed.bytes}});
}

EditOutcome LibraryEditor::moveCategory(std::string_view db, std::string_view category, int index,
                                        int step) {
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(db), content.bytes, outcome)) {
        return outcome;
    }
    std::vector<ListElement> list =
        elementsOf(valueIn(content.bytes, kOtherSection, kCategoriesKey));
    // A stale index is told apart from a vanished name. For example, with category shown at index
    // 3 but now at index 1, the result is ChangedSince; with category nowhere in the list, it is
    // NotFound.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() ||
        list[static_cast<std::size_t>(index)].text != category) {
        return holdsExactly(list, category) ? EditOutcome::ChangedSince : EditOutcome::NotFound;
    }
    // Done in long long so that index + step cannot overflow int, e.g. INT_MAX + 1.
    const long long other = static_cast<long long>(index) + step;
    // Only steps of one are allowed, and not off either end: index 0 with step -1 gives other -1
    // and is refused.
    if ((step != 1 && step != -1) || other < 0 || static_cast<std::size_t>(other) >= list.size()) {
        return EditOutcome::NotFound;
    }
    // Taken before the swap, as index then holds the neighbour; the label and the place name the
    // category that moved.
    const Text moved = list[static_cast<std::size_t>(index)].text;
    std::swap(list[static_cast<std::size_t>(index)].text,
              list[static_cast<std::size_t>(other)].text);
    LentBuffer changed(buffers_, content.bytes.size());
    Bytes unused; // one change goes straight into changed
    if (!withProfileChanges(content.bytes,
                            {setValue(kOtherSection, kCategoriesKey, joinElements(list))},
                            changed.bytes, unused)) {
        return EditOutcome::WriteFailed;
    }
    return journal_.commit(
        stepLabel(step < 0 ? EditStep::MoveCategoryUp : EditStep::MoveCategoryDown, moved),
        {Text(db), moved, {}}, {{Text(db), content.bytes, changed.bytes}});
}

EditOutcome LibraryEditor::editTag(std::string_view db, std::string_view item,
                                   std::string_view newItem) {
    if (const EditOutcome named = checkName(newItem, NameKind::Tag); named != EditOutcome::Done) {
        return named;
    }
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(db), content.bytes, outcome)) {
        return outcome;
    }
    // A working copy that each category's rename updates, while the category list is still read
    // from content.
    Bytes current = content.bytes;
    std::optional<Text> foundIn; // the first category holding the item
    for (const ListElement& category :
         elementsOf(valueIn(content.bytes, kOtherSection, kCategoriesKey))) {
        // Read from current, not content, so a key already rewritten for an earlier category is
        // seen with its new list.
        std::vector<ListElement> tags = elementsOf(valueIn(current, kTagsSection, category.text));
        if (!holdsExactly(tags, item)) {
            continue;
        }
        // A clash in any category stops the whole edit; the renames made so far live only in
        // current and are dropped.
        if (holdsOtherSpelling(tags, newItem, item)) {
            return EditOutcome::NameTaken;
        }
        for (ListElement& e : tags) {
            if (e.text == item) {
                e.text = Text(newItem);
            }
        }
        // Applied at once: categories that share a key see the renamed list.
        auto next = withProfileValue(current, kTagsSection, category.text, joinElements(tags));
        if (!next) {
            return EditOutcome::WriteFailed;
        }
        current = std::move(*next);
        // The place of the step is the first category that held the item, even when later ones
        // held it too.
        if (!foundIn) {
            foundIn = category.text;
        }
    }
    if (!foundIn) {
        return EditOutcome::NotFound;
    }
    // The remark under the new name is the renamed tag's own unless the new
    // name had one already: only then does an undo take a remark typed for
    // it back to the old name.
    const bool remarkFollows =
        isWritableKey(item) &&
        (sameProfileName(item, newItem) || !profileValueView(current, kRemarksSection, newItem));
    // The remark key is renamed only when the old name has a remark; a case-only rename also
    // counts as following.
    if (remarkFollows && profileValueView(current, kRemarksSection, item)) {
        auto next = withProfileKeyRenamed(current, kRemarksSection, item, newItem);
        if (!next) {
            return EditOutcome::WriteFailed;
        }
        current = std::move(*next);
    }
    std::optional<RenamedItem> renamed;
    // Passed to the commit so that an undo moves remarks typed under newItem back to item.
    if (remarkFollows) {
        renamed = RenamedItem{Text(item), Text(newItem)};
    }
    return journal_.commit(stepLabel(EditStep::EditTag, item), {Text(db), *foundIn, Text(item)},
                           {{Text(db), content.bytes, current}}, std::move(renamed));
}

EditOutcome LibraryEditor::moveTag(std::string_view db, std::string_view category,
                                   std::string_view item, std::string_view toCategory) {
    // Compared as profile names before any read, so a move between spellings differing in case is
    // SameList.
    if (sameProfileName(category, toCategory)) {
        return EditOutcome::SameList;
    }
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(db), content.bytes, outcome)) {
        return outcome;
    }
    // The target must be a listed category whose name can be a key.
    if (!listHoldsName(valueIn(content.bytes, kOtherSection, kCategoriesKey), toCategory) ||
        !isWritableKey(toCategory)) {
        return EditOutcome::NotFound;
    }
    // Both lists are views into the content, and the new ones go into lent
    // buffers: a category can hold many thousands of tags.
    const std::string_view from = valueIn(content.bytes, kTagsSection, category);
    const std::string_view to = valueIn(content.bytes, kTagsSection, toCategory);
    LentBuffer kept(buffers_, from.size());
    // An item missing from the source list gives NotFound before anything else is built.
    if (!withoutElement(from, item, OpenElement::Removed, kept.bytes)) {
        return EditOutcome::NotFound;
    }
    bool open = false;
    // listHoldsName also fills open, which appendElement needs to join the new element onto the
    // list.
    if (listHoldsName(to, item, &open)) {
        return EditOutcome::NameTaken;
    }
    // Sized to the target list plus room for the item and a separator.
    LentBuffer appended(buffers_, to.size() + item.size() + 4);
    appendElement(to, open, item, appended.bytes);
    std::vector<ProfileChange> changes;
    changes.push_back(
        {ProfileChange::Kind::Set, kTagsSection, Text(category), std::move(kept.bytes)});
    changes.push_back(
        {ProfileChange::Kind::Set, kTagsSection, Text(toCategory), std::move(appended.bytes)});
    LentBuffer changed(buffers_, content.bytes.size());
    LentBuffer spare(buffers_, content.bytes.size());
    const bool applied = withProfileChanges(content.bytes, changes, changed.bytes, spare.bytes);
    // The arguments are moved back into the lent buffers before the early return, so their storage
    // goes back with them whether or not the changes applied.
    kept.bytes = std::move(changes[0].argument);
    appended.bytes = std::move(changes[1].argument);
    if (!applied) {
        return EditOutcome::WriteFailed;
    }
    return journal_.commit(stepLabel(EditStep::MoveTag, item),
                           {Text(db), Text(category), Text(item)},
                           {{Text(db), content.bytes, changed.bytes}});
}

EditOutcome LibraryEditor::copyTag(std::string_view db, std::string_view item,
                                   std::string_view toDb, std::string_view toCategory) {
    // Databases are compared by exact name; copying within one database is SameList.
    if (db == toDb) {
        return EditOutcome::SameList;
    }
    // The item becomes an element of another database, so it must pass the tag name check there.
    if (const EditOutcome named = checkName(item, NameKind::Tag); named != EditOutcome::Done) {
        return named;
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
    // The category is looked up in the target database, not the source.
    if (!listHoldsName(valueIn(target.bytes, kOtherSection, kCategoriesKey), toCategory) ||
        !isWritableKey(toCategory)) {
        return EditOutcome::NotFound;
    }
    const std::string_view toValue = valueIn(target.bytes, kTagsSection, toCategory);
    if (listHoldsName(toValue, item)) {
        return EditOutcome::NameTaken;
    }
    std::vector<ProfileChange> changes = {
        setValue(kTagsSection, toCategory, appendedList(toValue, item))};
    // An empty remark is none: the source's comes along, the target's own stays.
    const auto remark = profileValueView(source.bytes, kRemarksSection, item);
    const auto own = profileValueView(target.bytes, kRemarksSection, item);
    // For example, a source remark "短发" over a target remark that is missing or empty is copied;
    // over a target remark with any text, it is not.
    if (remark && !remark->empty() && (!own || own->empty())) {
        changes.push_back(setValue(kRemarksSection, item, *remark));
    }
    LentBuffer changed(buffers_, target.bytes.size());
    LentBuffer spare(buffers_, target.bytes.size());
    if (!withProfileChanges(target.bytes, changes, changed.bytes, spare.bytes)) {
        return EditOutcome::WriteFailed;
    }
    // Only the target file is committed; the source is read and never written.
    return journal_.commit(stepLabel(EditStep::CopyTag, item),
                           {Text(toDb), Text(toCategory), Text(item)},
                           {{Text(toDb), target.bytes, changed.bytes}});
}

EditOutcome LibraryEditor::removeTag(std::string_view db, std::string_view category,
                                     std::string_view item) {
    EditOutcome outcome = EditOutcome::Done;
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!loadDatabase(path(db), content.bytes, outcome)) {
        return outcome;
    }
    // No NotFound here: when withoutElement leaves the list as it was, the commit sees equal
    // contents and records no step.
    const std::string_view value = valueIn(content.bytes, kTagsSection, category);
    LentBuffer changed(buffers_, content.bytes.size());
    Bytes unused; // one change goes straight into changed
    if (!withProfileChanges(content.bytes,
                            {setValue(kTagsSection, category, withoutElement(value, item))},
                            changed.bytes, unused)) {
        return EditOutcome::WriteFailed;
    }
    return journal_.commit(stepLabel(EditStep::RemoveTag, item),
                           {Text(db), Text(category), Text(item)},
                           {{Text(db), content.bytes, changed.bytes}});
}

EditOutcome LibraryEditor::appendCategories(std::string_view db, std::string_view joined) {
    // Every joined entry is checked before the file is read, so one bad name refuses the whole
    // batch.
    if (holdsUnstorableEntry(joined, NameKind::Category)) {
        return EditOutcome::NameNotStorable;
    }
    const Text file = path(db);
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    // Unlike loadDatabase, this read lets the edit go on for a file that does not exist yet, in
    // which case the isFile check below sees no file.
    if (!readFileForRewrite(file, content.bytes)) {
        return EditOutcome::ReadFailed;
    }
    const std::string_view old = valueIn(content.bytes, kOtherSection, kCategoriesKey);
    LentBuffer changed(buffers_, content.bytes.size());
    Bytes unused; // one change goes straight into changed
    if (!withProfileChanges(content.bytes,
                            {setValue(kOtherSection, kCategoriesKey, appendedList(old, joined))},
                            changed.bytes, unused)) {
        return EditOutcome::WriteFailed;
    }
    // With no file before, the journal keeps no backup, and an undo moves the created file into
    // the backup folder.
    return journal_.commit(
        stepLabel(EditStep::AddCategories), {Text(db), {}, {}},
        {{Text(db), isFile(file) ? std::optional<std::string_view>(content.bytes) : std::nullopt,
          changed.bytes}});
}

EditOutcome LibraryEditor::appendTags(std::string_view db, std::string_view category,
                                      std::string_view joined) {
    // Tags under an empty key could never be read back.
    const EditOutcome named = checkName(category, NameKind::Category);
    // An empty category keeps NameEmpty; any other refusal of the category, or of a tag in joined,
    // becomes NameNotStorable.
    if (named == EditOutcome::NameEmpty) {
        return named;
    }
    if (named != EditOutcome::Done || holdsUnstorableEntry(joined, NameKind::Tag)) {
        return EditOutcome::NameNotStorable;
    }
    const Text file = path(db);
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!readFileForRewrite(file, content.bytes)) {
        return EditOutcome::ReadFailed;
    }
    const std::string_view old = valueIn(content.bytes, kTagsSection, category);
    LentBuffer changed(buffers_, content.bytes.size());
    Bytes unused; // one change goes straight into changed
    if (!withProfileChanges(content.bytes,
                            {setValue(kTagsSection, category, appendedList(old, joined))},
                            changed.bytes, unused)) {
        return EditOutcome::WriteFailed;
    }
    return journal_.commit(
        stepLabel(EditStep::AddTags, category), {Text(db), Text(category), {}},
        {{Text(db), isFile(file) ? std::optional<std::string_view>(content.bytes) : std::nullopt,
          changed.bytes}});
}

EditOutcome LibraryEditor::writeRemark(std::string_view db, std::string_view item,
                                       std::string_view remark) {
    // Checked first: a key that cannot be written is refused without reading the file.
    if (!isWritableKey(item)) {
        return EditOutcome::NameNotStorable;
    }
    // As the profile layer writes a value: a missing file is made.
    const Text file = path(db);
    LentBuffer content(buffers_, BufferPool::kWholeFile);
    if (!readFileForRewrite(file, content.bytes)) {
        return EditOutcome::ReadFailed;
    }
    // Room for the new key, the remark and the line around them, on top of the old content.
    LentBuffer changed(buffers_, content.bytes.size() + item.size() + remark.size() + 16);
    Bytes unused; // one change goes straight into changed
    if (!withProfileChanges(content.bytes, {setValue(kRemarksSection, item, remark)}, changed.bytes,
                            unused)) {
        return EditOutcome::WriteFailed;
    }
    // Written here rather than through the journal, so no backup is kept and no step is added.
    if (!writeFile(file, changed.bytes)) {
        return EditOutcome::WriteFailed;
    }
    // The journal is given both contents so it can move the written hash of the newest step on
    // this file forward. When that step's hash no longer matches before, the journal ignores the
    // call.
    journal_.remarkWritten(file, content.bytes, changed.bytes, item, remark);
    return EditOutcome::Done;
}

} // namespace dedidore
