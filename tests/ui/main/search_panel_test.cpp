// Ctrl+F searches every tag of every database from wherever the focus is;
// Enter composes the best result, Ctrl+Enter goes to it, Esc closes only the
// panel. The list shows a page of results and loads the next as it is
// scrolled to its end; entries only a tag dictionary holds are marked 词典.
#include <QAbstractItemModel>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "main/main_window_fixture.h"
#include "ui/main/search_panel.h"

namespace dedidore::test {
namespace {

// Two databases are read at start: three tags in two categories in one, one tag in the other. solo
// also carries a remark, which searches are expected to match.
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

    // The panel is found by object name anywhere under the window, so it is reached even when
    // hidden.
    QWidget* panel() const { return window->findChild<QWidget*>(QStringLiteral("searchPanel")); }
    QLineEdit* query() const { return control<QLineEdit>("searchQuery"); }
    QListView* results() const { return control<QListView>("searchResults"); }

    void pressFind(QWidget* from) {
        // Focus is set first, so the Ctrl+F goes to that control and proves the shortcut works
        // from there.
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F, Qt::ControlModifier);
    }
    // Types the query and waits until the index has answered it.
    QStringList search(const QString& text) {
        // Selecting everything first makes the new text replace the previous query instead of
        // appending to it.
        query()->selectAll();
        // Keys for ASCII; Chinese arrives as an input method commits it.
        bool ascii = true;
        // ASCII text is sent key by key. Any character of 0x80 or above switches the whole text to
        // a single insert.
        for (const QChar c : text) {
            ascii = ascii && c.unicode() < 0x80;
        }
        if (ascii) {
            QTest::keyClicks(query(), text);
        } else {
            query()->insert(text);
        }
        // 正在 marks a search still running. Rows are read only once the count label has moved past
        // it, so a test never sees the previous answer.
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
    // The extra keys only show that typing keeps updating the results. search() then selects all
    // and types the full "long h" again.
    QTest::keyClicks(query(), " h");
    EXPECT_EQ(search("long h"), QStringList({qs(u8"long hair，长发")}));
    // "changfa" has no tag text in common with long hair, so the match must come from the pinyin
    // of 长发. The next query "一个人" reaches solo only through its remark 只有一个人.
    EXPECT_EQ(search("changfa"), QStringList({qs(u8"long hair，长发")})) << "pinyin";
    EXPECT_EQ(search(qs(u8"一个人")), QStringList({qs(u8"solo，单人")})) << "remark";
    EXPECT_TRUE(search("zzz").isEmpty());
}

TEST_F(SearchPanelTest, EnterComposesAsADoubleClickDoesAndTheQueryStaysForTheNext) {
    pressFind(list("列表框2"));
    search("long h");
    // The first Enter composes "long hair,". The same result composed again comes back wrapped in
    // parentheses.
    QTest::keyClick(query(), Qt::Key_Return);
    EXPECT_EQ(window->tagSet(), "long hair,");
    EXPECT_TRUE(panel()->isVisible());
    // The query is left selected, so the next typing replaces it.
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
    // The row is selected by a click before the double-click, at the same point. The second row of
    // "hair" is short hair.
    const QRect second = results()->visualRect(results()->model()->index(1, 0));
    QTest::mouseClick(results()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(results()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(window->tagSet(), "short hair,");
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(SearchPanelTest, CtrlEnterGoesToTheTagThroughTheBrowsingProcedures) {
    pressFind(control<QWidget>("编辑框1"));
    search("long");
    // Down moves from long hair to long_dress. Ctrl+Enter then switches database, category and
    // tag, and closes the panel.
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
    // Key_Enter is used here, and Key_Return above, so both keys are covered with Ctrl.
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
    // A click in another control hides the panel without closing the window.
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
    // The search is repeated until it finds the tag, because the first answer after reopening may
    // still come from the index read before the file changed.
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
    // Down is handled right away on the old two rows. When the third row lands, the same text must
    // still be current, not the same row number.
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

// Reads the display text of every row the model holds, not only the rows on screen.
QStringList shownRows(const QListView* view) {
    QStringList shown;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        shown.append(view->model()->index(row, 0).data().toString());
    }
    return shown;
}

// Returns where the view was scrolled to.
int scrollToTheEnd(QListView* view) {
    // The view lays its rows out when the events are handled.
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->verticalScrollBar()->maximum() > 0; }));
    const int end = view->verticalScrollBar()->maximum();
    // Scrolling to the maximum is how a user reaches the end of the list, and it is what asks for
    // the next page.
    view->verticalScrollBar()->setValue(end);
    return end;
}

// A database of 450 hats, every one found by "hat": more than two pages.
class SearchPanelPagesTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        std::u8string hats;
        // Entries have the form "hat1，帽子1；" up to hat450. Every one contains "hat", so the query
        // matches 450 tags, which is more than two pages of 200.
        for (int number = 1; number <= 450; ++number) {
            const auto digits = std::to_string(number);
            const std::u8string n(digits.begin(), digits.end());
            hats += u8"hat" + n + u8"，帽子" + n + u8"；";
        }
        putText(u8"帽子.ini", u8"[其他]\r\n所有分类=帽子；\r\n[tag集]\r\n帽子=" + hats + u8"\r\n");
        start();
        // The panel is opened and queried in SetUp, and the wait ensures the first page has landed
        // before any test reads it.
        control<QWidget>("列表框2")->setFocus();
        QTest::keyClick(control<QWidget>("列表框2"), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(query(), "hat");
        ASSERT_TRUE(QTest::qWaitFor([this] { return results()->model()->rowCount() > 0; }));
    }

