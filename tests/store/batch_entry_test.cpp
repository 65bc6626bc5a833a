/*
 * Checks that storedEntries turns each line break of a preview into the full-width separator of a
 * stored entry. Both sides of every case pass through gbk, so the bytes compared are GBK.
 */
#include "store/batch_entry.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

TEST(StoredEntries, EveryKindOfLineBreakSeparatesEntries) {
    struct Case {
        const char8_t* preview;
        const char8_t* stored;
    };
    // A CR LF pair counts as one break, but LF then CR counts as two, so a\n\rb stores two
    // separators. A trailing break leaves a trailing separator, and an empty preview stays empty.
    const Case cases[] = {
        {u8"a\r\nb", u8"a；b"},   {u8"a\nb", u8"a；b"},
        {u8"a\rb", u8"a；b"},     {u8"a\r\n\r\nb", u8"a；；b"},
        {u8"a\n\rb", u8"a；；b"}, {u8"人物\r\n", u8"人物；"},
        {u8"a；b", u8"a；b"},     {u8"", u8""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedEntries(gbk(c.preview)), gbk(c.stored))
            << reinterpret_cast<const char*>(c.preview);
    }
}

} // namespace
} // namespace dedidore
