// Ctrl+F searches every tag of every database from wherever the focus is;
// Enter composes the best result, Ctrl+Enter goes to it, Esc closes only the
// panel.
#include <QAbstractItemModel>
#include <QLabel>
#include <QListView>
#include <QTest>

#include "main/main_window_fixture.h"

namespace dedidore::test {
namespace {

class SearchPanelTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        putText(u8"a常用.ini", u8"[其他]\r\n所有分类=人物；发型；\r\n[tag集]\r\n"
                               u8"人物=1girl，一个女孩；solo，单人；\r\n"
                               u8"发型=long hair，长发；short hair，短发；\r\n"
                               u8"[备注]\r\nsolo，单人=只有一个人\r\n");
        putText(u8"b服装.ini", u8"[其他]\r\n所有分类=衣服；\r\n[tag集]\r\n"
                               u8"衣服=long_dress，长裙；\r\n");
        start();
    }

    QWidget* panel() const { return window->findChild<QWidget*>(QStringLiteral("searchPanel")); }
    QLineEdit* query() const { return control<QLineEdit>("searchQuery"); }
    QListView* results() const { return control<QListView>("searchResults"); }

    void pressFind(QWidget* from) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F, Qt::ControlModifier);
    }
    // Types the query and waits until the index has answered it.
    QStringList search(const QString& text) {
        query()->selectAll();
        // Keys for ASCII; Chinese arrives as an input method commits it.
        bool ascii = true;
        for (const QChar c : text) {
            ascii = ascii && c.unicode() < 0x80;
        }
        if (ascii) {
            QTest::keyClicks(query(), text);
        } else {
            query()->insert(text);
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return !control<QLabel>("searchCount")->text().startsWith(qs(u8"正在")); }));
        QStringList shown;
        for (int row = 0; row < results()->model()->rowCount(); ++row) {
            shown.append(results()->model()->index(row, 0).data().toString());
        }
        return shown;
    }
};

TEST_F(SearchPanelTest, CtrlFOpensItFromAnyControlAndResultsFollowEveryKeystroke) {
    for (const char* from : {"列表框2", "编辑框3", "编辑框1", "列表框3"}) {
        SCOPED_TRACE(from);
        pressFind(control<QWidget>(from));
        ASSERT_TRUE(panel()->isVisible());
        EXPECT_TRUE(query()->hasFocus());
        QTest::keyClick(query(), Qt::Key_Escape);
        EXPECT_FALSE(panel()->isVisible());
    }
    pressFind(list("列表框2"));
    EXPECT_EQ(search("long"), QStringList({qs(u8"long hair，长发"), qs(u8"long_dress，长裙")}));
    EXPECT_EQ(control<QLabel>("searchCount")->text(), qs(u8"共 2 个匹配"));
    EXPECT_EQ(results()->currentIndex().row(), 0) << "the best result is selected";
    QTest::keyClicks(query(), " h");
    EXPECT_EQ(search("long h"), QStringList({qs(u8"long hair，长发")}));
    EXPECT_EQ(search("changfa"), QStringList({qs(u8"long hair，长发")})) << "pinyin";
    EXPECT_EQ(search(qs(u8"一个人")), QStringList({qs(u8"solo，单人")})) << "remark";
    EXPECT_TRUE(search("zzz").isEmpty());
}

TEST_F(SearchPanelTest, EnterComposesAsADoubleClickDoesAndTheQueryStaysForTheNext) {
    pressFind(list("列表框2"));
    search("long h");
    QTest::keyClick(query(), Qt::Key_Return);
    EXPECT_EQ(window->tagSet(), "long hair,");
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(query()->selectedText(), "long h");
    QTest::keyClick(query(), Qt::Key_Return);
    EXPECT_EQ(window->tagSet(), "(long hair),");

    search("dress");
    QTest::keyClick(query(), Qt::Key_Down); // stays on the only result
    QTest::keyClick(query(), Qt::Key_Return);
    EXPECT_EQ(window->tagSet(), "(long hair),long_dress,");
}

