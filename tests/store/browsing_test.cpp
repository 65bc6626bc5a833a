// The browsing procedures on real program folders: the files in, the state
// and what each procedure says it changed out.
#include "store/browsing.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {

// Readable failures for the changes.
static void PrintTo(const BrowsingChange& change, std::ostream* out) {
    *out << "{lists " << static_cast<int>(change.databases) << static_cast<int>(change.categories)
         << static_cast<int>(change.tags) << static_cast<int>(change.images) << ", selectedTag "
         << change.selectedTag << ", remark " << static_cast<int>(change.remark) << " \""
         << change.remarkText << "\", imageShown " << change.imageShown << "}";
}

namespace {

using test::fileBytes;
using test::gbk;
using test::makeFolder;
using test::putFile;
using test::TempFolder;

// Converts each UTF-8 literal with gbk, so expected lists hold the same bytes that are read from
// the files and folders.
TextArray gbkArray(std::initializer_list<std::u8string_view> items) {
    TextArray array;
    for (auto item : items) {
        array.push_back(gbk(item));
    }
    return array;
}

// Short names for the three level outcomes these tests expect: left alone, selection moved, or
// entries replaced.
constexpr auto kNone = LevelChange::None;
constexpr auto kMoved = LevelChange::Moved;
constexpr auto kRefilled = LevelChange::Refilled;

// Sets only the four level outcomes and imageShown. selectedTag, remark and remarkText keep their
// defaults, so a test that expects them sets them on the result afterwards.
BrowsingChange changeOf(LevelChange databases, LevelChange categories, LevelChange tags,
                        LevelChange images, bool imageShown) {
    BrowsingChange change;
    change.databases = databases;
    change.categories = categories;
    change.tags = tags;
    change.images = images;
    change.imageShown = imageShown;
    return change;
}

// A temporary program folder holding the reference and second picture folders, with a Browsing
// rooted there. Its prompt lookup answers from the indexed map.
class BrowsingTest : public ::testing::Test {
protected:
    TempFolder dir;
    // The reference folder is listed without any setup. The second folder is listed only after
    // setSecondFolder names it.
    std::string reference = dir.file(gbk(u8"参考图"));
    std::string second = dir.file(gbk(u8"第二"));
    // What the picture index has read, by folder; a test fills it.
    std::map<Text, EmbeddedPrompts> indexed;
    // Declared after dir and indexed, which it uses, because members are initialized in
    // declaration order. The lookup returns a pointer into indexed, or nullptr for a folder the
    // test has not filled.
    Browsing browsing{dir.path(), [this](const Text& folder) -> const EmbeddedPrompts* {
                          const auto found = indexed.find(folder);
                          return found == indexed.end() ? nullptr : &found->second;
                      }};

