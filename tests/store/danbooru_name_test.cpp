#include "store/danbooru_name.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

TEST(PromptTextOfDanbooruName, BlanksForUnderscoresAndEscapedBrackets) {
    struct Case {
        std::string name;
        std::string prompt;
    };
    const Case cases[] = {
        {"long_hair", "long hair"},
        {"ganyu_(genshin_impact)", "ganyu \\(genshin impact\\)"},
        {"looking_at_viewer", "looking at viewer"},
        {"1girl", "1girl"},
        {"", ""},
        // Faces of at most 3 characters keep their underscores...
        {"^_^", "^_^"},
        {">_<", ">_<"},
        {"a_b", "a_b"},
        {"ab_c", "ab c"},
        // ...but not their brackets, which would open an emphasis.
        {":)", ":\\)"},
        {"(", "\\("},
        // A bracket already escaped stays as it is; one after an escaped
        // backslash is not escaped by it.
        {"ganyu_\\(genshin_impact\\)", "ganyu \\(genshin impact\\)"},
        {"a\\\\(b)", "a\\\\\\(b\\)"},
        // Characters are counted, not bytes: 3 Chinese characters are a face.
        {gbk(u8"长_发"), gbk(u8"长_发")},
        {gbk(u8"长发_(红)"), gbk(u8"长发 \\(红\\)")},
        // GBK trail bytes 0x5F "_" and 0x5C "\" are parts of characters.
        {"xy\x81\x5Fz_w", "xy\x81\x5Fz w"},
        {"ab\x81\x5C(c)", "ab\x81\x5C\\(c\\)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(promptTextOfDanbooruName(c.name), c.prompt) << c.name;
    }
}

} // namespace
} // namespace dedidore
