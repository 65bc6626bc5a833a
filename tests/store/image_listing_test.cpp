// Matching reference images to a key, on real folders.
#include "store/image_listing.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <unordered_map>
#include <utility>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore::test {
namespace {

// filePrompt keeps the name up to its first dot, so "1.5x, cat s-99.png" gives "1", and a name
// without a dot gives nothing. shownPrompt also cuts at the first " s-", so both seeds in "cat
// s-99 s-77" go.
TEST(ImagePrompts, FilePromptAndShownPrompt) {
    struct Case {
        std::u8string name, prompt, shown;
    };
    const Case cases[] = {
        {u8"1girl, long hair, smile s-1234567.png", u8"1girl, long hair, smile s-1234567",
         u8"1girl, long hair, smile"},
        {u8"1.5x, cat s-99.png", u8"1", u8"1"},
        {u8"cat s-99 s-77.png", u8"cat s-99 s-77", u8"cat"},
        {u8".png", u8"", u8""},
        {u8"noext", u8"", u8""},
        {u8"长发 s-1.png", u8"长发 s-1", u8"长发"},
        {u8"", u8"", u8""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filePrompt(gbk(c.name)), gbk(c.prompt));
        EXPECT_EQ(shownPrompt(gbk(c.name)), gbk(c.shown));
    }
}

// nameMatches holds when the key contains the file prompt or the prompt contains the key. Bytes
// are compared with case, and the search moves by whole GBK characters.
TEST(ImagePrompts, NameMatchesBothWaysCaseSensitively) {
    struct Case {
        std::u8string name, key;
        bool expected;
    };
    const Case cases[] = {
        {u8"black cat.png", u8"cat", true},
        {u8"ca.png", u8"cat", true}, // the key contains the prompt "ca"
        {u8"t.png", u8"cat", true},
        {u8"Cat.png", u8"cat", false},
        {u8".png", u8"cat", true}, // an empty prompt is in every key
        {u8"anything.png", u8"", true},
        {u8"cat s-12.png", u8"1girl, cat", false},
        {u8"1girl.png", u8"1girl, cat", true},
        {u8"癮.png", u8"a", false}, // "a" only as a second byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameMatches(gbk(c.name), gbk(c.key)), c.expected)
            << std::string(c.name.begin(), c.name.end()) << " / "
            << std::string(c.key.begin(), c.key.end());
    }
}

// pictureMatches adds a tag test on the embedded prompt to the name test. Each tag SortedTags
// finds in the key must equal a whole tag of the prompt. Weights and brackets are stripped, and
// underscores and case do not count, so "Long_hair" matches "(long hair:1.2)" but "hair" does not
// match "long hair".
TEST(ImagePrompts, AnEmbeddedPromptMatchesByWholeTagsBesideTheName) {
    struct Case {
        std::u8string name, key;
        std::optional<std::u8string> embedded;
        bool expected;
    };
    const Case cases[] = {
        {u8"00012-1234567.png", u8"long hair", u8"1girl, long hair, smile", true},
        {u8"00012-1234567.png", u8"长发", u8"1girl, 长发", true},
        {u8"00012-1234567.png", u8"Long_hair", u8"(long hair:1.2)", true},
        {u8"00012-1234567.png", u8"cat", u8"intricate, concatenate", false},
        {u8"00012-1234567.png", u8"cat", u8"black cat", false},
        {u8"00012-1234567.png", u8"hair", u8"long hair", false},
        {u8"00012-1234567.png", u8"cat", u8"1girl", false},
        // A tag set: every one of its tags, in any order.
        {u8"00012-1234567.png", u8"smile, (1girl), ", u8"1girl, long hair, smile", true},
        {u8"00012-1234567.png", u8"1girl, long hair, smile, solo", u8"long hair", false},
        {u8"00012-1234567.png", u8"1girl, cat", u8"1girl, long hair", false},
        // No tags on either side: no match by the prompt.
        {u8"00012-1234567.png", u8"cat", u8"", false},
        {u8"00012-1234567.png", u8", ()", u8"x, ()", false},
        {u8"00012-1234567.png", u8"cat", std::nullopt, false},
        // The name still matches as it did: byte for byte, both ways.
        {u8"black cat.png", u8"cat", u8"dog", true},
        {u8"ca.png", u8"cat", u8"dog", true},
        {u8"Cat.png", u8"cat", u8"dog", false},
        {u8"Cat.png", u8"cat", u8"Cat", true},
    };
    for (const auto& c : cases) {
        const Text name = gbk(c.name);
        // A case with no embedded prompt gets an empty map, so only the name can match.
        const EmbeddedPrompts prompts =
            c.embedded ? tagsOfPrompts({{name, gbk(*c.embedded)}}) : EmbeddedPrompts();
        EXPECT_EQ(pictureMatches(name, gbk(c.key), SortedTags::of(gbk(c.key)), &prompts),
                  c.expected)
            << name << " / " << gbk(c.key);
    }
}

// Fixture: a temporary root holding the reference folder 参考图 and a second folder 第二, both made in
// SetUp. image() puts an empty file under a GBK name, since the listing reads only names and
// prompts come from the maps the tests pass.
class ListingTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::string reference = dir.file(gbk(u8"参考图"));
    std::string second = dir.file(gbk(u8"第二"));

