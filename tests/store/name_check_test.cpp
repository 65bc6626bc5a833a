// The one check of the names users give, which the menus, the batch entry and
// the new-database window share.
#include "store/name_check.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

const char* kindName(NameKind kind) {
    return kind == NameKind::Category ? "category" : kind == NameKind::Tag ? "tag" : "database";
}

TEST(NameCheck, EachKindOfNameHasItsRules) {
    struct Case {
        std::string name; // GBK
        NameKind kind;
        EditOutcome expected;
    };
    using enum EditOutcome;
    const NameKind category = NameKind::Category;
    const NameKind tag = NameKind::Tag;
    const NameKind database = NameKind::Database;
    const Case cases[] = {
        // Empty as a key: blanks and control bytes are skipped by every read.
        {"", category, NameEmpty},
        {"  ", category, NameEmpty},
        {"\t", tag, NameEmpty},
        {"\x01", category, NameEmpty},
        // The separator would split the name in its list.
        {gbk(u8"a；b"), category, NameHasSeparator},
        {gbk(u8"a；=b"), tag, NameHasSeparator},
        // Not a key a value can be read back under.
        {"[x]", category, NameNotStorable},
        {";c", category, NameNotStorable},
        {" a=b", tag, NameNotStorable},
        {"\t[y", category, NameNotStorable},
        {"x\xB0", tag, NameNotStorable}, // half a character at the end
        // Before the commas: a batch must find it in a tag with two "，" too.
        {gbk(u8"[a，b，c"), tag, NameNotStorable},
        {gbk(u8"a，b，c"), tag, ItemHasTwoCommas},
        {gbk(u8"a，b，c"), category, Done},
        {gbk(u8"long hair，长发"), tag, Done},
        {"a[1]", category, Done},
        {"b;c", category, Done},
        {"d]", category, Done},
        {"\x0B"
         "b",
         category, Done},
        {gbk(u8"甲"), tag, Done},
        // Databases are file names: blanks are a name, "[" is no key rule.
        {"", database, NameEmpty},
        {"   ", database, Done},
        {"[x", database, Done},
        {gbk(u8"a；b"), database, Done},
        {"x.ini", database, Done},
        {gbk(u8"乗库"), database, Done}, // the second byte of 乗 is the byte of "\"
        {".", database, BadDatabaseName},
        {"..", database, BadDatabaseName},
        {"a/b", database, BadDatabaseName},
        {"a\\b", database, BadDatabaseName},
        {"*", database, BadDatabaseName},
        {gbk(u8"动?"), database, BadDatabaseName},
        {"a:b", database, BadDatabaseName},
        {"a<b>", database, BadDatabaseName},
        {"a|b", database, BadDatabaseName},
        {"\"a\"", database, BadDatabaseName},
        {"a\x01", database, BadDatabaseName},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkName(c.name, c.kind), c.expected) << kindName(c.kind) << " " << c.name;
    }
}

TEST(NameCheck, ABatchIsRefusedOnlyForNamesThatCannotBeKeys) {
    struct Case {
        std::string entries; // GBK, "；" between them
        NameKind kind;
        TextArray refused;
    };
    const Case cases[] = {
        {gbk(u8"a；[b；c=d；；"), NameKind::Category, {"[b", "c=d"}},
        // An empty entry and two "，" are stored as the preview shows them.
        {gbk(u8"a，b，c；；  ；[x，y"), NameKind::Tag, {gbk(u8"[x，y")}},
        {gbk(u8"1girl，女孩；solo，单人"), NameKind::Tag, {}},
        {"", NameKind::Category, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unstorableEntries(c.entries, c.kind), c.refused) << c.entries;
        EXPECT_EQ(holdsUnstorableEntry(c.entries, c.kind), !c.refused.empty()) << c.entries;
    }
}

} // namespace
} // namespace dedidore
