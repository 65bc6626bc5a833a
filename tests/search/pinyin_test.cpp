#include "search/pinyin.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

std::vector<std::string_view> readingsOf(std::u8string_view character) {
    const std::string bytes = gbk(character);
    return pinyinReadings(static_cast<unsigned char>(bytes[0]),
                          static_cast<unsigned char>(bytes[1]));
}

bool reads(std::u8string_view character, std::string_view reading) {
    const auto readings = readingsOf(character);
    return std::find(readings.begin(), readings.end(), reading) != readings.end();
}

TEST(PinyinReadings, ToneslessWithEveryReadingOfAPolyphonicCharacter) {
    struct Case {
        std::u8string_view character;
        std::vector<std::string_view> readings; // among those given
    };
    const Case cases[] = {
        {u8"长",
         {"chang", "zhang"}}, // the simplified form has both only in the modern dictionaries
        {u8"发", {"fa"}},
        {u8"行", {"xing", "hang"}},
        {u8"重", {"zhong", "chong"}},
        {u8"乐", {"le", "yue"}},
        {u8"绿", {"lv", "lu"}}, // ü is stored as v
        {u8"女", {"nv"}},
        {u8"略", {"lve"}},
        {u8"〇", {"ling"}},     // no reading in Unihan; added by the generator
        {u8"\uF92C", {"lang"}}, // a compatibility ideograph (FD9C), read as 郎 U+90CE
        {u8"嗯", {"n", "ng"}},  // syllabic n keeps no tone mark either
        {u8"欸", {"ai", "ei", "e"}},
    };
    for (const auto& c : cases) {
        for (const std::string_view reading : c.readings) {
            EXPECT_TRUE(reads(c.character, reading))
                << reading << " missing for " << gbk(c.character).size() << "-byte character";
        }
    }
    EXPECT_EQ(readingsOf(u8"长").front(), "zhang") << "the usual reading (kMandarin) comes first";
}

TEST(PinyinReadings, NoneForWhatIsNoCharacterWithAReading) {
    const std::pair<unsigned char, unsigned char> cases[] = {
        {0xA3, 0xAC}, // "，"
        {0xA1, 0xA1}, // the full-width blank
        {0x80, 0x41}, // no lead byte
        {0xFF, 0xA1}, // no lead byte
        {0xB3, 0x7F}, // no trail byte
        {0xB3, 0x3F}, // no trail byte
        {0xB3, 0xFF}, // no trail byte
        {0xAA, 0xA1}, // user-defined area
        {'a', 'b'},
    };
    for (const auto& [lead, trail] : cases) {
        EXPECT_TRUE(pinyinReadings(lead, trail).empty())
            << std::hex << int(lead) << " " << int(trail);
    }
}

TEST(PinyinReadings, EveryCommonCharacterHasOne) {
    // The 6 763 characters of GB 2312, rows B0-F7, all of them in use.
    int missing = 0;
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA) {
                continue; // the five empty places at the end of row D7
            }
            if (pinyinReadings(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))
                    .empty()) {
                ++missing;
                ADD_FAILURE() << std::hex << lead << trail << " has no reading";
            }
        }
    }
    EXPECT_EQ(missing, 0);
}

TEST(PinyinQuery, FullPinyinInitialsAndTheirMixes) {
    struct Case {
        std::string query;
        std::u8string_view text;
        std::optional<MatchPlace> place;
    };
    using enum MatchPlace;
    const Case cases[] = {
        {"changfa", u8"长发", Whole},
        {"chang fa", u8"长发", Whole},
        {"chang_fa", u8"长发", Whole}, // folded: "_" is a blank
        {"CHANGFA", u8"长发", Whole},  // folded: lowercase
        {"chang'fa", u8"长发", Whole},
        {" changfa ", u8"长发", Whole}, // blanks at the ends are no cut
        // Initials, or a reading begun, only begin a spelling: "cat" is no
        // whole name of 擦头 or 餐厅.
        {"cf", u8"长发", Prefix},
        {"chf", u8"长发", Prefix},
        {"zf", u8"长发", Prefix},
        {"changf", u8"长发", Prefix},
        {"cfa", u8"长发", Prefix},
        {"chanf", u8"长发", Prefix},
        {"cat", u8"擦头", Prefix},
        {"cat", u8"餐厅", Prefix},
        {"ct", u8"餐厅", Prefix},
        {"canting", u8"餐厅", Whole},
        {"zhangfa", u8"长发", Whole}, // the other reading of 长
        {"chang", u8"长发", Prefix},
        {"c", u8"长发", Prefix},
        {"fa", u8"长发", Anywhere},
        {"f", u8"长发", Anywhere},
        {"changfa", u8"黑长发", Anywhere},
        {"changfa", u8"黑 长发", WordStart}, // a run after a blank
        {"xu", u8"T恤", WordStart},          // a run after a Latin letter
        {"changfa", u8"长发，", Prefix},     // "，" has no reading
        {"changfa", u8"长发x", Prefix},
        {"lvse", u8"绿色", Whole},
        {"luse", u8"绿色", Whole},
        {"nv", u8"女", Whole},
        {"nu", u8"女", Whole}, // u typed for ü
        {"lve", u8"略", Whole},
        {"lue", u8"略", Whole},
        {"xian", u8"西安", Whole}, // xi + an
        {"xi'an", u8"西安", Whole},
        {"xian", u8"先", Whole},
        {"xia n", u8"西安", std::nullopt}, // a blank may not cut a piece
        {"chan gfa", u8"长发", std::nullopt},
        {"changfaa", u8"长发", std::nullopt},   // letters left over
        {"ca", u8"长发", std::nullopt},         // a is no start of fa
        {"hf", u8"长发", std::nullopt},         // pieces begin with a reading's first letter
        {"angfa", u8"长发", std::nullopt},      // nor inside one
        {"changfa", u8"长 发", std::nullopt},   // the blank ends the run
        {"changfa", u8"changfa", std::nullopt}, // Latin letters are matched as text, not here
        {"chang1", u8"长发", std::nullopt},     // not pinyin
        {"长", u8"长发", std::nullopt},
        {"", u8"长发", std::nullopt},
        {"  ", u8"长发", std::nullopt},
        {"c", u8"", std::nullopt},
    };
    for (const auto& c : cases) {
        const PinyinQuery query(folded(c.query));
        EXPECT_EQ(query.place(gbk(c.text)), c.place) << "query \"" << c.query << "\"";
    }
}

