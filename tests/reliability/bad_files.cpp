/*
 * Builds the table of malformed tag databases that the reliability tests run through. Each entry
 * pairs a name with a generator that makes its bytes on demand, the category list a reader should
 * return (nullopt for noise), and whether a write should succeed. Most generators start from one
 * small example database and vary its encoding, its line ends or its zero bytes, and two others
 * scale the data up to 50 MB or 100 000 categories.
 */
#include "bad_files.h"

#include <random>

#include "support/gbk_literal.h"

namespace dedidore::test {

using namespace std::string_literals;

namespace {

const std::u8string kExample =
    u8"[其他]\n所有分类=人物；服装；\n[tag集]\n人物=1girl，一个女孩；solo，单人；\n"
    u8"[备注]\n1girl，一个女孩=常用\n";

// Each '\n' becomes lineEnd and every other byte is copied as it is, so "a\nb" with "\r\n" becomes
// "a\r\nb".
std::string withLineEnds(std::string text, std::string_view lineEnd) {
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? std::string(lineEnd) : std::string(1, c);
    }
    return out;
}

std::string utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

// The lead byte gives the sequence length, and only one- to three-byte sequences are handled. For
// example, 其 is E5 85 B6: 0xE5 & 0x0F = 5, then (5 << 6) | 0x05 = 0x145, then (0x145 << 6) | 0x36
// = 0x5176. That unit is written after the byte order mark as 51 76 when big-endian and 76 51 when
// not.
std::string utf16(std::u8string_view text, bool bigEndian) {
    const std::string units = utf8(text);
    std::u16string wide;
    for (std::size_t i = 0; i < units.size();) {
        const auto lead = static_cast<unsigned char>(units[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3; // BMP text only
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (std::size_t k = 1; k < length; ++k) {
            code = code << 6 | (static_cast<unsigned char>(units[i + k]) & 0x3F);
        }
        wide += static_cast<char16_t>(code);
        i += length;
    }
    std::string out = bigEndian ? "\xFE\xFF"s : "\xFF\xFE"s;
    for (const char16_t unit : wide) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

std::string randomBytes(std::size_t size) {
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    bytes[0] = 'x'; // not a byte order mark
    return bytes;
}

// 50 MB of remarks with the category list at the very end, so that every
// read has to go through all of it.
std::string fiftyMegabytes() {
    std::string content = gbk(u8"[备注]\r\n");
    content.reserve(50'500'000);
    const std::string rest = gbk(u8"，条目=") + std::string(80, 'r') + "\r\n";
    // The loop stops once the content reaches 50 000 000 bytes. Each line is about 100 bytes, so
    // there are roughly half a million of them, and the reserve leaves room for the overshoot and
    // the tail.
    for (int i = 0; content.size() < 50'000'000; ++i) {
        content.append("item").append(std::to_string(i)).append(rest);
    }
    return content + gbk(u8"[其他]\r\n所有分类=人物；服装；\r\n");
}

std::string hundredThousandCategories() {
    std::string content = gbk(u8"[其他]\r\n所有分类=");
    const std::string category = gbk(u8"分类");
    const std::string separator = gbk(u8"；");
    for (int i = 0; i < 100'000; ++i) {
        content.append(category).append(std::to_string(i)).append(separator);
    }
    // Only the last category, 分类99999, gets a tag section.
    return content + gbk(u8"\r\n[tag集]\r\n分类99999=a，甲；\r\n");
}

// These are the same 100 000 names in list order, the expected reading of
// hundredThousandCategories.
TextArray hundredThousandNames() {
    TextArray names;
    const std::string category = gbk(u8"分类");
    for (int i = 0; i < 100'000; ++i) {
        names.push_back(category + std::to_string(i));
    }
    return names;
}

const TextArray kExampleCategories = {gbk(u8"人物"), gbk(u8"服装")};

} // namespace

const std::vector<BadFile>& badFiles() {
    // This function-local static is built on the first call and returned on each later one. Its
    // generators run only when a test calls them, and only the UTF-16 entries expect no write.
    static const std::vector<BadFile> files = {
        {"Utf8", [] { return utf8(kExample); }, TextArray{}},
        {"Utf8WithByteOrderMark", [] { return "\xEF\xBB\xBF" + utf8(kExample); }, TextArray{}},
        // A GBK file behind a byte order mark still shows its first section.
        {"GbkWithUtf8ByteOrderMark", [] { return "\xEF\xBB\xBF" + gbk(kExample); },
         kExampleCategories},
        {"Utf16LittleEndian", [] { return utf16(kExample, false); }, TextArray{}, false},
        {"Utf16BigEndian", [] { return utf16(kExample, true); }, TextArray{}, false},
        {"RandomBytes", [] { return randomBytes(65536); }, std::nullopt},
        {"LineFeeds", [] { return gbk(kExample); }, kExampleCategories},
        {"CarriageReturnLineFeeds", [] { return withLineEnds(gbk(kExample), "\r\n"); },
         kExampleCategories},
        {"LoneCarriageReturns", [] { return withLineEnds(gbk(kExample), "\r"); },
         kExampleCategories},
        {"MixedLineEnds",
         [] { return gbk(u8"[其他]\r所有分类=人物；服装；\n[tag集]\r\n人物=1girl，一个女孩；\r"); },
         kExampleCategories},
        {"ZeroBytes",
         [] {
             // The s suffix keeps the embedded zero bytes, which a plain literal would cut off at
             // the first '\0'.
             return gbk(u8"[其他]\r\n\0=zero\r\n所有分类=人物；服装；\r\n[备注]\r\nx=a\0b\r\n"s);
         },
         kExampleCategories},
        {"FiftyMegabytes", fiftyMegabytes, kExampleCategories},
        {"HundredThousandCategories", hundredThousandCategories, hundredThousandNames()},
    };
    return files;
}

std::string exampleWithLineEnds(std::string_view lineEnd) {
    return withLineEnds(gbk(kExample), lineEnd);
}

} // namespace dedidore::test
