// The tag-set box as an editor: every change, typed or made by a button or a
// double-click, is one step of one history; the weight rewrites and the tidy
// run from its menu and keys. Most cases drive it in the window, where its
// keys, clicks and texts come from; the replacement rule and the click are
// also driven on the editor alone.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolTip>

#include "main/main_window_fixture.h"
#include "ui/main/tag_set_editor.h"

// Tests the tag-set box in the main window and on its own, using a fixture that writes a picture
// folder and a one-category library before calling start(). The window fixture's helpers
// double-click entries of 列表框2, send Ctrl chords after focusing a widget, place the box's cursor
// or selection, and pick a context-menu entry by walking it with arrow keys. The window cases
// check that double-clicks, typing, buttons and picture replacement each form one step of a shared
// history, and that weight conversion, weight stepping and tidy each undo in one step. The
// standalone fixture owns a TagSetEditor and lays it out with place() before showing it. PrintTo
// makes gtest print QString values as quoted text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace dedidore::test {
namespace {

// The picture's name is passed through gbk() before it becomes a file name, so clicking smile
// later lists "smile, 长发 s-1.png" in 列表框3.
class TagSetEditorTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        putFile(pathOf(u8"参考图") + "/" + gbk(u8"smile, 长发 s-1.png"), "");
        // Sorted: 1girl，一个女孩 / smile，微笑 / solo，单人
        putText(u8"库.ini", u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\n"
                            u8"c=1girl，一个女孩；solo，单人；smile，微笑；\r\n");
        start();
    }

    QPlainTextEdit* box() { return control<QPlainTextEdit>("编辑框1"); }
    QString tagSet() { return box()->toPlainText(); }
    // Gives -1 when the item is not listed, because the entries' indexOf finds nothing; the
    // qsizetype index is narrowed to int for the list helpers.
    int rowOf(std::u8string_view item) {
        return static_cast<int>(entries("列表框2").indexOf(qs(item)));
    }
    void doubleClick(std::u8string_view item) { doubleClickEntry("列表框2", rowOf(item)); }

    // Focus is set first so the keystroke reaches target; the default Ctrl makes undo and redo
    // Ctrl+Z and Ctrl+Y.
    void key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        target->setFocus();
        QTest::keyClick(target, key, modifiers);
    }
    void undo(QWidget* target) { key(target, Qt::Key_Z); }
    void redo(QWidget* target) { key(target, Qt::Key_Y); }

    // With anchor left at -1 this places a bare cursor; otherwise it puts the anchor first and
    // then moves to position with KeepAnchor. For example, setCursor(16, 0) selects characters 0
    // to 15.
    void setCursor(int position, int anchor = -1) {
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0) {
            cursor.setPosition(position, QTextCursor::KeepAnchor);
        }
        box()->setTextCursor(cursor);
    }

    // Opens the box's menu at the cursor as the menu key does and chooses.
    void chooseFromMenu(const QString& entry) {
        // A Keyboard-reason request at the centre of the cursor rectangle opens the menu where the
        // cursor is, without a mouse position.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, box()->cursorRect().center(),
                                  box()->viewport()->mapToGlobal(box()->cursorRect().center()));
        QApplication::sendEvent(box()->viewport(), &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // Down is pressed until the highlighted entry's text equals entry, at most 40 times; if
        // the entry is never reached, the two asserts end the helper.
        for (int i = 0;
             i < 40 && (menu->activeAction() == nullptr || menu->activeAction()->text() != entry);
             ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        ASSERT_NE(menu->activeAction(), nullptr) << entry.toStdString();
        ASSERT_EQ(menu->activeAction()->text(), entry);
        QTest::keyClick(menu, Qt::Key_Return);
    }
};

