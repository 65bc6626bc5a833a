// Proposals while typing in the tag set, and the facts of a hovered tag, from
// a small source of known tags standing in for the databases and dictionaries.
#include <QApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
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

// Proposes the tags whose English or Chinese name starts with the word.
class FakeSource : public TagProposalSource {
public:
    // The fields run English, Chinese, count, source and hint. lowres has count 0, which the list
    // shows as an empty column, and the hint 画质.
    std::vector<TagProposal> tags{
        {"long hair", gbk(u8"长发"), 1234567, gbk(u8"词典"), "", "long hair"},
        {"looking at viewer", gbk(u8"看着观众"), 3400, gbk(u8"常用"), "", "looking at viewer"},
        {"lowres", gbk(u8"低分辨率"), 0, gbk(u8"词典"), gbk(u8"画质"), "lowres"},
    };
    // Records each word looked up, so tests can tell which edits reached the source. mutable
    // because propose is const.
    mutable std::vector<Text> asked;

    // A tag is kept if either its English or its Chinese name starts with the word. The vector's
    // order is kept, and the result stops at limit tags.
    std::vector<TagProposal> propose(std::string_view word, std::size_t limit) const override {
        asked.emplace_back(word);
        std::vector<TagProposal> found;
        for (const TagProposal& tag : tags) {
            if ((tag.english.starts_with(word) || tag.chinese.starts_with(word)) &&
                found.size() < limit) {
                found.push_back(tag);
            }
        }
        return found;
    }

    TagFacts describe(std::string_view tag) const override {
        // Every other tag gets default facts, which hover shows as 未收录.
        if (tag != "long hair") {
            return {};
        }
        // Known, Chinese, post count, type and the databases holding it. Hover joins the databases
        // with 、.
        return {true, gbk(u8"长发"), 1234567, gbk(u8"通用"), {gbk(u8"常用"), gbk(u8"人物")}};
    }
};

// The tag set editor is tested alone here. source is declared before editor, so the editor is
// destroyed first and never outlives the source it points to.
class TagProposalsTest : public ::testing::Test {
protected:
    FakeSource source;
    TagSetEditor editor;

    void SetUp() override {
        // These rectangles are the window's own placement of the same controls, shifted left by
        // 256.
        editor.place({.caption = {0, 0, 80, 20},
                      .emphasisCaption = {80, 0, 40, 20},
                      .emphasisChooser = {127, 0, 50, 20},
                      .box = {0, 20, 176, 460}});
        editor.setProposalSource(&source);
        editor.show();
        editor.activateWindow();
        // Key clicks and focusWidget checks need the editor to be the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        box()->setFocus();
    }

