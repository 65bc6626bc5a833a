// Databases, categories, tags, remarks and deleting tags.
#include <QTest>
#include <functional>
#include <vector>

#include "main/main_window_fixture.h"

namespace dedidore::test {
namespace {

// Tests derived from this fixture use a single 库.ini written before start().
class BrowsingTest : public MainWindowTest {
protected:
    // Runs before every test body, so 参考图 exists before any start().
    void SetUp() override { makeFolder(pathOf(u8"参考图")); }

    // One database, so the first database is known.
    void startWith(std::u8string_view content) {
        putText(u8"库.ini", content);
        start();
    }
    // Raw bytes of 库.ini on disk, compared against gbk() of the expected text.
    std::string database() const { return bytesOf(u8"库.ini"); }
};

TEST_F(BrowsingTest, TagsAreSortedIgnoringCaseAndTheFirstIsSelected) {
    // apple, Banana, zebra is the order only when case is ignored, since plain code order puts B
    // before a; 猫 sorts after every Latin letter.
    startWith(u8"[其他]\r\n所有分类=动物；\r\n[tag集]\r\n"
              u8"动物=zebra，斑马；apple，苹果；Banana，香蕉；猫，cat；\r\n");
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"apple，苹果"), qs(u8"Banana，香蕉"),
                                               qs(u8"zebra，斑马"), qs(u8"猫，cat")}));
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"apple，苹果"));
    EXPECT_EQ(labelText("标签8"), qs(u8"apple，苹果"));
}

TEST_F(BrowsingTest, CategoryPickLoadsItsTagsAndEmptyEntriesStay) {
    // 所有分类=a；；b； gives three categories with an empty one in the middle, and b=y；y； keeps its
    // duplicate tag.
    startWith(u8"[其他]\r\n所有分类=a；；b；\r\n[tag集]\r\na=x；\r\nb=y；y；\r\n");
    EXPECT_EQ(entries("列表框1"), QStringList({"a", "", "b"}));
    clickEntry("列表框1", 2);
    EXPECT_EQ(entries("列表框2"), QStringList({"y", "y"}));
    EXPECT_EQ(labelText("标签8"), "y");
    // Row 1 is the empty category, which has no key in [tag集], so the tag list empties, no row is
    // current and 标签8 is cleared.
    clickEntry("列表框1", 1);
    EXPECT_TRUE(entries("列表框2").isEmpty());
    EXPECT_EQ(list("列表框2")->currentRow(), -1);
    EXPECT_EQ(labelText("标签8"), QString());
}

TEST_F(BrowsingTest, DatabasePickLoadsItsCategories) {
    putText(u8"one.ini", u8"[其他]\r\n所有分类=甲；\r\n");
    putText(u8"two.ini", u8"[其他]\r\n所有分类=乙；丙；\r\n");
    start();
    auto* databases = control<QComboBox>("组合框1");
    const int other = 1;
    pickEntry("组合框1", other);
    ASSERT_EQ(databases->currentIndex(), other);
    // The combo's order between one.ini and two.ini is not pinned here, so the expectation follows
    // whichever database landed at row 1.
    const QStringList expected = databases->currentText() == "two.ini"
                                     ? QStringList({qs(u8"乙"), qs(u8"丙")})
                                     : QStringList({qs(u8"甲")});
    EXPECT_EQ(entries("列表框1"), expected);
    EXPECT_EQ(list("列表框1")->currentRow(), 0);
}

TEST_F(BrowsingTest, AnEmptyDatabaseOrCategoryEmptiesTheLowerLevels) {
    // A database with no [其他] section gives no categories, so nothing below it is filled.
    putText(u8"empty.ini", u8"");
    start();
    EXPECT_TRUE(entries("列表框1").isEmpty());
    EXPECT_TRUE(entries("列表框2").isEmpty());
    EXPECT_EQ(labelText("标签8"), QString());
}