    void SetUp() override {
        makeFolder(reference);
        makeFolder(second);
    }
    static std::u8string u8(std::string_view ascii) {
        return std::u8string(ascii.begin(), ascii.end());
    }
    void image(const std::string& folder, std::u8string_view name) {
        putFile(folder + kPathSeparator + gbk(name), "");
    }
    // listed() uses the defaults of listReferenceImages: no embedded prompts and PNG pictures
    // only.
    TextArray listed(std::string_view secondFolder, std::u8string_view key) {
        return listReferenceImages(dir.path(), secondFolder, gbk(key));
    }
};

// Only .png names match, in any letter case, and a folder named like a picture is left out. The
// reference folder's matches come first, and a name found in both folders is listed once from
// each.
TEST_F(ListingTest, ReferenceFolderComesFirstAndDuplicatesStay) {
    image(reference, u8"cat 1.png");
    image(reference, u8"dog.png");
    image(second, u8"cat 1.png");
    image(second, u8"cat 2.PNG");
    image(second, u8"cat 3.jpg");
    makeFolder(second + kPathSeparator + gbk(u8"cat folder.png"));
    const TextArray names = listed(second, u8"cat");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], gbk(u8"cat 1.png"));
    // The second folder's entries come in the file system's order, so they are sorted before
    // comparing.
    TextArray fromSecond(names.begin() + 1, names.end());
    std::sort(fromSecond.begin(), fromSecond.end());
    EXPECT_EQ(fromSecond, (TextArray{gbk(u8"cat 1.png"), gbk(u8"cat 2.PNG")}));
    // Both entries of the same name are shown from the reference folder.
    EXPECT_EQ(imagePath(dir.path(), second, gbk(u8"cat 1.png")),
              reference + kPathSeparator + gbk(u8"cat 1.png"));
    // imagePath looks in the reference folder first, so only a name missing there resolves to the
    // second folder.
    EXPECT_EQ(imagePath(dir.path(), second, gbk(u8"cat 2.PNG")),
              second + kPathSeparator + gbk(u8"cat 2.PNG"));
}

// Each folder gets its own prompt map. 00001-11.png lists by its weighted cat tag, cat 1.png by
// its name, and 00002-22.png by neither.
TEST_F(ListingTest, EmbeddedPromptsJoinTheNameMatchesInEnumerationOrder) {
    image(reference, u8"00001-11.png");
    image(reference, u8"cat 1.png");
    image(reference, u8"00002-22.png");
    image(second, u8"00003-33.png");
    const EmbeddedPrompts referencePrompts =
        tagsOfPrompts({{"00001-11.png", "(cat:1.2), night"}, {"00002-22.png", "dog"}});
    const EmbeddedPrompts secondPrompts = tagsOfPrompts({{"00003-33.png", "cat"}});
    const TextArray names =
        listReferenceImages(dir.path(), second, "cat", &referencePrompts, &secondPrompts);
    // The first two entries come in the reference folder's enumeration order, which is not fixed,
    // so they are sorted.
    TextArray fromReference(names.begin(), names.begin() + 2);
    std::sort(fromReference.begin(), fromReference.end());
    EXPECT_EQ(fromReference, (TextArray{"00001-11.png", "cat 1.png"}));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2], "00003-33.png") << "the second folder's after the reference folder's";
    EXPECT_EQ(listReferenceImages(dir.path(), second, "cat"), (TextArray{"cat 1.png"}))
        << "without prompts, names only";
}