    QLineEdit* query() const { return control<QLineEdit>("searchQuery"); }
    QListView* results() const { return control<QListView>("searchResults"); }
};

TEST_F(SearchPanelPagesTest, ScrollingToTheEndAppendsTheNextPageKeepingTheChoiceAndTheView) {
    QSignalSpy wanted(window->findChild<SearchPanel*>(), &SearchPanel::moreRowsWanted);
    const QStringList firstPage = shownRows(results());
    ASSERT_EQ(firstPage.size(), 200);
    EXPECT_EQ(labelText("searchCount"), qs(u8"共 450 个匹配，显示前 200 个"));
    // Two Downs choose row 2. That row and the scroll position must survive when the next page is
    // appended.
    QTest::keyClick(query(), Qt::Key_Down);
    QTest::keyClick(query(), Qt::Key_Down);
    const QString chosen = results()->currentIndex().data().toString();

    const int scrolledTo = scrollToTheEnd(results());
    EXPECT_EQ(wanted.size(), 1);
    const QStringList twoPages = shownRows(results());
    ASSERT_EQ(twoPages.size(), 400);
    EXPECT_EQ(twoPages.mid(0, 200), firstPage) << "rows 201 to 400 are appended";
    // Comparing with the size of the set proves the appended page holds no row already shown.
    EXPECT_EQ(twoPages.size(), QSet<QString>(twoPages.begin(), twoPages.end()).size());
    EXPECT_EQ(labelText("searchCount"), qs(u8"共 450 个匹配，显示前 400 个"));
    EXPECT_EQ(results()->currentIndex().row(), 2);
    EXPECT_EQ(results()->currentIndex().data().toString(), chosen);
    EXPECT_EQ(results()->verticalScrollBar()->value(), scrolledTo) << "the view stays";

    // The keys reach the end too; the last page holds the rest.
    for (int press = 0; press < 40; ++press) {
        QTest::keyClick(query(), Qt::Key_PageDown);
    }
    EXPECT_EQ(wanted.size(), 2);
    EXPECT_EQ(results()->model()->rowCount(), 450);
    EXPECT_EQ(labelText("searchCount"), qs(u8"共 450 个匹配"));
    // The next page came while the keys went on: none of them was lost.
    EXPECT_EQ(results()->currentIndex().row(), 402);
    const QString last = results()->currentIndex().data().toString();
    scrollToTheEnd(results());
    EXPECT_EQ(wanted.size(), 2) << "nothing more was found";

    QTest::keyClick(query(), Qt::Key_Return);
    // Composing writes the English part before "，" plus a comma; for example "hat450，帽子450"
    // composes "hat450,".
    EXPECT_EQ(QString::fromLatin1(window->tagSet()),
              last.section(QStringLiteral("，"), 0, 0) + ",");

    // A new query starts again from its first page.
    query()->selectAll();
    QTest::keyClicks(query(), "hat1");
    // "hat1" matches hat1, hat10 to hat19 and hat100 to hat199: 1 + 10 + 100 = 111, all in one
    // page.
    EXPECT_EQ(labelText("searchCount"), qs(u8"共 111 个匹配"));
    query()->selectAll();
    QTest::keyClicks(query(), "hat");
    // Going back to "hat" shows only the first 200 rows again, and the choice is back at the top.
    EXPECT_EQ(results()->model()->rowCount(), 200);
    EXPECT_EQ(results()->currentIndex().row(), 0);
}

