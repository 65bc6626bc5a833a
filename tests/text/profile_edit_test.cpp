// Removing and renaming keys: the named lines change, every other byte stays.
#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/profile.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::putFile;
using test::TempFolder;

// Each case pairs input content with the exact bytes expected after removing one key. The remover
// takes the content as a string and returns the edited content, so no file is touched. The cases
// cover each line-break style, name trimming and ASCII case folding, duplicates, a section name
// used twice, a UTF-8 byte order mark, and a GBK name whose second byte looks like a letter.
TEST(WithoutProfileKey, TakesOutOnlyTheLinesAReadCouldFind) {
    struct Case {
        const char* what;
        std::string before, section, key, after;
    };
    // In the duplicate case, "k=1" and "K=2" both go because K folds to k; removing only the first
    // would let a later read find K=2. In the two-[a] case the second [a] keeps k=2, since a read
    // never looks past the first section of a name.
    const Case cases[] = {
        {"middle line with its break", "[a]\r\nx=1\r\nk=2\r\ny=3\r\n", "a", "k",
         "[a]\r\nx=1\r\ny=3\r\n"},
        {"comments and blank lines stay", "; top\r\n[a]\r\n\r\n;k=c\r\nk=2\r\n; end\r\n", "a", "k",
         "; top\r\n[a]\r\n\r\n;k=c\r\n; end\r\n"},
        {"LF file", "[a]\nk=1\nz=2\n", "a", "k", "[a]\nz=2\n"},
        {"lone CR file", "[a]\rk=1\rz=2\r", "a", "k", "[a]\rz=2\r"},
        {"mixed breaks keep their own", "[a]\r\nk=1\nz=2\r", "a", "k", "[a]\r\nz=2\r"},
        {"last line without break", "[a]\r\nx=1\r\nk=2", "a", "k", "[a]\r\nx=1\r\n"},
        {"ASCII case and blanks", "[A]\r\n  KEY  = v\r\n", " a ", "key", "[A]\r\n"},
        {"every duplicate, so none is read next", "[a]\r\nk=1\r\nx=0\r\nK=2\r\n", "a", "k",
         "[a]\r\nx=0\r\n"},
        {"only the first occurrence of the section", "[a]\r\nk=1\r\n[b]\r\n[a]\r\nk=2\r\n", "a",
         "k", "[a]\r\n[b]\r\n[a]\r\nk=2\r\n"},
        {"other sections untouched", "[b]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k",
         "[b]\r\nk=1\r\n[a]\r\n"},
        {"absent key: unchanged", "[a]\r\nx=1\r\n", "a", "k", "[a]\r\nx=1\r\n"},
        {"absent section: unchanged", "[b]\r\nk=1\r\n", "a", "k", "[b]\r\nk=1\r\n"},
        {"UTF-8 mark stays", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "\xEF\xBB\xBF[a]\r\n"},
        {"a GBK name, second bytes not folded", "[s]\r\n\xB0\x61=1\r\n\xB0\x41=2\r\n", "s",
         "\xB0\x41", "[s]\r\n\xB0\x61=1\r\n"},
    };
    for (const auto& c : cases) {
        // The result is compared with a plain string, so a returned std::nullopt fails here. None
        // of these inputs is refused: an absent key or section gives the content back byte for
        // byte.
        EXPECT_EQ(withoutProfileKey(c.before, c.section, c.key), c.after) << c.what;
    }
}