    // Only the folders are made here. Nothing is listed until a test calls refreshDatabaseList.
    void SetUp() override {
        makeFolder(reference);
        makeFolder(second);
    }
    // Writes a database file straight into the program folder, with the name and content converted
    // by gbk.
    void database(std::u8string_view name, std::u8string_view content) {
        putFile(dir.file(gbk(name)), gbk(content));
    }
    // The picture file is empty unless bytes are given, which is enough for it to be listed by
    // name.
    void image(const std::string& folder, std::u8string_view name, std::string_view bytes = {}) {
        putFile(folder + kPathSeparator + gbk(name), bytes);
    }
    const Browser& state() const { return browsing.state(); }
    // Every database file's bytes, to see that browsing writes nothing.
    std::string files() const {
        // Concatenates the bytes of every listed database, so comparing before and after shows any
        // write.
        std::string all;
        for (const Text& db : state().databases.entries()) {
            all += fileBytes(dir.file(db));
        }
        return all;
    }
};

TEST_F(BrowsingTest, TheChainFillsEveryLevelAndSelectsEachFirstEntry) {
    // Categories are stored under the 所有分类 key of [其他], tags per category under [tag集], and
    // remarks by tag under [备注]. Each list item ends with the full-width semicolon.
    database(u8"库.ini",
             u8"[其他]\r\n所有分类=动物；植物；\r\n[tag集]\r\n"
             u8"动物=zebra，斑马；apple，苹果；猫，cat；\r\n[备注]\r\napple，苹果=红\r\n");
    // Only the apple picture matches the first tag after sorting, so zebra.png is not listed.
    image(reference, u8"apple pie s-1.png");
    image(reference, u8"zebra.png");
    const BrowsingChange change = browsing.refreshDatabaseList();

    EXPECT_EQ(state().databases.entries(), gbkArray({u8"库.ini"}));
    EXPECT_EQ(state().databases.selected(), 0);
    EXPECT_EQ(state().categories.entries(), gbkArray({u8"动物", u8"植物"}));
    EXPECT_EQ(state().categories.selected(), 0);
    // Sorted, not in stored order; the first in that order is selected.
    EXPECT_EQ(state().tags.entries(), gbkArray({u8"apple，苹果", u8"zebra，斑马", u8"猫，cat"}));
    EXPECT_EQ(state().tags.selected(), 0);
    EXPECT_EQ(state().selectedTag, gbk(u8"apple，苹果"));
    EXPECT_EQ(state().images.entries(), gbkArray({u8"apple pie s-1.png"}));
    EXPECT_EQ(state().images.selected(), 0);

    // Loading fills all four levels, selects the first tag and reports that tag's remark.
    BrowsingChange expected = changeOf(kRefilled, kRefilled, kRefilled, kRefilled, true);
    expected.selectedTag = true;
    expected.remark = RemarkChange::Shown; // shown only: loading writes no remark
    expected.remarkText = gbk(u8"红");
    EXPECT_EQ(change, expected);

    // The prompt is the file name without its extension and its trailing s-1 part.
    const SelectedImage shown = browsing.selectedImage();
    EXPECT_EQ(shown.path, reference + kPathSeparator + gbk(u8"apple pie s-1.png"));
    EXPECT_EQ(shown.prompt, "apple pie");
}

TEST_F(BrowsingTest, EmptyLevelsLeaveNothingSelectedBelowThem) {
    struct Case {
        const char* what;
        // An empty content means no database file is written at all.
        std::u8string content; // of the only database; none when empty
        TextArray categories;
        int category;
        TextArray tags;
    };
    // Whatever the case, no tag ends up selected. An empty category name is still selected at row
    // 0, but it has no tag list of its own.
    const Case cases[] = {
        {"no database at all", u8"", {}, -1, {}},
        {"a database without categories", u8"[其他]\r\n所有分类=\r\n", {}, -1, {}},
        {"a first category without tags",
         u8"[其他]\r\n所有分类=空；满；\r\n[tag集]\r\n满=x；\r\n",
         gbkArray({u8"空", u8"满"}),
         0,
         {}},
        {"a tag list stored empty", u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=\r\n", {"c"}, 0, {}},
        {"an empty first category",
         u8"[其他]\r\n所有分类=；c；\r\n[tag集]\r\nc=x；\r\n",
         gbkArray({u8"", u8"c"}),
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder holding a single picture, so the fixture's Browsing and
        // files play no part.
        TempFolder folder;
        makeFolder(folder.file(gbk(u8"参考图")));
        putFile(folder.file(gbk(u8"参考图")) + kPathSeparator + "any.png", "");
        if (!c.content.empty()) {
            putFile(folder.file("db.ini"), gbk(c.content));
        }
        // Built without a prompt lookup.
        Browsing fresh(folder.path());
        const BrowsingChange change = fresh.refreshDatabaseList();
        EXPECT_EQ(fresh.state().databases.count(), c.content.empty() ? 0 : 1);
        EXPECT_EQ(fresh.state().categories.entries(), c.categories);
        EXPECT_EQ(fresh.state().categories.selected(), c.category);
        EXPECT_EQ(fresh.state().tags.entries(), c.tags);
        EXPECT_EQ(fresh.state().tags.selected(), -1);
        EXPECT_EQ(fresh.state().selectedTag, "");
        EXPECT_EQ(change.remarkText, "");
        // The empty tag is the empty key, which lists every picture.
        EXPECT_EQ(fresh.state().images.entries(), TextArray{"any.png"});
    }
}

TEST_F(BrowsingTest, APickMovesItsLevelAndRefillsOnlyTheLevelsBelow) {
    // The second database has one category and no tag section.
    database(u8"a.ini", u8"[其他]\r\n所有分类=c；d；\r\n[tag集]\r\nc=x；y；\r\nd=z；\r\n");
    database(u8"b.ini", u8"[其他]\r\n所有分类=e；\r\n");
    image(reference, u8"x.png");
    image(reference, u8"x2.png");
    browsing.refreshDatabaseList();

    struct Case {
        const char* what;
        std::function<BrowsingChange()> pick;
        BrowsingChange expected;
    };
    const Case cases[] = {
        {"database", [&] { return browsing.pickDatabase(1); },
         changeOf(kMoved, kRefilled, kRefilled, kRefilled, true)},
        {"category", [&] { return browsing.pickCategory(1); },
         changeOf(kNone, kMoved, kRefilled, kRefilled, true)},
        {"tag", [&] { return browsing.pickTag(1); },
         changeOf(kNone, kNone, kMoved, kRefilled, true)},
        {"picture", [&] { return browsing.pickImage(1); },
         changeOf(kNone, kNone, kNone, kMoved, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with a.ini selected. The order in which the two files are listed is
        // not assumed, so the second row is picked when the first is not a.ini.
        browsing.pickDatabase(0);
        if (state().databases.current() != gbk(u8"a.ini")) {
            browsing.pickDatabase(1);
        }
        // Only the level outcomes and imageShown are compared, since selectedTag and the remark
        // depend on which level was picked.
        const BrowsingChange change = c.pick();
        EXPECT_EQ(change.databases, c.expected.databases);
        EXPECT_EQ(change.categories, c.expected.categories);
        EXPECT_EQ(change.tags, c.expected.tags);
        EXPECT_EQ(change.images, c.expected.images);
        EXPECT_EQ(change.imageShown, c.expected.imageShown);
    }
}

TEST_F(BrowsingTest, ARowPastTheEndSelectsTheLastEntry) {
    // The stored tags b and a sort to a, b, so row 7 clamps to row 1, which is b.
    database(u8"库.ini", u8"[其他]\r\n所有分类=c；d；\r\n[tag集]\r\nc=b；a；\r\nd=q；\r\n");
    image(reference, u8"a.png");
    image(reference, u8"b.png");
    browsing.refreshDatabaseList();

    browsing.pickTag(7);
    EXPECT_EQ(state().tags.selected(), 1);
    EXPECT_EQ(state().selectedTag, "b");
    EXPECT_EQ(state().images.entries(), TextArray{"b.png"});

    // Row 7 clamps to the last category, d, and its only tag, q, becomes the selected tag.
    browsing.pickCategory(7);
    EXPECT_EQ(state().categories.current(), "d");
    EXPECT_EQ(state().selectedTag, "q");

    // The empty tag set lists both pictures, so row 7 clamps to row 1.
    browsing.listImagesForTagSet("");
    browsing.pickImage(7);
    EXPECT_EQ(state().images.selected(), 1);

    // With a single database, row 7 clamps to row 0. Picking it refills the categories and selects
    // the first one again.
    browsing.pickDatabase(7);
    EXPECT_EQ(state().databases.selected(), 0);
    EXPECT_EQ(state().categories.current(), "c") << "the database's categories read again";
}

TEST_F(BrowsingTest, ACategoryThatVanishedFromTheFileShowsNoTags) {
    // The tags of a category are read from the file when it is picked, while the category list
    // stays as last loaded.
    database(u8"库.ini", u8"[其他]\r\n所有分类=c；d；\r\n[tag集]\r\nc=x；\r\nd=y；\r\n");
    browsing.refreshDatabaseList();
    // Edited by hand meanwhile: the list still offers d.
    database(u8"库.ini", u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=x；\r\n");
    // The rewritten file no longer holds d, so picking row 1 finds no tags for it.
    const BrowsingChange change = browsing.pickCategory(1);
    EXPECT_EQ(state().categories.entries(), (TextArray{"c", "d"})) << "the list is not reread";
    EXPECT_TRUE(state().tags.entries().empty());
    EXPECT_EQ(state().selectedTag, "");
    // The selected tag goes from x to empty, so it counts as changed.
    EXPECT_TRUE(change.selectedTag);
}

TEST_F(BrowsingTest, ATagPickSetsTheRemarkAndLoadingOnlyShowsIt) {
    // The remark of b，乙 is stored with blanks on both sides.
    database(u8"库.ini", u8"[其他]\r\n所有分类=c；d；\r\n[tag集]\r\nc=b，乙；a，甲；\r\nd=z；\r\n"
                         u8"[备注]\r\na，甲=首\r\nb，乙=  常用  \r\n");
    image(reference, u8"b.png");
    browsing.refreshDatabaseList();
    // The database bytes before any picks, for the final check that nothing was written.
    const std::string before = files();

    // The tags sort to a，甲 then b，乙, so row 1 is b，乙.
    BrowsingChange change = browsing.pickTag(1);
    EXPECT_EQ(state().selectedTag, gbk(u8"b，乙"));
    EXPECT_TRUE(change.selectedTag);
    // Set, as the window's box is set, so its change handling runs; read
    // without its blanks.
    EXPECT_EQ(change.remark, RemarkChange::Set);
    EXPECT_EQ(change.remarkText, gbk(u8"常用"));
    EXPECT_EQ(state().images.entries(), TextArray{"b.png"}) << "listed by the English part";

    // Picking the same tag again still sets the remark, but it is not reported as a new tag.
    change = browsing.pickTag(1);
    EXPECT_FALSE(change.selectedTag) << "the same tag again";
    EXPECT_EQ(change.remark, RemarkChange::Set);

    // Category d loads its tag z, which has no remark. Since loading only shows the remark, it
    // comes back as Shown with empty text.
    change = browsing.pickCategory(1);
    EXPECT_EQ(change.remark, RemarkChange::Shown);
    EXPECT_EQ(change.remarkText, "");

    // A negative row clears the tag.
    change = browsing.pickTag(-1);
    EXPECT_EQ(state().selectedTag, "");
    EXPECT_EQ(change.remark, RemarkChange::Set) << "no tag: the empty remark";
    EXPECT_EQ(change.remarkText, "");
    EXPECT_EQ(files(), before) << "browsing only reads";
}

TEST_F(BrowsingTest, NamesAreHandedBackAsTheBytesRead) {
    // Bytes that are not text in any encoding stay as they are.
    const std::string db = "\x81\x40.ini";
    putFile(dir.file(db), "[\xC6\xE4\xCB\xFB]\r\n\xCB\xF9\xD3\xD0\xB7\xD6\xC0\xE0=\x81\x80\xA3\xBB"
                          "\r\n[tag\xBC\xAF]\r\n\x81\x80=\xFE\xFE\xA3\xAC\x81\x81\xA3\xBB\r\n");
    browsing.refreshDatabaseList();
    // The database name, category and tag come back as the very bytes in the folder listing and
    // the file, without conversion.
    EXPECT_EQ(state().databases.current(), db);
    EXPECT_EQ(state().categories.current(), "\x81\x80");
    EXPECT_EQ(state().selectedTag, "\xFE\xFE\xA3\xAC\x81\x81");
}

TEST_F(BrowsingTest, ImagesAreListedForTheTagOrTheTagSetAndSteppedWithinBounds) {
    // Two pictures in the reference folder and one in the second, whose name ends in s-9.
    image(reference, u8"cat.png");
    image(reference, u8"dog.png");
    image(second, u8"cat s-9.png");
    database(u8"库.ini", u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=猫，cat；\r\n");
    browsing.setSecondFolder(second);
    // The tag is matched by its English part, cat, in both folders. Reference entries come first.
    browsing.refreshDatabaseList();
    EXPECT_EQ(state().images.entries(), (TextArray{"cat.png", "cat s-9.png"}));

    // Stepping past either end returns a default BrowsingChange and leaves the selection as it
    // was.
    BrowsingChange change = browsing.previousImage();
    EXPECT_EQ(change, BrowsingChange{}) << "previous on the first does nothing";
    change = browsing.nextImage();
    EXPECT_EQ(change, changeOf(kNone, kNone, kNone, kMoved, true));
    EXPECT_EQ(state().images.selected(), 1);
    EXPECT_EQ(browsing.selectedImage().path, second + kPathSeparator + "cat s-9.png");
    EXPECT_EQ(browsing.selectedImage().prompt, "cat");
    EXPECT_EQ(browsing.nextImage(), BrowsingChange{}) << "next on the last does nothing";

    // With nothing selected next selects the first; previous does nothing.
    browsing.pickImage(-1);
    EXPECT_EQ(browsing.previousImage(), BrowsingChange{});
    browsing.nextImage();
    EXPECT_EQ(state().images.selected(), 0);

    // Lists by the given tag set instead of the selected tag. Only dog.png matches.
    change = browsing.listImagesForTagSet("a dog, a bird");
    EXPECT_EQ(change, changeOf(kNone, kNone, kNone, kRefilled, true));
    EXPECT_EQ(state().images.entries(), TextArray{"dog.png"});

    // The second folder is now named by a folder that was never made, so relisting by the tag
    // finds only the reference folder's cat.png.
    browsing.setSecondFolder(gbk(u8"无"));
    browsing.listImagesForTag();
    EXPECT_EQ(state().images.entries(), TextArray{"cat.png"});

    // With no match nothing is selected, next stays put, and selectedImage gives an empty prompt
    // and a path that is no file.
    browsing.listImagesForTagSet("nothing");
    EXPECT_EQ(state().images.selected(), -1);
    EXPECT_EQ(browsing.nextImage(), BrowsingChange{});
    EXPECT_EQ(browsing.selectedImage().prompt, "");
    EXPECT_FALSE(isFile(browsing.selectedImage().path)) << "nothing to show";
}

TEST_F(BrowsingTest, PromptsReadRelistKeepingThePictureShown) {
    image(reference, u8"cat.png");
    // Names such as 00001-1.png carry no tag, so they can only be listed for cat through prompts
    // from the index.
    image(reference, u8"00001-1.png");
    image(second, u8"00002-2.png");
    browsing.setSecondFolder(second);
    EXPECT_EQ(browsing.picturePromptsRead(second), BrowsingChange{}) << "nothing listed yet";

    browsing.listImagesForTagSet("cat");
    ASSERT_EQ(state().images.entries(), TextArray{"cat.png"});

    // The second folder's read prompts include cat, so 00002-2.png joins the listing once they are
    // reported.
    indexed[second] = tagsOfPrompts({{"00002-2.png", "1girl, cat"}});
    // This folder holds no pictures of the current listing, so its prompts change nothing.
    indexed[dir.file("elsewhere")] = tagsOfPrompts({{"cat 2.png", "cat"}});
    EXPECT_EQ(browsing.picturePromptsRead(dir.file("elsewhere")), BrowsingChange{})
        << "a folder the list does not come from";
    BrowsingChange change = browsing.picturePromptsRead(second);
    EXPECT_EQ(change, changeOf(kNone, kNone, kNone, kRefilled, false))
        << "the same picture: not shown again, so an edited prompt stays";
    EXPECT_EQ(state().images.entries(), (TextArray{"cat.png", "00002-2.png"}));
    EXPECT_EQ(state().images.current(), "cat.png");

    // With 00002-2.png selected at row 1, the reference folder's 00001-1.png is listed ahead of
    // it, so the selection follows the picture to row 2.
    browsing.pickImage(1);
    indexed[reference] = tagsOfPrompts({{"00001-1.png", "night, cat"}});
    change = browsing.picturePromptsRead(reference);
    EXPECT_EQ(change.images, kRefilled);
    EXPECT_FALSE(change.imageShown);
    EXPECT_EQ(state().images.count(), 3);
    EXPECT_EQ(state().images.current(), "00002-2.png") << "moved down by the new entry";
    EXPECT_EQ(state().images.selected(), 2);

    EXPECT_EQ(browsing.picturePromptsRead(reference), BrowsingChange{}) << "the same list";

    // The picture shown is gone from the folder: the first is shown instead.
    std::filesystem::remove(test::fileSystemPath(second + kPathSeparator + "00002-2.png"));
    change = browsing.picturePromptsRead(second);
    EXPECT_EQ(change, changeOf(kNone, kNone, kNone, kRefilled, true));
    EXPECT_EQ(state().images.selected(), 0);
}

TEST_F(BrowsingTest, PromptsReadRelistByTheKeyOfTheLastListing) {
    image(reference, u8"00001-1.png");
    database(u8"库.ini", u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=dog；\r\n");
    browsing.refreshDatabaseList();
    // The last listing was by the tag set cat, not by the selected tag dog.
    browsing.listImagesForTagSet("cat");
    EXPECT_TRUE(state().images.entries().empty());
    indexed[reference] = tagsOfPrompts({{"00001-1.png", "night, cat"}});
    browsing.picturePromptsRead(reference);
    // Relisting after the prompts are read keeps that key, so the picture whose prompt holds cat
    // is listed.
    EXPECT_EQ(state().images.entries(), TextArray{"00001-1.png"}) << "the tag set's key, not dog";
}

TEST_F(BrowsingTest, KeptPictureOfTwoOfTheSameNameIsTheOneAtOrAfterItsPlace) {
    // The same name in both folders; the second folder's entry is shown.
    image(reference, u8"x.png");
    image(second, u8"x.png");
    image(second, u8"00001-1.png");
    // Both folders hold x.png, the reference one at row 0 and the second at row 1.
    browsing.setSecondFolder(second);
    browsing.listImagesForTagSet("x");
    ASSERT_EQ(state().images.entries(), (TextArray{"x.png", "x.png"}));
    // Row 1, the second folder's x.png, is the one to keep.
    browsing.pickImage(1);
    indexed[second] = tagsOfPrompts({{"00001-1.png", "x, y"}});
    // The kept picture is sought from its old row onward, not by its first match by name, so it is
    // not taken for the reference folder's x.png at row 0.
    browsing.picturePromptsRead(second);
    ASSERT_EQ(state().images.count(), 3);
    EXPECT_EQ(state().images.current(), "x.png");
    EXPECT_GE(state().images.selected(), 1) << "not the reference folder's";
}

TEST_F(BrowsingTest, ChangingTheListedKindsRelistsAtOnceKeepingThePictureShown) {
    image(reference, u8"cat a.webp");
    image(reference, u8"cat b.png");
    // The upper-case JPG and the jpeg extension are both listed once JPEG is allowed.
    image(reference, u8"cat c.JPG");
    image(second, u8"cat d.jpeg");
    browsing.setSecondFolder(second);
    // Before any listing, changing the kinds relists nothing.
    EXPECT_EQ(browsing.setListedPictures(ListedPictures::PngJpegWebp), BrowsingChange{})
        << "nothing listed yet";
    EXPECT_EQ(browsing.setListedPictures(ListedPictures::Png), BrowsingChange{});

    browsing.listImagesForTagSet("cat");
    ASSERT_EQ(state().images.entries(), TextArray{"cat b.png"});

    // Allowing more kinds relists by the same key and keeps cat b.png selected.
    BrowsingChange change = browsing.setListedPictures(ListedPictures::PngJpegWebp);
    EXPECT_EQ(change, changeOf(kNone, kNone, kNone, kRefilled, false))
        << "the same picture: not shown again, so an edited prompt stays";
    EXPECT_EQ(state().images.entries(),
              (TextArray{"cat a.webp", "cat b.png", "cat c.JPG", "cat d.jpeg"}));
    EXPECT_EQ(state().images.current(), "cat b.png");
    EXPECT_EQ(browsing.setListedPictures(ListedPictures::PngJpegWebp), BrowsingChange{})
        << "no change of kinds";

    // Row 3 is cat d.jpeg from the second folder.
    browsing.pickImage(3);
    change = browsing.setListedPictures(ListedPictures::Png);
    EXPECT_EQ(change, changeOf(kNone, kNone, kNone, kRefilled, true))
        << "the JPEG shown is no longer listed: the first entry is shown";
    EXPECT_EQ(state().images.entries(), TextArray{"cat b.png"});
    EXPECT_EQ(state().images.selected(), 0);

    // Later listings take the kinds chosen.
    browsing.setListedPictures(ListedPictures::PngJpegWebp);
    browsing.listImagesForTagSet("cat c");
    EXPECT_EQ(state().images.entries(), TextArray{"cat c.JPG"});
}

class ShowPlaceTest : public BrowsingTest {
protected:
    void SetUp() override {
        BrowsingTest::SetUp();
        // Category c is stored twice, at rows 0 and 2. Category e has an empty tag list, and only
        // tag r has a remark.
        database(u8"库.ini", u8"[其他]\r\n所有分类=c；d；c；e；\r\n[tag集]\r\n"
                             u8"c=b；a；\r\nd=q；r；\r\ne=\r\n[备注]\r\nr=记\r\n");
        browsing.refreshDatabaseList();
    }
};

// showPlace takes a database, a category name with an optional row, and a tag, then selects each
// in turn.
TEST_F(ShowPlaceTest, FindsTheDatabaseThenTheCategoryThenTheTag) {
    struct Case {
        const char* what;
        std::u8string category;
        int row;
        std::u8string tag;
        int categoryShown;
        std::u8string tagShown;
    };
    // A category name is first looked for at the given row, then as its first occurrence. A name
    // not found falls back to the given row, clamped to the last, or to row 0 without one. A tag
    // not found gives the first tag in sorted order, such as a for c's tags b and a.
    const Case cases[] = {
        {"by name", u8"d", -1, u8"r", 1, u8"r"},
        {"the row holding the name", u8"c", 2, u8"", 2, u8"a"},
        {"the first of the name when the row holds another", u8"c", 1, u8"", 0, u8"a"},
        {"a name gone: the entry at its row", u8"gone", 1, u8"", 1, u8"q"},
        {"a name gone at a row past the end: the last", u8"gone", 9, u8"", 3, u8""},
        {"a name gone without a row: the first", u8"gone", -1, u8"", 0, u8"a"},
        {"no category: the first", u8"", -1, u8"b", 0, u8"a"},
        {"a tag not there: the first", u8"d", -1, u8"zz", 1, u8"q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from category e, so finding the place always refills the lower levels.
        browsing.pickCategory(3);
        const PlaceShown place =
            browsing.showPlace(gbk(u8"库.ini"), gbk(c.category), c.row, gbk(c.tag));
        EXPECT_TRUE(place.found);
        EXPECT_EQ(state().categories.selected(), c.categoryShown);
        EXPECT_EQ(state().selectedTag, gbk(c.tagShown));
        // The database is reported as Moved even when it is the one already selected.
        EXPECT_EQ(place.change.databases, kMoved);
        EXPECT_EQ(place.change.categories, kRefilled);
        EXPECT_EQ(place.change.tags, kRefilled);
        EXPECT_TRUE(place.change.imageShown);
    }
}

TEST_F(ShowPlaceTest, AFoundTagIsPickedSoItsRemarkIsSet) {
    // Naming a tag picks it, so its remark is set, just as a pick by hand would set it.
    const PlaceShown place = browsing.showPlace(gbk(u8"库.ini"), "d", -1, "r");
    EXPECT_EQ(state().tags.current(), "r");
    EXPECT_EQ(place.change.remark, RemarkChange::Set);
    EXPECT_EQ(place.change.remarkText, gbk(u8"记"));

    // Without a tag, the first tag is only loaded, so its remark is only shown.
    const PlaceShown noTag = browsing.showPlace(gbk(u8"库.ini"), "d", -1, "");
    EXPECT_EQ(noTag.change.remark, RemarkChange::Shown) << "only loaded";
}

TEST_F(ShowPlaceTest, ADatabaseMadeSinceIsFoundByReadingTheListAgain) {
    // The list was read before this file existed. showPlace reads the list again when the name is
    // not in it.
    database(u8"新.ini", u8"[其他]\r\n所有分类=n；\r\n");
    const PlaceShown made = browsing.showPlace(gbk(u8"新.ini"), {}, -1, {});
    EXPECT_TRUE(made.found);
    EXPECT_EQ(made.change.databases, kRefilled);
    EXPECT_EQ(state().databases.current(), gbk(u8"新.ini"));
    EXPECT_EQ(state().categories.current(), "n");

    // The missing database is still not found after the reread, yet the new list is reported for
    // showing.
    const PlaceShown missing = browsing.showPlace(gbk(u8"无此.ini"), "n", 0, {});
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.change.databases, kRefilled) << "the list read again is to be shown";
    EXPECT_EQ(state().databases.count(), 2);
    EXPECT_EQ(state().databases.selected(), 0) << "as a refresh leaves it";
}

} // namespace
} // namespace dedidore
