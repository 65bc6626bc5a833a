#include "text/encoding.h"

#include <array>
#include <cstdint>

#include "text/platform/platform.h"

namespace dedidore {

namespace {

constexpr char kUnicodeReplacement[] = "\xEF\xBF\xBD";
constexpr char kEuroSign[] = "\xE2\x82\xAC";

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
    }

    std::array<Entry, kSlots> entries_{};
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
    return platform::utf8ToGb18030(utf8, {});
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
