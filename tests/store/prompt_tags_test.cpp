// A prompt cut into the tags matching compares, the way image generators
// read the prompt: weights, brackets, escapes and extra networks are no part
// of a tag.
#include "store/prompt_tags.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore::test {
namespace {

// Copies the UTF-8 bytes into a std::string so a failure message prints the prompt readably; the
// prompt itself is tested as GBK.
std::string shown(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

// Encodes each tag to GBK, in order, to match what promptTags returns.
TextArray gbkTags(std::initializer_list<std::u8string_view> tags) {
    TextArray array;
    for (const auto tag : tags) {
        array.push_back(gbk(tag));
    }
    return array;
}

// Together the cases fix the rules: tags are cut at commas, line breaks, the full-width comma and
// BREAK standing alone. Weights, unpaired brackets and extra networks are dropped, escapes are
// kept as text, letters are lower-cased, underscores become blanks and runs of blanks shrink to
// one. A repeat is kept only where it is first seen.
TEST(PromptTags, CutsAPromptIntoNormalisedTags) {
    struct Case {
        const char* what;
        std::u8string prompt;
        TextArray expected;
    };
    const Case cases[] = {
        {"plain", u8"1girl, long hair,smile", gbkTags({u8"1girl", u8"long hair", u8"smile"})},
        {"weights, with or without brackets",
         u8"(masterpiece:1.2), ( best quality : 1.4 ), x:0.5, [y:-0.3], (z:.5), w :+2",
         gbkTags({u8"masterpiece", u8"best quality", u8"x", u8"y", u8"z", u8"w"})},
        {"nested brackets of every kind",
         u8"((long hair)), [[[cat]]], {{dog}}, ((x:1.5):1.2), ( ( y ) ), {[(v)]}, ((u)):1.1",
         gbkTags({u8"long hair", u8"cat", u8"dog", u8"x", u8"y", u8"v", u8"u"})},
        {"NovelAI's weights", u8"1.5::red hair, blue eyes::, -0.8::feet::, 2 ::{x}::, ::, 1::",
         gbkTags({u8"red hair", u8"blue eyes", u8"feet", u8"x"})},
        {"a group is cut at its commas", u8"(red hair, blue eyes:1.2), [a, b], ((c, (d)), e)",
         gbkTags({u8"red hair", u8"blue eyes", u8"a", u8"b", u8"c", u8"d", u8"e"})},
        {"escaped brackets are words",
         u8"ganyu \\(genshin impact\\), \\(x\\), (ganyu \\(genshin impact\\):1.2), a\\:1, "
         u8"(\\[y\\]:0.9)",
         gbkTags({u8"ganyu (genshin impact)", u8"(x)", u8"a:1", u8"[y]"})},
        {"a pair inside the words stays",
         u8"ganyu (genshin impact), ((ganyu (genshin impact))), a (b) c",
         gbkTags({u8"ganyu (genshin impact)", u8"a (b) c"})},
        {"brackets without a partner go", u8"((cat), dog)), ]x[, ((y",
         gbkTags({u8"cat", u8"dog", u8"x", u8"y"})},
        {"extra networks are no tags",
         u8"<lora:add_detail:0.8>, 1girl <lyco:abc-1:1> solo, <hypernet:x:1>cat, "
         u8"(<lora:y_z:1>:1.2), <lora:a,b:1>, <3, a<b, >_<, <:x>, <lora:>",
         gbkTags({u8"1girl solo", u8"cat", u8"<3", u8"a<b", u8"> <", u8"<:x>", u8"<lora:>"})},
        {"BREAK on its own parts tags",
         u8"cat BREAK dog,BREAK,\nBREAK\nbird BREAK, BREAKfast, xBREAK, Break, (BREAK), "
         u8"BREAK_ x",
         gbkTags({u8"cat", u8"dog", u8"bird", u8"breakfast", u8"xbreak", u8"break", u8"break x"})},
        {"line breaks and the full-width comma", u8"a\nb\r\nc，d\r\re，，f",
         gbkTags({u8"a", u8"b", u8"c", u8"d", u8"e", u8"f"})},
        {"case, blanks and underscores",
         u8"Long_Hair, long hair, LONG  HAIR, long__hair, \t long _ hair , _x_, A_B\\_c",
         gbkTags({u8"long hair", u8"x", u8"a b c"})},
        {"repeats count once, in the order first written", u8"b, a, (b:1.2), A, c",
         gbkTags({u8"b", u8"a", u8"c"})},
        {"nothing but syntax", u8" , ,, (), [:1.2], (( )), <lora:x:1>, \\", {}},
        {"an empty prompt", u8"", {}},
        {"a colon that is no weight", u8"re:zero, score_9:, x:abc, (y:), (z:-)",
         gbkTags({u8"re:zero", u8"score 9:", u8"x:abc", u8"y:", u8"z:-"})},
        {"backslashes", u8"a\\, b\\\\, \\\\, c\\", gbkTags({u8"a, b\\", u8"\\", u8"c"})},
        // 乗 乕 乚 亄 亇 end in the bytes of \ [ ] { }, 癬 in that of _, 丅
        // in that of B, 丄 in that of A; 仯珸 holds the bytes of "，" across
        // its two characters.
        {"Chinese tags", u8"长发，短发, (长发:1.2), 乗(x), (乗), 乕], [乚], 亄}, {亇}, 仯珸",
         gbkTags(
             {u8"长发", u8"短发", u8"乗(x)", u8"乗", u8"乕", u8"乚", u8"亄", u8"亇", u8"仯珸"})},
        {"second bytes are not folded", u8"癬_丄, 丅REAK, 丅 BREAK 丄, \\乗",
         gbkTags({u8"癬 丄", u8"丅reak", u8"丅", u8"丄", u8"乗"})},
    };
    for (const auto& c : cases) {
        // The prompt is encoded to GBK first, as the tags read from the stored files are.
        EXPECT_EQ(promptTags(gbk(c.prompt)), c.expected) << c.what << ": " << shown(c.prompt);
    }
}

TEST(PromptTags, AHalfCharacterAtTheEndIsKeptAndSwallowsNothing) {
    // A lead byte cut off by the end of the text, bare or escaped.
    EXPECT_EQ(promptTags("a, \xB3"), (TextArray{"a", "\xB3"}));
    // The escape before the cut-off byte is dropped and the byte is kept, and the bracketed weight
    // then stays as literal text: the result is one tag.
    EXPECT_EQ(promptTags("(a:1.2)\\\xB3"), (TextArray{"(a:1.2)\xB3"}));
}

TEST(SortedTags, FindsEachOfItsTagsWhateverTheirBytes) {
    // Holds six tags, "a" twice, including ones whose bytes look like brackets or an underscore.
    const TextArray tags = gbkTags({u8"长发", u8"z", u8"a", u8"癬 丄", u8"乗(x)", u8"a"});
    const SortedTags sorted(tags);
    // The repeated "a" is stored once.
    EXPECT_EQ(sorted.size(), 5u) << "without repeats";
    for (const Text& tag : tags) {
        EXPECT_TRUE(sorted.contains(tag)) << tag;
    }
    // contains matches whole tags only: a prefix ("长"), a trailing blank, a tag without its
    // brackets, or a longer text is not found.
    for (const std::u8string_view absent : {u8"b", u8"长", u8"长发 ", u8"乗", u8"za"}) {
        EXPECT_FALSE(sorted.contains(gbk(absent))) << shown(absent);
    }
    // A default SortedTags holds nothing, not even the empty text.
    EXPECT_FALSE(SortedTags().contains(""));

    // Equal when they hold the same tags, however written.
    EXPECT_EQ(SortedTags::of("b, a, b"), SortedTags::of("A, (b:1.2)"));
    // Equality is over the set of normalised tags, so order, repeats and weights do not count.
    EXPECT_NE(SortedTags::of("a, b"), SortedTags::of("a"));
    // "ab" is one tag and "a, b" two, so they differ.
    EXPECT_NE(SortedTags::of("ab"), SortedTags::of("a, b"));
    // A prompt that is only syntax gives no tags and equals the default.
    EXPECT_EQ(SortedTags::of(", ()"), SortedTags());
}

TEST(SortedTags, HoldsEveryTagOfANonEmptyKey) {
    struct Case {
        std::u8string prompt, key;
        bool expected;
    };
    // holdsEvery asks whether every tag of the key is among the prompt's tags; an empty key, or
    // one that is only syntax, holds nothing and gives false.
    const Case cases[] = {
        {u8"1girl, long hair, intricate", u8"long hair", true},
        {u8"1girl, long hair, intricate", u8"(Long_Hair:1.3)", true},
        {u8"1girl, long hair, intricate", u8"cat", false},
        {u8"1girl, long hair, intricate", u8"long", false},
        {u8"1girl, long hair, intricate", u8"intricate, 1girl", true},
        {u8"1girl, long hair, intricate", u8"1girl, cat", false},
        {u8"1girl, long hair, intricate", u8"", false},
        {u8"1girl, long hair, intricate", u8", ()", false},
        {u8"", u8"cat", false},
        {u8"长发，猫", u8"猫", true},
    };
    for (const auto& c : cases) {
        // Both sides go through SortedTags::of, so the key is normalised like the prompt:
        // "(Long_Hair:1.3)" becomes "long hair" and matches.
        EXPECT_EQ(SortedTags::of(gbk(c.prompt)).holdsEvery(SortedTags::of(gbk(c.key))), c.expected)
            << shown(c.prompt) << " / " << shown(c.key);
    }
}

} // namespace
} // namespace dedidore::test
