#include "text/name_order.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "text/upcase_table.h"

namespace dedidore {

namespace {

using UpcaseTable = std::array<char16_t, 0x10000>;

const UpcaseTable& upcaseTable() {
    static const std::unique_ptr<const UpcaseTable> table = [] {
        auto made = std::make_unique<UpcaseTable>();
        for (std::size_t unit = 0; unit < made->size(); ++unit) {
            (*made)[unit] = static_cast<char16_t>(unit);
        }
        for (const UpcasePair& pair : upcasePairs()) {
            (*made)[pair.character] = pair.upper;
        }
        return made;
    }();
    return *table;
}

bool isContinuation(std::string_view text, std::size_t at, unsigned char low = 0x80,
                    unsigned char high = 0xBF) {
    if (at >= text.size()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

// The code point of the well-formed UTF-8 sequence at text[at], whose length
// goes to length; -1 when none starts there (overlong forms, surrogates and
// values past U+10FFFF are not well-formed).
long decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    auto bits = [&](std::size_t offset) {
        return static_cast<long>(static_cast<unsigned char>(text[at + offset]) & 0x3F);
    };
    if (lead >= 0xC2 && lead <= 0xDF && isContinuation(text, at + 1)) {
        length = 2;
        return (static_cast<long>(lead & 0x1F) << 6) | bits(1);
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        if (isContinuation(text, at + 1, low, high) && isContinuation(text, at + 2)) {
            length = 3;
            return (static_cast<long>(lead & 0x0F) << 12) | (bits(1) << 6) | bits(2);
        }
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        if (isContinuation(text, at + 1, low, high) && isContinuation(text, at + 2) &&
            isContinuation(text, at + 3)) {
            length = 4;
            return (static_cast<long>(lead & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) |
                   bits(3);
        }
    }
    return -1;
}

// Writes the sort key of name at out, which has room for keyRoom(name) bytes,
// and returns its end. The key is the name's upcased UTF-16 code units, each
// written the way UTF-8 writes a code point (surrogates too): UTF-8 keeps the
// order of the values it writes, so keys compare as plain bytes, and an ASCII
// name's key is no longer than the name. A stray byte becomes F8 and the
// byte: after every unit (none starts with F0 or above), in the order of bytes.
char* writeKey(char* out, std::string_view name, const UpcaseTable& upcase) {
    auto put = [&out](unsigned unit) {
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
    };
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x80) {
            const bool lower = static_cast<unsigned>(byte - 'a') < 26;
            *out++ = static_cast<char>(lower ? byte - 'a' + 'A' : byte);
            ++at;
            continue;
        }
        std::size_t length = 1;
        const long code = decodeAt(name, at, length);
        if (code < 0) {
            *out++ = static_cast<char>(0xF8);
            *out++ = static_cast<char>(byte);
        } else if (code >= 0x10000) {
            const auto offset = static_cast<unsigned>(code - 0x10000);
            put(0xD800 + (offset >> 10));
            put(0xDC00 + (offset & 0x3FF));
        } else {
            put(upcase[static_cast<std::size_t>(code)]);
        }
        at += length;
    }
    return out;
}

// The most a key can take: two bytes for every byte of the name (a stray
// byte, or a two-byte letter whose uppercase takes three, like U+0250).
std::size_t keyRoom(std::string_view name) {
    return 2 * name.size();
}

std::string keyOf(std::string_view name, const UpcaseTable& upcase) {
    std::string key(keyRoom(name), '\0');
    key.resize(static_cast<std::size_t>(writeKey(key.data(), name, upcase) - key.data()));
    return key;
}

} // namespace

bool nameOrderLess(std::string_view a, std::string_view b) {
    const UpcaseTable& upcase = upcaseTable();
    const int byKey = keyOf(a, upcase).compare(keyOf(b, upcase));
    return byKey != 0 ? byKey < 0 : a < b;
}

std::vector<std::uint32_t> nameOrder(std::span<const std::string_view> names) {
    // All keys go into one buffer; small records pointing into it are sorted.
    // Each record holds its key's first eight bytes as a number, zeros past
    // the end, and most comparisons end there without touching the buffer;
    // equal heads fall back to the whole keys.
    struct Entry {
        std::uint64_t head;
        const char* key;
        std::uint32_t length;
        std::uint32_t index;
    };
    std::size_t room = 0;
    for (std::string_view name : names) {
        room += keyRoom(name);
    }
    const UpcaseTable& upcase = upcaseTable();
    const auto keys = std::make_unique_for_overwrite<char[]>(room);
    std::vector<Entry> entries;
    entries.reserve(names.size());
    char* end = keys.get();
    for (std::size_t i = 0; i < names.size(); ++i) {
        char* const key = end;
        end = writeKey(key, names[i], upcase);
        const auto length = static_cast<std::size_t>(end - key);
        std::uint64_t head = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            head = (head << 8) | (k < length ? static_cast<unsigned char>(key[k]) : 0U);
        }
        entries.push_back(
            {head, key, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(i)});
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head) {
            return a.head < b.head;
        }
        const int byKey =
            std::string_view(a.key, a.length).compare(std::string_view(b.key, b.length));
        if (byKey != 0) {
            return byKey < 0;
        }
        const int byBytes = names[a.index].compare(names[b.index]);
        return byBytes != 0 ? byBytes < 0 : a.index < b.index;
    });
    std::vector<std::uint32_t> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries) {
        order.push_back(entry.index);
    }
    return order;
}

} // namespace dedidore