TEST_F(BrowsingTest, PickingATagShowsItAndRewritesItsRemarkUnchanged) {
    startWith(
        u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=a，甲；b，乙；\r\n[备注]\r\nb，乙=  常用  \r\n");
    clickEntry("列表框2", 1);
    EXPECT_EQ(labelText("标签8"), qs(u8"b，乙"));
    EXPECT_EQ(control<QLineEdit>("编辑框3")->text(), qs(u8"常用"));
    // The remark read back is written back, without the blanks it was read without.
    EXPECT_EQ(
        database(),
        gbk(u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=a，甲；b，乙；\r\n[备注]\r\nb，乙=常用\r\n"));

    const std::string before = database();
    // a，甲 has no [备注] entry, so the box empties and the file stays byte for byte the same.
    clickEntry("列表框2", 0);
    EXPECT_EQ(control<QLineEdit>("编辑框3")->text(), QString());
    EXPECT_EQ(database(), before) << "an empty remark writes nothing";
}

TEST_F(BrowsingTest, EveryKeystrokeStoresTheRemarkAndEmptyingStoresNothing) {
    startWith(u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=a，甲；\r\n");
    auto* remark = control<QLineEdit>("编辑框3");
    // Each keystroke stores, so after two characters the whole text 好看 is in the file.
    typeInto(remark, qs(u8"好看"));
    EXPECT_EQ(database(),
              gbk(u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=a，甲；\r\n[备注]\r\na，甲=好看\r\n"));

    // Deleting from the end leaves the first character stored.
    QTest::keyClick(remark, Qt::Key_Backspace);
    // The first Backspace stores 好, and the second empties the box, which writes nothing.
    QTest::keyClick(remark, Qt::Key_Backspace);
    EXPECT_EQ(remark->text(), QString());
    EXPECT_NE(database().find(gbk(u8"a，甲=好\r\n")), std::string::npos);

    // Selecting everything and deleting it at once changes nothing stored.
    typeInto(remark, "xyz");
    remark->selectAll();
    // One keystroke takes the text from xyz to empty, so xyz stays stored.
    QTest::keyClick(remark, Qt::Key_Delete);
    EXPECT_NE(database().find(gbk(u8"a，甲=xyz\r\n")), std::string::npos);
}

// After every reload the box shows the remark of the tag in 标签8, set
// without writing: an edit then can never store one tag's remark under another.
TEST_F(BrowsingTest, TheRemarkBoxFollowsTheTagEveryReloadShows) {
    struct Case {
        const char* reload;
        std::function<void()> act;
        QString shownTag, shownRemark;
    };
    // Before each act, tag b，丙 with remark 旧 is current in category c. Category row 1 is d, whose
    // first tag z，乙 has remark 新. Row 2 is e, whose tag q has none. Database row 1 is 库2.ini.
    // Refresh and delete both return to a，甲, whose remark is 首.
    const std::vector<Case> cases = {
        {"category pick", [this] { clickEntry("列表框1", 1); }, qs(u8"z，乙"), qs(u8"新")},
        {"category without remark", [this] { clickEntry("列表框1", 2); }, "q", ""},
        {"database pick", [this] { pickEntry("组合框1", 1); }, "other", ""},
        {"refresh", [this] { clickButton("按钮11"); }, qs(u8"a，甲"), qs(u8"首")},
        {"delete",
         [this] {
             dialogs.answer(kAnswerOk);
             clickButton("按钮14");
         },
         qs(u8"a，甲"), qs(u8"首")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reload);
        // The previous case's window is dropped before the files are rewritten and start() builds
        // a new one.
        window.reset();
        putText(u8"库.ini",
                u8"[其他]\r\n所有分类=c；d；e；\r\n[tag集]\r\nc=a，甲；b，丙；\r\n"
                u8"d=z，乙；\r\ne=q；\r\n[备注]\r\na，甲=首\r\nb，丙=旧\r\nz，乙=新\r\n");
        putText(u8"库2.ini", u8"[其他]\r\n所有分类=o；\r\n[tag集]\r\no=other；\r\n");
        start();
        // 库.ini must sort first by name, so row 1 of 组合框1 is 库2.ini.
        ASSERT_EQ(control<QComboBox>("组合框1")->currentText(), qs(u8"库.ini")) << "name order";
        clickEntry("列表框2", 1);
        auto* remark = control<QLineEdit>("编辑框3");
        ASSERT_EQ(remark->text(), qs(u8"旧"));
        const std::string before = database();

        c.act();
        EXPECT_EQ(labelText("标签8"), c.shownTag);
        EXPECT_EQ(remark->text(), c.shownRemark);
        // Deleting rewrites the file, so the no-write check applies only to the other reloads.
        if (c.reload != std::string("delete")) {
            EXPECT_EQ(database(), before) << "showing a remark writes nothing";
        }

        remark->setFocus();
        remark->end(false);
        // Typing one character after the shown remark must store under the shown tag; the check
        // below confirms b，丙's own entry was not overwritten.
        QTest::keyClicks(remark, "!");
        EXPECT_EQ(remark->text(), c.shownRemark + "!");
        EXPECT_NE(database().find(gbk(u8"b，丙=旧\r\n")), std::string::npos)
            << "the previous tag's remark is kept";
    }
}

TEST_F(BrowsingTest, TypingARemarkWithoutTagsStoresNothing) {
    startWith(u8"[其他]\r\n所有分类=c；\r\n");
    const std::string before = database();
    // With no tag shown there is no key to store under, so the file stays as it was.
    typeInto(control<QLineEdit>("编辑框3"), "note");
    EXPECT_EQ(database(), before);
}

TEST_F(BrowsingTest, DeleteAsksAndOnlyOkRemoves) {
    startWith(
        u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=b，乙；a，甲；b，乙；\r\n[备注]\r\nb，乙=记\r\n");
    clickEntry("列表框2", 1); // b，乙
    const std::string before = database();

    // The answer is queued before the click that shows the question.
    dialogs.answer(kAnswerCancel);
    clickButton("按钮14");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, gbk(u8"你确定要删除此tag吗？"));
    EXPECT_EQ(dialogs.messages[0].style, MessageStyle::OkCancel);
    EXPECT_EQ(database(), before);
    EXPECT_EQ(entries("列表框2").size(), 3);

    dialogs.answer(kAnswerOk);
    clickButton("按钮14");
    // OK removes both copies of b，乙, while its remark b，乙=记 stays in [备注].
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"a，甲")}));
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"a，甲"));
    EXPECT_EQ(labelText("标签8"), qs(u8"a，甲"));
    EXPECT_EQ(control<QLineEdit>("编辑框3")->text(), QString()) << "a，甲 has no remark";
    EXPECT_EQ(database(),
              gbk(u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=a，甲；\r\n[备注]\r\nb，乙=记\r\n"));
}

TEST_F(BrowsingTest, DeleteInAnEmptyCategoryWritesItsValueBackUnchanged) {
    // c= is a key with an empty value, so no tag is current when delete is pressed.
    startWith(u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=\r\n");
    const std::string before = database();
    clickButton("按钮14");
    EXPECT_EQ(database(), before);
    EXPECT_TRUE(entries("列表框2").isEmpty());
}

TEST_F(BrowsingTest, KeyboardSelectionInTheTagListIsAPick) {
    startWith(u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=a；b；\r\n[备注]\r\nb=备\r\n");
    auto* tags = list("列表框2");
    tags->setFocus();
    // Down moves from row 0 to b, and that counts as a pick: the label and remark follow.
    QTest::keyClick(tags, Qt::Key_Down);
    EXPECT_EQ(labelText("标签8"), "b");
    EXPECT_EQ(control<QLineEdit>("编辑框3")->text(), qs(u8"备"));
}

TEST_F(BrowsingTest, LabelsShowAnAmpersandAsItIs) {
    startWith(u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=R&B，节奏布鲁斯；\r\n");
    EXPECT_EQ(labelText("标签8"), qs(u8"R&B，节奏布鲁斯"));
    // PlainText keeps & from being read as markup, and with no buddy QLabel does not treat & as a
    // shortcut marker.
    EXPECT_EQ(control<QLabel>("标签8")->textFormat(), Qt::PlainText);
    EXPECT_EQ(control<QLabel>("标签8")->buddy(), nullptr);
}

TEST_F(BrowsingTest, ALargeCategoryLoadsSorted) {
    std::u8string value;
    // The tags are written from tag19999 down to tag0, so a correct order can only come from
    // sorting.
    for (int i = 19999; i >= 0; --i) {
        const std::string n = std::to_string(i);
        value += u8"tag" + std::u8string(n.begin(), n.end()) + u8"，标签；";
    }
    startWith(u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=" + value + u8"\r\n");
    ASSERT_EQ(list("列表框2")->count(), 20000);
    // tag0 sorts first, and the reverse input order is undone.
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"tag0，标签"));
    // "，" comes before every digit, so tag9 comes before tag99, tag999 and tag9999.
    EXPECT_EQ(list("列表框2")->entry(19999), qs(u8"tag9999，标签"));
}

} // namespace
} // namespace dedidore::test