// The panel alone, as the window will feed it dictionary entries.
class SearchPanelRowsTest : public ::testing::Test {
protected:
    // Declaration order matters: host is built before the panel that it parents and deletes, and
    // the panel is built before its results view is looked up.
    QWidget host;
    SearchPanel* panel = new SearchPanel(&host);
    QListView* results = panel->findChild<QListView*>(QStringLiteral("searchResults"));

    void SetUp() override {
        host.resize(300, 480);
        panel->setGeometry(0, 0, 256, 456);
        host.show();
        // There is no window and no index here. Rows reach the list only through showResults, and
        // the typed "hair" just gives the panel a query.
        panel->openPanel();
        QTest::keyClicks(panel->findChild<QLineEdit*>(QStringLiteral("searchQuery")), "hair");
    }

    // Builds a dictionary row: fromDictionary set, the Chinese name and post count or hint given,
    // and no database or category.
    static SearchRow dictionaryRow(std::u8string_view english, std::u8string_view chinese,
                                   std::uint32_t postCount, std::u8string_view hint = {}) {
        return {.item = gbk(english),
                .fromDictionary = true,
                .chinese = gbk(chinese),
                .postCount = postCount,
                .hint = gbk(hint)};
    }
    // The accessible description holds the second line of a row: the database and category, or the
    // 词典 mark.
    QString description(int row) const {
        return results->model()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
    }
};

TEST_F(SearchPanelRowsTest, ADictionaryEntryShowsItsChineseNameAndIsMarkedInPlaceOfAPlace) {
    // The second argument is the total number of matches, here equal to the rows given. The third
    // row has no Chinese name and a count of 0, so its hint 发饰 is shown where the count would be.
    panel->showResults({{.item = gbk(u8"long hair，长发"),
                         .database = gbk(u8"常用.ini"),
                         .category = gbk(u8"发型")},
                        dictionaryRow(u8"long_hair", u8"长发", 1234567),
                        dictionaryRow(u8"hair_ornament", u8"", 0, u8"发饰")},
                       3);
    EXPECT_EQ(shownRows(results),
              QStringList({qs(u8"long hair，长发"), qs(u8"long_hair，长发"), "hair_ornament"}));
    EXPECT_EQ(description(0), qs(u8"常用.ini / 发型"));
    EXPECT_EQ(description(1), qs(u8"词典 · 1.2M"));
    EXPECT_EQ(description(2), qs(u8"词典 · 发饰"));
    EXPECT_TRUE(
        results->model()->index(1, 0).data(Qt::ToolTipRole).toString().contains(qs(u8"词典")));
}

