/*
 * These tests check lookups in profile content and reads and writes of profile files. They cover
 * which line a section and key name finds, how values are trimmed and unquoted, how a write keeps
 * the rest of the file, and which names or values are refused because they would change the file's
 * structure. File tests check the raw bytes with fileBytes and the value with readProfile, so each
 * pair shows that what a write stores is what a read of the same names finds.
 */
#include "text/profile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/gbk_literal.h"
#include "support/temp_folder.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::nativePath;
using test::putFile;
using test::TempFolder;

// "  Key  =  spaced value  " gives "spaced value", trimmed on both sides. "\"  inside  \"" keeps
// its inner blanks because a matching pair of quotes is stripped, while "\"x'" has unmatched
// quotes and stays whole. Only the first section named main is searched, and the first of the two
// dup lines wins.
TEST(ProfileValue, LookupRules) {
    const std::string content = "k0=before any section\r\n"
                                "; comment=not a value\r\n"
                                "[ Main ]\r\n"
                                "  Key  =  spaced value  \r\n"
                                "quoted=\"  inside  \"\r\n"
                                "single='x'\r\n"
                                "mixed=\"x'\r\n"
                                "empty=\r\n"
                                "novalue\r\n"
                                "eq=a=b\r\n"
                                ";hidden=1\r\n"
                                "dup=first\r\n"
                                "dup=second\r\n"
                                "[main]\r\n"
                                "other=in the second main\r\n"
                                "[Next]\n"
                                "lf=unix line\n"
                                "[Cr]\r"
                                "cr=old mac line\r";
    struct Case {
        std::string section, key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"main", "key", "spaced value"},
        {"MAIN", "KEY", "spaced value"},
        {"main", "quoted", "  inside  "},
        {"main", "single", "x"},
        {"main", "mixed", "\"x'"},
        {"main", "empty", ""},
        {"main", "novalue", std::nullopt},
        {"main", "eq", "a=b"},
        {"main", "hidden", std::nullopt},
        {"main", "; comment", std::nullopt},
        {"main", "dup", "first"},
        {"main", "other", std::nullopt}, // only the first section of a name is read
        {"main", "k0", std::nullopt},
        {"next", "lf", "unix line"},
        {"cr", "cr", "old mac line"},
        {"none", "key", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profileValue(content, c.section, c.key), c.expected)
            << "[" << c.section << "] " << c.key;
    }
}

// Case folding applies only to single-byte ASCII letters, never to the byte after a lead byte.
TEST(ProfileValue, CaseFoldingStopsAtTwoByteCharacters) {
    // 癮 (B0 61) and 癆 (B0 41) differ only in a second byte that looks like a/A.
    const std::string content = "[s]\r\n\xB0\x61=small\r\n";
    EXPECT_EQ(profileValue(content, "s", "\xB0\x61"), "small");
    EXPECT_EQ(profileValue(content, "s", "\xB0\x41"), std::nullopt);
    // A "]" that is the second byte of 癩 (B0 5D) does not end the section name.
    EXPECT_EQ(profileValue("[\xB0\x5D]\r\nk=v\r\n", "\xB0\x5D", "k"), "v");
}