    QPlainTextEdit* box() { return editor.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1")); }
    QTreeWidget* list() {
        return editor.findChild<QTreeWidget*>(QStringLiteral("tagProposalList"));
    }
    // False before the list exists as well as when it is hidden.
    bool listOpen() { return list() != nullptr && list()->isVisible(); }
    QString shown() { return box()->toPlainText(); }
    QStringList proposed() {
        QStringList english;
        for (int row = 0; row < list()->topLevelItemCount(); ++row) {
            english << list()->topLevelItem(row)->text(0);
        }
        return english;
    }
    void type(const QString& text) { typeText(box(), text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(box(), key, modifiers);
    }
};

TEST_F(TagProposalsTest, TypingOpensTheListAndTheBoxKeepsTheFocus) {
    type("l");
    EXPECT_FALSE(listOpen()) << "one letter is not looked up";
    type("o");
    ASSERT_TRUE(listOpen());
    // All three start with lo, in the source's order.
    EXPECT_EQ(proposed(), QStringList({"long hair", "looking at viewer", "lowres"}));
    EXPECT_EQ(QApplication::focusWidget(), box());
    EXPECT_EQ(list()->currentIndex().row(), 0) << "the first is chosen";

    // What each row shows: English, Chinese, hint, count, where it is from.
    QStringList columns;
    for (int row = 0; row < 3; ++row) {
        const QTreeWidgetItem* item = list()->topLevelItem(row);
        for (int column = 0; column < item->columnCount(); ++column) {
            columns << item->text(column);
        }
    }
    // The counts are cut to one decimal: 1234567 shows as 1.2M and 3400 as 3.4k. A count of 0
    // leaves the column empty.
    EXPECT_EQ(columns, QStringList({"long hair", qs(u8"长发"), "", "1.2M", qs(u8"词典"),
                                    "looking at viewer", qs(u8"看着观众"), "", "3.4k", qs(u8"常用"),
                                    "lowres", qs(u8"低分辨率"), qs(u8"画质"), "", qs(u8"词典")}));

    type("ok");
    EXPECT_EQ(shown(), "look") << "typing goes on in the box";
    EXPECT_EQ(proposed(), QStringList({"looking at viewer"}));
    type("x");
    EXPECT_FALSE(listOpen()) << "nothing found";
    // The source was still asked for lookx, though nothing was found.
    EXPECT_EQ(source.asked.back(), "lookx");
}

TEST_F(TagProposalsTest, TheChosenProposalReplacesTheWordAsOneStep) {
    struct Case {
        const char* name;
        QString before;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        QString after;
    };
    // Each case runs in a cleared editor. Up on the first row stays there. Three Downs over three
    // rows stop on lowres. A tag already present is still written again rather than bracketed.
    const Case cases[] = {
        {"Down and Enter",
         "a,lo",
         {{Qt::Key_Down, {}}, {Qt::Key_Return, {}}},
         "a,looking at viewer,"},
        {"Tab takes the first", "a,lo", {{Qt::Key_Tab, {}}}, "a,long hair,"},
        {"keypad Enter", "lo", {{Qt::Key_Enter, Qt::KeypadModifier}}, "long hair,"},
        {"Up stops at the first", "lo", {{Qt::Key_Up, {}}, {Qt::Key_Return, {}}}, "long hair,"},
        {"Down stops at the last",
         "lo",
         {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}},
         "lowres,"},
        {"already in the tag set", "long hair,lo", {{Qt::Key_Return, {}}}, "long hair,long hair,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.clear();
        type(c.before);
        ASSERT_TRUE(listOpen());
        for (const auto& [pressed, modifiers] : c.keys) {
            key(pressed, modifiers);
        }
        EXPECT_EQ(shown(), c.after);
        EXPECT_FALSE(listOpen());
        // The cursor ends right after the new comma, at the end of the text.
        EXPECT_EQ(box()->textCursor().position(), c.after.size());
        EXPECT_EQ(QApplication::focusWidget(), box()) << "Tab and Enter went to the list";
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shown(), c.before) << "one Ctrl+Z brings back the typed word";
    }
}

TEST_F(TagProposalsTest, TheRestOfTheWordIsReplacedAndAFollowingCommaKept) {
    editor.setTagSet("a,lng hair, b");
    QTextCursor cursor = box()->textCursor();
    cursor.setPosition(3); // after "l"
    box()->setTextCursor(cursor);
    // The text reads "a,lo|ng hair, b", and the first proposal for lo is long hair. Return
    // replaces the whole word, the part after the cursor included. The cursor stops at 11, that is
    // 2 plus the 9 letters of long hair, before the old comma, and no second comma is added.
    type("o");
    ASSERT_TRUE(listOpen());
    key(Qt::Key_Return);
    EXPECT_EQ(shown(), "a,long hair, b");
    EXPECT_EQ(box()->textCursor().position(), 11);
}

TEST_F(TagProposalsTest, ShiftEnterIsALineBreakAndOtherKeysCloseTheList) {
    type("lo");
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(shown(), "lo\n");

    editor.clear();
    type("a,lo");
    key(Qt::Key_Escape);
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(shown(), "a,lo") << "Esc closes the list only";

    // The text becomes "a,lon" with the cursor at 5. Three Lefts reach 2, the word's first letter,
    // so the list stays open. The fourth reaches 1, past the comma.
    type("n");
    ASSERT_TRUE(listOpen());
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_TRUE(listOpen()) << "the cursor is still in the word";
    key(Qt::Key_Left);
    EXPECT_FALSE(listOpen()) << "the cursor left the word";

    box()->moveCursor(QTextCursor::End);
    type("g");
    ASSERT_TRUE(listOpen());
    // The point (2, 2) puts the cursor at the start of the text, away from the word.
    QTest::mouseClick(box()->viewport(), Qt::LeftButton, {}, {2, 2});
    EXPECT_FALSE(listOpen()) << "a click elsewhere";
}

TEST_F(TagProposalsTest, AClickOnAProposalTakesIt) {
    type("lo");
    ASSERT_TRUE(listOpen());
    const QRect second = list()->visualItemRect(list()->topLevelItem(1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(shown(), "looking at viewer,");
    EXPECT_FALSE(listOpen());
}

TEST_F(TagProposalsTest, OnlyCommittedTypingIsLookedUp) {
    // The input method still composing: nothing.
    QInputMethodEvent composing(QStringLiteral("zhang"), {});
    QApplication::sendEvent(box(), &composing);
    EXPECT_FALSE(listOpen());
    QInputMethodEvent committed;
    committed.setCommitString(qs(u8"长"));
    QApplication::sendEvent(box(), &committed);
    // One Chinese character is enough, while one Latin letter is not.
    ASSERT_TRUE(listOpen()) << "one Chinese character is looked up";
    EXPECT_EQ(proposed(), QStringList({"long hair"}));
    QInputMethodEvent again(QStringLiteral("f"), {});
    QApplication::sendEvent(box(), &again);
    EXPECT_FALSE(listOpen()) << "composing closes the list";

    // Changes that are not typing propose nothing.
    editor.clear();
    source.asked.clear();
    // None of the calls below is typing, so only type may reach the source. Its first letter x
    // alone is too short to look up. Only xy is recorded, after compose has left the cursor where
    // x starts a new word.
    editor.setTagSet("lo");
    editor.compose("looking at viewer");
    type("xy");
    editor.undo();
    editor.stepTagWeight(1);
    editor.tidy();
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(source.asked, std::vector<Text>({"xy"})) << "only the typed change was looked up";
}

TEST_F(TagProposalsTest, WithoutASourceNothingIsProposed) {
    editor.setProposalSource(nullptr);
    type("lo");
    EXPECT_FALSE(listOpen());
    key(Qt::Key_Return);
    // With no source, Return keeps its plain meaning and inserts a line break.
    EXPECT_EQ(shown(), "lo\n") << "Enter is a line break as before";
}

TEST_F(TagProposalsTest, HoveringATagShowsWhatIsKnownOfIt) {
    // In "((long hair:1.2))," long hair spans positions 2 to 10 and xyz 18 to 20. Hover at 4 names
    // the tag without its brackets and weight.
    editor.setTagSet("((long hair:1.2)),xyz,");
    const auto hover = [this](int position) {
        return hoverText(box(), position);
    };
    EXPECT_EQ(hover(4), qs(u8"long hair\n长发\n类型：通用\n帖子数：1.2M\n数据库：常用、人物"));
    EXPECT_EQ(hover(19), qs(u8"xyz\n未收录"));
}

// In the window, Esc closes the list and leaves the window open; with no
// list open it closes the window as before.
class TagProposalsInTheWindowTest : public MainWindowTest {};

// Two Escs are needed: the first only closes the proposal list, and the second closes the window.
TEST_F(TagProposalsInTheWindowTest, EscClosesTheListOnly) {
    start();
    FakeSource source;
    auto* editor = window->findChild<TagSetEditor*>();
    ASSERT_NE(editor, nullptr);
    editor->setProposalSource(&source);
    auto* box = control<QPlainTextEdit>("编辑框1");
    box->setFocus();
    QTest::keyClicks(box, "lo");
    auto* list = window->findChild<QTreeWidget*>(QStringLiteral("tagProposalList"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(window->isVisible()) << "the window stays open";
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace dedidore::test
