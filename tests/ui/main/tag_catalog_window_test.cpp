// The window with a 词典 folder: the tag set's proposals, the tooltips, the
// search panel and the unknown-tags dialog all answer from the databases and
// the dictionaries together; a dictionary changed on disk is read again.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QTextCursor>
#include <QToolTip>
#include <QTreeWidget>

#include "main/main_window_fixture.h"
#include "support/hovering.h"
#include "support/typing.h"
#include "ui/main/tag_set_editor.h"

namespace dedidore::test {
namespace {

// SetUp creates 参考图 so no credits dialog appears. It writes one database holding long hair and a
// 词典 folder with two CSVs. The expected texts show what the CSV columns become: 4350743 shows as
// 4.3M posts, type 0 as 通用 and 4 as 角色, and the quoted "longhair" acts as an alias. The tests
// start only after the catalog has loaded.
class TagCatalogWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        putText(u8"常用.ini", u8"[其他]\r\n所有分类=发型；\r\n[tag集]\r\n"
                              u8"发型=long hair，长发；\r\n");
        makeFolder(pathOf(u8"词典"));
        putDictionary("danbooru.csv", u8"long_hair,0,4350743,\"longhair\"\n"
                                      u8"looking_at_viewer,0,3315722,\n"
                                      u8"ganyu_(genshin_impact),4,58000,\n"
                                      u8"^_^,5,1200,\n");
        putDictionary("danbooru.zh_CN.csv",
                      u8"looking_at_viewer,看向观众\nganyu_(genshin_impact),甘雨\n");
        start();
        box()->setFocus();
        waitForCatalog();
    }

    // UTF-8 bytes as the dictionaries are written.
    void putDictionary(const std::string& name, std::u8string_view csv) {
        // The file is joined from the 词典 path and the name with kPathSeparator. The bytes are
        // copied unchanged from the char8_t data, with no conversion.
        putFile(pathOf(u8"词典") + kPathSeparator + name,
                std::string(reinterpret_cast<const char*>(csv.data()), csv.size()));
    }

    QPlainTextEdit* box() const { return control<QPlainTextEdit>("编辑框1"); }
    QTreeWidget* proposals() const {
        // Null until the editor first makes its proposal list, so callers check before use.
        return window->findChild<QTreeWidget*>(QStringLiteral("tagProposalList"));
    }
    QLineEdit* query() const { return control<QLineEdit>("searchQuery"); }
    QListView* results() const { return control<QListView>("searchResults"); }

    // The search panel says when the catalog is there; it is made after the
    // first paint.
    void waitForCatalog() {
        // Ctrl+F opens the search panel. Its count label starts with 正在 while the catalog is still
        // loading. qWaitFor polls until that changes or its default timeout runs out. Esc then
        // closes the panel, and the box gets the focus back for typing.
        QTest::keyClick(box(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !control<QLabel>("searchCount")->text().startsWith(qs(u8"正在")); }));
        QTest::keyClick(query(), Qt::Key_Escape);
        box()->setFocus();
    }

    QStringList proposed() const {
        QStringList shown;
        // Returns an empty list when the proposal list has not been made yet or is hidden, so a
        // closed list compares equal to no proposals.
        if (proposals() == nullptr || !proposals()->isVisible()) {
            return shown;
        }
        for (int row = 0; row < proposals()->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = proposals()->topLevelItem(row);
            // Columns 0, 1, 3 and 4 are English, Chinese, count and source. Column 2, the alias
            // hint, is left out here and checked on its own where it matters.
            shown << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') +
                         item->text(3) + QLatin1Char('|') + item->text(4);
        }
        return shown;
    }

    QStringList search(const QString& text) {
        // Replacing the whole query edits the text and triggers a new search. The rows are read at
        // once, so results must be ready synchronously.
        query()->selectAll();
        query()->insert(text);
        QStringList shown;
        for (int row = 0; row < results()->model()->rowCount(); ++row) {
            shown.append(results()->model()->index(row, 0).data().toString());
        }
        return shown;
    }
};

