/*
 * Gathers categories and their items into a CollectionReading while a file is read. category()
 * finds or adds a category by its trimmed, mended and checked name and returns its index; the add
 * methods mend an item's name and hand it to take(), which checks it and appends it. A
 * per-category ItemSet refers to the items by index to reject duplicates. Rejected entries are
 * counted per reason in skipped. category() must come before items go into that category, and
 * finish() comes last: it empties the reading on a stop or when nothing was gathered, and
 * otherwise totals tags and remarks.
 */
#include "exchange/collection_builder.h"

#include <algorithm>
#include <functional>

#include "exchange/exchange_messages.h"
#include "store/english_part.h"
#include "store/name_check.h"

namespace dedidore {

namespace {

constexpr char kEnumerationComma[] = "\xA1\xA2"; // 、
// The stop callback is asked on calls 1, 4097, 8193 and so on.
constexpr std::size_t kAskEvery = 4096;

// Only ASCII blanks are trimmed; the two-byte separators are left alone.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

// The list separator always becomes an enumeration comma, and the item separator does too when
// oneSide is set. mended reports only such replacements: trimming alone leaves text equal to bare.
Text mendedName(std::string_view name, bool oneSide, bool& mended) {
    const std::string_view bare = trimmed(name);
    // Both separators start with the byte 0xA3: without one there is nothing
    // to mend, which is every tag of a tag list.
    if (bare.find('\xA3') == std::string_view::npos) {
        mended = false;
        return Text(bare);
    }
    Text text = replaceAll(bare, kListSeparator, kEnumerationComma);
    if (oneSide) {
        text = replaceAll(text, kItemSeparator, kEnumerationComma);
    }
    mended = text != bare;
    return text;
}

CollectionBuilder::CollectionBuilder(CollectionReading& reading, const ReadingControl& control)
    : reading_(reading), control_(control) {}

// A name that fails the check returns kNoCategory, and take() skips every item given that index. A
// mended name counts as mended only when it adds a new category. seen_ and remarked_ grow with
// categories, so they stay indexed alike.
std::size_t CollectionBuilder::category(std::string_view name, std::size_t line) {
    bool mended = false;
    Text text = mendedName(name, false, mended);
    const EditOutcome check = checkName(text, NameKind::Category);
    if (check != EditOutcome::Done) {
        skip(check == EditOutcome::NameEmpty ? kEmptyNameReason : kUnstorableCategoryReason, line);
        return kNoCategory;
    }
    // Few categories: a walk finds the one of that name.
    for (std::size_t index = 0; index < reading_.categories.size(); ++index) {
        if (reading_.categories[index].name == text) {
            return index;
        }
    }
    if (mended) {
        ++reading_.mended;
    }
    reading_.categories.push_back({std::move(text), {}, {}});
    seen_.emplace_back();
    remarked_.emplace_back();
    return reading_.categories.size() - 1;
}

void CollectionBuilder::addTag(std::size_t category, std::string_view english,
                               std::string_view chinese, std::size_t line) {
    addTag(category, Text(english), chinese, line);
}

void CollectionBuilder::addTag(std::size_t category, Text&& english, std::string_view chinese,
                               std::size_t line) {
    bool englishMended = false;
    bool chineseMended = false;
    // Most names need no mending and are taken as they are, without a copy.
    const auto needsMending = [](std::string_view name) {
        return name.find('\xA3') != std::string_view::npos || trimmed(name).size() != name.size();
    };
    // The English and Chinese names are joined by the item separator. If either is empty, the item
    // is the other alone.
    Text item =
        needsMending(english) ? mendedName(english, true, englishMended) : std::move(english);
    if (!chinese.empty()) {
        Text mended;
        if (needsMending(chinese)) {
            mended = mendedName(chinese, true, chineseMended);
            // chinese now views mended, which lives until the end of this block; item copies from
            // it before then.
            chinese = mended;
        }
        if (item.empty()) {
            item = chinese;
        } else if (!chinese.empty()) {
            item.reserve(item.size() + 2 + chinese.size());
            item += kItemSeparator;
            item += chinese;
        }
    }
    // A mended name counts only if the item was taken.
    if (take(category, std::move(item), line, false) && (englishMended || chineseMended)) {
        ++reading_.mended;
    }
}

void CollectionBuilder::addItem(std::size_t category, std::string_view item, std::size_t line) {
    // An item that checkName finds with two commas has its item separators mended too, which
    // leaves a single side.
    const bool oneSide = checkName(item, NameKind::Tag) == EditOutcome::ItemHasTwoCommas;
    bool mended = false;
    Text text = mendedName(item, oneSide, mended);
    if (take(category, std::move(text), line, false) && mended) {
        ++reading_.mended;
    }
}

void CollectionBuilder::addStoredItem(std::size_t category, std::string_view item,
                                      std::string_view remark, std::size_t line) {
    bool mended = false;
    Text text(item);
    // findText gives -1 or a 1-based position, so a result of 0 or more means the separator is
    // there.
    if (findText(text, kListSeparator) >= 0) {
        text = replaceAll(text, kListSeparator, kEnumerationComma);
        mended = true;
    }
    // The key is copied before text is moved into take(), for the remark lookup below.
    const Text key = text;
    if (!take(category, std::move(text), line, true)) {
        return;
    }
    // A database keeps one remark for an item, the first a file gives it.
    if (!remark.empty() && remarked_[category].insert(key).second) {
        // A remark is one value of the database file: a line break would end it.
        Text value(remark);
        if (value.find_first_of("\r\n") != Text::npos) {
            // "\r\n" goes first, so a pair becomes one blank, not two.
            value = replaceAll(replaceAll(replaceAll(value, "\r\n", " "), "\n", " "), "\r", " ");
            mended = true;
        }
        reading_.categories[category].remarks.emplace_back(key, std::move(value));
    }
    if (mended) {
        ++reading_.mended;
    }
}

// Only an empty or unstorable name is rejected; every other outcome of checkName lets the item
// through. The item is appended before the duplicate test because ItemSet compares by index into
// items. With keepDuplicates a repeat stays in items but gets no slot.
bool CollectionBuilder::take(std::size_t category, Text item, std::size_t line,
                             bool keepDuplicates) {
    if (category == kNoCategory) {
        skip(kUnstorableCategoryReason, line);
        return false;
    }
    const EditOutcome check = checkName(item, NameKind::Tag);
    if (check == EditOutcome::NameEmpty) {
        skip(kEmptyNameReason, line);
        return false;
    }
    if (check == EditOutcome::NameNotStorable) {
        skip(kUnstorableNameReason, line);
        return false;
    }
    TextArray& items = reading_.categories[category].items;
    items.push_back(std::move(item));
    if (!seen_[category].insert(items, items.size() - 1) && !keepDuplicates) {
        items.pop_back();
        skip(kDuplicateItemReason, line);
        return false;
    }
    return true;
}

bool CollectionBuilder::ItemSet::insert(const TextArray& items, std::size_t index) {
    constexpr std::uint64_t kIndexBits = 0xFFFFFFFFu;
    // Open addressing with linear probing. Each slot holds the hash, shifted down 32 bits, in its
    // high half and index + 1 in its low half, so 0 marks an empty slot. The table grows before it
    // would pass half full: at least 64 slots, then doubling, which keeps the size a power of two
    // for the mask. Moving slots reuses the stored hashes without hashing strings again.
    if ((size_ + 1) * 2 > slots_.size()) {
        std::vector<std::uint64_t> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, old.size() * 2), 0);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint64_t held : old) {
            if (held != 0) {
                std::size_t slot = (held >> 32) & mask;
                while (slots_[slot] != 0) {
                    slot = (slot + 1) & mask;
                }
                slots_[slot] = held;
            }
        }
    }
    const std::size_t mask = slots_.size() - 1;
    const std::string_view item = items[index];
    const std::uint64_t hash = std::hash<std::string_view>()(item) >> 32;
    std::size_t slot = hash & mask;
    while (slots_[slot] != 0) {
        const std::uint64_t held = slots_[slot];
        // The stored hash is compared first, so a string is compared only on a hash match; index +
        // 1 is read back as the index.
        if ((held >> 32) == hash && items[(held & kIndexBits) - 1] == item) {
            return false;
        }
        slot = (slot + 1) & mask;
    }
    slots_[slot] = (hash << 32) | (index + 1);
    ++size_;
    return true;
}

