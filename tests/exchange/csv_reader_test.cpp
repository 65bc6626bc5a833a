// The CSV reader on the shapes other tools' files take: quotes, doubled
// quotes, delimiters and line breaks inside quotes, byte order marks, CRLF.
#include "exchange/csv_reader.h"

#include <gtest/gtest.h>

namespace dedidore {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows readAll(std::string_view text, char delimiter = ',') {
    CsvReader reader(text, delimiter);
    Rows rows;
    std::vector<std::string> fields;
    while (reader.next(fields)) {
        rows.push_back(fields);
    }
    EXPECT_FALSE(reader.failed()) << text;
    return rows;
}

TEST(CsvReader, ReadsFieldsAsRfc4180WritesThem) {
    struct Case {
        std::string_view text;
        Rows rows;
    };
    const Case cases[] = {
        {"a,b,c", {{"a", "b", "c"}}},
        {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"\xEF\xBB\xBF"
         "a,b",
         {{"a", "b"}}},
        {"\"a,b\",c", {{"a,b", "c"}}},
        {"\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        {"\"line\none\",\"two\r\nlines\"\r\nnext", {{"line\none", "two\r\nlines"}, {"next"}}},
        {"\"\"", {{""}}},
        {"a,,c,", {{"a", "", "c", ""}}},
        {",", {{"", ""}}},
        {"a\n\nb", {{"a"}, {""}, {"b"}}},
        // A carriage return alone is part of the field, not a line end.
        {"a\rb,c", {{"a\rb", "c"}}},
        // Bytes after a closing quote are kept, as spreadsheets keep them.
        {"\"a\"b,c", {{"ab", "c"}}},
        {"1girl,0,6008644,\"1girls,sole_female\"",
         {{"1girl", "0", "6008644", "1girls,sole_female"}}},
        // GBK: 中 is D6 D0, 文 is CE C4; a GB18030 four-byte sequence.
        {"\xD6\xD0,\"\xCE\xC4,\x81\x30\x81\x30\"", {{"\xD6\xD0", "\xCE\xC4,\x81\x30\x81\x30"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAll(c.text), c.rows) << c.text;
    }
    EXPECT_EQ(readAll("a\tb,c\n", '\t'), (Rows{{"a", "b,c"}}));
}

TEST(CsvReader, AnUnclosedQuoteIsAnErrorOnTheLineItStarted) {
    CsvReader reader("a,b\nc,\"d\ne,f\n", ',');
    std::vector<std::string> fields;
    EXPECT_TRUE(reader.next(fields));
    EXPECT_FALSE(reader.next(fields));
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.errorLine(), 2u);
    EXPECT_FALSE(reader.next(fields));
}

TEST(CsvReader, RowsKnowTheLineTheyStartOn) {
    CsvReader reader("a\n\"b\nc\"\nd", ',');
    std::vector<std::string> fields;
    std::vector<std::size_t> lines;
    while (reader.next(fields)) {
        lines.push_back(reader.line());
    }
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 4}));
}

TEST(CsvReader, FieldsPastTheKeptOnesAreReadOverButLeftEmpty) {
    CsvReader reader("a,b,\"c,\"\"d\nx\",e\nf,g", ',');
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.next(fields, 2));
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b", "", ""}));
    ASSERT_TRUE(reader.next(fields, 2));
    EXPECT_EQ(fields, (std::vector<std::string>{"f", "g"}));
    EXPECT_EQ(reader.line(), 3u);
}

TEST(CsvReader, GuessesTabsOnlyWithoutCommas) {
    EXPECT_EQ(guessDelimiter("a\tb\nc,d"), '\t');
    EXPECT_EQ(guessDelimiter("a\tb,c"), ',');
    EXPECT_EQ(guessDelimiter("a,b"), ',');
}

} // namespace
} // namespace dedidore
