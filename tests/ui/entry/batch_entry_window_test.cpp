/*
 * Tests the batch entry dialog, which turns typed or pasted text into category or tag entries and
 * appends them to a GBK profile database in a temporary folder. Each test writes the database
 * bytes, opens a window through the fixture, finds widgets by object name and drives them with
 * QTest typing, clicks and key presses. It then checks the preview label, the window's input() and
 * preview(), the messages recorded by the scripted dialogs, the commit callback count and the
 * bytes stored on disk. Table-driven tests loop over cases in one fixture, reopening the window
 * for each case.
 */
#include "ui/entry/batch_entry_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "support/typing.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::putFile;
using test::typeText;

// Expected widget texts and object names are compared as Unicode QStrings, while gbk() gives the
// byte form that files and the window's Text accessors hold.
QString q(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// The database file with one stored list: the category list, or the tag
// list of the category 人物.
std::string categoryFile(std::u8string_view list) {
    // For example, categoryFile(u8"动物；") gives the GBK bytes of "[其他]\r\n所有分类=动物；\r\n"; the list
    // is inserted as given, so its trailing ； must be part of the argument.
    return gbk(u8"[其他]\r\n所有分类=") + gbk(list) + "\r\n";
}
std::string tagFile(std::u8string_view list) {
    // 人物 is listed as the only category so that the default category of open() has a tag list
    // under [tag集] to append to.
    return gbk(u8"[其他]\r\n所有分类=人物；\r\n[tag集]\r\n人物=") + gbk(list) + "\r\n";
}
// Any kind other than kCategoryEntry is treated as tag entry.
std::string listFile(std::string_view kind, std::u8string_view list) {
    return kind == kCategoryEntry ? categoryFile(list) : tagFile(list);
}

// Each TEST_F gets a fresh temporary folder, scripted dialogs and commit counter; window is
// replaced on every open().
class BatchEntryTest : public ::testing::Test {
protected:
    // The defaults match tagFile's category and databaseFile's name. The callback counts commits,
    // and show() is what makes isVisible() meaningful for closedByCommit and stillOpen. The new
    // window is built before the old one is released by the assignment.
    void open(std::string_view kind, std::string category = gbk(u8"人物"),
              std::string database = gbk(u8"动物.ini")) {
        window =
            std::make_unique<BatchEntryWindow>(Text(kind), folder.path(), std::move(database),
                                               std::move(category), dialogs, [this] { ++commits; });
        window->show();
    }

    // Always 动物.ini, so tests that open another database name do not read it through storedFile.
    std::string databaseFile() const { return folder.file(gbk(u8"动物.ini")); }
    void writeDatabase(const std::string& content) const { putFile(databaseFile(), content); }
    std::string storedFile() const { return fileBytes(databaseFile()); }

    // EXPECT_NE records a failure but still returns the null pointer, so callers that must not go
    // on with a missing widget check it again, as FixedLayout does with ASSERT_NE.
    template <typename Widget> Widget* control(const char8_t* name) const {
        auto* widget = window->findChild<Widget*>(q(name));
        EXPECT_NE(widget, nullptr) << reinterpret_cast<const char*>(name);
        return widget;
    }
    QPlainTextEdit* inputBox() const { return control<QPlainTextEdit>(u8"编辑框1"); }
    QLineEdit* parameterBox() const { return control<QLineEdit>(u8"编辑框2"); }
    QLineEdit* chineseEnglishBox() const { return control<QLineEdit>(u8"编辑框3"); }
    QCheckBox* splitByLines() const { return control<QCheckBox>(u8"选择框1"); }
    QLabel* previewLabel() const { return control<QLabel>(u8"标签4"); }
    QLabel* parameterCaption() const { return control<QLabel>(u8"标签1"); }
    QLabel* chineseEnglishCaption() const { return control<QLabel>(u8"标签5"); }

    void clickOk() const { QTest::mouseClick(control<QPushButton>(u8"按钮1"), Qt::LeftButton); }
    void clickPaste() const { QTest::mouseClick(control<QPushButton>(u8"按钮2"), Qt::LeftButton); }
    // A plain text edit takes mouse input on its viewport, so the double click is sent there, at a
    // point inside the text area.
    void doubleClickInput() const {
        QTest::mouseDClick(inputBox()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    }

    // Escape and close() also hide the window but leave the result Rejected, so only a commit
    // through OK passes this check.
    bool closedByCommit() const {
        return !window->isVisible() && window->result() == QDialog::Accepted;
    }
    bool stillOpen() const { return window->isVisible(); }

    test::TempFolder folder;
    test::ScriptedDialogs dialogs;
    int commits = 0;
    std::unique_ptr<BatchEntryWindow> window;
};

// Typed input: "\n" is the Enter key.
struct TypedCase {
    const char* name;
    const char* kind;
    const char8_t* input;
    const char8_t* parameterSeparator;
    const char8_t* chineseEnglishSeparator;
    bool ticked;
    const char8_t* preview;
    // Both lists go through listFile: into 所有分类 for category entry, into 人物's tag list for tag
    // entry.
    const char8_t* listBefore;
    const char8_t* listAfter;
};

// In the first case "," becomes ； between entries and ":" becomes ， inside one, giving
// "1girl，女孩；solo，单人"; OK appends that text plus a final ； to "long hair，长发；". Empty input still
// appends one ；, and a trailing separator or line break leaves an empty last entry, hence the
// doubled ；；.
const TypedCase kTypedCases[] = {
    {"tags on one line", kTagEntry, u8"1girl:女孩,solo:单人", u8",", u8":", false,
     u8"1girl，女孩；solo，单人", u8"long hair，长发；",
     u8"long hair，长发；1girl，女孩；solo，单人；"},
    {"categories one per line", kCategoryEntry, u8"人物\n服装\n场景", u8"", u8"", true,
     u8"人物；服装；场景", u8"动物；", u8"动物；人物；服装；场景；"},
    {"empty input adds one empty entry", kCategoryEntry, u8"", u8"", u8"", false, u8"", u8"动物；",
     u8"动物；；"},
    {"trailing parameter separator", kTagEntry, u8"a,b,", u8",", u8"", false, u8"a；b；", u8"x；",
     u8"x；a；b；；"},
    {"trailing line break", kCategoryEntry, u8"人物\n", u8"", u8"", true, u8"人物；", u8"动物；",
     u8"动物；人物；；"},
    {"adjacent separators", kTagEntry, u8"a,,b", u8",", u8"", false, u8"a；；b", u8"x；",
     u8"x；a；；b；"},
    {"no separator makes one entry", kTagEntry, u8"a b,c", u8"", u8"", false, u8"a b,c", u8"x；",
     u8"x；a b,c；"},
    {"separator unused when split by lines", kCategoryEntry, u8"人物\n服装", u8"人", u8"", true,
     u8"人物；服装", u8"动物；", u8"动物；人物；服装；"},
    {"Chinese-English separator replaced first", kTagEntry, u8"a,b", u8",", u8",", false, u8"a，b",
     u8"x；", u8"x；a，b；"},
    {"ampersand kept", kCategoryEntry, u8"A&B", u8"", u8"", false, u8"A&B", u8"", u8"A&B；"},
};

// commits is reset and the database rewritten for every case, but dialogs.messages is not cleared,
// so a message raised by one case also fails the later ones.
TEST_F(BatchEntryTest, TypedInputIsPreviewedAndAppended) {
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE(c.name);
        writeDatabase(listFile(c.kind, c.listBefore));
        commits = 0;
        open(c.kind);
        // Typing a line break into the input ticks the split-by-lines box, which is why only the
        // cases with "\n" expect it ticked.
        typeText(inputBox(), q(c.input));
        typeText(parameterBox(), q(c.parameterSeparator));
        typeText(chineseEnglishBox(), q(c.chineseEnglishSeparator));

        EXPECT_EQ(splitByLines()->isChecked(), c.ticked);
        EXPECT_EQ(previewLabel()->text(), q(c.preview));
        EXPECT_EQ(window->preview(), gbk(c.preview));
        // A caption is bold exactly when its separator box is not empty.
        EXPECT_EQ(parameterCaption()->font().bold(), *c.parameterSeparator != 0);
        EXPECT_EQ(chineseEnglishCaption()->font().bold(), *c.chineseEnglishSeparator != 0);

        clickOk();
        EXPECT_EQ(storedFile(), listFile(c.kind, c.listAfter));
        EXPECT_EQ(commits, 1);
        EXPECT_TRUE(closedByCommit());
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

struct PasteCase {
    const char* name;
    const char* kind;
    const char8_t* clipboard;
    const char8_t* input; // the input box afterwards, line breaks as CR LF
    bool ticked;
    const char8_t* preview;
    // With an empty database nothing precedes the committed list in the file.
    const char8_t* stored; // the list in a new, empty database
};

// Pasting turns tabs into spaces and sets the Chinese-English separator to a space, so "1girl\t女孩"
// previews as "1girl，女孩" and "long hair" splits into "long，hair". Clipboard text with a line break
// ticks split-by-lines, which then separates entries; a last line break leaves an empty final
// entry, and an empty clipboard still stores one ；.
const PasteCase kPasteCases[] = {
    {"table rows with CR LF", kTagEntry, u8"1girl\t女孩\r\nsolo\t单人", u8"1girl 女孩\r\nsolo 单人",
     true, u8"1girl，女孩；solo，单人", u8"1girl，女孩；solo，单人；"},
    {"table rows with bare LF and a last line break", kTagEntry, u8"1girl\t女孩\nsolo\t单人\n",
     u8"1girl 女孩\r\nsolo 单人\r\n", true, u8"1girl，女孩；solo，单人；",
     u8"1girl，女孩；solo，单人；；"},
    {"table rows with CR LF and a last line break", kTagEntry, u8"1girl\t女孩\r\nsolo\t单人\r\n",
     u8"1girl 女孩\r\nsolo 单人\r\n", true, u8"1girl，女孩；solo，单人；",
     u8"1girl，女孩；solo，单人；；"},
    {"spaces split tags on one line", kTagEntry, u8"long hair\t长发", u8"long hair 长发", false,
     u8"long，hair，长发", u8"long，hair，长发；"},
    {"spaces split category names too", kCategoryEntry, u8"long hair\r\n长发",
     u8"long hair\r\n长发", true, u8"long，hair；长发", u8"long，hair；长发；"},
    {"empty clipboard", kCategoryEntry, u8"", u8"", false, u8"", u8"；"},
};

TEST_F(BatchEntryTest, PasteRewritesClipboardText) {
    for (const PasteCase& c : kPasteCases) {
        SCOPED_TRACE(c.name);
        // An empty file, so the stored result shows only what the commit itself writes.
        writeDatabase({}); // a new database holds no bytes
        open(c.kind);
        QGuiApplication::clipboard()->setText(q(c.clipboard));
        clickPaste();

        EXPECT_EQ(window->input(), gbk(c.input));
        EXPECT_EQ(splitByLines()->isChecked(), c.ticked);
        EXPECT_EQ(chineseEnglishBox()->text(), QStringLiteral(" "));
        EXPECT_TRUE(chineseEnglishCaption()->font().bold());
        EXPECT_EQ(previewLabel()->text(), q(c.preview));

        clickOk();
        // Built here rather than with listFile because the tag commit writes [tag集] for 人物 without
        // any [其他] section existing.
        const std::string expected = c.kind == std::string_view(kCategoryEntry)
                                         ? gbk(u8"[其他]\r\n所有分类=") + gbk(c.stored) + "\r\n"
                                         : gbk(u8"[tag集]\r\n人物=") + gbk(c.stored) + "\r\n";
        EXPECT_EQ(storedFile(), expected);
    }
}

// The "," typed before pasting stays in effect on the replaced input "a b,c d": it splits entries,
// while the pasted space separator joins the parts inside each.
TEST_F(BatchEntryTest, PasteReplacesTheInputAndKeepsTheParameterSeparator) {
    writeDatabase(tagFile(u8"x；"));
    open(kTagEntry);
    typeText(inputBox(), QStringLiteral("old"));
    typeText(parameterBox(), QStringLiteral(","));
    QGuiApplication::clipboard()->setText(q(u8"a\tb,c\td"));
    clickPaste();

    EXPECT_EQ(window->input(), "a b,c d");
    EXPECT_EQ(previewLabel()->text(), q(u8"a，b；c，d"));
    EXPECT_TRUE(parameterCaption()->font().bold());
}

// Unticking leaves the CR LF pairs in the preview, yet OK stores them as ；, and the trailing break
// yields the final empty entry in "x；a，甲；b，乙；；".
TEST_F(BatchEntryTest, LineBreaksLeftByUntickingAreStoredAsSeparators) {
    writeDatabase(tagFile(u8"x；"));
    open(kTagEntry);
    typeText(inputBox(), q(u8"a:甲\nb:乙\n"));
    typeText(chineseEnglishBox(), QStringLiteral(":"));
    ASSERT_TRUE(splitByLines()->isChecked());

    QTest::mouseClick(splitByLines(), Qt::LeftButton);
    EXPECT_FALSE(splitByLines()->isChecked());
    EXPECT_EQ(previewLabel()->text(), q(u8"a，甲\r\nb，乙\r\n"));

    // Typing goes on without ticking the box again only while no CR LF is
    // added; the program never unticks it.
    typeText(parameterBox(), QStringLiteral(","));
    EXPECT_FALSE(splitByLines()->isChecked());
    EXPECT_EQ(previewLabel()->text(), q(u8"a，甲\r\nb，乙\r\n"));

    clickOk();
    EXPECT_EQ(storedFile(), tagFile(u8"x；a，甲；b，乙；；"));
}

// Ticking by hand restores the split preview; pasting text identical to the current input also
// ticks the box again.
TEST_F(BatchEntryTest, UntickedBoxIsTickedAgainByHandOrBySettingTheInput) {
    open(kCategoryEntry);
    typeText(inputBox(), q(u8"人物\n服装"));
    QTest::mouseClick(splitByLines(), Qt::LeftButton);
    QTest::mouseClick(splitByLines(), Qt::LeftButton);
    EXPECT_TRUE(splitByLines()->isChecked());
    EXPECT_EQ(previewLabel()->text(), q(u8"人物；服装"));

    // Pasting the very same text still runs the input's change handling.
    QTest::mouseClick(splitByLines(), Qt::LeftButton);
    QGuiApplication::clipboard()->setText(q(u8"人物\r\n服装"));
    clickPaste();
    EXPECT_TRUE(splitByLines()->isChecked());
    EXPECT_EQ(previewLabel()->text(), q(u8"人物；服装"));
}

// One backspace turns ",;" into ",", which is still non-empty, so the caption stays bold until the
// second backspace empties the box.
TEST_F(BatchEntryTest, SeparatorCaptionsAreBoldWhileTheirBoxHoldsText) {
    open(kTagEntry);
    typeText(parameterBox(), QStringLiteral(",;"));
    typeText(chineseEnglishBox(), QStringLiteral(":"));
    EXPECT_TRUE(parameterCaption()->font().bold());
    EXPECT_TRUE(chineseEnglishCaption()->font().bold());

    QTest::keyClick(parameterBox(), Qt::Key_Backspace);
    EXPECT_TRUE(parameterCaption()->font().bold());
    QTest::keyClick(parameterBox(), Qt::Key_Backspace);
    QTest::keyClick(chineseEnglishBox(), Qt::Key_Backspace);
    EXPECT_FALSE(parameterCaption()->font().bold());
    EXPECT_FALSE(chineseEnglishCaption()->font().bold());
}

// Return in a separator box must not trigger the dialog's OK: the window stays open, nothing is
// committed and the input is unchanged.
TEST_F(BatchEntryTest, EnterInASeparatorBoxPressesNoButton) {
    open(kCategoryEntry);
    typeText(inputBox(), q(u8"人物"));
    QTest::keyClick(parameterBox(), Qt::Key_Return);
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(window->input(), gbk(u8"人物"));
}

// Only OK on the "是否清空？" question clears the input and preview; either answer keeps the box ticked
// and the window open.
TEST_F(BatchEntryTest, DoubleClickAsksBeforeClearing) {
    struct Case {
        int answer;
        bool cleared;
    };
    for (const Case c : {Case{kAnswerOk, true}, Case{kAnswerCancel, false}}) {
        SCOPED_TRACE(c.answer);
        dialogs.messages.clear();
        open(kCategoryEntry);
        typeText(inputBox(), q(u8"人物\n服装"));
        ASSERT_TRUE(splitByLines()->isChecked());

        dialogs.answer(c.answer);
        doubleClickInput();

        ASSERT_EQ(dialogs.messages.size(), 1U);
        EXPECT_EQ(dialogs.messages[0].text, gbk(u8"是否清空？"));
        EXPECT_EQ(dialogs.messages[0].style, MessageStyle::OkCancel);
        EXPECT_EQ(window->input(), c.cleared ? "" : gbk(u8"人物\r\n服装"));
        EXPECT_EQ(previewLabel()->text(), c.cleared ? QString() : q(u8"人物；服装"));
        EXPECT_TRUE(splitByLines()->isChecked());
        EXPECT_TRUE(stillOpen());
    }
}

// Both Escape and close() end the dialog without a commit; the second open() replaces the first
// window, and the file keeps its bytes.
TEST_F(BatchEntryTest, ClosingWithoutOkStoresNothing) {
    const std::string before = categoryFile(u8"动物；");
    writeDatabase(before);

    open(kCategoryEntry);
    typeText(inputBox(), q(u8"人物\n服装"));
    QTest::keyClick(inputBox(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);

    open(kCategoryEntry);
    typeText(inputBox(), q(u8"人物"));
    window->close();
    EXPECT_FALSE(window->isVisible());

    EXPECT_EQ(storedFile(), before);
    EXPECT_EQ(commits, 0);
}

// The window is hidden first because exec() shows it itself; the zero-delay timer fires inside
// exec()'s event loop, where clicking OK ends the modal run with Accepted.
TEST_F(BatchEntryTest, RunsModallyUntilCommitted) {
    writeDatabase(categoryFile(u8"动物；"));
    open(kCategoryEntry);
    window->hide();
    QTimer::singleShot(0, window.get(), [this] {
        typeText(inputBox(), q(u8"人物\n服装"));
        clickOk();
    });
    EXPECT_EQ(window->exec(), QDialog::Accepted);
    EXPECT_EQ(storedFile(), categoryFile(u8"动物；人物；服装；"));
    EXPECT_EQ(commits, 1);
}

// A tag commit with such a category shows 请先添加并选择分类！, writes nothing and leaves the window open
// with the input untouched.
TEST_F(BatchEntryTest, TagsNeedASelectedCategory) {
    const std::string before = categoryFile(u8"");
    // Blanks and control bytes alone name no key: a read skips them all.
    for (const char8_t* category : {u8"", u8"  ", u8"\x01", u8"\x0B\t"}) {
        SCOPED_TRACE(reinterpret_cast<const char*>(category));
        writeDatabase(before);
        dialogs.messages.clear();
        open(kTagEntry, gbk(category));
        typeText(inputBox(), QStringLiteral("a:b"));
        typeText(chineseEnglishBox(), QStringLiteral(":"));
        clickOk();

        ASSERT_EQ(dialogs.messages.size(), 1U);
        EXPECT_EQ(dialogs.messages[0].text, gbk(u8"请先添加并选择分类！"));
        EXPECT_EQ(storedFile(), before);
        EXPECT_EQ(commits, 0);
        EXPECT_TRUE(stillOpen());
        EXPECT_EQ(window->input(), "a:b");
    }
}

// A category pasted with a leading control byte (Word's manual line break is
// a vertical tab) shows the tags of the name after it; its commits go there
// too, so a second commit keeps the first one's tags.
TEST_F(BatchEntryTest, ACategoryIsWrittenWhereItIsRead) {
    // Written as two literals because "\x0Bb" would be read as one hex escape that swallows the b.
    const std::string category = "\x0B"
                                 "b";
    writeDatabase(gbk(u8"[其他]\r\n所有分类=") + category + gbk(u8"；\r\n[tag集]\r\nb=old；\r\n"));
    // The window is reopened for each commit; the second commit must read the list the first one
    // wrote under key b and append to it.
    for (const char* entry : {"first", "second"}) {
        open(kTagEntry, category);
        typeText(inputBox(), QString::fromLatin1(entry));
        clickOk();
        ASSERT_TRUE(closedByCommit()) << entry;
    }
    EXPECT_EQ(TagDatabase(folder.path(), gbk(u8"动物.ini")).readTags(category),
              (TextArray{"old", "first", "second"}));
    EXPECT_EQ(storedFile(), gbk(u8"[其他]\r\n所有分类=") + category +
                                gbk(u8"；\r\n[tag集]\r\nb=old；first；second；\r\n"));
}

TEST_F(BatchEntryTest, ACategoryEndingInACutCharacterIsRefused) {
    const std::string before = categoryFile(u8"");
    writeDatabase(before);
    // The category is gbk(人) with one more byte appended; the refusal message must contain those
    // exact bytes.
    const std::string category = gbk(u8"人") + "\xB0";
    open(kTagEntry, category);
    typeText(inputBox(), QStringLiteral("a"));
    clickOk();
    ASSERT_EQ(dialogs.messages.size(), 1U);
    EXPECT_NE(dialogs.messages[0].text.find(category), std::string::npos);
    EXPECT_EQ(storedFile(), before);
    EXPECT_TRUE(stillOpen());
}

// Names the profile format cannot hold as keys: category names key their tag
// lists, tag items key their remarks.
struct KeyCase {
    const char* name;
    const char* kind;
    const char8_t* category;
    const char8_t* input; // typed, one entry per line; ":" joins tag parts
    // Refused names as the message shows them, after separators are converted, so "a=b:甲" appears
    // as "a=b，甲".
    std::vector<const char8_t*> refused;
};

// Per these cases, names holding "=" or starting with "[", ";" or a blank are refused, while "[",
// "]" and ";" later in a name are accepted.
const KeyCase kKeyCases[] = {
    {"category names",
     kCategoryEntry,
     u8"人物",
     u8"人物\n[x]\n;注释\n a=b\n\t[y",
     {u8"[x]", u8";注释", u8" a=b", u8"\t[y"}},
    {"tag items", kTagEntry, u8"人物", u8"a=b:甲\nc:丙\n甲:x=1", {u8"a=b，甲", u8"甲，x=1"}},
    {"the selected category", kTagEntry, u8"[人物", u8"a:甲", {u8"[人物"}},
    {"brackets and semicolons inside", kCategoryEntry, u8"人物", u8"a[1]\nb;c\nd]", {}},
};

// One refused name blocks the whole commit: valid entries such as 人物 or c:丙 are not stored either.
TEST_F(BatchEntryTest, NamesThatCannotBeKeysAreRefusedAndKept) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        const std::string before = listFile(c.kind, u8"");
        writeDatabase(before);
        dialogs.messages.clear();
        commits = 0;
        open(c.kind, gbk(c.category));
        typeText(inputBox(), q(c.input));
        // Only tag entry has the Chinese-English box; ":" is what joins the parts in these inputs.
        if (c.kind == std::string_view(kTagEntry)) {
            typeText(chineseEnglishBox(), QStringLiteral(":"));
        }
        // Captured before OK to show that a refusal leaves the input box exactly as typed.
        const Text input = window->input();
        clickOk();

        if (c.refused.empty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_TRUE(closedByCommit());
            EXPECT_NE(storedFile(), before);
            continue;
        }
        ASSERT_EQ(dialogs.messages.size(), 1U);
        EXPECT_EQ(dialogs.messages[0].style, MessageStyle::Ok);
        for (const char8_t* name : c.refused) {
            EXPECT_NE(dialogs.messages[0].text.find(gbk(name)), std::string::npos)
                << reinterpret_cast<const char*>(name);
        }
        EXPECT_EQ(storedFile(), before);
        EXPECT_EQ(commits, 0);
        EXPECT_TRUE(stillOpen());
        EXPECT_EQ(window->input(), input);
    }
}

// An empty database name or a folder at the database path makes the write fail without any
// message, yet the callback still runs once and the dialog closes as committed.
TEST_F(BatchEntryTest, FailedWriteStillRefreshesAndCloses) {
    struct Case {
        const char* name;
        const char8_t* database;
    };
    for (const Case c : {Case{"no database selected", u8""},
                         Case{"a folder in the database's place", u8"文件夹.ini"}}) {
        SCOPED_TRACE(c.name);
        test::makeFolder(folder.file(gbk(u8"文件夹.ini")));
        commits = 0;
        open(kCategoryEntry, {}, gbk(c.database));
        typeText(inputBox(), q(u8"人物"));
        clickOk();
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(commits, 1);
        EXPECT_TRUE(closedByCommit());
    }
}

// The preview label stays empty and the box unticked until the first edit; category entry hides
// the Chinese-English caption and box.
TEST_F(BatchEntryTest, TitleAndControlsFollowTheEntryKind) {
    struct Case {
        const char* kind;
        const char8_t* title;
        const char8_t* previewCaption;
        bool tagControls;
    };
    const Case cases[] = {
        {kCategoryEntry, u8"新建分类", u8"预览(参数间；隔开即正常)", false},
        {kTagEntry, u8"新建tag", u8"预览(参数间；隔开,中英间，隔开即正常)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        open(c.kind);
        EXPECT_EQ(window->windowTitle(), q(c.title));
        EXPECT_EQ(control<QLabel>(u8"标签3")->text(), q(c.previewCaption));
        EXPECT_EQ(chineseEnglishCaption()->isVisible(), c.tagControls);
        EXPECT_EQ(chineseEnglishBox()->isVisible(), c.tagControls);
        // The preview waits for the first change.
        EXPECT_EQ(previewLabel()->text(), QString());
        EXPECT_FALSE(splitByLines()->isChecked());
    }
}

// Equal minimum and maximum sizes fix the window at 936 by 464, and it offers a minimize button
// but no maximize button.
TEST_F(BatchEntryTest, FixedLayout) {
    for (const std::string_view kind : {kTagEntry, kCategoryEntry}) {
        SCOPED_TRACE(kind);
        const bool tags = kind == kTagEntry;
        open(kind);
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_EQ(window->size(), QSize(936, 464));
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

        struct Control {
            const char8_t* name;
            QRect geometry;
            const char8_t* caption; // nullptr for the text boxes
            bool visible;
        };
        // Category entry differs only in the preview caption and hides the
        // Chinese-English separator, whose caption stays.
        const Control controls[] = {
            {u8"标签2", {0, 0, 280, 24}, u8"输入内容(请用右侧按钮粘贴，勿在末尾添加分割符)", true},
            {u8"按钮2", {616, 0, 72, 24}, u8"粘贴", true},
            {u8"编辑框1", {0, 24, 688, 408}, nullptr, true},
            {u8"标签3",
             {688, 0, 240, 24},
             tags ? u8"预览(参数间；隔开,中英间，隔开即正常)" : u8"预览(参数间；隔开即正常)",
             true},
            {u8"标签4", {688, 24, 248, 440}, u8"", true},
            {u8"标签1", {0, 432, 64, 32}, u8"参数分割符", true},
            {u8"编辑框2", {64, 432, 96, 32}, nullptr, true},
            {u8"选择框1", {160, 432, 72, 32}, u8"以行分割", true},
            {u8"标签5", {456, 432, 64, 32}, u8"中英分割符", tags},
            {u8"编辑框3", {520, 432, 88, 32}, nullptr, tags},
            {u8"按钮1", {608, 432, 80, 32}, u8"确定", true},
            {u8"标签6", {448, 8, 32, 16}, u8"\n", false},
            {u8"标签7", {496, 0, 80, 24}, u8"\t", false},
        };
        // A null caption marks a text box, whose text is not checked; labels must also use plain
        // text so their captions are shown as given.
        for (const Control& c : controls) {
            SCOPED_TRACE(reinterpret_cast<const char*>(c.name));
            auto* widget = control<QWidget>(c.name);
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->geometry(), c.geometry);
            EXPECT_EQ(widget->isVisible(), c.visible);
            if (c.caption == nullptr) {
                continue;
            }
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                EXPECT_EQ(label->text(), q(c.caption));
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                EXPECT_EQ(button->text(), q(c.caption));
            }
        }
    }
}

} // namespace
} // namespace dedidore
