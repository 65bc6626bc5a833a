#include "text/encoding.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "text/platform/platform.h"

namespace dedidore {
namespace {

const std::string kEuro = "\xE2\x82\xAC";

TEST(Encoding, GbkTextRoundTripsThroughUtf8) {
    const std::string gbkText = "\xB2\xCE\xBF\xBC\xCD\xBC"; // 参考图
    const auto utf8 = gbkToUtf8Exact(gbkText);
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, "\xE5\x8F\x82\xE8\x80\x83\xE5\x9B\xBE");
    EXPECT_EQ(utf8ToGbkExact(*utf8), gbkText);
}

TEST(Encoding, CharactersOutsideGbkSurviveAsGb18030) {
    if (const char* reason = test::gb18030Missing()) {
        GTEST_SKIP() << reason;
    }
    // An emoji and a rare CJK extension B character: not in GBK, kept by GB18030.
    for (const std::string utf8 : {"\xF0\x9F\x98\x80", "\xF0\xA0\x80\x80", "\xE2\x82\xAC"}) {
        const auto text = utf8ToGbkExact(utf8);
        ASSERT_TRUE(text) << utf8;
        EXPECT_EQ(gbkToUtf8Exact(*text), utf8);
    }
}

TEST(Encoding, ExactConversionRefusesBrokenInput) {
    EXPECT_FALSE(gbkToUtf8Exact("ab\xB0"));    // a lead byte cut off at the end
    EXPECT_FALSE(utf8ToGbkExact("\xFF\xFE"));  // not UTF-8
    EXPECT_FALSE(utf8ToGbkExact("a\xE5\x8F")); // cut UTF-8 sequence
}

TEST(Encoding, DisplayConversionReplacesWhatDoesNotConvert) {
    EXPECT_EQ(gbkToUtf8("a\xB0"), "a\xEF\xBF\xBD");
    EXPECT_EQ(gbkToUtf8("\xFFz"), "\xEF\xBF\xBDz");
    EXPECT_EQ(utf8ToGbk("x\xFFy"), "x?y");
    EXPECT_EQ(gbkToUtf8(""), "");
}

// Two-byte characters take a shortcut past the platform's converter; what
// comes out must be the converter's own, alone and among other bytes.
TEST(Encoding, EveryTwoByteCharacterConvertsAsThePlatformConvertsIt) {
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            ASSERT_EQ(gbkToUtf8Exact(pair), platform::gb18030ToUtf8(pair, {}))
                << std::hex << lead << " " << trail;
            // A lone 0x80 is shown as code page 936 shows it; everything
            // else is the platform's own display.
            const std::string shown =
                lead != 0x80    ? *platform::gb18030ToUtf8(pair, "\xEF\xBF\xBD")
                : trail == 0x80 ? kEuro + kEuro
                                : kEuro + *platform::gb18030ToUtf8(pair.substr(1), "\xEF\xBF\xBD");
            ASSERT_EQ(gbkToUtf8(pair), shown) << std::hex << lead << " " << trail;
        }
    }
}

// The way back takes a shortcut too: every character of the Basic
// Multilingual Plane, from UTF-8, as the platform's converter gives it, and
// the same appended after other text; what does not convert leaves out as it was.
TEST(Encoding, EveryUtf8CharacterConvertsBackAsThePlatformConvertsIt) {
    for (char32_t code = 0x80; code <= 0xFFFF; ++code) {
        // Built by push_back: mingw's -O3 warns falsely of an uninitialised
        // byte when a string is assigned a braced list in a branch.
        std::string utf8;
        if (code < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
        } else {
            utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        }
        utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        const std::optional<std::string> platformText = platform::utf8ToGb18030(utf8, {});
        ASSERT_EQ(utf8ToGbkExact(utf8), platformText) << std::hex << static_cast<int>(code);
        std::string out = "a";
        ASSERT_EQ(appendUtf8AsGbk("b" + utf8, out), platformText.has_value());
        ASSERT_EQ(out, platformText ? "ab" + *platformText : "a")
            << std::hex << static_cast<int>(code);
    }
}