// A rename keeps every byte after "=" and writes the new name without surrounding blanks. It also
// drops later lines of the old name and any line of the new name, so a read afterwards finds
// exactly one. For example, " k = \"q\" " becomes "n= \"q\" ": the blanks around the name go and
// the value bytes stay.
TEST(WithProfileKeyRenamed, MovesTheValueAndNothingElse) {
    struct Case {
        const char* what;
        std::string before, section, key, newKey, after;
    };
    // When the old name is absent, the n=old line is still removed, so the new name ends holding
    // what the old one held: nothing. The 10300-byte value checks that a long line is carried
    // whole.
    const Case cases[] = {
        {"in place, value bytes kept", "[a]\r\nx=1\r\n k = \"q\" \r\ny=3\r\n", "a", "k", "n",
         "[a]\r\nx=1\r\nn= \"q\" \r\ny=3\r\n"},
        {"LF file", "[a]\nk=1\n", "a", "k", "n", "[a]\nn=1\n"},
        {"new spelling of the same name", "[a]\r\nCat=1\r\n", "a", "cat", "CAT",
         "[a]\r\nCAT=1\r\n"},
        {"later duplicates of the old name go", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "n",
         "[a]\r\nn=1\r\n"},
        {"a line of the new name goes, wherever it stood", "[a]\r\nn=old\r\nk=1\r\n", "a", "k", "n",
         "[a]\r\nn=1\r\n"},
        {"absent old name: the new name ends absent too", "[a]\r\nn=old\r\nx=1\r\n", "a", "k", "n",
         "[a]\r\nx=1\r\n"},
        {"absent both: unchanged", "[a]\r\nx=1", "a", "k", "n", "[a]\r\nx=1"},
        {"value longer than a read buffer", "[a]\r\nk=" + std::string(10300, 'v') + "\r\n", "a",
         "k", "n", "[a]\r\nn=" + std::string(10300, 'v') + "\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withProfileKeyRenamed(c.before, c.section, c.key, c.newKey), c.after) << c.what;
    }
    // gbk turns each UTF-8 literal into the bytes these functions work on. This checks a
    // two-byte-character key inside a two-byte-character section, with a full-width semicolon in
    // the value.
    const std::string cat = gbk(u8"[tag集]\r\n发型=长发；\r\n");
    EXPECT_EQ(withProfileKeyRenamed(cat, gbk(u8"tag集"), gbk(u8"发型"), gbk(u8"头发")),
              gbk(u8"[tag集]\r\n头发=长发；\r\n"));
}

// Each bad name is tried as the removed key, as the old name and as the new name, and every call
// must give std::nullopt rather than edit. The bad names are: empty, blank, bracketed, starting
// with ";", containing "=" or a line break, or a lone lead byte. A section containing "]" and
// content starting with the UTF-16 little-endian byte order mark are refused too.
TEST(ProfileKeyEdits, RefuseWhatWritesRefuse) {
    const std::string content = "[a]\r\nk=1\r\n";
    // "\xB0" is a lead byte with no second byte after it.
    for (const std::string bad : {"", "  ", "[x]", ";x", "a=b", "k\n", "\xB0"}) {
        EXPECT_EQ(withoutProfileKey(content, "a", bad), std::nullopt) << bad;
        EXPECT_EQ(withProfileKeyRenamed(content, "a", bad, "n"), std::nullopt) << bad;
        EXPECT_EQ(withProfileKeyRenamed(content, "a", "k", bad), std::nullopt) << bad;
    }
    EXPECT_EQ(withoutProfileKey(content, "a]b", "k"), std::nullopt);
    EXPECT_EQ(withoutProfileKey("\xFF\xFE[\0a\0]\0", "a", "k"), std::nullopt);
}

// A change list applies in order, or not at all. Set, rename and remove together give
// "[c]\r\nlist=x；b；\r\n[t]\r\nx=1\r\n". Appending a rename to "bad=name" makes the whole call
// return std::nullopt instead of keeping the first three.
TEST(WithProfileChanges, AppliesAllOrNone) {
    using Kind = ProfileChange::Kind;
    const std::string content = "[c]\r\nlist=a；b；\r\n[t]\r\na=1\r\nb=2\r\n";
    const std::vector<ProfileChange> changes = {{Kind::Set, "c", "list", "x；b；"},
                                                {Kind::Rename, "t", "a", "x"},
                                                {Kind::Remove, "t", "b", ""}};
    EXPECT_EQ(withProfileChanges(content, changes), "[c]\r\nlist=x；b；\r\n[t]\r\nx=1\r\n");
    std::vector<ProfileChange> refused = changes;
    refused.push_back({Kind::Rename, "t", "x", "bad=name"});
    EXPECT_EQ(withProfileChanges(content, refused), std::nullopt);
}

// The expected bytes come from single-key edits applied one after another, so each later change
// sees what earlier ones wrote. The buffered overload starts from result and spare holding 20000
// '#' bytes. Comparing result exactly with expected shows it is cut to the new length, not just
// overwritten at the front.
TEST(WithProfileChanges, IntoKeptBuffersGivesWhatOneChangeAfterAnotherGives) {
    using Kind = ProfileChange::Kind;
    const std::string content = "; top\r\n[c]\r\nlist=a\xA3\xBB\r\n[t]\r\na=1\r\nb=2\r\n";
    // Later changes read what earlier ones wrote: a key set and then
    // renamed, a section that a change creates and the next one extends.
    const std::vector<std::vector<ProfileChange>> lists = {
        {},
        {{Kind::Set, "c", "list", "x"}},
        {{Kind::Set, "t", "n", "3"}, {Kind::Rename, "t", "n", "m"}},
        {{Kind::Set, "new", "k", "1"}, {Kind::Set, "new", "j", "2"}, {Kind::Remove, "t", "a", ""}},
        {{Kind::Remove, "t", "a", ""},
         {Kind::Rename, "t", "b", "a"},
         {Kind::Set, "t", "b", "4"},
         {Kind::Set, "c", "list", std::string(5000, 'v')}},
    };
    // Buffers that hold more than any result, as after an edit of a larger file.
    Bytes result(20000, '#');
    Bytes spare(20000, '#');
    for (std::size_t i = 0; i < lists.size(); ++i) {
        std::string expected = content;
        for (const ProfileChange& change : lists[i]) {
            // Any kind that is neither Set nor Remove is replayed as a rename. argument is the
            // value for Set and the new name for Rename.
            const auto next =
                change.kind == Kind::Set
                    ? withProfileValue(expected, change.section, change.key, change.argument)
                : change.kind == Kind::Remove
                    ? withoutProfileKey(expected, change.section, change.key)
                    : withProfileKeyRenamed(expected, change.section, change.key, change.argument);
            // Stops the test at the first refused step, because *next would have no value.
            ASSERT_TRUE(next) << i;
            expected = *next;
        }
        // The buffered call must agree with the step-by-step replay, and so must the two-argument
        // overload that follows.
        ASSERT_TRUE(withProfileChanges(content, lists[i], result, spare)) << i;
        EXPECT_EQ(result, expected) << i << " changes";
        EXPECT_EQ(withProfileChanges(content, lists[i]), expected) << i << " changes";
    }
    // The second change's value holds a line break, so the buffered call returns false even though
    // the first change alone is valid.
    EXPECT_FALSE(withProfileChanges(
        content, {{Kind::Set, "t", "a", "5"}, {Kind::Set, "t", "k", "x\ny"}}, result, spare));
}

// withProfileValues must give exactly the bytes that repeated withProfileValue calls give. That
// covers where keys new to a section go, where new sections go, which break style new lines get,
// and how a key named twice is handled.
TEST(WithProfileValues, GivesWhatSettingThemOneAfterAnotherGives) {
    using Values = std::vector<ProfileAssignment>;
    struct Case {
        const char* what;
        std::string content;
        Values values;
    };
    // Builds one section with keys k0 to k49 in an immediately invoked lambda. The batch below
    // then touches the last key, the first key, a missing one and a middle one of a long section.
    const std::string manyKeys = [] {
        std::string text = "[r]\n";
        for (int i = 0; i < 50; ++i) {
            const std::string number = std::to_string(i);
            text.append("k").append(number).append("=").append(number).append("\n");
        }
        return text;
    }();
    const Case cases[] = {
        {"nothing to set", "[a]\r\nk=1\r\n", {}},
        {"found keys keep their spelling and place, new ones follow the last key",
         "[a]\r\n  K = 1\r\n; note\r\nj=2\r\n\r\n[b]\r\nx=0\r\n",
         {{"a", "k", "one"}, {"a", "new", "n"}, {"a", "j", "two"}, {"a", "newer", "m"}}},
        {"the same key twice: the last value, at the first place",
         "[a]\nk=1\n",
         {{"a", "n", "1"}, {"a", "k", "x"}, {"A", "N", "2"}, {"a", "k", "y"}}},
        {"new sections at the end in the order first named",
         "[a]\r\nk=1",
         {{"z", "k", "1"}, {"a", "j", "2"}, {"y", "k", "3"}, {"z", "j", "4"}}},
        {"keys added to the last section come before new sections",
         "[a]\rk=1\r",
         {{"new", "x", "1"}, {"a", "x", "2"}}},
        {"a header on the last line without a break", "[a]", {{"a", "k", "1"}, {"b", "k", "2"}}},
        {"only the first occurrence of a section",
         "[a]\nk=1\n[b]\n[a]\nk=2\nj=3\n",
         {{"a", "k", "x"}, {"a", "j", "y"}}},
        {"an empty file and one that is only a byte order mark",
         "",
         {{"a", "k", "1"}, {"b", "k", "2"}}},
        {"a byte order mark before the first section",
         "\xEF\xBB\xBF[a]\nk=1\n",
         {{"a", "k", "2"}, {"b", "k", "3"}}},
        {"GBK names: second bytes are not letters",
         "[s]\r\n\xB0\x61=1\r\n",
         {{"s", "\xB0\x41", "2"}, {"s", "\xB0\x61", "3"}}},
        {"lines added before an empty line of a file whose first break is a lone CR",
         "[a]\rk=1\n\n[b]\r",
         {{"a", "x", "2"}, {"a", "y", "3"}}},
        {"many keys of one section",
         manyKeys,
         {{"r", "k49", "x"}, {"r", "k0", "y"}, {"r", "k50", "z"}, {"r", "k25", "w"}}},
    };
    for (const Case& c : cases) {
        // expected starts as the unchanged content and is replaced by each single-value result; a
        // refused step ends the case through the ASSERT.
        std::optional<Bytes> expected = Bytes(c.content);
        for (const ProfileAssignment& one : c.values) {
            expected = withProfileValue(*expected, one.section, one.key, one.value);
            ASSERT_TRUE(expected) << c.what;
        }
        EXPECT_EQ(withProfileValues(c.content, c.values), expected) << c.what;
    }
    // A lone CR before that empty line would have made one break of the two.
    EXPECT_EQ(withProfileValue("[a]\rk=1\n\n[b]\r", "a", "x", "2"), "[a]\rk=1\nx=2\r\n\n[b]\r");
    // Content that is only a UTF-8 byte order mark gets a CR LF after the mark, so the mark stays
    // first and "[a]" starts its own line.
    EXPECT_EQ(withProfileValues("\xEF\xBB\xBF", {{"a", "k", "1"}}),
              "\xEF\xBB\xBF\r\n[a]\r\nk=1\r\n");
    // All or none.
    for (const ProfileAssignment& bad :
         Values{{"a", "k=", "1"}, {"a]", "k", "1"}, {"a", "k", "x\ny"}}) {
        // Each bad assignment follows a valid one, so std::nullopt here shows the valid one is not
        // applied by itself.
        EXPECT_EQ(withProfileValues("[a]\r\nk=1\r\n", {{"a", "k", "2"}, bad}), std::nullopt);
    }
    EXPECT_EQ(withProfileValues("\xFF\xFE[\0a\0]\0", {{"a", "k", "1"}}), std::nullopt);
}

// For each pair, inserting a into an empty set must give index 0 and true. b must then be found,
// and refused as a duplicate, exactly when sameProfileName calls the two equal. "Cat" and "cAT"
// fold together, but "\xB0\x41" and "\xB0\x61" stay apart because a second byte is compared as is.
TEST(ProfileNameSet, FindsANameExactlyWhereTheReaderWouldMatchIt) {
    // Names as the reader compares a file's name with a wanted one: ASCII
    // letters without case, the second byte of a character exactly; the set
    // is given names with their blanks trimmed, as profileName gives them.
    const std::pair<std::string, std::string> pairs[] = {
        {"Cat", "cAT"},    {"cat", "cats"}, {"\xB0\x41", "\xB0\x61"}, {"a\xB0\x41", "A\xB0\x41"},
        {"\xB0", "\xB0 "}, {"", " "},       {"x y", "X Y"},           {"[a]", "[A]"},
    };
    for (const auto& [a, b] : pairs) {
        ProfileNameSet names;
        ASSERT_EQ(names.insert(profileName(a)), std::make_pair(std::size_t{0}, true));
        EXPECT_EQ(names.contains(profileName(b)), sameProfileName(a, b)) << a << " " << b;
        EXPECT_EQ(names.insert(profileName(b)).second, !sameProfileName(a, b)) << a << " " << b;
    }
    // Many names, found by the index they were added at, through every growth.
    std::vector<std::string> many;
    // 5000 names push the set through repeated growth. insert returns each name's index in
    // insertion order, so a case-folded find of "TAG 4321" must still give 4321, and "tag 5000",
    // one past the last, is absent.
    for (int i = 0; i < 5000; ++i) {
        many.push_back("Tag " + std::to_string(i));
    }
    ProfileNameSet names;
    for (std::size_t i = 0; i < many.size(); ++i) {
        ASSERT_EQ(names.insert(many[i]), std::make_pair(i, true));
    }
    EXPECT_EQ(names.size(), many.size());
    EXPECT_EQ(names.find("TAG 4321"), std::optional<std::size_t>(4321));
    EXPECT_EQ(names.find("tag 5000"), std::nullopt);
}

// A refused change list must leave the file's bytes as they were. An accepted list leaves all
// changes in the file, readable through readProfile.
TEST(WriteProfileChanges, WritesOnceOrLeavesTheFile) {
    TempFolder dir;
    const std::string file = dir.file("db.ini");
    putFile(file, "[t]\r\na=1\r\n");
    using Kind = ProfileChange::Kind;
    // The second change's value contains a line break, so even the valid removal before it must
    // not reach the file.
    EXPECT_FALSE(
        writeProfileChanges(file, {{Kind::Remove, "t", "a", ""}, {Kind::Set, "t", "k", "x\ny"}}));
    EXPECT_EQ(fileBytes(file), "[t]\r\na=1\r\n");
    EXPECT_TRUE(
        writeProfileChanges(file, {{Kind::Rename, "t", "a", "b"}, {Kind::Set, "t", "c", "3"}}));
    EXPECT_EQ(fileBytes(file), "[t]\r\nb=1\r\nc=3\r\n");
    EXPECT_EQ(readProfile(file, "t", "b"), "1");
}

} // namespace
} // namespace dedidore
