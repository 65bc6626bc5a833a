// The text primitives against reference versions written straight from
// their rules, with none of the shortcuts the real ones take.
#include <string>
#include <vector>

#include "checks.h"
#include "fuzz_input.h"
#include "store/english_part.h"
#include "text/encoding.h"
#include "text/platform/platform.h"
#include "text/text.h"

namespace dedidore::fuzz {

namespace {

// The platform's display of the text, with each lone 0x80 (one character by
// itself, not the second byte of another) shown as code page 936's euro sign.
std::string shownByCodePage936(std::string_view text) {
    // Each lone 0x80 splits the text: the run before it goes through the platform's GB18030
    // decoder with U+FFFD as replacement, then the euro sign's UTF-8 bytes are added. A run that
    // fails to convert adds nothing. A byte above 0x80 that has a byte after it skips that byte,
    // so a 0x80 in second place stays inside its character. For example, "\x81\x80" is one
    // character and goes to the decoder whole.
    std::string shown;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0x80) {
            shown +=
                platform::gb18030ToUtf8(text.substr(start, i - start), "\xEF\xBF\xBD").value_or("");
            shown += "\xE2\x82\xAC";
            start = i + 1;
        } else if (byte > 0x80 && i + 1 < text.size()) {
            ++i;
        }
    }
    return shown + platform::gb18030ToUtf8(text.substr(start), "\xEF\xBF\xBD").value_or("");
}

} // namespace
namespace {

bool isHigh(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

// Offset of the next character after pos, or npos where the walk stops: a
// byte 0x80-0xFF that is the last byte has no character after it.
std::size_t nextCharacter(std::string_view text, std::size_t pos) {
    // The caller must pass pos < text.size(); a high byte always counts as two bytes unless it is
    // the last one.
    if (isHigh(text[pos])) {
        return pos + 1 == text.size() ? std::string_view::npos : pos + 2;
    }
    return pos + 1;
}

bool patternAt(std::string_view text, std::size_t pos, std::string_view pattern) {
    // The length test comes first, so substr never reads past the end; pos may equal text.size().
    return text.size() - pos >= pattern.size() && text.substr(pos, pattern.size()) == pattern;
}

int referenceFind(std::string_view text, std::string_view pattern) {
    // Positions are 1-based and -1 means not found, so an empty pattern is found at 1 in any
    // non-empty text.
    if (pattern.empty()) {
        return text.empty() ? -1 : 1;
    }
    // The walk steps by whole characters, so a match that starts on a second byte is never
    // reported. For example, in "\x81\x41" the pattern "A" is not found: pos goes from 0 to 2 and
    // the walk ends, giving -1.
    for (std::size_t pos = 0; pos < text.size(); pos = nextCharacter(text, pos)) {
        if (patternAt(text, pos, pattern)) {
            return static_cast<int>(pos + 1);
        }
        // A lone high last byte is still tested as a match start, and then the walk ends.
        if (nextCharacter(text, pos) == std::string_view::npos) {
            break;
        }
    }
    return -1;
}

std::string referenceReplace(std::string_view text, std::string_view pattern,
                             std::string_view replacement) {
    if (text.empty() || pattern.empty()) {
        return std::string(text);
    }
    std::string result;
    std::size_t pos = 0;
    // Matches are taken left to right without overlap. For example, "aaa" with "aa" gives the
    // replacement followed by "a". Once fewer bytes remain than the pattern holds, the rest is
    // copied unchanged.
    while (pos < text.size() && text.size() - pos >= pattern.size()) {
        if (patternAt(text, pos, pattern)) {
            result += replacement;
            pos += pattern.size();
        } else {
            // A high last byte is copied alone.
            const std::size_t length = isHigh(text[pos]) && pos + 1 < text.size() ? 2 : 1;
            result += text.substr(pos, length);
            pos += length;
        }
    }
    result += text.substr(pos);
    return result;
}

std::vector<std::string> referenceSplit(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (text.empty()) {
        return pieces;
    }
    if (separator.empty()) {
        return {std::string(text)};
    }
    std::size_t start = 0;
    std::size_t pos = 0;
    // An empty piece is kept before a leading or doubled separator. A trailing separator adds no
    // empty last piece, because start then equals the size. For example, ",a," split on "," gives
    // "" and "a".
    while (pos < text.size() && text.size() - pos >= separator.size()) {
        if (patternAt(text, pos, separator)) {
            pieces.emplace_back(text.substr(start, pos - start));
            pos += separator.size();
            start = pos;
        } else {
            // At a lone high last byte the walk stops, and everything from start becomes the last
            // piece.
            pos = nextCharacter(text, pos);
            if (pos == std::string_view::npos) {
                break;
            }
        }
    }
    if (start < text.size()) {
        pieces.emplace_back(text.substr(start));
    }
    return pieces;
}

std::string referenceEnglishPart(std::string_view item) {
    // Only a split into exactly two pieces has parts; a trailing separator leaves one piece, so
    // the whole item is returned. The side that does not begin with a lead byte 0x81–0xFE is the
    // English one, so a leading separator gives the empty first piece.
    const auto pieces = referenceSplit(item, "\xA3\xAC");
    if (pieces.size() != 2) {
        return std::string(item);
    }
    const bool chineseFirst = !pieces[0].empty() &&
                              static_cast<unsigned char>(pieces[0][0]) >= 0x81 &&
                              static_cast<unsigned char>(pieces[0][0]) <= 0xFE;
    return chineseFirst ? pieces[1] : pieces[0];
}

// Only the direction of compareText is checked against the byte order, not its size.
int sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

std::string checkText(std::string_view data) {
    const auto fields = splitFields(data, 3);
    const std::string_view text = fields[0];
    const std::string_view pattern = fields[1];
    const std::string_view replacement = fields[2];
    const std::string args = quoted(text) + ", " + quoted(pattern);

    if (findText(text, pattern) != referenceFind(text, pattern)) {
        return "findText(" + args + ") gives " + std::to_string(findText(text, pattern)) +
               ", the rule " + std::to_string(referenceFind(text, pattern));
    }
    const std::string replaced = replaceAll(text, pattern, replacement);
    if (replaced != referenceReplace(text, pattern, replacement)) {
        return "replaceAll(" + args + ", " + quoted(replacement) + ") gives " + quoted(replaced) +
               ", the rule " + quoted(referenceReplace(text, pattern, replacement));
    }
    // Putting the pattern back for each match must rebuild the text byte for byte.
    if (replaceAll(text, pattern, pattern) != text) {
        return "replaceAll(" + args + ", the pattern) changes the text";
    }
    // Whatever findText cannot find, replaceAll must leave alone.
    if (findText(text, pattern) == -1 && !pattern.empty() && replaced != text) {
        return "replaceAll(" + args + ") replaces what findText does not find";
    }

    const TextArray pieces = splitText(text, pattern);
    if (pieces != referenceSplit(text, pattern)) {
        return "splitText(" + args + ") gives " + std::to_string(pieces.size()) +
               " pieces, the rule " + std::to_string(referenceSplit(text, pattern).size());
    }
    if (!pattern.empty()) {
        // The separators between the pieces, and at most one after them, are
        // all the text holds besides the pieces.
        std::string joined;
        // The pieces joined by the pattern give the text back, or the text without the one
        // trailing separator that split drops.
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            joined += (i == 0 ? "" : std::string(pattern)) + pieces[i];
        }
        if (joined != text && joined + std::string(pattern) != text) {
            return "splitText(" + args + ") pieces do not make up the text";
        }
    }

    if (englishPart(text) != referenceEnglishPart(text)) {
        return "englishPart(" + quoted(text) + ") gives " + quoted(englishPart(text));
    }
    if (sign(compareText(text, pattern)) != sign(text.compare(pattern))) {
        return "compareText(" + args + ") orders them wrongly";
    }
    if (joinTexts(text, pattern, replacement) !=
        std::string(text) + std::string(pattern) + std::string(replacement)) {
        return "joinTexts of " + args + " is not their concatenation";
    }
    const int length = static_cast<int>(text.size());
    // The counts cover the edges: a negative or zero count keeps nothing, and a count past the end
    // keeps the whole text.
    for (const int count : {-1, 0, 1, length / 2, length, length + 3}) {
        const std::size_t kept = count <= 0 ? 0 : static_cast<std::size_t>(count);
        if (leftText(text, count) != text.substr(0, kept)) {
            return "leftText(" + quoted(text) + ", " + std::to_string(count) + ") is wrong";
        }
    }
    const bool leadFirst = !text.empty() && static_cast<unsigned char>(text[0]) >= 0x81 &&
                           static_cast<unsigned char>(text[0]) <= 0xFE;
    // A position outside the text, either -1 or the length, is never a lead byte.
    if (isLeadByteAt(text, 0) != leadFirst || isLeadByteAt(text, -1) ||
        isLeadByteAt(text, length)) {
        return "isLeadByteAt(" + quoted(text) + ") is wrong";
    }

    // The conversions' shortcuts give what the platform's converter gives.
    if (gbkToUtf8Exact(text) != platform::gb18030ToUtf8(text, {})) {
        return "gbkToUtf8Exact(" + quoted(text) + ") differs from the platform's conversion";
    }
    if (gbkToUtf8(text) != shownByCodePage936(text)) {
        return "gbkToUtf8(" + quoted(text) + ") differs from the platform's conversion";
    }

    // Names travel to the file system and back through these conversions.
    if (const auto utf8 = gbkToUtf8Exact(text)) {
        const auto back = utf8ToGbkExact(*utf8);
        if (!back || *back != text) {
            return "GBK " + quoted(text) + " does not come back from UTF-8 " + quoted(*utf8);
        }
    }
    return {};
}

} // namespace dedidore::fuzz
