// A tag dictionary: one CSV file of the kind the prompt tools share, read
// into compact entries. Rows have no header and come in three kinds:
//   name,type,postCount[,"alias1,alias2"]   a tag list (Danbooru, e621)
//   tag,中文                                 a translation list
//   name,type,hint                           an extra row: the third field is
//                                            not a number
// The file is UTF-8, with or without a byte-order mark; a file that is not
// valid UTF-8 is taken as GB18030. Texts come out as GBK (GB18030) bytes like
// every text of the program. A bad row is skipped, never the file: fields
// too many or too few, a broken quote, a control byte, a row over
// kMaxDictionaryRowBytes, a type that is not a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace dedidore {

inline constexpr std::size_t kMaxDictionaryRowBytes = 64 * 1024;
// More rows than any real list has by far; the rest of a larger file is
// left unread, so no file can make the entries grow without bound.
inline constexpr std::size_t kMaxDictionaryEntries = 4'000'000;

enum class DictionaryRow : std::uint8_t { Tag, Translation, Extra };

// Danbooru and e621 number their tag types alike up to 4 and differently
// from 5 on.
enum class TagTypes : std::uint8_t { Danbooru, E621 };

// 240 000 of them are held at once, in 16 bytes each: the texts live in one
// buffer of the dictionary, name, alias list, Chinese name and hint one after
// another, each entry's right after the one before, so the hint is what is
// left up to the next entry's start.
struct DictionaryEntry {
    std::uint32_t start = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t aliasesLength = 0;
    std::uint16_t chineseLength = 0;
    std::int8_t type = kNoType; // a number above kMaxKeptType is held as it
    DictionaryRow row = DictionaryRow::Tag;
    std::uint32_t postCount = 0; // a larger count is held as the largest

    static constexpr std::int8_t kNoType = -1; // a translation row
    // No list numbers its types this far; such a number names no type.
    static constexpr std::int8_t kMaxKeptType = 127;
};

struct TagDictionary {
    Text texts;
    std::vector<DictionaryEntry> entries; // in file order
    TagTypes types = TagTypes::Danbooru;
    std::size_t skippedRows = 0; // bad rows; empty lines are not counted

    std::string_view name(const DictionaryEntry& entry) const;
    // The aliases as the file lists them, "1girls,sole_female".
    std::string_view aliasList(const DictionaryEntry& entry) const;
    std::vector<std::string_view> aliases(const DictionaryEntry& entry) const;
    // Several names in the field are kept as written.
    std::string_view chinese(const DictionaryEntry& entry) const;
    // entry is one of entries.
    std::string_view hint(const DictionaryEntry& entry) const;
};

// The whole file's bytes. A file whose tag rows use a type above 5 is an
// e621 list (its species, invalid, meta and lore types); otherwise the
// numbers are Danbooru's.
TagDictionary readTagDictionary(std::string_view fileBytes);

// The Chinese label of a type number, "通用" for 0; empty for a number that
// names no type. GBK bytes.
std::string_view tagTypeLabel(int type, TagTypes types);

} // namespace dedidore
