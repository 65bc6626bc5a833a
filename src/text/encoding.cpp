#include "text/encoding.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "text/platform/platform.h"

namespace dedidore {

namespace {

constexpr char kUnicodeReplacement[] = "\xEF\xBF\xBD";
constexpr char kEuroSign[] = "\xE2\x82\xAC";
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Most names and captions are plain ASCII, which is the same in both encodings.
bool isAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The UTF-8 of every two-byte character, asked of the platform's converter
// once in one call: a list of 20 000 tags is shown in a fraction of what
// converting it through the platform costs. Four-byte sequences and broken
// bytes still go to the platform, so every result is the platform's own.
class TwoByteTable {
public:
    static const TwoByteTable& instance() {
        static const TwoByteTable table;
        return table;
    }

    // Appends text converted, or returns false when any of it is neither
    // ASCII nor a two-byte character (out is then left partly written).
    bool convert(std::string_view text, std::string& out) const {
        if (!ready_) {
            return false;
        }
        out.reserve(text.size() + text.size() / 2);
        for (std::size_t i = 0; i < text.size();) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x80) {
                std::size_t end = i + 1;
                while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) {
                    ++end;
                }
                out.append(text.data() + i, end - i); // ASCII runs are copied whole
                i = end;
                continue;
            }
            if (i + 1 >= text.size()) {
                return false;
            }
            const int slot = slotOf(byte, static_cast<unsigned char>(text[i + 1]));
            if (slot < 0 || entries_[static_cast<std::size_t>(slot)].length == 0) {
                return false;
            }
            const Entry& entry = entries_[static_cast<std::size_t>(slot)];
            out.append(entry.bytes.data(), entry.length);
            i += 2;
        }
        return true;
    }

    // Appends utf8 converted, or returns false when any of it is not ASCII
    // or a strictly formed two- or three-byte sequence of a character with a
    // two-byte code (out is then left partly written): four-byte codes and
    // broken bytes are the platform's to judge. Two- and three-byte sequences
    // become two bytes, so the text never grows.
    bool convertFromUtf8(std::string_view utf8, std::string& out) const {
        if (!ready_) {
            return false;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
        const std::size_t size = utf8.size();
        // No character grows: written through a pointer, then cut to length.
        const std::size_t start = out.size();
        out.resize(start + size);
        char* to = out.data() + start;
        for (std::size_t i = 0; i < size;) {
            const unsigned lead = bytes[i];
            if (lead < 0x80) {
                std::uint64_t word = 0;
                if (i + 8 <= size && (std::memcpy(&word, bytes + i, 8), word & kHighBits) == 0) {
                    std::memcpy(to, bytes + i, 8); // eight ASCII bytes at once
                    to += 8;
                    i += 8;
                } else {
                    *to++ = static_cast<char>(lead);
                    ++i;
                }
                continue;
            }
            char32_t code = 0;
            if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size && isContinuation(bytes[i + 1])) {
                code = ((lead & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu);
                i += 2;
            } else if (lead >= 0xE0 && lead <= 0xEF && i + 2 < size &&
                       isContinuation(bytes[i + 1]) && isContinuation(bytes[i + 2]) &&
                       !(lead == 0xE0 && bytes[i + 1] < 0xA0) &&  // overlong
                       !(lead == 0xED && bytes[i + 1] >= 0xA0)) { // a surrogate
                code =
                    ((lead & 0x0Fu) << 12) | ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3Fu);
                i += 3;
            } else {
                out.resize(static_cast<std::size_t>(to - out.data()));
                return false;
            }
            const std::uint16_t gbk = fromUnicode_[code];
            if (gbk == 0) {
                out.resize(static_cast<std::size_t>(to - out.data()));
                return false;
            }
            *to++ = static_cast<char>(gbk >> 8);
            *to++ = static_cast<char>(gbk & 0xFF);
        }
        out.resize(static_cast<std::size_t>(to - out.data()));
        return true;
    }