// Every picture sits in the reference folder, and 无 names a second folder that does not exist, so
// each case shows the name test and the tag test alone.
TEST_F(ListingTest, APromptListsItsPictureForWholeTagsOnly) {
    const std::pair<const char*, const char*> pictures[] = {
        {"00001-1.png", "intricate, masterpiece"},
        {"00002-2.png", "1girl, (cat:1.2), smile"},
        {"00003-3.png", "1girl, black cat"},
        {"00004-4.png", "1girl, Long_Hair, cat ears"},
    };
    std::unordered_map<Text, Text> prompts;
    for (const auto& [name, prompt] : pictures) {
        image(reference, u8(name));
        prompts.emplace(name, prompt);
    }
    image(reference, u8"cat.png");
    image(reference, u8"1girl.png");
    const EmbeddedPrompts tags = tagsOfPrompts(prompts);
    struct Case {
        const char* key;
        TextArray expected; // sorted
    };
    // For "cat", 00002-2 holds the whole tag "(cat:1.2)" while 00003-3 holds only "black cat", and
    // cat.png matches by name. "Cat" loses cat.png because names compare with case. For "1girl,
    // cat, solo" no prompt holds solo, which leaves the names 1girl and cat, both inside the key.
    const Case cases[] = {
        {"cat", {"00002-2.png", "cat.png"}},
        {"Cat", {"00002-2.png"}},
        {"1girl, cat", {"00002-2.png", "1girl.png", "cat.png"}},
        {"(long hair:1.2), 1girl", {"00004-4.png", "1girl.png"}},
        {"1girl, cat, solo", {"1girl.png", "cat.png"}},
        {"masterpiece BREAK intricate",
         {"00001-1.png", "cat.png"}}, // "intricate" holds the name "cat"
    };
    for (const auto& c : cases) {
        TextArray names = listReferenceImages(dir.path(), gbk(u8"无"), c.key, &tags);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.expected) << c.key;
    }
}

// Any second folder that is not an existing folder (a missing name, an empty path, a plain file)
// is ignored, and the listing still gives the reference folder's picture.
TEST_F(ListingTest, SecondFolderIsUsedOnlyWhenItIsAnExistingFolder) {
    image(reference, u8"a.png");
    image(second, u8"b.png");
    putFile(dir.file("plain"), "");
    struct Case {
        std::string secondFolder;
        std::size_t expected;
    };
    const Case cases[] = {
        {second, 2},    {gbk(u8"无"), 1}, {"", 1}, {dir.file("missing"), 1}, {dir.file("plain"), 1},
        {reference, 2}, // the reference folder twice lists its matches twice
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listed(c.secondFolder, u8"").size(), c.expected) << c.secondFolder;
    }
}

// imagePath must take "?" and "*" as plain characters: "what? s-1.png" resolves to the second
// folder even though "whatX s-1.png", which a wildcard would match, is in the reference folder.
TEST_F(ListingTest, WildcardsInANameOrFolderAreNoPattern) {
#ifdef _WIN32
    GTEST_SKIP() << "no Windows name can hold \"?\" or \"*\"";
#endif
    // On POSIX systems "?" and "*" are characters of a name like any other.
    image(reference, u8"whatX s-1.png");
    image(reference, u8"ab.png");
    image(second, u8"what? s-1.png");
    image(second, u8"a*.png");
    struct Case {
        std::u8string name;
        const std::string& shownFrom;
    };
    const Case cases[] = {
        {u8"what? s-1.png", second},
        {u8"a*.png", second},
        {u8"whatX s-1.png", reference},
        {u8"ab.png", reference},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(imagePath(dir.path(), second, gbk(c.name)),
                  c.shownFrom + kPathSeparator + gbk(c.name));
    }

    const std::string literal = dir.file("a?");
    makeFolder(literal);
    image(literal, u8"q.png");
    // A folder really named "a?" is used. Paths that would only match as patterns, such as 第?
    // against 第二, are not.
    EXPECT_TRUE(secondFolderInUse(literal));
    EXPECT_EQ(listed(literal, u8"q"), TextArray{"q.png"});
    for (const std::string& pattern :
         {dir.file(gbk(u8"第?")), dir.file(gbk(u8"第*")), dir.file("*"), dir.file("a*")}) {
        EXPECT_FALSE(secondFolderInUse(pattern)) << pattern;
    }
}

