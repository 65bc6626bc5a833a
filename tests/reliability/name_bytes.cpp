/*
 * Builds the name lists that name_bytes.h declares, straight from byte values rather than from
 * written-out characters. The ASCII and GBK generators walk their byte ranges in order, and the
 * GBK one keeps a pair only when gbkToUtf8Exact accepts it. coversEveryByte then checks that the
 * lists together reach each byte from 0x01 to 0xFE, except "/".
 */
#include "name_bytes.h"

#include <array>

#include "support/gbk_literal.h"
#include "text/encoding.h"

namespace dedidore::test {

std::vector<std::string> asciiByteNames() {
    std::vector<std::string> names;
    // Gives 126 names of three bytes each: 0x01 to 0x7F is 127 bytes, less "/".
    for (int byte = 0x01; byte < 0x80; ++byte) {
        if (byte != '/') {
            names.push_back({'n', static_cast<char>(byte), 'n'});
        }
    }
    return names;
}

std::vector<std::string> gbkCharacterNames(bool withListSeparator) {
    constexpr std::size_t kCharactersPerName = 60;
    std::vector<std::string> names;
    std::string name;
    // Trail 0x7F is skipped. The names break at 60 characters, which is 120 GBK bytes and at most
    // 180 bytes of UTF-8, since each two-byte GBK character becomes at most three.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string character{static_cast<char>(lead), static_cast<char>(trail)};
            if (trail == 0x7F || !gbkToUtf8Exact(character) ||
                (!withListSeparator && character == "\xA3\xBB")) {
                continue;
            }
            name += character;
            if (name.size() == 2 * kCharactersPerName) {
                names.push_back(name);
                name.clear();
            }
        }
    }
    // The last characters seldom fill a whole name, so they are kept as a shorter one.
    if (!name.empty()) {
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> beyondGbkNames() {
    return {gbk(u8"表情😀🀄"), gbk(u8"罕见𠀀𪚥"), gbk(u8"欧元€"), gbk(u8"ḿǹ"), gbk(u8"\u0080\u00FF")};
}

bool coversEveryByte(const std::vector<std::string>& names) {
    std::array<bool, 256> seen{};
    for (const std::string& name : names) {
        for (const char c : name) {
            seen[static_cast<unsigned char>(c)] = true;
        }
    }
    // Bytes 0x00 and 0xFF are not checked, since no list holds them.
    for (int byte = 0x01; byte <= 0xFE; ++byte) {
        if (byte != '/' && !seen[static_cast<std::size_t>(byte)]) {
            return false;
        }
    }
    return true;
}

} // namespace dedidore::test
