// Databases that are not what the program writes: other encodings, other
// line ends, zero bytes, noise, and very large files. Reading them never
// fails, and a write into them adds its line without losing a byte of theirs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>

#include "bad_files.h"
#include "store/library_edits.h"
#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::BadFile;
using test::gbk;
using test::putFile;
using test::TempFolder;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// after is before with one run of bytes put in somewhere: nothing lost.
testing::AssertionResult onlyInserted(const std::string& before, const std::string& after) {
    if (after.size() < before.size()) {
        return testing::AssertionFailure() << "the file shrank";
    }
    const std::size_t prefix = static_cast<std::size_t>(
        std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin());
    const std::size_t suffix = static_cast<std::size_t>(
        std::mismatch(before.rbegin(), before.rend() - static_cast<std::ptrdiff_t>(prefix),
                      after.rbegin())
            .first -
        before.rbegin());
    if (prefix + suffix == before.size()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << before.size() - prefix - suffix << " bytes from offset " << prefix << " are gone";
}

class BadDatabase : public ::testing::TestWithParam<BadFile> {
protected:
    TempFolder dir;
    std::string name = gbk(u8"坏.ini");
    TagDatabase db{dir.path(), name};
    LibraryEditor editor{dir.path()};
};

TEST_P(BadDatabase, ReadsWithoutFailingAndAWriteLosesNothing) {
    const BadFile& file = GetParam();
    const std::string original = file.bytes();
    putFile(db.path(), original);

    auto start = std::chrono::steady_clock::now();
    const TextArray categories = db.readCategories();
    const double readSeconds = secondsSince(start);
    if (file.categories) {
        EXPECT_EQ(categories, *file.categories);
    }
    for (std::size_t i = 0; i < categories.size() && i < 3; ++i) {
        db.readTags(categories[i]);
    }

    // A remark of a new item: a line is added, every byte of the file stays.
    const std::string item = gbk(u8"新tag，新");
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(editor.writeRemark(name, item, gbk(u8"新备注")) == EditOutcome::Done, file.writable);
    const double writeSeconds = secondsSince(start);
    const std::string afterRemark = readFile(db.path());
    if (!file.writable) {
        EXPECT_EQ(afterRemark, original) << "a file that is not written is left alone";
        EXPECT_EQ(db.readRemark(item), "");
    } else {
        EXPECT_TRUE(onlyInserted(original, afterRemark));
        EXPECT_EQ(db.readRemark(item), gbk(u8"新备注"));
    }

    // A category appended to the list: the list grows, nothing else changes.
    EXPECT_EQ(editor.appendCategories(name, gbk(u8"新分类")) == EditOutcome::Done, file.writable);
    const std::string afterAppend = readFile(db.path());
    if (!file.writable) {
        EXPECT_EQ(afterAppend, original);
    } else {
        EXPECT_TRUE(onlyInserted(afterRemark, afterAppend));
        TextArray expected = categories;
        expected.push_back(gbk(u8"新分类"));
        EXPECT_EQ(db.readCategories(), expected);
    }
    std::printf("%s: %zu bytes, %zu categories read in %.3f s, a remark written in %.3f s\n",
                file.name, original.size(), categories.size(), readSeconds, writeSeconds);
}

INSTANTIATE_TEST_SUITE_P(Files, BadDatabase, ::testing::ValuesIn(test::badFiles()),
                         [](const auto& entry) { return std::string(entry.param.name); });

TEST(LineEnds, EveryKindReadsTheSameAndNewLinesEndAsTheFileDoes) {
    TempFolder dir;
    for (const std::string_view lineEnd : {"\n", "\r\n", "\r"}) {
        const TagDatabase db(dir.path(), "x.ini");
        LibraryEditor editor(dir.path());
        putFile(db.path(), test::exampleWithLineEnds(lineEnd));
        EXPECT_EQ(db.readTags(gbk(u8"人物")),
                  (TextArray{gbk(u8"1girl，一个女孩"), gbk(u8"solo，单人")}));
        EXPECT_EQ(db.readRemark(gbk(u8"1girl，一个女孩")), gbk(u8"常用"));
        // A line added to such a file ends as the file's own lines do.
        EXPECT_EQ(editor.writeRemark("x.ini", "solo", "1"), EditOutcome::Done);
        EXPECT_NE(readFile(db.path()).find("solo=1" + std::string(lineEnd)), std::string::npos);
        EXPECT_EQ(db.readRemark(gbk(u8"1girl，一个女孩")), gbk(u8"常用"));
    }
}

} // namespace
} // namespace dedidore