// Extensions are compared without case on the last dot only. So ".png.webp" counts as WebP,
// ".webp.txt" and ".jpg.part" do not, and ".jpe", GIF and BMP never list.
TEST_F(ListingTest, JpegAndWebpPicturesAreListedOnlyWhenAskedFor) {
    struct Case {
        std::u8string name;
        bool asPng, asAllKinds; // listed for the key "cat" with each choice
    };
    const Case cases[] = {
        {u8"cat 1.png", true, true},
        {u8"cat 2.PNG", true, true},
        {u8"cat 3.jpg", false, true},
        {u8"cat 4.JPG", false, true},
        {u8"cat 5.jpeg", false, true},
        {u8"cat 6.JpEg", false, true},
        {u8"cat 7.webp", false, true},
        {u8"cat 8.WEBP", false, true},
        {u8"猫 cat.webp", false, true},
        {u8".webp", false, true}, // an empty prompt, in every key
        {u8"dog.webp", false, false},
        {u8"cat 9.jpe", false, false},
        {u8"cat 10.gif", false, false},
        {u8"cat 11.bmp", false, false},
        {u8"cat 12.webp.txt", false, false},
        {u8"cat 13.jpg.part", false, false},
        {u8"cat 14.png.webp", false, true},
        {u8"cat 15", false, false},
    };
    for (const Case& c : cases) {
        image(reference, c.name);
    }
    // Folders with picture extensions stay out of both listings.
    makeFolder(reference + kPathSeparator + gbk(u8"cat folder.webp"));
    makeFolder(reference + kPathSeparator + gbk(u8"cat folder.jpg"));
    // The same folder is listed twice, once for PNG only and once for all three kinds.
    for (const ListedPictures kinds : {ListedPictures::Png, ListedPictures::PngJpegWebp}) {
        const bool all = kinds == ListedPictures::PngJpegWebp;
        const TextArray names =
            listReferenceImages(dir.path(), gbk(u8"无"), "cat", nullptr, nullptr, kinds);
        for (const Case& c : cases) {
            const bool listed = std::find(names.begin(), names.end(), gbk(c.name)) != names.end();
            EXPECT_EQ(listed, all ? c.asAllKinds : c.asPng)
                << std::string(c.name.begin(), c.name.end()) << (all ? " (all kinds)" : " (PNG)");
        }
        EXPECT_EQ(std::count(names.begin(), names.end(), gbk(u8"cat 1.png")), 1)
            << "one enumeration, not one per kind";
    }
}

// The expected list mixes WebP, PNG, JPG and JPEG in a single run, so a listing that gathered one
// kind after another would fail. The second folder's two pictures follow all five.
TEST_F(ListingTest, EveryKindComesInTheFolderOrderAndTheSecondFolderAfter) {
#ifdef _WIN32
    GTEST_SKIP() << "the order of a Windows folder is its file system's own";
#endif
    // Made in an order of their own; the folder's order interleaves the kinds.
    const TextArray inReference = {"a.webp", "b.png", "c.JPG", "d.jpeg", "e.PNG"};
    // The files are created in an order unlike the expected one, so the expected order cannot come
    // from the order of creation.
    for (const std::size_t i : {3u, 0u, 4u, 1u, 2u}) {
        putFile(reference + kPathSeparator + inReference[i], "");
    }
    image(second, u8"a.png");
    image(second, u8"b.webp");
    TextArray expected = inReference;
    expected.insert(expected.end(), {"a.png", "b.webp"});
    EXPECT_EQ(
        listReferenceImages(dir.path(), second, "", nullptr, nullptr, ListedPictures::PngJpegWebp),
        expected)
        << "an empty key lists them all";
    // With PNG only, the reference folder's b.png and e.PNG come before the second folder's a.png,
    // even though a.png sorts first.
    EXPECT_EQ(listReferenceImages(dir.path(), second, ""), (TextArray{"b.png", "e.PNG", "a.png"}))
        << "PNG alone unless asked";
}

// ".png" has an empty prompt, which lies in any key, so it lists for "zzz" while "x s-1.png" does
// not. A root without a reference folder gives an empty list.
TEST_F(ListingTest, EmptyKeyListsEverythingAndAMissingReferenceFolderNothing) {
    image(reference, u8".png");
    image(reference, u8"x s-1.png");
    EXPECT_EQ(listed(gbk(u8"无"), u8"").size(), 2u);
    EXPECT_EQ(listed(gbk(u8"无"), u8"zzz").size(), 1u) << ".png matches every key";
    TempFolder empty;
    EXPECT_TRUE(listReferenceImages(empty.path(), gbk(u8"无"), "x").empty());
}

} // namespace
} // namespace dedidore::test