TEST_F(SearchPanelTest, ADoubleClickOnAResultComposesItToo) {
    pressFind(list("列表框2"));
    ASSERT_EQ(search("hair").size(), 2);
    const QRect second = results()->visualRect(results()->model()->index(1, 0));
    QTest::mouseClick(results()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(results()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(window->tagSet(), "short hair,");
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(SearchPanelTest, CtrlEnterGoesToTheTagThroughTheBrowsingProcedures) {
    pressFind(control<QWidget>("编辑框1"));
    search("long");
    QTest::keyClick(query(), Qt::Key_Down);
    QTest::keyClick(query(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(control<QComboBox>("组合框1")->currentText(), qs(u8"b服装.ini"));
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"衣服"));
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"long_dress，长裙"));
    EXPECT_EQ(labelText("标签8"), qs(u8"long_dress，长裙"));
    EXPECT_EQ(window->tagSet(), "") << "going there composes nothing";

    pressFind(list("列表框2"));
    search("solo");
    QTest::keyClick(query(), Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(labelText("标签8"), qs(u8"solo，单人"));
    EXPECT_EQ(control<QLineEdit>("编辑框3")->text(), qs(u8"只有一个人")) << "the remark follows";
}

TEST_F(SearchPanelTest, EscAndAClickOutsideCloseThePanelOnly) {
    pressFind(list("列表框2"));
    search("long");
    QTest::keyClick(query(), Qt::Key_Escape);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_TRUE(window->isVisible()) << "the main window stays open";

    pressFind(list("列表框2"));
    ASSERT_TRUE(panel()->isVisible());
    QTest::mouseClick(control<QPlainTextEdit>("编辑框1")->viewport(), Qt::LeftButton);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SearchPanelTest, ADatabaseChangedOnDiskIsSearchedAnewAtTheNextOpening) {
    pressFind(list("列表框2"));
    EXPECT_TRUE(search("ponytail").isEmpty());
    QTest::keyClick(query(), Qt::Key_Escape);
    putText(u8"b服装.ini", u8"[其他]\r\n所有分类=衣服；\r\n[tag集]\r\n"
                           u8"衣服=long_dress，长裙；ponytail，马尾；\r\n");
    pressFind(list("列表框2"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return search("ponytail").size() == 1; }));
}

TEST_F(SearchPanelTest, AResultChosenWithTheArrowsStaysChosenWhenTheRefreshLands) {
    pressFind(list("列表框2"));
    ASSERT_EQ(search("long"), QStringList({qs(u8"long hair，长发"), qs(u8"long_dress，长裙")}));
    QTest::keyClick(query(), Qt::Key_Escape);
    putText(u8"b服装.ini", u8"[其他]\r\n所有分类=衣服；\r\n[tag集]\r\n"
                           u8"衣服=long_dress，长裙；long braid，长辫；\r\n");
    // The opening starts reading the changed file and answers from the index
    // as it was; the keys are handled at once, the new index only when the
    // window's events are, so the choice is made before it lands.
    pressFind(list("列表框2"));
    QTest::keyClick(query(), Qt::Key_Down);
    ASSERT_EQ(results()->model()->rowCount(), 2) << "the refresh has not landed yet";
    ASSERT_EQ(results()->currentIndex().data().toString(), qs(u8"long_dress，长裙"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return results()->model()->rowCount() == 3; }));
    EXPECT_EQ(results()->currentIndex().data().toString(), qs(u8"long_dress，长裙"));
    QTest::keyClick(query(), Qt::Key_Return);
    EXPECT_EQ(window->tagSet(), "long_dress,");

    // A new query selects its best result again.
    EXPECT_EQ(search("braid"), QStringList({qs(u8"long braid，长辫")}));
    EXPECT_EQ(results()->currentIndex().row(), 0);
}

TEST_F(SearchPanelTest, TheTagListTellsThatCtrlFSearches) {
    EXPECT_TRUE(list("列表框2")->toolTip().contains("Ctrl+F"));
    EXPECT_TRUE(control<QLabel>("标签3")->toolTip().contains("Ctrl+F"));
}

} // namespace
} // namespace dedidore::test