// There is one entry per reason: later skips add to its count, and the line of the first one is
// kept.
void CollectionBuilder::skip(std::string_view reason, std::size_t line, std::size_t count) {
    for (SkippedEntries& skipped : reading_.skipped) {
        if (skipped.reason == reason) {
            skipped.count += count;
            return;
        }
    }
    reading_.skipped.push_back({Text(reason), count, line});
}

bool CollectionBuilder::stopped() {
    // Without a callback this never stops; once a stop is seen it stays, and the callback is not
    // asked again.
    if (!stopped_ && control_.stopRequested && ++calls_ % kAskEvery == 1) {
        stopped_ = control_.stopRequested();
    }
    return stopped_;
}

void CollectionBuilder::finish(bool emptyCategoriesCount) {
    bool anyItem = false;
    for (const CollectedCategory& category : reading_.categories) {
        anyItem = anyItem || !category.items.empty();
    }
    // A stop, no categories, or only empty categories when those don't count, leaves an empty
    // reading that keeps only its format and an error message.
    if (stopped_ || reading_.categories.empty() || (!emptyCategoriesCount && !anyItem)) {
        const CollectionFormat format = reading_.format;
        reading_ = CollectionReading();
        reading_.format = format;
        reading_.error = stopped_ ? kStoppedMessage : kNothingToImportMessage;
        return;
    }
    reading_.tags = 0;
    reading_.remarks = 0;
    for (const CollectedCategory& category : reading_.categories) {
        reading_.tags += category.items.size();
        reading_.remarks += category.remarks.size();
    }
}

} // namespace dedidore
