// Double-click composition in the real window, copy and clear.
#include <QClipboard>
#include <QGuiApplication>

#include "main/main_window_fixture.h"

namespace dedidore::test {
namespace {

class ComposingTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        // Sorted: 1girl，一个女孩 / Solo，单人 / hair，头发 / solo，单人 / 长发，long hair
        putText(u8"库.ini",
                u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\n"
                u8"c=1girl，一个女孩；长发，long hair；hair，头发；Solo，单人；solo，单人；\r\n");
        start();
    }
    int rowOf(std::u8string_view item) {
        // indexOf gives -1 when the item is absent, which WorkedSequence stops on with ASSERT_GE.
        return static_cast<int>(entries("列表框2").indexOf(qs(item)));
    }
    QString tagSet() { return control<QPlainTextEdit>("编辑框1")->toPlainText(); }
};

TEST_F(ComposingTest, WorkedSequence) {
    struct Step {
        int emphasis; // entry of 组合框2 to pick first, or -1 to leave it
        std::u8string item;
        std::u8string tagSetAfter;
    };
    // Each double-click on the same tag adds one pair of brackets, and after entry 1 of 组合框2 is
    // picked the next pair is braces. hair，头发 wraps the hair already inside "long hair" rather
    // than adding a new item. Solo and solo are both added, so matching is case-sensitive.
    const Step steps[] = {
        {-1, u8"1girl，一个女孩", u8"1girl,"},
        {-1, u8"1girl，一个女孩", u8"(1girl),"},
        {-1, u8"1girl，一个女孩", u8"((1girl)),"},
        {1, u8"1girl，一个女孩", u8"(({1girl})),"},
        {-1, u8"长发，long hair", u8"(({1girl})),long hair,"},
        {-1, u8"hair，头发", u8"(({1girl})),long {hair},"},
        {0, u8"hair，头发", u8"(({1girl})),long {(hair)},"},
        {-1, u8"Solo，单人", u8"(({1girl})),long {(hair)},Solo,"},
        {-1, u8"solo，单人", u8"(({1girl})),long {(hair)},Solo,solo,"},
    };
    for (const auto& step : steps) {
        if (step.emphasis >= 0) {
            pickEntry("组合框2", step.emphasis);
        }
        const int row = rowOf(step.item);
        ASSERT_GE(row, 0);
        doubleClickEntry("列表框2", row);
        EXPECT_EQ(tagSet(), qs(step.tagSetAfter))
            << std::string(step.item.begin(), step.item.end());
    }
}

TEST_F(ComposingTest, TypedTextTakesPartAndCopyPutsTheTagSetOnTheClipboard) {
    // The typed 1girl, which has no comma, counts as already present: the click wraps it as a
    // second click would, and no comma is added.
    typeInto(control<QPlainTextEdit>("编辑框1"), "1girl");
    doubleClickEntry("列表框2", rowOf(u8"1girl，一个女孩"));
    EXPECT_EQ(tagSet(), "(1girl)");
    clickButton("按钮3");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "(1girl)");
}

TEST_F(ComposingTest, CopyingAnEmptyTagSetEmptiesTheClipboard) {
    // Setting old text first shows that copying an empty tag set replaces the clipboard contents.
    QGuiApplication::clipboard()->setText("old");
    clickButton("按钮3");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(ComposingTest, ClearAsksAndOnlyOkClears) {
    doubleClickEntry("列表框2", rowOf(u8"hair，头发"));
    // The tag set is non-empty before Cancel, so an unwanted clear would show.
    dialogs.answer(kAnswerCancel);
    clickButton("按钮4");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, gbk(u8"你确定要清空吗？"));
    EXPECT_EQ(dialogs.messages[0].style, MessageStyle::OkCancel);
    EXPECT_EQ(tagSet(), "hair,");
    dialogs.answer(kAnswerOk);
    clickButton("按钮4");
    EXPECT_EQ(tagSet(), QString());
}

} // namespace
} // namespace dedidore::test

namespace dedidore::test {
namespace {

TEST_F(ComposingTest, ALargeTagSetWrapsAnywhereAndASmallOneAtWordBoundaries) {
    auto* box = control<QPlainTextEdit>("编辑框1");
    EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // 5000 characters with no break point make the set large; after one more tag the box wraps
    // anywhere, and clearing returns it to word boundaries.
    box->setPlainText(QString(5000, QLatin1Char('x')) + ",");
    doubleClickEntry("列表框2", rowOf(u8"hair，头发"));
    EXPECT_TRUE(tagSet().endsWith(",hair,"));
    EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAnywhere);
    dialogs.answer(kAnswerOk);
    clickButton("按钮4");
    EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace
} // namespace dedidore::test
