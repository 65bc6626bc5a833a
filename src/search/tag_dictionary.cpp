#include "search/tag_dictionary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>

#include "text/encoding.h"

namespace dedidore {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kGb18030Mark = "\x84\x31\x95\x33";
constexpr std::size_t kKeptFields = 4; // name, type, count or hint, aliases
constexpr int kMaxType = 999;
constexpr int kLastDanbooruType = 5;

constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

std::uint64_t wordAt(const unsigned char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Eight bytes that are all printable ASCII (0x20-0x7E): nearly every byte
// of a tag list, so these are passed a word at a time.
bool isPrintableWord(std::uint64_t word) {
    const std::uint64_t control = (word - 0x20 * kEachByte) & ~word;
    const std::uint64_t del =
        ((word ^ (0x7F * kEachByte)) - kEachByte) & ~(word ^ (0x7F * kEachByte));
    return ((word | control | del) & kHighBits) == 0;
}

// A bit at the top of each byte of the word that equals byte, exactly.
std::uint64_t bytesEqual(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (byte * kEachByte);
    return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// Where the next line break is, or the text's end. Rows are short, so a
// word at a time here is faster than a call to memchr for each.
std::size_t lineEnd(std::string_view text, std::size_t from) {
    static_assert(std::endian::native == std::endian::little);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        if (const std::uint64_t found = bytesEqual(wordAt(bytes + i), '\n')) {
            return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        }
    }
    while (i < text.size() && bytes[i] != '\n') {
        ++i;
    }
    return i;
}

std::size_t lineBreaks(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        // The found bytes' top bits moved to the bottom and summed by a multiply:
        // no popcount instruction is assumed.
        count += static_cast<std::size_t>(
            ((bytesEqual(wordAt(bytes + i), '\n') >> 7) * kEachByte) >> 56);
    }
    for (; i < text.size(); ++i) {
        count += bytes[i] == '\n' ? 1 : 0;
    }
    return count;
}

bool isAscii(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        if ((wordAt(bytes + i) & kHighBits) != 0) {
            return false;
        }
    }
    for (; i < text.size(); ++i) {
        if (bytes[i] >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Text a tag list may hold: no control bytes, and whole GB18030 characters
// (a lone 0x80 is the euro sign, as the program reads it everywhere). A
// binary file read as GB18030 fails this on nearly every row.
bool isText(std::string_view line) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t size = line.size();
    for (std::size_t i = 0; i < size;) {
        if (i + 8 <= size && isPrintableWord(wordAt(bytes + i))) {
            i += 8;
            continue;
        }
        const unsigned char c = bytes[i];
        if (c >= 0x20 && c < 0x7F) {
            ++i;
        } else if (c < 0x20 || c == 0x7F || c == 0xFF) {
            return false;
        } else if (c == 0x80) {
            ++i;
        } else if (i + 1 < size && bytes[i + 1] >= 0x40 && bytes[i + 1] != 0x7F &&
                   bytes[i + 1] != 0xFF) {
            i += 2;
        } else if (i + 3 < size && isDigit(bytes[i + 1]) && bytes[i + 2] >= 0x81 &&
                   bytes[i + 2] != 0xFF && isDigit(bytes[i + 3])) {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Splits one line (without its line break) by commas. A quoted field ("" is
// one quote) is a view between its quotes, or unquoted into unquoted when it
// holds a quote; a quote mid-field is kept as it is; a quoted field that
// does not end at a comma or the line's end is broken. Fields past the kept
// ones must be empty, as the extra lists write them. unquoted has room for a
// whole row, so the views into it stay valid.
std::optional<std::size_t> splitRow(std::string_view line, std::string& unquoted,
                                    std::array<std::string_view, kKeptFields>& fields) {
    unquoted.clear();
    std::size_t count = 0;
    std::size_t at = 0;
    while (true) {
        std::string_view field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            std::size_t quote = line.find('"', at);
            if (quote == std::string_view::npos) {
                return std::nullopt;
            }
            if (quote + 1 < line.size() && line[quote + 1] == '"') {
                const std::size_t start = unquoted.size();
                while (true) {
                    unquoted.append(line, at, quote - at);
                    at = quote + 1;
                    if (at < line.size() && line[at] == '"') {
                        unquoted += '"';
                        quote = line.find('"', ++at);
                        if (quote == std::string_view::npos) {
                            return std::nullopt;
                        }
                    } else {
                        break;
                    }
                }
                field = std::string_view(unquoted).substr(start);
            } else {
                field = line.substr(at, quote - at);
                at = quote + 1;
            }
            if (at < line.size() && line[at] != ',') {
                return std::nullopt;
            }
        } else {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            field = line.substr(at, comma - at);
            at = comma;
        }
        if (count < kKeptFields) {
            fields[count] = field;
        } else if (!field.empty()) {
            return std::nullopt;
        }
        ++count;
        if (at >= line.size()) {
            return count;
        }
        ++at; // the comma
    }
}

std::optional<int> typeNumber(std::string_view field) {
    if (field.empty() || field.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : field) {
        if (!isDigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<std::uint32_t> postCount(std::string_view field) {
    if (field.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : field) {
        if (!isDigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'),
                                        std::numeric_limits<std::uint32_t>::max());
    }
    return static_cast<std::uint32_t>(value);
}

class Reader {
public:
    explicit Reader(TagDictionary& dictionary) : dictionary_(dictionary) {
        unquoted_.reserve(kMaxDictionaryRowBytes);
    }

    // False when the row is bad.
    bool addRow(std::string_view line) {
        if (line.size() > kMaxDictionaryRowBytes || !isText(line)) {
            return false;
        }
        const std::optional<std::size_t> count = splitRow(line, unquoted_, fields_);
        if (!count || *count < 2 || fields_[0].empty()) {
            return false;
        }
        DictionaryEntry entry;
        std::string_view aliases;
        std::string_view chinese;
        std::string_view hint;
        if (*count == 2) {
            chinese = field(1);
            if (chinese.empty()) {
                return false;
            }
            entry.row = DictionaryRow::Translation;
        } else {
            const std::optional<int> type = typeNumber(field(1));
            if (!type) {
                return false;
            }
            entry.type =
                static_cast<std::int8_t>(std::min<int>(*type, DictionaryEntry::kMaxKeptType));
            if (const std::optional<std::uint32_t> posts = postCount(field(2))) {
                entry.postCount = *posts;
            } else {
                entry.row = DictionaryRow::Extra;
                hint = field(2);
            }
            if (*count > 3) {
                aliases = field(3);
            }
            if (*type > kLastDanbooruType && *type <= kMaxType) {
                dictionary_.types = TagTypes::E621;
            }
        }
        const std::string_view name = field(0);
        Text& texts = dictionary_.texts;
        entry.start = static_cast<std::uint32_t>(texts.size());
        entry.nameLength = static_cast<std::uint16_t>(name.size());
        entry.aliasesLength = static_cast<std::uint16_t>(aliases.size());
        entry.chineseLength = static_cast<std::uint16_t>(chinese.size());
        texts.append(name).append(aliases).append(chinese).append(hint);
        dictionary_.entries.push_back(entry);
        return true;
    }

private:
    std::string_view field(std::size_t n) const { return fields_[n]; }

    TagDictionary& dictionary_;
    std::string unquoted_;
    std::array<std::string_view, kKeptFields> fields_{};
};

} // namespace

static_assert(sizeof(DictionaryEntry) == 16, "held by the hundred thousand");

std::string_view TagDictionary::name(const DictionaryEntry& entry) const {
    return std::string_view(texts).substr(entry.start, entry.nameLength);
}

std::string_view TagDictionary::aliasList(const DictionaryEntry& entry) const {
    return std::string_view(texts).substr(entry.start + entry.nameLength, entry.aliasesLength);
}

std::vector<std::string_view> TagDictionary::aliases(const DictionaryEntry& entry) const {
    std::vector<std::string_view> list;
    const std::string_view all = aliasList(entry);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t comma = std::min(all.find(',', at), all.size());
        if (comma > at) {
            list.push_back(all.substr(at, comma - at));
        }
        at = comma + 1;
    }
    return list;
}

std::string_view TagDictionary::chinese(const DictionaryEntry& entry) const {
    return std::string_view(texts).substr(entry.start + entry.nameLength + entry.aliasesLength,
                                          entry.chineseLength);
}

std::string_view TagDictionary::hint(const DictionaryEntry& entry) const {
    const std::size_t index = static_cast<std::size_t>(&entry - entries.data());
    if (entry.row != DictionaryRow::Extra || index >= entries.size()) {
        return {};
    }
    const std::size_t from =
        entry.start + std::size_t{entry.nameLength} + entry.aliasesLength + entry.chineseLength;
    const std::size_t end = index + 1 < entries.size() ? entries[index + 1].start : texts.size();
    return std::string_view(texts).substr(from, end - from);
}

namespace {

// Reads the rows into dictionary, converting them from UTF-8 when utf8 is
// set; false as soon as a row shows the file is not UTF-8 after all.
bool readRows(std::string_view data, bool utf8, TagDictionary& dictionary) {
    // The texts are a part of the rows, so they rarely need more room.
    dictionary.texts.reserve(data.size());
    dictionary.entries.reserve(std::min<std::size_t>(lineBreaks(data) + 1, kMaxDictionaryEntries));
    Reader reader(dictionary);
    std::string converted;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t end = lineEnd(data, at);
        std::string_view line = data.substr(at, end - at);
        at = end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (dictionary.entries.size() >= kMaxDictionaryEntries ||
            dictionary.texts.size() + line.size() > std::numeric_limits<std::uint32_t>::max()) {
            break;
        }
        if (utf8 && !isAscii(line)) {
            if (line.size() > kMaxDictionaryRowBytes) {
                // Skipped unread, but it still tells what the file is.
                if (!isUtf8(line)) {
                    return false;
                }
            } else {
                converted.clear();
                if (!appendUtf8AsGbk(line, converted)) {
                    if (!isUtf8(line)) {
                        return false;
                    }
                    ++dictionary.skippedRows; // UTF-8 the platform cannot convert
                    continue;
                }
                line = converted;
            }
        }
        if (!reader.addRow(line)) {
            ++dictionary.skippedRows;
        }
    }
    return true;
}

} // namespace

TagDictionary readTagDictionary(std::string_view fileBytes) {
    std::string_view data = fileBytes;
    if (data.starts_with(kUtf8Mark)) {
        data.remove_prefix(kUtf8Mark.size());
    }
    // The rows are converted one by one, so no second copy of the file is
    // made; the first row that is not UTF-8 starts the file again as GB18030.
    TagDictionary dictionary;
    if (!readRows(data, true, dictionary)) {
        dictionary = TagDictionary();
        if (data.starts_with(kGb18030Mark)) {
            data.remove_prefix(kGb18030Mark.size());
        }
        readRows(data, false, dictionary);
    }
    // A file of mostly bad rows leaves most of the room unused.
    if (dictionary.texts.size() < dictionary.texts.capacity() / 2) {
        dictionary.texts.shrink_to_fit();
    }
    if (dictionary.entries.size() < dictionary.entries.capacity() / 2) {
        dictionary.entries.shrink_to_fit();
    }
    return dictionary;
}

std::string_view tagTypeLabel(int type, TagTypes types) {
    switch (type) {
    case 0:
        return "\xCD\xA8\xD3\xC3"; // 通用
    case 1:
        return "\xBB\xAD\xCA\xA6"; // 画师
    case 3:
        return "\xD7\xF7\xC6\xB7"; // 作品
    case 4:
        return "\xBD\xC7\xC9\xAB"; // 角色
    case 5:
        return types == TagTypes::E621 ? "\xCE\xEF\xD6\xD6"          // 物种
                                       : "\xD4\xAA\xCA\xFD\xBE\xDD"; // 元数据
    case 6:
        return types == TagTypes::E621 ? "\xCE\xDE\xD0\xA7" : ""; // 无效
    case 7:
        return types == TagTypes::E621 ? "\xD4\xAA\xCA\xFD\xBE\xDD" : ""; // 元数据
    case 8:
        return types == TagTypes::E621 ? "\xC9\xE8\xB6\xA8" : ""; // 设定 (lore)
    default:
        return "";
    }
}

} // namespace dedidore