// Each edit returns the whole new content. A found key keeps its spelling and line break but loses
// blanks around the name and value, so "  KeY = old " becomes "KeY=new". A new key goes right
// after the last key line of its section, before comments and blank lines. A new section goes at
// the end in the file's break style, with a break added first if the file lacks a final one.
TEST(WithProfileValue, EditsOnlyWhatItMust) {
    struct Case {
        const char* what;
        std::string before, section, key, value, after;
    };
    const Case cases[] = {
        {"new file gets CR LF", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"replace keeps spelling, line and break", "[S]\r\n  KeY = old \r\nz=1\r\n", "s", "key",
         "new", "[S]\r\nKeY=new\r\nz=1\r\n"},
        {"new key after the last key of its section", "[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\ny=2\r\n",
         "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n; note\r\n\r\n[b]\r\ny=2\r\n"},
        {"new key in a section without keys", "[a]\r\n[b]\r\n", "a", "k", "v",
         "[a]\r\nk=v\r\n[b]\r\n"},
        {"new section at the end in the file's line breaks", "[a]\nx=1\n", "b", "k", "v",
         "[a]\nx=1\n[b]\nk=v\n"},
        {"missing final break is added first", "[a]\r\nx=1", "b", "k", "v",
         "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
        {"key at end of file without break", "[a]\r\nx=1", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
        {"empty value keeps the key", "[a]\r\nk=old\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
        {"first of duplicates is written", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "3",
         "[a]\r\nk=3\r\nk=2\r\n"},
        {"lines before the first section stay", "k=top\r\n[a]\r\n", "a", "k", "v",
         "k=top\r\n[a]\r\nk=v\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withProfileValue(c.before, c.section, c.key, c.value), c.after) << c.what;
    }
}

// Each case would add, split or hide a line if it were written. The causes are a line break in a
// value, a key starting with "[" or ";", "=" in a key, "]" or a break in a section, or an empty or
// blank name. Every case must give std::nullopt.
TEST(WithProfileValue, RefusesWhatWouldChangeTheFileStructure) {
    struct Case {
        std::string section, key, value;
    };
    const Case cases[] = {
        {"a", "k", "line\r\nbreak"},
        {"a", "k", "lf\nbreak"},
        {"a", "k", "cr\rbreak"},
        {"a", "[x]", "v"},
        {"a", ";x", "v"},
        {"a", "a=b", "v"},
        {"a", "k\n", "v"},
        {"a]b", "k", "v"},
        {"a\r\n", "k", "v"},
        {"a", "", "v"},
        {"", "k", "v"},
        {"a", "   ", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withProfileValue("[a]\r\nk=1\r\n", c.section, c.key, c.value), std::nullopt)
            << c.section << " / " << c.key << " / " << c.value;
    }
    // A "]" or "=" hidden in a two-byte character is no structure.
    EXPECT_TRUE(withProfileValue("", "\xB0\x5D", "k", "v"));
}

// Writes find a name the way reads do, so what a write stores is what a read
// of the same name finds.
TEST(WriteProfile, WritesWhereAReadOfTheSameNameLooks) {
    TempFolder dir;
    const std::string file = dir.file("p.ini");
    struct Case {
        std::string section, key, line;
    };
    // Each key has control bytes around "b". Where a read trims them, the write must replace the
    // existing b=old line; otherwise it adds a new line. Either way, readProfile with the same
    // name must find "v". A leading "\x0B" is trimmed, but the trailing one in "\x0B" "b\x0B"
    // stays, giving the new line "b\x0B=v".
    for (const Case& c : {
             Case{"s",
                  "\x0B"
                  "b",
                  "b=v"},
             Case{"\x01s",
                  "\x1F\x0C"
                  "b",
                  "b=v"},
             Case{"\x0B s \t", "\r\n b", "b=v"},
             Case{"s",
                  "\x0B"
                  "b\x0B",
                  "b\x0B=v"},
         }) {
        putFile(file, "[s]\r\nb=old\r\n");
        ASSERT_TRUE(writeProfile(file, c.section, c.key, "v")) << c.key;
        EXPECT_EQ(fileBytes(file),
                  c.line == "b=v" ? "[s]\r\nb=v\r\n" : "[s]\r\nb=old\r\n" + c.line + "\r\n")
            << c.key;
        EXPECT_EQ(readProfile(file, c.section, c.key), "v") << c.key;
    }
    // Control bytes alone name no key: nothing could read it back.
    putFile(file, "[s]\r\n");
    // These keys trim to nothing, so writeProfile and isWritableKey both refuse them and the file
    // keeps only its header.
    for (const std::string key : {"\x01", "\x0B\x0C ", "\r\n"}) {
        EXPECT_FALSE(writeProfile(file, "s", key, "v"));
        EXPECT_FALSE(isWritableKey(key));
    }
    EXPECT_EQ(fileBytes(file), "[s]\r\n");
    EXPECT_FALSE(writeProfile(file, "\x01", "k", "v"));
}

// Leading blanks and control bytes are dropped from the path, section and key before lookup. A
// missing key, section or file gives the default. An empty value, an empty key, a blank section or
// an empty path give "" instead.
TEST(ReadProfile, SkipsLeadingControlBytesAndGivesDefaults) {
    TempFolder dir;
    const std::string file = dir.file("p.ini");
    putFile(file, "[s]\r\nk=v\r\nempty=\r\n");
    EXPECT_EQ(readProfile(file, "s", "k"), "v");
    EXPECT_EQ(readProfile(" \t\r\n" + file, "\x01s", " k"), "v");
    EXPECT_EQ(readProfile(file, "s", "missing", "dflt"), "dflt");
    EXPECT_EQ(readProfile(file, "none", "k", "dflt"), "dflt");
    EXPECT_EQ(readProfile(dir.file("none.ini"), "s", "k", "dflt"), "dflt");
    EXPECT_EQ(readProfile(file, "s", "empty", "dflt"), "");
    EXPECT_EQ(readProfile(file, "s", "", "dflt"), "");
    EXPECT_EQ(readProfile(file, " \t", "k", "dflt"), "");
    EXPECT_EQ(readProfile("", "s", "k", "dflt"), "");
}

// The value grows past 20000 bytes of mixed GBK and ASCII text. It is then read, appended to and
// written back, so a long line must be read whole rather than cut short.
TEST(ReadProfile, LongValuesAreReadWholeAndSurviveAnAppend) {
    TempFolder dir;
    const std::string file = dir.file("long.ini");
    std::string value;
    while (value.size() < 20000) {
        value += gbk(u8"长发，long hair；");
    }
    ASSERT_TRUE(writeProfile(file, "tag", "k", value));
    EXPECT_EQ(readProfile(file, "tag", "k"), value);
    ASSERT_TRUE(writeProfile(file, "tag", "k", readProfile(file, "tag", "k") + "end"));
    EXPECT_EQ(readProfile(file, "tag", "k"), value + "end");
}

// The first write creates the file with CR LF breaks. The third puts x= after the last key of the
// existing section, ahead of the later section.
TEST(WriteProfile, CreatesTheFileAndRoundTrips) {
    TempFolder dir;
    const std::string file = dir.file(gbk(u8"动物.ini"));
    EXPECT_TRUE(writeProfile(file, gbk(u8"其他"), gbk(u8"所有分类"), gbk(u8"猫；狗；")));
    EXPECT_TRUE(writeProfile(file, gbk(u8"备注"), "1girl", gbk(u8"常用")));
    EXPECT_TRUE(writeProfile(file, gbk(u8"其他"), "x", ""));
    EXPECT_EQ(fileBytes(file),
              gbk(u8"[其他]\r\n所有分类=猫；狗；\r\nx=\r\n[备注]\r\n1girl=常用\r\n"));
    EXPECT_EQ(readProfile(file, gbk(u8"其他"), "x", "dflt"), "");
}

// Refused values leave the file untouched. Elsewhere than Windows, a file with mode 0444 makes the
// write fail with no change. A file with mode 0200 must also fail, because its content cannot be
// read in order to edit it.
TEST(WriteProfile, RefusalAndFailureLeaveTheFileAsItWas) {
    TempFolder dir;
    const std::string file = dir.file("db.ini");
    const std::string original = "[a]\r\nk=1\r\n";
    putFile(file, original);
    EXPECT_FALSE(writeProfile(file, "a", "k", "two\r\nlines"));
    EXPECT_FALSE(writeProfile(file, "a", "[b]", "v"));
    EXPECT_EQ(fileBytes(file), original);
#ifndef _WIN32
    // Permission bits; windows_files_test.cpp has the read-only attribute.
    ASSERT_EQ(::chmod(nativePath(file).c_str(), 0444), 0);
    EXPECT_FALSE(writeProfile(file, "a", "k", "2"));
    EXPECT_EQ(fileBytes(file), original);
    // A file that exists but cannot be read is not mistaken for an empty one.
    ASSERT_EQ(::chmod(nativePath(file).c_str(), 0200), 0);
    // Permission bits do not stop the root user, so the unreadable-file check runs only for
    // others. The mode is set back to 0644 so fileBytes can read the original.
    if (::geteuid() != 0) {
        EXPECT_FALSE(writeProfile(file, "a", "k", "2"));
        ASSERT_EQ(::chmod(nativePath(file).c_str(), 0644), 0);
        EXPECT_EQ(fileBytes(file), original);
    }
#endif
}

} // namespace
} // namespace dedidore