TEST_F(TagCatalogWindowTest, TypingProposesTagsOfTheDatabasesAndTheDictionaries) {
    // Typing lo matches the database's long hair (4.3M) and the dictionary's looking_at_viewer
    // (3.3M). 4350743 shows as 4.3M rather than 4.4M, so the count is cut, not rounded.
    typeText(box(), "lo");
    EXPECT_EQ(proposed(), QStringList({qs(u8"long hair|长发|4.3M|常用.ini"),
                                       qs(u8"looking_at_viewer|看向观众|3.3M|词典")}))
        << "the user's own first, then by post count";
    QTest::keyClick(box(), Qt::Key_Down);
    QTest::keyClick(box(), Qt::Key_Return);
    // Underscores become spaces when the tag is written, and a comma follows.
    EXPECT_EQ(box()->toPlainText(), "looking at viewer,") << "a dictionary name as prompt text";

    // Pinyin and Chinese find the dictionary's translations; a name with
    // brackets is written with them escaped.
    typeText(box(), "gy");
    EXPECT_EQ(proposed().value(0), qs(u8"ganyu_(genshin_impact)|甘雨|58k|词典"));
    // Tab takes the first proposal. Its brackets are written escaped, as the final text below
    // shows.
    QTest::keyClick(box(), Qt::Key_Tab);
    typeText(box(), qs(u8"长"));
    EXPECT_EQ(proposed().value(0), qs(u8"long hair|长发|4.3M|常用.ini"));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(box()->toPlainText(), "looking at viewer,ganyu \\(genshin impact\\),long hair,")
        << "a database entry as its English part";

    // A tag found by its alias says so.
    typeText(box(), "longh");
    // Column 2 names the alias that matched, longhair, which leads to long_hair.
    EXPECT_EQ(proposals()->topLevelItem(0)->text(2), "longhair");
    QTest::keyClick(box(), Qt::Key_Return);

    // A face keeps its underscore.
    typeText(box(), "^_");
    // The face has no translation, so the Chinese field is empty.
    EXPECT_EQ(proposed().value(0), qs(u8"^_^||1.2k|词典"));
}

TEST_F(TagCatalogWindowTest, HoveringATagTellsWhatTheCatalogKnows) {
    auto* editor = window->findChild<TagSetEditor*>();
    // "longhair," fills positions 0 to 8, the escaped ganyu tag fills 9 to 32, and zzz fills 34 to
    // 36. Positions 2, 12 and 35 therefore fall in the three tags. ganyu shows no 数据库 line because
    // no database holds it. zzz is in no source at all.
    editor->setTagSet("longhair,ganyu \\(genshin impact\\),zzz");
    const auto hover = [this](int position) {
        return hoverText(box(), position);
    };
    EXPECT_EQ(hover(2), qs(u8"longhair\n长发\n类型：通用\n帖子数：4.3M\n数据库：常用.ini"))
        << "an alias names its tag";
    EXPECT_EQ(hover(12), qs(u8"ganyu \\(genshin impact\\)\n甘雨\n类型：角色\n帖子数：58k"));
    EXPECT_EQ(hover(35), qs(u8"zzz\n未收录"));
}

TEST_F(TagCatalogWindowTest, TheSearchPanelFindsWhatOnlyADictionaryHolds) {
    QTest::keyClick(box(), Qt::Key_F, Qt::ControlModifier);
    // A dictionary-only tag shows as its name, a full-width comma and its translation.
    EXPECT_EQ(search(qs(u8"甘雨")), QStringList({qs(u8"ganyu_(genshin_impact)，甘雨")}));
    EXPECT_EQ(search("hair"), QStringList({qs(u8"long hair，长发")}))
        << "a tag the databases hold shows as their items";
    // Two matches, long hair and looking_at_viewer: long hair is counted once, although both the
    // database and the dictionary hold it.
    EXPECT_EQ(search("lo").size(), 2);
    EXPECT_EQ(control<QLabel>("searchCount")->text(), qs(u8"共 2 个匹配"));
    search("gany");
    QTest::keyClick(query(), Qt::Key_Return);
    EXPECT_EQ(box()->toPlainText(), "ganyu \\(genshin impact\\),");

    // A dictionary added while the program runs is read at once: the panel
    // shows it while it stays open.
    QTest::keyClick(box(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search("masterp").isEmpty());
    // The file appears after the panel has searched. The row count is polled because the folder is
    // read again in the background.
    putDictionary("extra.csv", u8"masterpiece,5,0,\n");
    EXPECT_TRUE(QTest::qWaitFor([this] { return results()->model()->rowCount() == 1; }));
    putDictionary("extra.csv", u8"masterpiece,5,0,\nmasterpiece_(2),5,0,\n");
    EXPECT_TRUE(QTest::qWaitFor([this] { return results()->model()->rowCount() == 2; }))
        << "and read again when it changes";
}

TEST_F(TagCatalogWindowTest, TheUnknownTagsDialogProposesTheDictionarysChineseName) {
    window->findChild<TagSetEditor*>()->setTagSet("long hair, ganyu \\(genshin impact\\), zzz");
    // Every dialog question is answered with std::nullopt, so the test only inspects what was
    // asked.
    dialogs.chooseTagsNext([](const UnknownTagsQuestion&) { return std::nullopt; });
    window->addUnknownTags();
    ASSERT_EQ(dialogs.unknownTagsQuestions.size(), 1u);
    const auto& tags = dialogs.unknownTagsQuestions[0].tags;
    // Two of the three tags: long hair is left out because the database holds it. The order
    // follows the tag set. zzz gets an empty Chinese name since no dictionary translates it.
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].english, "ganyu \\(genshin impact\\)");
    EXPECT_EQ(tags[0].chinese, gbk(u8"甘雨"));
    EXPECT_EQ(tags[1].chinese, "");
}

} // namespace
} // namespace dedidore::test
