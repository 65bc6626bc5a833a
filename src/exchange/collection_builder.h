// Where every format's reader puts what it reads: names mended the one way
// the import mends them ("；" becomes "、", and so does a "，" inside one side
// of a tag), names that cannot be keys skipped and counted, categories of
// the same name merged, a tag met twice in a category kept once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "exchange/tag_exchange.h"

namespace dedidore {

class CollectionBuilder {
public:
    static constexpr std::size_t kNoCategory = static_cast<std::size_t>(-1);

    CollectionBuilder(CollectionReading& reading, const ReadingControl& control);

    // The category of that name, made now when there is none; kNoCategory
    // when the name cannot be stored (the entries given to it are counted
    // as skipped with it).
    std::size_t category(std::string_view name, std::size_t line);

    // An item of two sides (either may be empty), stored "english，中文".
    void addTag(std::size_t category, std::string_view english, std::string_view chinese,
                std::size_t line);
    void addTag(std::size_t category, Text&& english, std::string_view chinese, std::size_t line);
    // An item as one text: a bare prompt, or "english，中文" already joined.
    // More than one "，" makes it one side, whose "，" become "、".
    void addItem(std::size_t category, std::string_view item, std::size_t line);
    // An item exactly as a database stored it (Dedidore's own CSV): only what
    // cannot be stored at all is mended or skipped. The remark, when not empty,
    // goes with it.
    void addStoredItem(std::size_t category, std::string_view item, std::string_view remark,
                       std::size_t line);

    void skip(std::string_view reason, std::size_t line, std::size_t count = 1);

    // Called for every entry; asks the control for the first and then once
    // every few thousand. Once it said stop, stays stopped.
    bool stopped();

    // The counts, or the error when the reading stopped or nothing was read:
    // no category, or with emptyCategoriesCount false, no item.
    void finish(bool emptyCategoriesCount);

private:
    bool take(std::size_t category, Text item, std::size_t line, bool keepDuplicates);

    CollectionReading& reading_;
    const ReadingControl& control_;
    // The items of one category by their hash, as indexes into its items: a
    // tag list's 140 000 tags are told apart without a copy of each.
    class ItemSet {
    public:
        // Whether items[index] was new; it is then remembered.
        bool insert(const TextArray& items, std::size_t index);

    private:
        // The item's hash in the upper half, its index + 1 in the lower; 0
        // when free. Growing places the slots again without hashing again.
        std::vector<std::uint64_t> slots_;
        std::size_t size_ = 0;
    };

    std::vector<ItemSet> seen_;
    std::vector<std::unordered_set<Text>> remarked_; // items with a remark
    std::size_t calls_ = 0;
    bool stopped_ = false;
};

// The name as the import mends it: "；" becomes "、"; with oneSide, so does
// "，"; blanks around it are dropped. Whether it changed, into mended.
Text mendedName(std::string_view name, bool oneSide, bool& mended);

} // namespace dedidore
