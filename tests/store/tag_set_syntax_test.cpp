#include "store/tag_set_syntax.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "store/tag_set_composition.h"
#include "support/gbk_literal.h"

namespace dedidore::test {
namespace {

std::string shown(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

// Each of these Chinese characters has a bracket or a backslash as its second
// GBK byte, which must not be read as one.
constexpr char8_t kTrailBackslash[] = u8"乗";   // 0x81 0x5C
constexpr char8_t kTrailOpenSquare[] = u8"乕";  // 0x81 0x5B
constexpr char8_t kTrailCloseSquare[] = u8"乚"; // 0x81 0x5D
constexpr char8_t kTrailCloseCurly[] = u8"亇";  // 0x81 0x7D

std::u8string with(std::u8string_view before, const char8_t* character, std::u8string_view after) {
    return std::u8string(before) + character + std::u8string(after);
}

struct Conversion {
    std::u8string input, expected;
};

TEST(BracketsToWeights, ConvertsCleanNestsAndLeavesTheRest) {
    const Conversion cases[] = {
        // What repeated composition writes.
        {u8"((long hair)),((1girl)),solo,", u8"(long hair:1.21),(1girl:1.21),solo,"},
        {u8"(x),{x},[x],{{x}},[[x]],(((x)))",
         u8"(x:1.1),(x:1.05),(x:0.91),(x:1.1),(x:0.83),(x:1.33)"},
        {u8"((((((((((x))))))))))", u8"(x:2.59)"},
        // Mixed nests multiply; 1.1 * 1.05 = 1.155 exactly rounds away from zero.
        {u8"({x}),{(x)}", u8"(x:1.16),(x:1.16)"},
        {u8"([x]),[(x)],{[x]},[{x}]", u8"x,x,x,x"},
        {u8"{[[x]]}", u8"(x:0.95)"},
        // A numeric weight inside more pairs is multiplied by them.
        {u8"((x:1.3)),[(x:1.3)],{( x : 2 )}", u8"(x:1.43),(x:1.18),(x:2.1)"},
        // 1.15 * 1.1 is 1.265 exactly, a little less in doubles.
        {u8"((x:1.15)),((x:1.5):1.2),((x):0.9),((x:2):0.5)", u8"(x:1.27),(x:1.8),(x:0.99),x"},
        {u8"(x:1.3),(x:1.0),( x :1.30 )", u8"(x:1.3),(x:1.0),( x :1.30 )"},
        {u8"((长发)),[短发]", u8"(长发:1.21),(短发:0.91)"},
        {with(u8"(", kTrailBackslash, u8"),[") + kTrailCloseSquare + u8"],{" + kTrailCloseCurly +
             u8"}",
         with(u8"(", kTrailBackslash, u8":1.1),(") + kTrailCloseSquare + u8":0.91),(" +
             kTrailCloseCurly + u8":1.05)"},
        {with(u8"[", kTrailOpenSquare, u8"]"), with(u8"(", kTrailOpenSquare, u8":0.91)")},
        // Blanks and line breaks around tags stay; those inside a nest go.
        {u8" ((a)) ,\n(b)\r\n{c}\n", u8" (a:1.21) ,\n(b:1.1)\r\n(c:1.05)\n"},
        {u8"( ( long hair ) )", u8"(long hair:1.21)"},
        // Escaped brackets are words.
        {u8"(\\(x\\)),\\(x\\),((x\\\\))", u8"(\\(x\\):1.1),\\(x\\),(x\\\\:1.21)"},
        // Not clean nests: left byte for byte.
        {u8"(x\\),((x),(x)),x)", u8"(x\\),((x),(x)),x)"},
        {u8"a (b) c,(a (b) c),((a)(b))", u8"a (b) c,(a (b) c),((a)(b))"},
        {u8"(a, b),((a, b)),(a\nb),(a，b)", u8"(a, b),((a, b)),(a\nb),(a，b)"},
        {u8"(x:abc),((x:abc)),((x:)),((x:-1)),((x:1e3)),[x:1.2],(),[]",
         u8"(x:abc),((x:abc)),((x:)),((x:-1)),((x:1e3)),[x:1.2],(),[]"},
        {u8"([x)],{(x}),(x", u8"([x)],{(x}),(x"},
        {u8"((((((((((((((((((((x))))))))))))))))))))", u8"(x:6.73)"}, // 20 pairs
        {u8"(((((((((((((((((((((x)))))))))))))))))))))",
         u8"(((((((((((((((((((((x)))))))))))))))))))))"}, // 21
        {u8"((x:999)),", u8"((x:999)),"},
        {u8"", u8""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bracketsToWeights(gbk(c.input)), gbk(c.expected)) << shown(c.input);
    }
}

TEST(WeightsToBrackets, WritesTheClosestNestOfTheEmphasis) {
    struct Case {
        std::u8string input, emphasis, expected;
    };
    const Case cases[] = {
        {u8"(long hair:1.21),(1girl:1.1),solo,", u8"()", u8"((long hair)),(1girl),solo,"},
        {u8"(x:1.3),(x:1.31),(x:0.91),(x:0.83),(x:6.73)", u8"()",
         u8"(((x))),(((x))),[x],[[x]],((((((((((((((((((((x))))))))))))))))))))"},
        // Below half a step is no pair at all.
        {u8"(x:1),(x:1.04),(x:0.96)", u8"()", u8"x,x,x"},
        {u8"(x:1.1),(x:1.05),(x:0.95),(x:0.9)", u8"{}", u8"{{x}},{x},[x],[[x]]"},
        // The pairs around a weight count too.
        {u8"((x:1.3)),[(x:1.21)],((x:1.5):1.2),((x):1.2)", u8"()",
         u8"((((x)))),(x),((((((x)))))),(((x)))"},
        {u8"( long hair : 1.2 ),(x:1.),(x:.91)", u8"()", u8"((long hair)),x,[x]"},
        {u8"(长发:1.21),\n(短发:0.9) ,", u8"()", u8"((长发)),\n[短发] ,"},
        {with(u8"(", kTrailBackslash, u8":1.1)"), u8"()", with(u8"(", kTrailBackslash, u8")")},
        // Malformed weights, and weights beyond 20 pairs, stay.
        {u8"(x:abc),(x:),(x:-1),(x:+1),(x:0),(x:1e3),(x:1.2.3),(:1.2)", u8"()",
         u8"(x:abc),(x:),(x:-1),(x:+1),(x:0),(x:1e3),(x:1.2.3),(:1.2)"},
        {u8"(x:7.4),(x:0.1),(x:999),(x:1000),(x:99999999999999999999)", u8"()",
         u8"(x:7.4),(x:0.1),(x:999),(x:1000),(x:99999999999999999999)"},
        // Not a weight of the whole tag: groups, brackets among the words,
        // an escaped colon, a weight in another bracket.
        {u8"(a, b:1.2),(a (b):1.2),(x\\:1.2),[x:1.2],{x:1.2},(x:1.2", u8"()",
         u8"(a, b:1.2),(a (b):1.2),(x\\:1.2),[x:1.2],{x:1.2},(x:1.2"},
        {u8"((x)),{x},x,", u8"{}", u8"((x)),{x},x,"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(weightsToBrackets(gbk(c.input), gbk(c.emphasis)), gbk(c.expected))
            << shown(c.input) << " in " << shown(c.emphasis);
    }
}

TEST(TagSetSyntax, NestsComeBackFromWeightsUpToTwentyPairs) {
    // Two decimals are enough to tell every depth apart up to 20 "()" or "[]"
    // pairs; "{}" nests come back in their own emphasis.
    for (int depth = -20; depth <= 20; ++depth) {
        const auto count = static_cast<std::size_t>(depth < 0 ? -depth : depth);
        const std::string round = std::string(count, depth < 0 ? '[' : '(') + "long hair" +
                                  std::string(count, depth < 0 ? ']' : ')') + ",";
        EXPECT_EQ(weightsToBrackets(bracketsToWeights(round), "()"), round);
        if (depth > 0) {
            const std::string curly = std::string(count, '{') + "x" + std::string(count, '}');
            EXPECT_EQ(weightsToBrackets(bracketsToWeights(curly), "{}"), curly);
        }
    }
}

TEST(TagSetSyntax, ReadsWhatCompositionWrites) {
    for (const char* emphasis : {"()", "{}"}) {
        Text tagSet;
        for (const char8_t* item : {u8"long hair，长发", u8"1girl，一个女孩", u8"long hair，长发",
                                    u8"solo，单人", u8"long hair，长发", u8"1girl，一个女孩"}) {
            tagSet = composeTagSet(tagSet, gbk(item), emphasis);
        }
        const bool round = std::string_view(emphasis) == "()";
        EXPECT_EQ(bracketsToWeights(tagSet), round ? "(long hair:1.21),(1girl:1.1),solo,"
                                                   : "(long hair:1.1),(1girl:1.05),solo,");
        EXPECT_EQ(weightsToBrackets(bracketsToWeights(tagSet), emphasis), tagSet);
    }
}

// The cursor is written as "|" in the text.
struct Marked {
    std::string text;
    std::size_t cursor;
};

Marked marked(std::u8string_view text) {
    const std::size_t bar = text.find(u8'|');
    return {gbk(text.substr(0, bar)) + gbk(text.substr(bar + 1)), gbk(text.substr(0, bar)).size()};
}

TEST(StepWeight, StepsTheTagAtTheCursorByATenth) {
    struct Case {
        std::u8string input;
        int direction;
        const char8_t* expected; // nullptr: nothing to step
    };
    const Case cases[] = {
        {u8"|x,", 1, u8"(|x:1.1),"},
        {u8"(|x:1.1),", 1, u8"(|x:1.2),"},
        {u8"(x|:1.1),", -1, u8"x|,"},
        {u8"|x,", -1, u8"(|x:0.9),"},
        {u8"((|x)),", 1, u8"(|x:1.31),"},
        {u8"{x|},[x]", 1, u8"(x|:1.15),[x]"},
        {u8"{x},[|x]", 1, u8"{x},(|x:1.01)"},
        {u8"(x:1.25|)", 1, u8"(x|:1.35)"},
        {u8"(x:1.005|)", 1, u8"(x|:1.11)"},
        // The tag is found from anywhere in it or at its edges.
        {u8"1girl,long| hair,solo", 1, u8"1girl,(long| hair:1.1),solo"},
        {u8"a|,b", 1, u8"(a|:1.1),b"},
        {u8"a,|b", 1, u8"a,(|b:1.1)"},
        {u8"a,b|", 1, u8"a,(b|:1.1)"},
        {u8"a,|  b  ,c", 1, u8"a,|  (b:1.1)  ,c"},
        {u8"a  |,c", 1, u8"(a:1.1)  |,c"},
        {u8"|((x)),y", 1, u8"(|x:1.31),y"},
        {u8"(|(x)),y", 1, u8"(|x:1.31),y"},
        {u8"a\n|b\r\nc", 1, u8"a\n(|b:1.1)\r\nc"},
        {u8"长|发，短发", 1, u8"(长|发:1.1)，短发"},
        {u8"长发，短|发", -1, u8"长发，(短|发:0.9)"},
        // Words with brackets or colons of their own are wrapped whole.
        {u8"a (b|) c", 1, u8"(a (b|) c:1.1)"},
        {u8"(a (b|) c:1.1)", -1, u8"a (b|) c"},
        {u8"x:1.5|", 1, u8"(x:1.5|:1.1)"},
        {u8"(x:1.5|:1.1)", -1, u8"x:1.5|"},
        {u8"\\(|x\\)", 1, u8"(\\(|x\\):1.1)"},
        // A group is one tag.
        {u8"(a, |b:1.2),c", 1, u8"(a, |b:1.3),c"},
        {u8"(a|, b),c", 1, u8"(a|, b:1.2),c"},
        {u8"(a|, b:1.1),c", -1, u8"(a|, b:1.0),c"},
        {u8"(a|\nb:0.9)", 1, u8"(a|\nb:1.0)"},
        {u8"(a (b, |c):1.1)", -1, u8"a (b, |c)"},
        // Down stops at 0.1; lower weights are not raised.
        {u8"(x:0.2|)", -1, u8"(x|:0.1)"},
        {u8"(x:0.15|)", -1, u8"(x|:0.1)"},
        {u8"(x:0.1|)", -1, u8"(x|:0.1)"},
        {u8"(x:0.05|)", -1, u8"(x|:0.05)"},
        {u8"((|x):0.9)", 1, u8"(|x:1.09)"},
        {u8"(|x:0)", 1, u8"(|x:0.1)"},
        {u8"(|x:999.95)", 1, u8"(|x:999.99)"},
        // Nothing to step.
        {u8"|", 1, nullptr},
        {u8"a,|,b", 1, nullptr},
        {u8"a, | ,b", 1, nullptr},
        {u8"x|", 0, nullptr},
        {u8"(|x", 1, nullptr},
        {u8"x|)", 1, nullptr},
        {u8"(|)", 1, nullptr},
        {u8"(x:|)", 1, nullptr},
        {u8"(x:-1|)", 1, nullptr},
        {u8"(x:1000|)", 1, nullptr},
        {u8"x|\\", 1, nullptr},
        {u8"(((((((((((((((((((((|x)))))))))))))))))))))", 1, nullptr},
    };
    for (const auto& c : cases) {
        const Marked input = marked(c.input);
        const auto change = stepWeight(input.text, input.cursor, c.direction);
        if (c.expected == nullptr) {
            EXPECT_FALSE(change.has_value()) << shown(c.input);
            continue;
        }
        const Marked expected = marked(c.expected);
        ASSERT_TRUE(change.has_value()) << shown(c.input);
        EXPECT_EQ(change->text, expected.text) << shown(c.input);
        EXPECT_EQ(change->cursor, expected.cursor) << shown(c.input);
    }
}

TEST(StepWeight, HandlesCursorsAndBytesOutsideTheText) {
    const auto past = stepWeight("a", 100, 1);
    ASSERT_TRUE(past.has_value());
    EXPECT_EQ(past->text, "(a:1.1)");
    EXPECT_EQ(past->cursor, 2u);
    // A lead byte cut off by the end would swallow the ":" written after it.
    EXPECT_FALSE(stepWeight("a,x\x81", 3, 1).has_value());
    const auto before = stepWeight("a,x\x81", 0, 1);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->text, "(a:1.1),x\x81");
}

TEST(StepWeight, UpThenDownGivesBackATagWithoutWeight) {
    for (const char8_t* text : {u8"long |hair,1girl", u8"a,(b),|长发", u8"a (b, c) |d,e",
                                u8"|x:1.5", u8"  |x  ,", u8"x\\,|y"}) {
        const Marked input = marked(text);
        const auto up = stepWeight(input.text, input.cursor, 1);
        ASSERT_TRUE(up.has_value()) << shown(text);
        const auto down = stepWeight(up->text, up->cursor, -1);
        ASSERT_TRUE(down.has_value()) << shown(text);
        EXPECT_EQ(down->text, input.text) << shown(text);
        EXPECT_EQ(down->cursor, input.cursor) << shown(text);
    }
}

TEST(TidyTagSet, DropsBlanksEmptyTagsAndRepeats) {
    const Conversion cases[] = {
        {u8"a, b,,c ,\n", u8"a,b,c,"},
        {u8"a，b， c\r\nd", u8"a,b,c,d,"},
        {u8"长发，短发，长发", u8"长发,短发,"},
        // The first emphasis of a tag stays.
        {u8"((long hair)),((1girl)),solo,long hair,(1girl:1.2),{solo}",
         u8"((long hair)),((1girl)),solo,"},
        {u8"[x],x,{x},(x:0.5),( x ),(x:abc)", u8"[x],(x:abc),"},
        {u8"Solo,solo,long  hair,long hair", u8"Solo,solo,long  hair,long hair,"},
        // Separators inside a closed pair do not split.
        {u8"(a, b), c,(a，b),(a\nb)", u8"(a, b),c,(a，b),(a\nb),"},
        {u8"(a, b),a,b", u8"(a, b),a,b,"},
        {u8"(a,b,a", u8"(a,b,a,"},
        {u8"x\\,y,\\(x\\),(x)", u8"x\\,y,\\(x\\),(x),"},
        {with(u8"", kTrailBackslash, u8",") + kTrailCloseSquare + u8",x",
         with(u8"", kTrailBackslash, u8",") + kTrailCloseSquare + u8",x,"},
        {u8"", u8""},
        {u8" , ，\n", u8""},
        // A final "," would be escaped by the lone backslash.
        {u8"a,b\\", u8"a,b\\"},
        {u8"a,b\\,a,", u8"a,b\\,a,"},
    };
    for (const auto& c : cases) {
        const Text tidy = tidyTagSet(gbk(c.input));
        EXPECT_EQ(tidy, gbk(c.expected)) << shown(c.input);
        EXPECT_EQ(tidyTagSet(tidy), tidy) << shown(c.input);
    }
    // The same for half a character at the end; elsewhere a lead byte takes
    // the "," after it as its second byte.
    EXPECT_EQ(tidyTagSet("a, b\x81"), "a,b\x81");
    EXPECT_EQ(tidyTagSet("b\x81,a, b\x81"), "b\x81,a,b\x81");
    EXPECT_EQ(tidyTagSet("a,b\\\x81"), "a,b\\\x81");
}

TEST(TagSetWords, GivesEachTagsWordsOnceAsWritten) {
    struct Case {
        std::u8string input;
        std::vector<std::u8string> expected;
    };
    const Case cases[] = {
        {u8"a, b,,c ,\n", {u8"a", u8"b", u8"c"}},
        {u8"((long hair)),(1girl:1.2),[x],{{y}},((z:1.5):1.2)",
         {u8"long hair", u8"1girl", u8"x", u8"y", u8"z"}},
        // Escapes and case are kept: the words go into a database as written.
        {u8"ganyu \\(genshin impact\\), (Ganyu \\(Genshin_Impact\\):1.1)",
         {u8"ganyu \\(genshin impact\\)"}},
        {u8"Long_Hair,long hair,LONG  HAIR", {u8"Long_Hair", u8"LONG  HAIR"}},
        {u8"长发，短发，长发\r\n微笑", {u8"长发", u8"短发", u8"微笑"}},
        // A group gives its tags, in order, nested ones too.
        {u8"(a, b:1.2), c, (d, (e, a))", {u8"a", u8"b", u8"c", u8"d", u8"e"}},
        {u8"(x:abc), a (b) c", {u8"x:abc", u8"a (b) c"}},
        {u8"a BREAK, BREAK, <lora:add_detail:0.8>, <x>, break", {u8"a BREAK", u8"<x>", u8"break"}},
        {u8"(a,b", {u8"(a", u8"b"}},
        {u8"(), [ ], x\\,y", {u8"x\\,y"}},
        {u8"", {}},
    };
    for (const auto& c : cases) {
        TextArray expected;
        for (const auto& word : c.expected) {
            expected.push_back(gbk(word));
        }
        EXPECT_EQ(tagSetWords(gbk(c.input)), expected) << shown(c.input);
    }
    // A second byte that looks like a letter or "_" is not folded.
    EXPECT_EQ(tagSetWords("\x81\x5F,\x81\x20"), TextArray({"\x81\x5F", "\x81\x20"}));
    EXPECT_EQ(tagSetWords("\x81\x41,\x81\x61"), TextArray({"\x81\x41", "\x81\x61"}));
}

TEST(TagSetStatus, CountsTagsAndCharacters) {
    struct Case {
        std::u8string input;
        int tags, characters;
    };
    const Case cases[] = {
        {u8"", 0, 0},
        {u8"a,b,", 2, 4},
        {u8"长发,短发", 2, 5},
        {u8"a\r\nb", 2, 4},
        {u8"a,,b, ,\n", 2, 8},
        {u8"a,a,a", 3, 5},
        {u8"(a, b),a，长发", 3, 11},
        {u8"((long hair)),((1girl)),solo,", 3, 29},
    };
    for (const auto& c : cases) {
        const TagSetStatus status = tagSetStatus(gbk(c.input));
        EXPECT_EQ(status.tags, c.tags) << shown(c.input);
        EXPECT_EQ(status.characters, c.characters) << shown(c.input);
    }
    EXPECT_EQ(tagSetStatus("a\x81").characters, 2) << "a lone lead byte is a character";
    EXPECT_EQ(tagSetStatus(std::string("a\0b", 3)).characters, 3);
}

TEST(TagSetSyntax, HugeInputsAreHandledWhole) {
    const std::size_t size = 1 << 19; // the deep nest is a megabyte
    const std::string deep = std::string(size, '(') + "x" + std::string(size, ')');
    EXPECT_EQ(bracketsToWeights(deep), deep);
    EXPECT_FALSE(stepWeight(deep, size, 1).has_value());

    const std::string opened(size, '(');
    EXPECT_EQ(bracketsToWeights(opened), opened);
    EXPECT_EQ(tagSetStatus(opened).tags, 1);

    std::string many;
    for (std::size_t i = 0; i < size / 8; ++i) {
        many += "((a)),b,";
    }
    EXPECT_EQ(tidyTagSet(many), "((a)),b,");
    EXPECT_EQ(weightsToBrackets(bracketsToWeights(many), "()"), many);
    const auto step = stepWeight(many, many.size() - 2, 1);
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->text, many.substr(0, many.size() - 2) + "(b:1.1),");

    const std::string longWeight = "(x:1." + std::string(size, '0') + ")";
    EXPECT_EQ(weightsToBrackets(longWeight, "()"), "x");
    EXPECT_EQ(tagSetWords(many), TextArray({"a", "b"}));

    // Groups nested a megabyte deep are opened a few levels only.
    std::string groups;
    for (std::size_t i = 0; i < size / 4; ++i) {
        groups += "(a,";
    }
    groups += std::string(size / 4, ')');
    EXPECT_EQ(tagSetWords(groups).front(), "a");

    const std::string leadBytes(size + 1, '\x81');
    EXPECT_EQ(tagSetStatus(leadBytes).characters, static_cast<int>(size / 2 + 1));
    EXPECT_EQ(tidyTagSet(leadBytes), leadBytes);
}

} // namespace
} // namespace dedidore::test