TEST_F(SearchPanelRowsTest, PostCountsAreShortenedAsTagListsShowThem) {
    // Counts are cut, not rounded: 3456 gives 3.4k, not 3.5k, and 12345 drops the decimal to 12k.
    // The largest uint32, 4294967295, gives 4294M.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "1"},          {999, "999"},           {1000, "1k"},     {3456, "3.4k"},
        {9999, "9.9k"},    {12345, "12k"},         {999999, "999k"}, {1234567, "1.2M"},
        {45678901, "45M"}, {4294967295U, "4294M"},
    };
    for (const auto& [count, label] : cases) {
        panel->showResults({dictionaryRow(u8"hair", u8"", count)}, 1);
        EXPECT_EQ(description(0), qs(u8"词典 · ") + label) << count;
    }
}

TEST_F(SearchPanelRowsTest, EnterComposesADictionaryEntryAndCtrlEnterHasNowhereToGo) {
    QSignalSpy composed(panel, &SearchPanel::composeRequested);
    QSignalSpy goneTo(panel, &SearchPanel::goToRequested);
    panel->showResults({dictionaryRow(u8"long_hair", u8"长发", 10),
                        {.item = gbk(u8"long hair，长发"),
                         .database = gbk(u8"常用.ini"),
                         .category = gbk(u8"发型")}},
                       2);
    QWidget* box = panel->findChild<QLineEdit*>(QStringLiteral("searchQuery"));
    // Row 0 is a dictionary entry with no database to go to. Ctrl+Enter emits nothing and the
    // panel stays open.
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(goneTo.isEmpty());
    EXPECT_TRUE(panel->isVisible());
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(composed.size(), 1);
    // The signal carries the row index: 0 for the composed dictionary row, and 1 for the database
    // row after Down.
    EXPECT_EQ(composed.at(0).at(0).toInt(), 0);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(goneTo.size(), 1);
    EXPECT_EQ(goneTo.at(0).at(0).toInt(), 1);
}

TEST_F(SearchPanelRowsTest, TheNextPageIsWantedOnceUntilItArrives) {
    QSignalSpy wanted(panel, &SearchPanel::moreRowsWanted);
    std::vector<SearchRow> rows;
    for (int number = 0; number < 250; ++number) {
        // Two letters, number % 26 then number / 26, keep all 250 names distinct. For example, 27
        // gives "hair_bb" and 249 gives "hair_pj".
        rows.push_back(dictionaryRow(u8"hair_" + std::u8string(1, u8'a' + number % 26) +
                                         std::u8string(1, u8'a' + number / 26),
                                     u8"", 0));
    }
    // Only the first 100 rows are given while the total is 250, so reaching the end should ask for
    // more.
    panel->showResults({rows.begin(), rows.begin() + 100}, rows.size());
    scrollToTheEnd(results);
    results->verticalScrollBar()->setValue(0);
    // Scrolling to the top and back to the end before any answer arrives must not ask a second
    // time.
    scrollToTheEnd(results);
    EXPECT_EQ(wanted.size(), 1) << "asked once, its answer not there yet";

    // An answer whose beginning differs is a new list: shown from its top.
    std::vector<SearchRow> other(rows.rbegin(), rows.rbegin() + 200);
    panel->showResults(other, rows.size(), 0);
    EXPECT_EQ(results->verticalScrollBar()->value(), 0);
    EXPECT_EQ(results->currentIndex().row(), 0);
    EXPECT_EQ(wanted.size(), 1) << "showing rows is not scrolling";
    scrollToTheEnd(results);
    EXPECT_EQ(wanted.size(), 2);

    // All 250 rows are now shown, equal to the total, so reaching the end asks for nothing.
    panel->showResults(rows, rows.size());
    scrollToTheEnd(results);
    EXPECT_EQ(wanted.size(), 2) << "every match is shown";
}

} // namespace
} // namespace dedidore::test
