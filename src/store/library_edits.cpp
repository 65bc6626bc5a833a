#include "store/library_edits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>

#include "store/database_name.h"
#include "store/english_part.h"
#include "store/tag_database.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

namespace {

// What the windows show, and the names of undo steps.
constexpr char kCategoryTaken[] =
    "\xD2\xD1\xB4\xE6\xD4\xDA\xCD\xAC\xC3\xFB\xB7\xD6\xC0\xE0\xA3\xA1"; // 已存在同名分类！
constexpr char kTagTaken[] =
    "\xD2\xD1\xB4\xE6\xD4\xDA\xCF\xE0\xCD\xACtag\xA3\xA1"; // 已存在相同tag！
constexpr char kDatabaseTaken[] = "\xD2\xD1\xB4\xE6\xD4\xDA\xCD\xAC\xC3\xFB\xCA\xFD\xBE\xDD\xBF\xE2"
                                  "\xA3\xA1"; // 已存在同名数据库！
constexpr char kHasSeparator[] = "\xC3\xFB\xB3\xC6\xD6\xD0\xB2\xBB\xC4\xDC\xD3\xD0\xA1\xB0\xA3\xBB"
                                 "\xA1\xB1\xA3\xA1"; // 名称中不能有“；”！
constexpr char kTwoCommas[] = "tag\xD6\xD0\xD7\xEE\xB6\xE0\xD6\xBB\xC4\xDC\xD3\xD0\xD2\xBB\xB8\xF6"
                              "\xA1\xB0\xA3\xAC\xA1\xB1\xA3\xA1"; // tag中最多只能有一个“，”！
constexpr char kNotStorable[] =
    "\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5\xA3\xAC\xB2\xBB\xC4\xDC\xD2\xD4\xA1\xB0["
    "\xA1\xB1\xBB\xF2\xA1\xB0;"
    "\xA1\xB1\xBF\xAA\xCD\xB7\xA3\xAC\xD2\xB2\xB2\xBB\xC4\xDC\xBA\xAC\xD3\xD0\xA1\xB0="
    "\xA1\xB1\xA3\xA1"; // 名称不能为空，不能以“[”或“;”开头，也不能含有“=”！
constexpr char kBadDatabaseName[] =
    "\xCA\xFD\xBE\xDD\xBF\xE2\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xBA\xAC\xD3\xD0"
    "\\/:*?\"<>|\xA3\xA1"; // 数据库名称不能含有\/:*?"<>|！
constexpr char kNoCategory[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD\xB8\xC3\xB7\xD6\xC0\xE0\xA3\xA1";          // 找不到该分类！
constexpr char kNoTag[] = "\xD5\xD2\xB2\xBB\xB5\xBD\xB8\xC3tag\xA3\xA1"; // 找不到该tag！
constexpr char kNoDatabase[] =
    "\xD5\xD2\xB2\xBB\xB5\xBD\xB8\xC3\xCA\xFD\xBE\xDD\xBF\xE2\xA3\xA1"; // 找不到该数据库！
constexpr char kSameList[] =
    "\xC4\xBF\xB1\xEA\xD3\xEB\xC0\xB4\xD4\xB4\xCF\xE0\xCD\xAC\xA3\xA1"; // 目标与来源相同！
constexpr char kReadFailed[] = "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4"
                               "\xBC\xFE\xA3\xA1"; // 无法读取数据库文件！
constexpr char kBackupFailed[] =
    "\xCE\xDE\xB7\xA8\xB1\xB8\xB7\xDD\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xA3\xAC\xCE\xB4\xD7"
    "\xF6\xC8\xCE\xBA\xCE\xD0\xDE\xB8\xC4\xA3\xA1"; // 无法备份数据库文件，未做任何修改！
constexpr char kWriteFailed[] =
    "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xA3\xAC\xCE\xB4\xD7"
    "\xF6\xC8\xCE\xBA\xCE\xD0\xDE\xB8\xC4\xA3\xA1"; // 无法写入数据库文件，未做任何修改！
constexpr char kChangedSince[] = "\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xD4\xDA\xB4\xCB\xBA\xF3"
                                 "\xD2\xD1\xB1\xBB\xD0\xDE\xB8"
                                 "\xC4\xA3\xAC\xC7\xEB\xCB\xA2\xD0\xC2\xBA\xF3\xD6\xD8\xCA\xD4\xA3"
                                 "\xA1"; // 数据库文件在此后已被修改，请刷新后重试！
constexpr char kRenameCategoryStep[] = "\xD6\xD8\xC3\xFC\xC3\xFB\xB7\xD6\xC0\xE0 "; // 重命名分类
constexpr char kDeleteCategoryStep[] = "\xC9\xBE\xB3\xFD\xB7\xD6\xC0\xE0 ";         // 删除分类
constexpr char kMoveUpStep[] = "\xC9\xCF\xD2\xC6\xB7\xD6\xC0\xE0 ";                 // 上移分类
constexpr char kMoveDownStep[] = "\xCF\xC2\xD2\xC6\xB7\xD6\xC0\xE0 ";               // 下移分类
constexpr char kEditTagStep[] = "\xD0\xDE\xB8\xC4tag ";                             // 修改tag
constexpr char kMoveTagStep[] = "\xD2\xC6\xB6\xAFtag ";                             // 移动tag
constexpr char kCopyTagStep[] = "\xB8\xB4\xD6\xC6tag ";                             // 复制tag
constexpr char kRenameDatabaseStep[] =
    "\xD6\xD8\xC3\xFC\xC3\xFB\xCA\xFD\xBE\xDD\xBF\xE2 "; // 重命名数据库
constexpr char kDeleteDatabaseStep[] = "\xC9\xBE\xB3\xFD\xCA\xFD\xBE\xDD\xBF\xE2 "; // 删除数据库
constexpr char kMergeDatabaseStep[] = "\xBA\xCF\xB2\xA2\xCA\xFD\xBE\xDD\xBF\xE2 "; // 合并数据库
constexpr char kRemoveTagStep[] = "\xC9\xBE\xB3\xFDtag ";                          // 删除tag
constexpr char kAddCategoriesStep[] = "\xCC\xED\xBC\xD3\xB7\xD6\xC0\xE0";          // 添加分类
constexpr char kAddTagsStep[] = "\xCC\xED\xBC\xD3tag ";                            // 添加tag

// One element of a stored list; the last may lack its "；" in a hand-edited
// or cut value, and keeps lacking it.
struct ListElement {
    Text text;
    bool terminated = true;
};

// Calls visit(text, terminated) for the elements of a list value in order,
// text a view into the value, until visit returns false. memchr proposes each
// "；" by its second byte; whether the first starts a character is told by
// the bytes 0x80-0xFF just before it: a byte below 0x80 ends a character and
// such bytes pair up after it, so an even run means a character starts.
// Runs are counted back no further than the last place known to start one,
// so a tag list of many thousands of elements is walked once.
template <typename Visit> void forEachElement(std::string_view value, Visit visit) {
    static_assert(sizeof kListSeparator == 3, "a separator of two bytes");
    const char* data = value.data();
    std::size_t start = 0;    // of the element being read
    std::size_t boundary = 0; // a character starts here
    std::size_t from = 1;     // where the next second byte is looked for
    while (from < value.size()) {
        const void* hit = std::memchr(data + from, kListSeparator[1], value.size() - from);
        if (hit == nullptr) {
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data) - 1;
        from = at + 2;
        if (data[at] != kListSeparator[0]) {
            continue;
        }
        std::size_t run = 0;
        while (at - run > boundary && static_cast<unsigned char>(data[at - run - 1]) >= 0x80) {
            ++run;
        }
        if (run % 2 != 0) {
            boundary = at + 1; // the byte at ends the character before it
            continue;
        }
        if (!visit(value.substr(start, at - start), true)) {
            return;
        }
        start = boundary = at + 2;
        from = at + 3;
    }
    if (start < value.size()) {
        visit(value.substr(start), false);
    }
}

std::vector<ListElement> elementsOf(std::string_view value) {
    std::vector<ListElement> elements;
    forEachElement(value, [&](std::string_view text, bool terminated) {
        elements.push_back({Text(text), terminated});
        return true;
    });
    return elements;
}

Text joinElements(const std::vector<ListElement>& elements) {
    Text value;
    for (const ListElement& element : elements) {
        value.append(element.text).append(element.terminated ? kListSeparator : "");
    }
    return value;
}

bool holdsExactly(const std::vector<ListElement>& elements, std::string_view name) {
    return std::any_of(elements.begin(), elements.end(),
                       [&](const ListElement& e) { return e.text == name; });
}

// Another element that a profile read takes for the same name as name:
// such names share one key, so the list holds that name already.
bool holdsOtherSpelling(const std::vector<ListElement>& elements, std::string_view name,
                        std::string_view except) {
    return std::any_of(elements.begin(), elements.end(), [&](const ListElement& e) {
        return !e.text.empty() && !sameProfileName(e.text, except) && sameProfileName(e.text, name);
    });
}

bool holdsName(const std::vector<ListElement>& elements, std::string_view name) {
    return std::any_of(elements.begin(), elements.end(), [&](const ListElement& e) {
        return !e.text.empty() && sameProfileName(e.text, name);
    });
}

// valueOf as a view into the content, for a value that is only looked at.
std::string_view valueIn(std::string_view content, std::string_view section, std::string_view key) {
    if (!isWritableKey(key)) {
        return {};
    }
    return profileValueView(content, section, key).value_or(std::string_view());
}

// holdsName(elementsOf(value), name) without making the elements; open
// tells, when it is not held, whether the last element lacks its "；".
bool listHoldsName(std::string_view value, std::string_view name, bool* open = nullptr) {
    bool held = false;
    bool unterminated = false;
    forEachElement(value, [&](std::string_view text, bool terminated) {
        held = !text.empty() && sameProfileName(text, name);
        unterminated = !terminated;
        return !held;
    });
    if (open != nullptr) {
        *open = unterminated;
    }
    return held;
}

// joinElements of the value's elements less those equal to item, into kept;
// false when there is none.
bool withoutEveryElement(std::string_view value, std::string_view item, Bytes& kept) {
    kept.clear();
    kept.reserve(value.size());
    bool found = false;
    std::size_t copied = 0; // the value up to here is in kept or left out
    forEachElement(value, [&](std::string_view text, bool terminated) {
        if (text == item) {
            const auto start = static_cast<std::size_t>(text.data() - value.data());
            kept.append(value.substr(copied, start - copied));
            copied = start + text.size() + (terminated ? std::strlen(kListSeparator) : 0);
            found = true;
        }
        return true;
    });
    kept.append(value.substr(copied));
    return found;
}

// appendedList(old, item) into list; open: old's last element lacks its "；".
void appendElement(std::string_view old, bool open, std::string_view item, Bytes& list) {
    list.clear();
    list.reserve(old.size() + 2 * std::strlen(kListSeparator) + item.size());
    list.append(old).append(open ? kListSeparator : "").append(item).append(kListSeparator);
}

ProfileChange set(std::string_view section, std::string_view key, std::string_view value) {
    return {ProfileChange::Kind::Set, Text(section), Text(key), Text(value)};
}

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

} // namespace

Text editMessage(EditOutcome outcome, NameKind kind) {
    switch (outcome) {
    case EditOutcome::Done:
        return {};
    case EditOutcome::NameTaken:
        return kind == NameKind::Category ? kCategoryTaken
               : kind == NameKind::Tag    ? kTagTaken
                                          : kDatabaseTaken;
    case EditOutcome::NameHasSeparator:
        return kHasSeparator;
    case EditOutcome::ItemHasTwoCommas:
        return kTwoCommas;
    case EditOutcome::NameNotStorable:
        return kNotStorable;
    case EditOutcome::BadDatabaseName:
        return kBadDatabaseName;
    case EditOutcome::NotFound:
        return kind == NameKind::Category ? kNoCategory
               : kind == NameKind::Tag    ? kNoTag
                                          : kNoDatabase;
    case EditOutcome::SameList:
        return kSameList;
    case EditOutcome::ReadFailed:
        return kReadFailed;
    case EditOutcome::BackupFailed:
        return kBackupFailed;
    case EditOutcome::WriteFailed:
        return kWriteFailed;
    case EditOutcome::ChangedSince:
        return kChangedSince;
    }
    return {};
}

EditOutcome checkName(std::string_view name, NameKind kind) {
    if (findText(name, kListSeparator) >= 0) {
        return EditOutcome::NameHasSeparator;
    }
    if (kind == NameKind::Tag && countOf(name, kItemSeparator) > 1) {
        return EditOutcome::ItemHasTwoCommas;
    }
    if (!isWritableKey(name)) {
        return EditOutcome::NameNotStorable;
    }
    return EditOutcome::Done;
}

namespace {

// The database's content into content; false with outcome set when it is
// missing or unreadable.
bool load(std::string_view path, Bytes& content, EditOutcome& outcome) {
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

// Asks the editor's buffers for the largest: a file's size is known once it is read.
constexpr std::size_t kWholeFile = static_cast<std::size_t>(-1);

} // namespace

// A buffer lent by the editor for one operation and given back at its end.
class LibraryEditor::Buffer {
public:
    Buffer(LibraryEditor& editor, std::size_t expected)
        : bytes(editor.takeBuffer(expected)), editor_(editor) {}
    ~Buffer() { editor_.keepBuffer(std::move(bytes)); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    Bytes bytes;

private:
    LibraryEditor& editor_;
};

Bytes LibraryEditor::takeBuffer(std::size_t expected) {
    if (buffers_.empty()) {
        return {};
    }
    // The smallest that holds what is expected, else the largest, which grows.
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < buffers_.size(); ++i) {
        const std::size_t size = buffers_[i].capacity();
        const std::size_t best = buffers_[chosen].capacity();
        if (size >= expected ? best < expected || size < best : best < expected && size > best) {
            chosen = i;
        }
    }
    Bytes buffer = std::move(buffers_[chosen]);
    buffers_.erase(buffers_.begin() + static_cast<std::ptrdiff_t>(chosen));
    buffer.clear();
    return buffer;
}

void LibraryEditor::keepBuffer(Bytes buffer) {
    if (buffers_.size() < kKeptBuffers) {
        buffers_.push_back(std::move(buffer));
        return;
    }
    const auto smallest =
        std::min_element(buffers_.begin(), buffers_.end(), [](const Bytes& a, const Bytes& b) {
            return a.capacity() < b.capacity();
        });
    if (smallest->capacity() < buffer.capacity()) {
        *smallest = std::move(buffer);
    }
}

int LibraryEditor::tagCount(std::string_view db, std::string_view category) const {
    int count = 0;
    for (const ListElement& e : elementsOf(readProfile(path(db), kTagsSection, category))) {
        count += e.text.empty() ? 0 : 1;
    }
    return count;
}

EditOutcome LibraryEditor::renameCategory(std::string_view db, std::string_view category,
                                          std::string_view newName) {
    if (const EditOutcome named = checkName(newName, NameKind::Category);
        named != EditOutcome::Done) {
        return named;
    }
    EditOutcome outcome = EditOutcome::Done;
    Buffer content(*this, kWholeFile);
    if (!load(path(db), content.bytes, outcome)) {
        return outcome;
    }
    std::vector<ListElement> list =
        elementsOf(valueIn(content.bytes, kOtherSection, kCategoriesKey));
    if (!holdsExactly(list, category)) {
        return EditOutcome::NotFound;
    }
    if (holdsOtherSpelling(list, newName, category)) {
        return EditOutcome::NameTaken;
    }
    for (ListElement& e : list) {
        if (e.text == category) {
            e.text = Text(newName);
        }
    }
    std::vector<ProfileChange> changes = {set(kOtherSection, kCategoriesKey, joinElements(list))};
    if (isWritableKey(category)) {
        // A spelling that differs only in case still names the old tag list:
        // it keeps it, and the new name gets a copy.
        if (holdsName(list, category) && !sameProfileName(category, newName)) {
            if (const auto tags = profileValueView(content.bytes, kTagsSection, category)) {
                changes.push_back(set(kTagsSection, newName, *tags));
            }
        } else {
            changes.push_back(
                {ProfileChange::Kind::Rename, kTagsSection, Text(category), Text(newName)});
        }
    }
    Buffer changed(*this, content.bytes.size());
    Buffer spare(*this, content.bytes.size());
    if (!withProfileChanges(content.bytes, changes, changed.bytes, spare.bytes)) {
        return EditOutcome::WriteFailed;
    }
    return commitFile(joinTexts(kRenameCategoryStep, category), {Text(db), Text(category), {}},
                      {Text(db), content.bytes, changed.bytes});
}

EditOutcome LibraryEditor::deleteCategory(std::string_view db, std::string_view category) {
    EditOutcome outcome = EditOutcome::Done;
    Buffer content(*this, kWholeFile);
    if (!load(path(db), content.bytes, outcome)) {
        return outcome;
    }
    std::vector<ListElement> list =
        elementsOf(valueIn(content.bytes, kOtherSection, kCategoriesKey));
    if (!holdsExactly(list, category)) {
        return EditOutcome::NotFound;
    }
    std::erase_if(list, [&](const ListElement& e) { return e.text == category; });
    std::vector<ProfileChange> changes = {set(kOtherSection, kCategoriesKey, joinElements(list))};
    if (isWritableKey(category) && !holdsName(list, category)) {
        changes.push_back({ProfileChange::Kind::Remove, kTagsSection, Text(category), {}});
    }
    Buffer changed(*this, content.bytes.size());
    Buffer spare(*this, content.bytes.size());
    if (!withProfileChanges(content.bytes, changes, changed.bytes, spare.bytes)) {
        return EditOutcome::WriteFailed;
    }
    return commitFile(joinTexts(kDeleteCategoryStep, category), {Text(db), Text(category), {}},
                      {Text(db), content.bytes, changed.bytes});
}

EditOutcome LibraryEditor::moveCategory(std::string_view db, std::string_view category, int index,
                                        int step) {
    EditOutcome outcome = EditOutcome::Done;
    Buffer content(*this, kWholeFile);
    if (!load(path(db), content.bytes, outcome)) {
        return outcome;
    }
    std::vector<ListElement> list =
        elementsOf(valueIn(content.bytes, kOtherSection, kCategoriesKey));
    if (index < 0 || static_cast<std::size_t>(index) >= list.size() ||
        list[static_cast<std::size_t>(index)].text != category) {
        return holdsExactly(list, category) ? EditOutcome::ChangedSince : EditOutcome::NotFound;
    }
    const long long other = static_cast<long long>(index) + step;
    if ((step != 1 && step != -1) || other < 0 || static_cast<std::size_t>(other) >= list.size()) {
        return EditOutcome::NotFound;
    }
    const Text moved = list[static_cast<std::size_t>(index)].text;
    std::swap(list[static_cast<std::size_t>(index)].text,
              list[static_cast<std::size_t>(other)].text);
    Buffer changed(*this, content.bytes.size());
    Bytes unused; // one change goes straight into changed
    if (!withProfileChanges(content.bytes, {set(kOtherSection, kCategoriesKey, joinElements(list))},
                            changed.bytes, unused)) {
        return EditOutcome::WriteFailed;
    }
    return commitFile(joinTexts(step < 0 ? kMoveUpStep : kMoveDownStep, moved),
                      {Text(db), moved, {}}, {Text(db), content.bytes, changed.bytes});
}

EditOutcome LibraryEditor::editTag(std::string_view db, std::string_view item,
                                   std::string_view newItem) {
    if (const EditOutcome named = checkName(newItem, NameKind::Tag); named != EditOutcome::Done) {
        return named;
    }
    EditOutcome outcome = EditOutcome::Done;
    Buffer content(*this, kWholeFile);
    if (!load(path(db), content.bytes, outcome)) {
        return outcome;
    }
    Bytes current = content.bytes;
    std::optional<Text> foundIn; // the first category holding the item
    for (const ListElement& category :
         elementsOf(valueIn(content.bytes, kOtherSection, kCategoriesKey))) {
        std::vector<ListElement> tags = elementsOf(valueIn(current, kTagsSection, category.text));
        if (!holdsExactly(tags, item)) {
            continue;
        }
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
        if (!foundIn) {
            foundIn = category.text;
        }
    }
    if (!foundIn) {
        return EditOutcome::NotFound;
    }
    if (isWritableKey(item) && profileValueView(current, kRemarksSection, item) &&
        (sameProfileName(item, newItem) || !profileValueView(current, kRemarksSection, newItem))) {
        auto next = withProfileKeyRenamed(current, kRemarksSection, item, newItem);
        if (!next) {
            return EditOutcome::WriteFailed;
        }
        current = std::move(*next);
    }
    return commitFile(joinTexts(kEditTagStep, item), {Text(db), *foundIn, Text(item)},
                      {Text(db), content.bytes, current});
}

EditOutcome LibraryEditor::moveTag(std::string_view db, std::string_view category,
                                   std::string_view item, std::string_view toCategory) {
    if (sameProfileName(category, toCategory)) {
        return EditOutcome::SameList;
    }
    EditOutcome outcome = EditOutcome::Done;
    Buffer content(*this, kWholeFile);
    if (!load(path(db), content.bytes, outcome)) {
        return outcome;
    }
    if (!listHoldsName(valueIn(content.bytes, kOtherSection, kCategoriesKey), toCategory) ||
        !isWritableKey(toCategory)) {
        return EditOutcome::NotFound;
    }
    // Both lists are views into the content, and the new ones go into lent
    // buffers: a category can hold many thousands of tags.
    const std::string_view from = valueIn(content.bytes, kTagsSection, category);
    const std::string_view to = valueIn(content.bytes, kTagsSection, toCategory);
    Buffer kept(*this, from.size());
    if (!withoutEveryElement(from, item, kept.bytes)) {
        return EditOutcome::NotFound;
    }
    bool open = false;
    if (listHoldsName(to, item, &open)) {
        return EditOutcome::NameTaken;
    }
    Buffer appended(*this, to.size() + item.size() + 4);
    appendElement(to, open, item, appended.bytes);
    std::vector<ProfileChange> changes;
    changes.push_back(
        {ProfileChange::Kind::Set, kTagsSection, Text(category), std::move(kept.bytes)});
    changes.push_back(
        {ProfileChange::Kind::Set, kTagsSection, Text(toCategory), std::move(appended.bytes)});
    Buffer changed(*this, content.bytes.size());
    Buffer spare(*this, content.bytes.size());
    const bool applied = withProfileChanges(content.bytes, changes, changed.bytes, spare.bytes);
    kept.bytes = std::move(changes[0].argument);
    appended.bytes = std::move(changes[1].argument);
    if (!applied) {
        return EditOutcome::WriteFailed;
    }
    return commitFile(joinTexts(kMoveTagStep, item), {Text(db), Text(category), Text(item)},
                      {Text(db), content.bytes, changed.bytes});
}

EditOutcome LibraryEditor::copyTag(std::string_view db, std::string_view item,
                                   std::string_view toDb, std::string_view toCategory) {
    if (db == toDb) {
        return EditOutcome::SameList;
    }
    if (const EditOutcome named = checkName(item, NameKind::Tag); named != EditOutcome::Done) {
        return named;
    }
    EditOutcome outcome = EditOutcome::Done;
    Buffer source(*this, kWholeFile);
    if (!load(path(db), source.bytes, outcome)) {
        return outcome;
    }
    Buffer target(*this, kWholeFile);
    if (!load(path(toDb), target.bytes, outcome)) {
        return outcome;
    }
    if (!listHoldsName(valueIn(target.bytes, kOtherSection, kCategoriesKey), toCategory) ||
        !isWritableKey(toCategory)) {
        return EditOutcome::NotFound;
    }
    const std::string_view toValue = valueIn(target.bytes, kTagsSection, toCategory);
    if (listHoldsName(toValue, item)) {
        return EditOutcome::NameTaken;
    }
    std::vector<ProfileChange> changes = {
        set(kTagsSection, toCategory, appendedList(toValue, item))};
    // An empty remark is none: the source's comes along, the target's own stays.
    const auto remark = profileValueView(source.bytes, kRemarksSection, item);
    const auto own = profileValueView(target.bytes, kRemarksSection, item);
    if (remark && !remark->empty() && (!own || own->empty())) {
        changes.push_back(set(kRemarksSection, item, *remark));
    }
    Buffer changed(*this, target.bytes.size());
    Buffer spare(*this, target.bytes.size());
    if (!withProfileChanges(target.bytes, changes, changed.bytes, spare.bytes)) {
        return EditOutcome::WriteFailed;
    }
    return commitFile(joinTexts(kCopyTagStep, item), {Text(toDb), Text(toCategory), Text(item)},
                      {Text(toDb), target.bytes, changed.bytes});
}

EditOutcome LibraryEditor::renameDatabase(std::string_view db, std::string_view newName) {
    if (newName.empty() || !isAcceptableDatabaseName(newName)) {
        return EditOutcome::BadDatabaseName;
    }
    const Text newDb = joinTexts(newName, ".ini");
    if (newDb == db) {
        return EditOutcome::Done;
    }
    if (databaseExists(runDirectory_, newName)) {
        return EditOutcome::NameTaken;
    }
    EditOutcome outcome = EditOutcome::Done;
    Buffer content(*this, kWholeFile);
    if (!load(path(db), content.bytes, outcome)) {
        return outcome;
    }
    return commitFiles(
        joinTexts(kRenameDatabaseStep, db), {Text(db), {}, {}},
        {{newDb, std::nullopt, content.bytes}, {Text(db), content.bytes, std::nullopt}});
}

EditOutcome LibraryEditor::deleteDatabase(std::string_view db) {
    EditOutcome outcome = EditOutcome::Done;
    Buffer content(*this, kWholeFile);
    if (!load(path(db), content.bytes, outcome)) {
        return outcome;
    }
    return commitFile(joinTexts(kDeleteDatabaseStep, db), {Text(db), {}, {}},
                      {Text(db), content.bytes, std::nullopt});
}

namespace {

// Whether the section holds a remark, not merely an empty line, for item.
bool hasRemark(const ProfileSection& remarks, std::string_view item) {
    const auto remark = remarks.value(item);
    return remark && !remark->empty();
}

// A target tag list a merge appends to.
struct MergedList {
    std::string_view key; // the category as the source spells it
    std::string_view old; // the target's list
    ProfileNameSet held;  // the names of its items
    Text added;           // the items appended, joined
};

} // namespace

EditOutcome LibraryEditor::mergeDatabase(std::string_view db, std::string_view toDb) {
    if (db == toDb) {
        return EditOutcome::SameList;
    }
    EditOutcome outcome = EditOutcome::Done;
    Buffer source(*this, kWholeFile);
    if (!load(path(db), source.bytes, outcome)) {
        return outcome;
    }
    Buffer target(*this, kWholeFile);
    if (!load(path(toDb), target.bytes, outcome)) {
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
    std::deque<MergedList> lists; // in place: their tables hold views
    ProfileNameSet listNames;     // lists[i].key at index i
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
            MergedList& list = lists.emplace_back();
            list.key = category.text;
            list.old = toTags.value(category.text).value_or(std::string_view());
            forEachElement(list.old, [&](std::string_view item, bool) {
                if (!item.empty()) {
                    list.held.insert(profileName(item));
                }
                return true;
            });
        }
        MergedList& list = lists[at];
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

    // Categories, then tag lists, then remarks: the order in which sections
    // the target lacks are added at its end.
    std::vector<Text> newValues;
    newValues.reserve(lists.size() + 1);
    std::vector<ProfileAssignment> values;
    values.reserve(lists.size() + 1 + remarks.size());
    if (!addedCategories.empty()) {
        newValues.push_back(appendedList(toCategories, addedCategories));
        values.push_back({kOtherSection, kCategoriesKey, newValues.back()});
    }
    for (const MergedList& list : lists) {
        if (!list.added.empty()) {
            newValues.push_back(appendedList(list.old, list.added));
            values.push_back({kTagsSection, list.key, newValues.back()});
        }
    }
    values.insert(values.end(), remarks.begin(), remarks.end());
    Buffer merged(*this, target.bytes.size() + source.bytes.size());
    if (!withProfileValues(target.bytes, values, merged.bytes)) {
        return EditOutcome::WriteFailed;
    }
    return commitFile(joinTexts(kMergeDatabaseStep, db, " -> ", toDb), {Text(toDb), {}, {}},
                      {Text(toDb), target.bytes, merged.bytes});
}

EditOutcome LibraryEditor::removeTag(std::string_view db, std::string_view category,
                                     std::string_view item) {
    EditOutcome outcome = EditOutcome::Done;
    Buffer content(*this, kWholeFile);
    if (!load(path(db), content.bytes, outcome)) {
        return outcome;
    }
    const std::string_view value = valueIn(content.bytes, kTagsSection, category);
    Buffer changed(*this, content.bytes.size());
    Bytes unused; // one change goes straight into changed
    if (!withProfileChanges(content.bytes,
                            {set(kTagsSection, category, withoutElement(value, item))},
                            changed.bytes, unused)) {
        return EditOutcome::WriteFailed;
    }
    return commitFile(joinTexts(kRemoveTagStep, item), {Text(db), Text(category), Text(item)},
                      {Text(db), content.bytes, changed.bytes});
}

EditOutcome LibraryEditor::appendCategories(std::string_view db, std::string_view joined) {
    const Text file = path(db);
    Buffer content(*this, kWholeFile);
    if (!readFileForRewrite(file, content.bytes)) {
        return EditOutcome::ReadFailed;
    }
    const std::string_view old = valueIn(content.bytes, kOtherSection, kCategoriesKey);
    Buffer changed(*this, content.bytes.size());
    Bytes unused; // one change goes straight into changed
    if (!withProfileChanges(content.bytes,
                            {set(kOtherSection, kCategoriesKey, appendedList(old, joined))},
                            changed.bytes, unused)) {
        return EditOutcome::WriteFailed;
    }
    return commitFile(kAddCategoriesStep, {Text(db), {}, {}},
                      {Text(db),
                       isFile(file) ? std::optional<std::string_view>(content.bytes) : std::nullopt,
                       changed.bytes});
}

EditOutcome LibraryEditor::appendTags(std::string_view db, std::string_view category,
                                      std::string_view joined) {
    const Text file = path(db);
    Buffer content(*this, kWholeFile);
    if (!readFileForRewrite(file, content.bytes)) {
        return EditOutcome::ReadFailed;
    }
    const std::string_view old = valueIn(content.bytes, kTagsSection, category);
    Buffer changed(*this, content.bytes.size());
    Bytes unused; // one change goes straight into changed
    if (!withProfileChanges(content.bytes, {set(kTagsSection, category, appendedList(old, joined))},
                            changed.bytes, unused)) {
        return EditOutcome::WriteFailed;
    }
    return commitFile(joinTexts(kAddTagsStep, category), {Text(db), Text(category), {}},
                      {Text(db),
                       isFile(file) ? std::optional<std::string_view>(content.bytes) : std::nullopt,
                       changed.bytes});
}

} // namespace dedidore