// The steps list each expected text in order; the undo loop then walks back from steps[5] to
// steps[0], so every change must be exactly one step.
TEST_F(TagSetEditorTest, EveryChangeIsOneStepBackAndForth) {
    auto* tags = list("列表框2");
    const QString steps[] = {
        "1girl,",                        // double-click
        "(1girl),",                      // double-click again
        "(1girl),solo,",                 // double-click another
        "(1girl),solo,x",                // typed
        "",                              // 清空, confirmed
        qs(u8"smile, 长发"),             // 替换 from the picture
        qs(u8"smile, 长发,smile, 长发"), // 添加 from the picture
    };
    doubleClick(u8"1girl，一个女孩");
    EXPECT_EQ(tagSet(), steps[0]);
    // Double-clicking the same tag a second time wraps it, turning "1girl," into "(1girl),".
    doubleClick(u8"1girl，一个女孩");
    EXPECT_EQ(tagSet(), steps[1]);
    doubleClick(u8"solo，单人");
    EXPECT_EQ(tagSet(), steps[2]);
    box()->moveCursor(QTextCursor::End);
    typeInto(box(), "x");
    EXPECT_EQ(tagSet(), steps[3]);
    clickButton("按钮4");
    EXPECT_EQ(tagSet(), steps[4]);
    // Selecting smile makes its picture the only entry of 列表框3; 按钮9 then replaces the tag set with
    // the picture's "smile, 长发", and 按钮12 appends it.
    clickEntry("列表框2", rowOf(u8"smile，微笑"));
    ASSERT_EQ(entries("列表框3"), QStringList({qs(u8"smile, 长发 s-1.png")}));
    clickButton("按钮9");
    EXPECT_EQ(tagSet(), steps[5]);
    clickButton("按钮12");
    EXPECT_EQ(tagSet(), steps[6]);

    // Back to the start from the tag list, forward again from the box.
    for (int i = 5; i >= 0; --i) {
        undo(tags);
        EXPECT_EQ(tagSet(), steps[i]) << "undo to step " << i;
    }
    // One undo beyond steps[0] reaches the empty text from before the first double-click.
    undo(tags);
    EXPECT_EQ(tagSet(), QString());
    for (int i = 0; i <= 6; ++i) {
        // Even steps use Ctrl+Y and odd steps use Ctrl+Shift+Z, so both redo chords are checked
        // from the box.
        i % 2 == 0 ? redo(box()) : key(box(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tagSet(), steps[i]) << "redo to step " << i;
    }
    redo(box());
    EXPECT_EQ(tagSet(), steps[6]) << "nothing more to redo";
}

// The cases run in sequence, each starting from the previous text: undo and redo act from 列表框2,
// while Ctrl+Z from 列表框1, 列表框3 or 组合框2 leaves "1girl,solo," unchanged.
TEST_F(TagSetEditorTest, HistoryKeysReachTheTagSetFromTheTagListOnly) {
    doubleClick(u8"1girl，一个女孩");
    doubleClick(u8"solo，单人");
    struct Case {
        const char* where;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* tagSetAfter;
    };
    const Case cases[] = {
        {"列表框2", Qt::Key_Z, Qt::ControlModifier, "1girl,"},
        {"列表框2", Qt::Key_Y, Qt::ControlModifier, "1girl,solo,"},
        {"列表框2", Qt::Key_Z, Qt::ControlModifier, "1girl,"},
        {"列表框2", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "1girl,solo,"},
        {"列表框1", Qt::Key_Z, Qt::ControlModifier, "1girl,solo,"},
        {"列表框3", Qt::Key_Z, Qt::ControlModifier, "1girl,solo,"},
        {"组合框2", Qt::Key_Z, Qt::ControlModifier, "1girl,solo,"},
    };
    for (const Case& c : cases) {
        key(control<QWidget>(c.where), c.key, c.modifiers);
        EXPECT_EQ(tagSet(), c.tagSetAfter)
            << c.where << " " << QKeySequence(c.key | c.modifiers).toString().toStdString();
    }

    // The weight keys are the box's alone.
    setCursor(8); // in "solo"
    key(list("列表框2"), Qt::Key_Up);
    EXPECT_EQ(tagSet(), "1girl,solo,");
    key(box(), Qt::Key_Up);
    EXPECT_EQ(tagSet(), "1girl,(solo:1.1),");
}

// After "abc" is typed into 编辑框3, Ctrl+Z there must change only the remark text and leave the tag
// set at "solo,".
TEST_F(TagSetEditorTest, OtherBoxesKeepTheirOwnUndo) {
    doubleClick(u8"solo，单人");
    auto* remark = control<QLineEdit>("编辑框3");
    typeInto(remark, "abc");
    undo(remark);
    EXPECT_EQ(tagSet(), "solo,") << "Ctrl+Z in the remark box is the remark box's";
    EXPECT_NE(remark->text(), "abc");
}

TEST_F(TagSetEditorTest, ACompositionLeavesTheCursorAtTheEndOfWhatChanged) {
    // The 400 lines make the box tall enough to scroll; the view is then put at the top so the
    // check after the double-click can see it move to the end.
    for (int i = 0; i < 400; ++i) {
        box()->insertPlainText(QStringLiteral("tag%1,\n").arg(i));
    }
    box()->moveCursor(QTextCursor::Start);
    box()->ensureCursorVisible();
    doubleClick(u8"solo，单人");
    EXPECT_EQ(box()->textCursor().position(), static_cast<int>(tagSet().size()));
    EXPECT_GT(box()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(box()->viewport()->rect().contains(box()->cursorRect())) << "the end is in view";
    // After 1girl is appended and undone, the text ends in "solo," again, so the undo step did not
    // reach back into the earlier text.
    doubleClick(u8"1girl，一个女孩");
    undo(box());
    EXPECT_TRUE(tagSet().endsWith("solo,"));
}

TEST_F(TagSetEditorTest, WeightsConvertTheWholeSetOrTheSelectionAsOneStep) {
    box()->setFocus();
    box()->insertPlainText(qs(u8"((long hair)),{smile},[solo],(长发:1.5),a (b) c,"));
    // Each bracket level multiplies the weight: (()) gives 1.1 × 1.1 = 1.21, {} gives 1.05, []
    // gives 0.91, and "a (b) c" is left as it was.
    chooseFromMenu(qs(u8"括号转为数值权重"));
    const QString weights = qs(u8"(long hair:1.21),(smile:1.05),(solo:0.91),(长发:1.5),a (b) c,");
    EXPECT_EQ(tagSet(), weights);
    chooseFromMenu(qs(u8"数值权重转为括号"));
    // (长发:1.5) becomes four parentheses, since 1.1^4 ≈ 1.464 is nearer to 1.5 than 1.1^5 ≈ 1.611.
    EXPECT_EQ(tagSet(), qs(u8"((long hair)),(smile),[solo],((((长发)))),a (b) c,"))
        << "the nest of the chosen brackets closest to each weight";
    undo(box());
    EXPECT_EQ(tagSet(), weights);

    // Only the selection: the first tag.
    setCursor(16, 0);
    pickEntry("组合框2", 1); // {}
    box()->setFocus();
    chooseFromMenu(qs(u8"数值权重转为括号"));
    EXPECT_TRUE(tagSet().startsWith("{{{{long hair}}}},(smile:1.05),")) << tagSet().toStdString();
    EXPECT_EQ(box()->textCursor().selectedText(), "{{{{long hair}}}}");
}

TEST_F(TagSetEditorTest, CtrlUpAndDownStepTheWeightOfTheTagAtTheCursor) {
    box()->setFocus();
    box()->insertPlainText("a,long hair,b,");
    // Position 4 lies inside "long". The steps go up by 0.1, down again to the bare tag, and then
    // below 1 to 0.9.
    setCursor(4); // in "long hair"
    const QString steps[] = {"a,(long hair:1.1),b,", "a,(long hair:1.2),b,", "a,(long hair:1.1),b,",
                             "a,long hair,b,", "a,(long hair:0.9),b,"};
    const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down};
    for (int i = 0; i < 5; ++i) {
        key(box(), keys[i]);
        EXPECT_EQ(tagSet(), steps[i]) << i;
        const int at = box()->textCursor().position();
        // Two characters before the cursor are always the start of "long", so the cursor moves
        // along with the inserted "(" and stays in the same spot in the words.
        EXPECT_EQ(tagSet().mid(at - 2, 4), "long") << "the cursor stays in the words, at " << at;
    }
    undo(box());
    EXPECT_EQ(tagSet(), steps[3]) << "each step is one undo step";
}

TEST_F(TagSetEditorTest, TidyIsOneStepAndTheCaptionCounts) {
    box()->setFocus();
    box()->insertPlainText(qs(u8" solo ,,((1girl)), 1girl，smile,\nsolo"));
    // Tidy trims spaces, drops the empty item, splits at the full-width comma, and keeps only the
    // first of the repeated 1girl and solo.
    chooseFromMenu(qs(u8"整理tag集"));
    EXPECT_EQ(tagSet(), "solo,((1girl)),smile,");
    undo(box());
    EXPECT_EQ(tagSet(), qs(u8" solo ,,((1girl)), 1girl，smile,\nsolo"));
    // Redo brings back the tidied text so the caption counts it: "solo," (5) + "((1girl))," (10) +
    // "smile," (6) = 21 characters in 3 tags.
    redo(box());

    auto* caption = control<QLabel>("标签4");
    QHelpEvent help(QEvent::ToolTip, caption->rect().center(),
                    caption->mapToGlobal(caption->rect().center()));
    QApplication::sendEvent(caption, &help);
    EXPECT_EQ(QToolTip::text(), qs(u8"3 个tag，21 个字符"));
}

TEST_F(TagSetEditorTest, TheMenuOffersTheHistoryUnderItsNames) {
    doubleClick(u8"solo，单人");
    box()->setFocus();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, box()->cursorRect().center(),
                              box()->viewport()->mapToGlobal(box()->cursorRect().center()));
    QApplication::sendEvent(box()->viewport(), &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // The text before the tab drops the shortcut; disabled entries get " (off)", so after
            // one double-click only 撤销 is enabled of the two history entries.
            texts << action->text().section('\t', 0, 0) + (action->isEnabled() ? "" : " (off)");
        }
    }
    EXPECT_EQ(texts.first(), qs(u8"撤销"));
    EXPECT_EQ(texts[1], qs(u8"重做 (off)"));
    for (const auto* entry : {u8"括号转为数值权重", u8"数值权重转为括号", u8"整理tag集"}) {
        EXPECT_TRUE(texts.contains(qs(entry))) << texts.join('|').toStdString();
    }
    // One Down highlights the first entry, 撤销, and triggering it empties the box, undoing the
    // double-click.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(tagSet(), QString()) << "its 撤销 is the same history";
}

} // namespace
} // namespace dedidore::test

