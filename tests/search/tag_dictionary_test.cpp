/*
 * Checks readTagDictionary, which turns CSV dictionary text into three kinds of entries, stored as
 * GBK: tag rows with a type, post count and aliases; translation rows with a Chinese name; and
 * extra rows with a type and a hint. Also checks tagTypeLabel, which names a type number under one
 * of two numberings. describe() turns an entry back into a readable UTF-8 line through the
 * dictionary's name, chinese, hint and aliases accessors, so each expectation is plain text. The
 * cases cover CSV quoting, line breaks and byte order marks, falling back to GB18030 for files
 * that are not UTF-8, skipping bad or over-long rows, and type numbering.
 */
#include "search/tag_dictionary.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "text/encoding.h"

namespace dedidore {
namespace {

using test::gbk;

// One entry in a readable line, texts back in UTF-8:
// "tag long_hair 0 4350743 [/lh|longhair]", "translation solo 单人",
// "extra masterpiece 5 (Quality tag)".
std::string describe(const TagDictionary& dictionary, const DictionaryEntry& entry) {
    std::string line;
    switch (entry.row) {
    case DictionaryRow::Tag:
        line = "tag ";
        break;
    case DictionaryRow::Translation:
        line = "translation ";
        break;
    case DictionaryRow::Extra:
        line = "extra ";
        break;
    }
    line += gbkToUtf8(dictionary.name(entry));
    // The type is left out when the entry has none, as for translation rows.
    if (entry.type != DictionaryEntry::kNoType) {
        line += " " + std::to_string(entry.type);
    }
    // Only tag rows carry a post count. Extra rows show their third field as the hint instead, as
    // in "extra with_aliases 0 (1.2k)".
    if (entry.row == DictionaryRow::Tag) {
        line += " " + std::to_string(entry.postCount);
    }
    if (!dictionary.chinese(entry).empty()) {
        line.append(" ").append(gbkToUtf8(dictionary.chinese(entry)));
    }
    if (!dictionary.hint(entry).empty()) {
        line.append(" (").append(gbkToUtf8(dictionary.hint(entry))).append(")");
    }
    const auto aliases = dictionary.aliases(entry);
    if (!aliases.empty()) {
        // Aliases are joined with "|" rather than the file's comma, as in "[/lh|longhair]", so the
        // split into separate aliases shows.
        line += " [";
        for (std::size_t i = 0; i < aliases.size(); ++i) {
            // Appended piece by piece: mingw's -O3 warns falsely of overlap in
            // chained concatenation.
            line.append(i ? "|" : "").append(gbkToUtf8(aliases[i]));
        }
        line += "]";
    }
    return line;
}

std::vector<std::string> entriesOf(const TagDictionary& dictionary) {
    std::vector<std::string> lines;
    // There is one line per entry, in file order; skipped rows leave no line.
    for (const DictionaryEntry& entry : dictionary.entries) {
        lines.push_back(describe(dictionary, entry));
    }
    return lines;
}

std::vector<std::string> read(std::string_view file) {
    return entriesOf(readTagDictionary(file));
}

std::string asString(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

TEST(TagDictionary, ReadsEachKindOfRow) {
    struct Case {
        std::u8string_view row;
        std::string entry;
    };
    // A row with a numeric type and a numeric count is a tag, and a count beyond 32 bits is held
    // at 4294967295. Two fields make a translation, whose second field is kept whole even with
    // commas in it. A numeric type followed by a third field that is not a count, such as "1.2k"
    // or text, makes an extra row with that field as its hint.
    const Case cases[] = {
        {u8"long_hair,0,4350743,\"/lh,longhair\"", "tag long_hair 0 4350743 [/lh|longhair]"},
        {u8"1girl,0,6008644", "tag 1girl 0 6008644"},
        {u8"ganyu_(genshin_impact),4,12345,", "tag ganyu_(genshin_impact) 4 12345"},
        {u8"huge,0,99999999999", "tag huge 0 4294967295"},
        {u8"solo,单人", "translation solo 单人"},
        // The tag may be an alias; several names in one field stay as written.
        {u8"longhair,长发，长头发", "translation longhair 长发，长头发"},
        {u8"cat_ears,\"猫耳,猫耳朵\"", "translation cat_ears 猫耳,猫耳朵"},
        {u8"masterpiece,5,Quality tag,,", "extra masterpiece 5 (Quality tag)"},
        {u8"best_quality,5,最佳质量", "extra best_quality 5 (最佳质量)"},
        {u8"blank_hint,5,,", "extra blank_hint 5"},
        {u8"with_aliases,0,1.2k,\"a,b\"", "extra with_aliases 0 (1.2k) [a|b]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(asString(c.row)), std::vector<std::string>{c.entry}) << asString(c.row);
    }
}

TEST(TagDictionary, ReadsQuotedFieldsAsCsvWritesThem) {
    struct Case {
        std::string row;
        std::string entry;
    };
    // Doubled quotes become one, and quoted commas and quoted numbers read as plain fields. Empty
    // pieces of the alias list are dropped, so ",,y,," gives the single alias y.
    const Case cases[] = {
        {"\"quoted \"\"name\"\"\",0,5", "tag quoted \"name\" 0 5"},
        {"\"a,b\",0,5", "tag a,b 0 5"},
        {"\"solo\",\"0\",\"7\",\"\"", "tag solo 0 7"},
        {"a\"b,0,5", "tag a\"b 0 5"}, // a quote inside a field is part of it
        {"x,0,5,\",,y,,\"", "tag x 0 5 [y]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.row), std::vector<std::string>{c.entry}) << c.row;
    }
}

TEST(TagDictionary, SameEntriesWithAndWithoutByteOrderMarkAndLineBreaks) {
    const std::string lf = asString(u8"long_hair,0,4350743,\"/lh,longhair\"\n"
                                    u8"long_hair,长发\n"
                                    u8"masterpiece,5,Quality tag,,\n");
    const std::vector<std::string> expected = {"tag long_hair 0 4350743 [/lh|longhair]",
                                               "translation long_hair 长发",
                                               "extra masterpiece 5 (Quality tag)"};
    std::string crlf;
    for (const char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::string noFinalBreak = lf;
    noFinalBreak.pop_back();
    // There are six spellings of one file: LF and CRLF, each with and without a UTF-8 byte order
    // mark, one without a final break, and one with blank lines at the end. None of them adds or
    // loses an entry.
    const std::string files[] = {lf,           "\xEF\xBB\xBF" + lf, crlf, "\xEF\xBB\xBF" + crlf,
                                 noFinalBreak, lf + "\n\r\n\n"};
    for (const std::string& file : files) {
        EXPECT_EQ(read(file), expected) << file;
    }
}

TEST(TagDictionary, FileThatIsNotUtf8IsReadAsGb18030) {
    const std::vector<std::string> expected = {"translation long_hair 长发",
                                               "tag 长发_(红) 0 3 [红发]"};
    const std::string gbkFile = gbk(u8"long_hair,长发\r\n长发_(红),0,3,红发\r\n");
    // utf8ToGbkExact gives nothing for these bytes, which shows the fixture is not valid UTF-8 and
    // so takes the GB18030 path.
    ASSERT_FALSE(utf8ToGbkExact(gbkFile)); // the fixture is not UTF-8
    EXPECT_EQ(read(gbkFile), expected);
    EXPECT_EQ(read("\x84\x31\x95\x33" + gbkFile), expected); // GB18030's own mark
    // The same file in UTF-8 comes out as the same GBK bytes.
    const TagDictionary fromUtf8 =
        readTagDictionary(asString(u8"long_hair,长发\r\n长发_(红),0,3,红发\r\n"));
    const TagDictionary fromGbk = readTagDictionary(gbkFile);
    // The stored texts are compared whole, so both readings must produce byte-identical storage,
    // not just equal entries.
    EXPECT_EQ(fromUtf8.texts, fromGbk.texts);
}

TEST(TagDictionary, OneRowThatIsNotUtf8MakesTheWholeFileGb18030) {
    const std::string utf8Row = asString(u8"long_hair,长发\n");
    const std::string gbkRow = gbk(u8"red_hair,红发\n");
    // This is a quoted name of exactly kMaxDictionaryRowBytes 'x' bytes, followed by two bytes
    // that are not valid UTF-8. The row is too long to keep, yet its bytes still decide that the
    // file is not UTF-8, so only the first row remains.
    const std::string overLong =
        "\"" + std::string(kMaxDictionaryRowBytes, 'x') + "\xB3\xA4\",0,1\n";
    struct Case {
        std::string file;
        std::size_t entries;
    };
    const Case cases[] = {{utf8Row + gbkRow, 2}, {utf8Row + overLong, 1}};
    for (const Case& c : cases) {
        const TagDictionary dictionary = readTagDictionary(c.file);
        ASSERT_EQ(dictionary.entries.size(), c.entries);
        // The UTF-8 bytes are taken as they are, as GB18030 characters.
        EXPECT_EQ(dictionary.chinese(dictionary.entries[0]), asString(u8"长发"));
        if (c.entries == 2) {
            EXPECT_EQ(dictionary.chinese(dictionary.entries[1]), gbk(u8"红发"));
        }
    }
}

TEST(TagDictionary, CharactersOutsideGbkComeOutAsGb18030) {
    // The test is skipped where GB18030 conversion is unavailable; test::gb18030Missing reports
    // the reason.
    if (const char* reason = test::gb18030Missing()) {
        GTEST_SKIP() << reason;
    }
    const TagDictionary dictionary = readTagDictionary(asString(u8"smile,😀 À\n"));
    ASSERT_EQ(dictionary.entries.size(), 1u);
    // Characters with no GBK form are stored in their GB18030 form and convert back exactly.
    EXPECT_EQ(gbkToUtf8Exact(dictionary.chinese(dictionary.entries[0])), asString(u8"😀 À"));
}

TEST(TagDictionary, BadRowIsSkippedAndTheRowsAroundItKept) {
    struct Case {
        std::string rows;
        std::size_t skipped;
    };
    const Case cases[] = {
        {"onlyname", 1},
        {"a,0,1,\"x\",extra", 1},        // a fifth field with text
        {"a,0,1,x,,,y", 1},              // the same further on
        {"\"broken,0,1", 1},             // a quote never closed
        {"\"a\"b,0,1", 1},               // text after a closing quote
        {"\"a\nb\"", 2},                 // a quoted line break breaks both lines
        {"a,general,1", 1},              // a type that is not a number
        {"a,1234,5", 1},                 // nor a type at all
        {"a,", 1},                       // a translation without its Chinese name
        {",0,1", 1},                     // no name
        {std::string("a\0b,0,1", 7), 1}, // control bytes
        {"a\tb,0,1", 1},
        {"a\x81,0,1", 1}, // a lead byte without its trail
        {"a\xFF\xFF,0,1", 1},
    };
    for (const Case& c : cases) {
        // Each bad row sits between a good first row and a good last row. This shows that only the
        // bad row is dropped and that skippedRows counts lines, two for a quoted line break.
        const TagDictionary dictionary = readTagDictionary("first,0,1\n" + c.rows + "\nlast,x\n");
        EXPECT_EQ(entriesOf(dictionary),
                  (std::vector<std::string>{"tag first 0 1", "translation last x"}))
            << c.rows;
        EXPECT_EQ(dictionary.skippedRows, c.skipped) << c.rows;
    }
}

TEST(TagDictionary, OverLongRowIsSkippedWhileOneAtTheLimitIsRead) {
    const std::string tail = ",0,1";
    // For a limit L, atLimit is L-4 'n' bytes plus ",0,1", exactly L bytes in all. overLimit adds
    // one byte for L+1, and megabyte is a quoted row of over a million bytes.
    const std::string atLimit = std::string(kMaxDictionaryRowBytes - tail.size(), 'n') + tail;
    const std::string overLimit = "n" + atLimit;
    const std::string megabyte = "\"" + std::string(1 << 20, 'm') + "\",0,1";

    const TagDictionary dictionary = readTagDictionary("first,0,1\r\n" + overLimit + "\r\n" +
                                                       megabyte + "\r\n" + atLimit + "\r\n");
    ASSERT_EQ(dictionary.entries.size(), 2u);
    EXPECT_EQ(dictionary.name(dictionary.entries[0]), "first");
    EXPECT_EQ(dictionary.name(dictionary.entries[1]).size(), kMaxDictionaryRowBytes - tail.size());
    // The over-limit row and the megabyte row are the two skipped; the first row and the at-limit
    // row are read.
    EXPECT_EQ(dictionary.skippedRows, 2u);
}

TEST(TagDictionary, BinaryFileGivesNoEntries) {
    std::string binary = "\x89PNG\r\n\x1A\n";
    // Since 37 is odd, (byte*37+round)&0xFF runs through all 256 values in each of the 64 rounds,
    // so every byte value appears after the header.
    for (int round = 0; round < 64; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            binary += static_cast<char>((byte * 37 + round) & 0xFF);
        }
    }
    const TagDictionary dictionary = readTagDictionary(binary);
    EXPECT_TRUE(dictionary.entries.empty());
    EXPECT_GT(dictionary.skippedRows, 0u);
}

TEST(TagDictionary, TypeLabelsFollowTheListsNumbering) {
    // The numbering is taken from the file's type numbers; these two files differ only in a 7
    // where the first has 0.
    const TagDictionary danbooru = readTagDictionary("a,5,1\nb,0,2\n");
    const TagDictionary e621 = readTagDictionary("a,5,1\nb,7,2\n");
    EXPECT_EQ(danbooru.types, TagTypes::Danbooru);
    EXPECT_EQ(e621.types, TagTypes::E621);

    struct Case {
        int type;
        TagTypes types;
        std::u8string_view label;
    };
    // The same number, such as 5, gets different labels under the two numberings. Numbers a
    // numbering does not use, like 2, 7 or -1 under the first file's numbering, give an empty
    // label.
    const Case cases[] = {
        {0, TagTypes::Danbooru, u8"通用"},   {1, TagTypes::Danbooru, u8"画师"},
        {3, TagTypes::Danbooru, u8"作品"},   {4, TagTypes::Danbooru, u8"角色"},
        {5, TagTypes::Danbooru, u8"元数据"}, {2, TagTypes::Danbooru, u8""},
        {7, TagTypes::Danbooru, u8""},       {-1, TagTypes::Danbooru, u8""},
        {0, TagTypes::E621, u8"通用"},       {4, TagTypes::E621, u8"角色"},
        {5, TagTypes::E621, u8"物种"},       {6, TagTypes::E621, u8"无效"},
        {7, TagTypes::E621, u8"元数据"},     {8, TagTypes::E621, u8"设定"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tagTypeLabel(c.type, c.types), gbk(c.label)) << c.type;
    }
}

} // namespace
} // namespace dedidore