TEST(PinyinQuery, AMatchThroughARareReadingIsMarked) {
    struct Case {
        std::string query;
        std::u8string_view text;
        MatchPlace place;
        bool rare;
    };
    using enum MatchPlace;
    const Case cases[] = {
        {"tf", u8"超市", Prefix, true}, // tiao and fu are 超 and 市 only in old dictionaries
        {"tiaofu", u8"超市", Whole, true},
        {"cs", u8"超市", Prefix, false},
        {"chaoshi", u8"超市", Whole, false},
        {"changfa", u8"长发", Whole, false}, // both readings of 长 are today's
        {"zhangfa", u8"长发", Whole, false},
        {"sun", u8"餐", Whole, true},
        // A rare reading that finds a better place than the common ones.
        {"chaofu", u8"超市", Whole, true},
        {"chaofu", u8"超市超", Prefix, true},
    };
    for (const auto& c : cases) {
        const auto match = PinyinQuery(folded(c.query)).match(gbk(c.text));
        ASSERT_TRUE(match) << c.query;
        EXPECT_EQ(match->place, c.place) << c.query;
        EXPECT_EQ(match->rareReading, c.rare) << c.query;
    }
}

TEST(PinyinQuery, TheBestPlaceOfSeveralMatchesCounts) {
    const PinyinQuery query(folded("fa"));
    EXPECT_EQ(query.place(gbk(u8"长发 发")), MatchPlace::WordStart);
    EXPECT_EQ(query.place(gbk(u8"长发 发型")), MatchPlace::WordStart);
    EXPECT_EQ(query.place(gbk(u8"发长发")), MatchPlace::Prefix);
}

TEST(PinyinQuery, LettersOfATextRuleOutWhatCannotMatch) {
    PinyinLetters letters;
    addPinyinLetters(gbk(u8"长发 long"), letters);
    EXPECT_TRUE(PinyinQuery(folded("changfa")).mayMatch(letters));
    EXPECT_TRUE(PinyinQuery(folded("zf")).mayMatch(letters));
    EXPECT_FALSE(PinyinQuery(folded("afa")).mayMatch(letters)) << "no reading begins with a";
    EXPECT_FALSE(PinyinQuery(folded("long")).mayMatch(letters)) << "Latin letters bring none";

    PinyinLetters green;
    addPinyinLetters(gbk(u8"女"), green);
    EXPECT_TRUE(PinyinQuery(folded("nu")).mayMatch(green)) << "u stands for the v of nv";
}

TEST(PinyinQuery, LongOrOddQueriesMatchNothingAndNeverFail) {
    EXPECT_TRUE(PinyinQuery(std::string(64, 'a')).matchesNothing());
    EXPECT_FALSE(PinyinQuery(std::string(63, 'a')).matchesNothing());
    const PinyinQuery many(std::string(63, 'a'));
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += gbk(u8"啊阿");
    }
    EXPECT_EQ(many.place(text), MatchPlace::Prefix);
    // Cut and stray bytes in the text are characters without readings.
    const PinyinQuery query(folded("fa"));
    for (const std::string& odd :
         {std::string("\xB7"), std::string("\x80"), std::string("\xB7\xA2\xB7"),
          std::string("\x80\xB7\xA2"), std::string("a\0\xB7\xA2", 4)}) {
        (void)query.place(odd);
    }
    EXPECT_EQ(query.place(std::string("\xB7\xA2\xB7")), MatchPlace::Prefix);
    EXPECT_EQ(query.place(std::string("\x80\xB7\xA2")), std::nullopt) << "80 B7 is one character";
}

} // namespace
} // namespace dedidore