namespace dedidore::test {
namespace {

// The editor on its own, as the window holds it.
class TagSetEditorAloneTest : public ::testing::Test {
protected:
    // gtest makes a new fixture for each test, so every case starts with a fresh editor and
    // history.
    TagSetEditor editor;

    QPlainTextEdit* box() { return editor.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1")); }
    QString shown() { return box()->toPlainText(); }
    // place() takes the rectangles of the caption, the emphasis caption and chooser, and the box;
    // only the cases that send real key or mouse events call it.
    void show() {
        editor.place({.caption = {0, 0, 80, 20},
                      .emphasisCaption = {80, 0, 40, 20},
                      .emphasisChooser = {127, 0, 50, 20},
                      .box = {0, 20, 176, 460}});
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    }
};

// The two emoji cases cover both surrogate splits: U+1F600 and U+1F601 share the high half D83D,
// while U+1F600 and U+1F200 share the low half DE00.
TEST_F(TagSetEditorAloneTest, ReplacingTheWholeTextIsOneStepWhateverChanged) {
    struct Case {
        const char* name;
        std::u8string before;
        std::u8string after;
    };
    const Case cases[] = {
        {"appended", u8"1girl,", u8"1girl,solo,"},
        {"wrapped in the middle", u8"a,hair,b,", u8"a,(hair),b,"},
        {"cut from the middle", u8"a,b,c,", u8"a,c,"},
        {"emptied", u8"a,", u8""},
        {"filled", u8"", u8"a,"},
        {"nothing in common", u8"abc", u8"xyz"},
        {"Chinese", u8"长发，", u8"长发，单人，"},
        {"characters whose first halves agree", u8"a\U0001F600b", u8"a\U0001F601b"},
        {"characters whose second halves agree", u8"a\U0001F600b", u8"a\U0001F200b"},
    };
    // Where the cursor lands, typing goes: never between the two halves of
    // a character beyond the BMP.
    const auto cursorInsideACharacter = [this] {
        const int at = box()->textCursor().position();
        return at > 0 && shown()[at - 1].isHighSurrogate();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the before text, then the after text, and expects exactly one undo to
        // return to before and one redo to restore after; clear() resets the editor before the
        // next case.
        editor.setTagSet(gbk(c.before));
        editor.setTagSet(gbk(c.after));
        EXPECT_EQ(shown(), qs(c.after));
        EXPECT_EQ(editor.tagSet(), gbk(c.after));
        EXPECT_FALSE(cursorInsideACharacter());
        editor.undo();
        EXPECT_EQ(shown(), qs(c.before));
        EXPECT_FALSE(cursorInsideACharacter());
        editor.redo();
        EXPECT_EQ(shown(), qs(c.after));
        EXPECT_FALSE(cursorInsideACharacter());
        editor.clear();
    }
}

// Typing "ab", replacing with "ab,c" and typing "d" must undo in three separate steps, so the
// replacement merges with neither the typing before it nor the typing after it.
TEST_F(TagSetEditorAloneTest, TypingAroundAReplacementStaysInStepsOfItsOwn) {
    show();
    box()->setFocus();
    QTest::keyClicks(box(), "ab");
    editor.setTagSet("ab,c");
    QTest::keyClicks(box(), "d");
    ASSERT_EQ(shown(), "ab,cd");
    for (const char* back : {"ab,c", "ab", ""}) {
        editor.undo();
        EXPECT_EQ(shown(), back);
    }
}

TEST_F(TagSetEditorAloneTest, ALeftReleaseOverTheBoxIsAClick) {
    show();
    QSignalSpy clicks(&editor, &TagSetEditor::clicked);
    QTest::mouseClick(box()->viewport(), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(editor.findChild<QLabel*>(QStringLiteral("标签4")), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1) << "the caption is not the box";
    // A right click can open the box's menu; it is closed so that a popup does not catch the later
    // events.
    QTest::mouseClick(box()->viewport(), Qt::RightButton);
    if (QWidget* menu = QApplication::activePopupWidget()) {
        menu->close();
    }
    EXPECT_EQ(clicks.count(), 1) << "only the left button";
}

} // namespace
} // namespace dedidore::test