private:
    static constexpr unsigned kFirstLead = 0x81, kLastLead = 0xFE;
    static constexpr unsigned kFirstTrail = 0x40, kLastTrail = 0xFE;
    static constexpr unsigned kTrails = kLastTrail - kFirstTrail + 1;
    static constexpr std::size_t kSlots = (kLastLead - kFirstLead + 1) * kTrails;

    struct Entry {
        std::array<char, 4> bytes{}; // a few map outside the BMP
        std::uint8_t length = 0;     // 0: not a two-byte character
    };

    static int slotOf(unsigned lead, unsigned trail) {
        if (lead < kFirstLead || lead > kLastLead || trail < kFirstTrail || trail > kLastTrail ||
            trail == 0x7F) {
            return -1;
        }
        return static_cast<int>((lead - kFirstLead) * kTrails + (trail - kFirstTrail));
    }

    static bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

    static std::size_t utf8Length(unsigned char lead) {
        return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    }

    TwoByteTable() {
        std::string all;
        all.reserve(kSlots * 2);
        for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
            for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
                if (trail != 0x7F) {
                    all.push_back(static_cast<char>(lead));
                    all.push_back(static_cast<char>(trail));
                }
            }
        }
        const std::optional<std::string> utf8 = platform::gb18030ToUtf8(all, {});
        if (!utf8) {
            return; // a converter without the whole two-byte range: always ask it
        }
        std::size_t at = 0;
        for (std::size_t i = 0; i < all.size(); i += 2) {
            const std::size_t length =
                at < utf8->size() ? utf8Length(static_cast<unsigned char>((*utf8)[at])) : 0;
            if (length == 0 || at + length > utf8->size()) {
                return; // not one character per pair: do not trust any of it
            }
            Entry& entry = entries_[static_cast<std::size_t>(slotOf(
                static_cast<unsigned char>(all[i]), static_cast<unsigned char>(all[i + 1])))];
            utf8->copy(entry.bytes.data(), length, at);
            entry.length = static_cast<std::uint8_t>(length);
            at += length;
        }
        ready_ = at == utf8->size();
        for (std::size_t slot = 0; ready_ && slot < kSlots; ++slot) {
            const Entry& entry = entries_[slot];
            const auto byte = [&entry](std::size_t n) {
                return static_cast<unsigned char>(entry.bytes[n]) & 0x3Fu;
            };
            const char32_t code =
                entry.length == 2
                    ? ((static_cast<unsigned char>(entry.bytes[0]) & 0x1Fu) << 6) | byte(1)
                : entry.length == 3 ? ((static_cast<unsigned char>(entry.bytes[0]) & 0x0Fu) << 12) |
                                          (byte(1) << 6) | byte(2)
                                    : 0;
            // The first code wins should a converter give two the same character.
            if (code >= 0x80 && fromUnicode_[code] == 0) {
                fromUnicode_[code] = static_cast<std::uint16_t>(
                    ((kFirstLead + slot / kTrails) << 8) | (kFirstTrail + slot % kTrails));
            }
        }
    }

    std::array<Entry, kSlots> entries_{};
    std::array<std::uint16_t, 0x10000> fromUnicode_{}; // a two-byte code by character
    bool ready_ = false;
};

} // namespace

std::optional<std::string> gbkToUtf8Exact(std::string_view gbk) {
    if (isAscii(gbk)) {
        return std::string(gbk);
    }
    std::string utf8;
    if (TwoByteTable::instance().convert(gbk, utf8)) {
        return utf8;
    }
    return platform::gb18030ToUtf8(gbk, {});
}

std::optional<std::string> utf8ToGbkExact(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    std::string gbk;
    gbk.reserve(utf8.size());
    if (TwoByteTable::instance().convertFromUtf8(utf8, gbk)) {
        return gbk;
    }
    return platform::utf8ToGb18030(utf8, {});
}

bool appendUtf8AsGbk(std::string_view utf8, std::string& out) {
    const std::size_t size = out.size();
    if (TwoByteTable::instance().convertFromUtf8(utf8, out)) {
        return true;
    }
    out.resize(size);
    const std::optional<std::string> gbk = platform::utf8ToGb18030(utf8, {});
    if (gbk) {
        out += *gbk;
    }
    return gbk.has_value();
}

bool isUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const auto continues = [&](std::size_t at, unsigned char low, unsigned char high) {
        return at < size && bytes[at] >= low && bytes[at] <= high;
    };
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            // Files are mostly ASCII: eight bytes at a time while they are.
            while (i + 8 <= size) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes + i, 8);
                if ((word & kHighBits) != 0) {
                    break;
                }
                i += 8;
            }
        } else if (lead >= 0xC2 && lead <= 0xDF && continues(i + 1, 0x80, 0xBF)) {
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF &&
                   continues(i + 1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) &&
                   continues(i + 2, 0x80, 0xBF)) {
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 &&
                   continues(i + 1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) &&
                   continues(i + 2, 0x80, 0xBF) && continues(i + 3, 0x80, 0xBF)) {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

namespace {

std::string displayed(std::string_view gbk) {
    std::string utf8;
    if (TwoByteTable::instance().convert(gbk, utf8)) {
        return utf8;
    }
    return platform::gb18030ToUtf8(gbk, kUnicodeReplacement).value_or(std::string());
}

} // namespace

std::string gbkToUtf8(std::string_view gbk) {
    if (isAscii(gbk)) {
        return std::string(gbk);
    }
    // Code page 936 has one one-byte character above ASCII, 0x80 for the euro
    // sign, which GB18030 lacks; files made on Windows may hold it.
    if (gbk.find('\x80') == std::string_view::npos) {
        return displayed(gbk);
    }
    std::string utf8;
    std::size_t start = 0;
    for (std::size_t i = 0; i < gbk.size();) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte == 0x80) {
            utf8 += displayed(gbk.substr(start, i - start));
            utf8 += kEuroSign;
            start = ++i;
        } else {
            i += byte > 0x80 && i + 1 < gbk.size() ? 2 : 1;
        }
    }
    return utf8 + displayed(gbk.substr(start));
}

std::string utf8ToGbk(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    return platform::utf8ToGb18030(utf8, "?").value_or(std::string());
}

std::optional<std::string> fileSystemName(std::string_view gbkPath) {
    return gbkToUtf8Exact(gbkPath);
}

std::optional<std::string> textFromFileSystemName(std::string_view name) {
    return utf8ToGbkExact(name);
}

} // namespace dedidore