TEST(Encoding, Utf8IsRecognisedOnlyWhenWellFormed) {
    struct Case {
        std::string text;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII, long enough for the eight-byte steps", true},
        {"\xE9\x95\xBF\xE5\x8F\x91", true},      // 长发
        {"\xF0\x9F\x98\x80 and \xC3\xA9", true}, // four and two bytes
        {std::string("a\0b", 3), true},
        {"\xB3\xA4\xB7\xA2", false},         // 长发 in GBK
        {"0123456789abcdef\xB3\xA4", false}, // after an ASCII run
        {"\xC0\xAF", false},                 // overlong "/"
        {"\xE0\x80\xAF", false},             // overlong, three bytes
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // past U+10FFFF
        {"\xE9\x95", false},                 // cut off
        {"\xFF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUtf8(c.text), c.utf8) << c.text;
        // Wine's GB18030 converter lacks the four-byte codes: the platform is
        // asked about the others only.
        if (c.text.find('\xF0') == std::string::npos) {
            EXPECT_EQ(isUtf8(c.text), platform::utf8ToGb18030(c.text, {}).has_value()) << c.text;
        }
    }
}

TEST(Encoding, TheEuroSignOfCodePage936IsShownButNotTakenForAFileName) {
    struct Case {
        std::string gbk, shown;
    };
    for (const Case& c : {
             Case{"\x80", kEuro},
             Case{"a\x80z", "a" + kEuro + "z"},
             Case{"\x80\x80", kEuro + kEuro},
             Case{"\xB1\x80", "\xE7\x9C\xAC"}, // a trail byte 0x80 is part of its character
             Case{"\xB1\xEA\x80\xB1", "\xE6\xA0\x87" + kEuro + "\xEF\xBF\xBD"},
         }) {
        EXPECT_EQ(gbkToUtf8(c.gbk), c.shown) << c.gbk;
    }
    // GB18030's own rules; where GBK stands in (Wine), 0x80 is the euro sign.
    if (!test::gb18030Missing()) {
        EXPECT_FALSE(gbkToUtf8Exact("a\x80"));
        // Typed by the user, it is written the way GB18030 writes it.
        EXPECT_EQ(utf8ToGbk(kEuro), "\xA2\xE3");
    }
}

TEST(Encoding, MixedTextsConvertAsThePlatformConvertsThem) {
    // An emoji, U+1F600, spelled out: where GBK stands in (Wine) nothing converts it.
    const std::string fourByte = "\x94\x39\xFC\x36";
    for (const std::string& text : {
             std::string("tag1\xA3\xAC\xB1\xEA\xC7\xA9"), // tag1，标签
             "\xB1\xEA" + fourByte + "x",                 // a four-byte character inside
             std::string("a\xB1\xEA\xB1"),                // a cut character
             std::string("\xFF\xB1\xEA"),                 // 0xFF is no lead byte
             std::string("\xB1\x7F\xB1\xEA"),             // 0x7F is no trail byte
             std::string("\x81\x40\xFE\xFE\xA1\xA1"),     // the range's corners
         }) {
        EXPECT_EQ(gbkToUtf8Exact(text), platform::gb18030ToUtf8(text, {})) << text;
        EXPECT_EQ(gbkToUtf8(text), platform::gb18030ToUtf8(text, "\xEF\xBF\xBD").value_or(""))
            << text;
    }
}

TEST(Encoding, FileSystemNamesAreUtf8) {
    EXPECT_EQ(fileSystemName("/tmp/\xB4\xE6\xB5\xB5.ini"), "/tmp/\xE5\xAD\x98\xE6\xA1\xA3.ini");
    EXPECT_EQ(textFromFileSystemName("\xE5\xAD\x98\xE6\xA1\xA3.ini"), "\xB4\xE6\xB5\xB5.ini");
    EXPECT_FALSE(textFromFileSystemName("bad\xFF.png"));
}

} // namespace
} // namespace dedidore
