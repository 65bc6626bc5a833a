// The tag set's 把未收录的tag加入数据库…, chosen from the box's menu as a user
// does; the scripted dialogs answer the list of tags.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include "main/main_window_fixture.h"

// Tests the tag set's menu entry 把未收录的tag加入数据库… in the main window. Before start(), the fixture
// writes 库.ini with two categories and 别的库.ini with one, unless a subclass overrides putLibrary.
// Its helpers fill the box, open the box's menu with a keyboard request, and walk to an entry by
// the start of its text. The scripted dialogs record each question and answer it with the function
// passed to chooseTagsNext. The tests then compare the library bytes, count the backups and read
// the English parts that were asked about. PrintTo prints QString values as quoted text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace dedidore::test {
namespace {

namespace fs = std::filesystem;

// 短发，Short_Hair keeps its English part on the right, so "short hair" counts as known only through
// matching that ignores case and treats "_" as " " on either side.
constexpr std::u8string_view kLibrary = u8"[其他]\r\n"
                                        u8"所有分类=发型；服装；\r\n"
                                        u8"[tag集]\r\n"
                                        u8"发型=long hair，长发；短发，Short_Hair；\r\n"
                                        u8"服装=dress，连衣裙；\r\n";

class UnknownTagsTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        putLibrary();
        start();
    }

    // Virtual so that NowhereToAddTest can start with no library; 别的库.ini holds solo, which makes
    // "(SOLO:1.2)" known through a second database.
    virtual void putLibrary() {
        putText(u8"库.ini", kLibrary);
        putText(u8"别的库.ini", u8"[其他]\r\n所有分类=人物；\r\n[tag集]\r\n人物=solo，单人；\r\n");
    }

    QPlainTextEdit* box() { return control<QPlainTextEdit>("编辑框1"); }

    // Gives null when no popup is open or the popup is not a QMenu; choose() asserts on this.
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // Walks down the open menu with the arrow keys to the entry that starts
    // with start and presses Enter.
    static void choose(QMenu* menu, const QString& start) {
        // A failing ASSERT here returns from this helper only, so the calling test goes on and
        // reports its own mismatches as well.
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 40 && (menu->activeAction() == nullptr ||
                                   !menu->activeAction()->text().startsWith(start));
             ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        ASSERT_NE(menu->activeAction(), nullptr) << start.toStdString();
        ASSERT_TRUE(menu->activeAction()->text().startsWith(start));
        QTest::keyClick(menu, Qt::Key_Return);
    }

    // Puts text in the tag set and chooses the entry from its menu.
    void addUnknownTagsOf(std::u8string_view text) {
        box()->setPlainText(qs(text));
        QContextMenuEvent request(QContextMenuEvent::Keyboard, box()->cursorRect().center(),
                                  box()->viewport()->mapToGlobal(box()->cursorRect().center()));
        QApplication::sendEvent(box()->viewport(), &request);
        choose(openMenu(), qs(u8"把未收录的tag加入数据库…"));
    }

    // 撤销 from the category list's menu.
    void undoFromMenu() {
        ListBox* categories = list("列表框1");
        const QPoint at = categories->viewport()->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at,
                                  categories->viewport()->mapToGlobal(at));
        QApplication::sendEvent(categories->viewport(), &request);
        // The category list's entry is matched by prefix, because its text continues after "撤销：".
        choose(openMenu(), qs(u8"撤销："));
    }

    std::string library() const { return bytesOf(u8"库.ini"); }

    // Counts every entry in 备份/<db> after gbk() conversion, and gives 0 when that folder does not
    // exist yet.
    std::size_t backupsOf(std::u8string_view db) const {
        const fs::path folder = nativePath(pathOf(u8"备份") + "/" + gbk(db));
        if (!fs::is_directory(folder)) {
            return 0;
        }
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    // Reads only the latest question, so a test sees the tags offered by its last menu choice; it
    // is empty if nothing was asked.
    std::vector<std::string> askedEnglish() const {
        std::vector<std::string> english;
        if (!dialogs.unknownTagsQuestions.empty()) {
            for (const UnknownTag& tag : dialogs.unknownTagsQuestions.back().tags) {
                english.push_back(tag.english);
            }
        }
        return english;
    }
};

TEST_F(UnknownTagsTest, TheCheckedTagsAreAddedToTheChosenCategoryAsOneStep) {
    pickEntry("组合框1", 1); // 库.ini
    ASSERT_EQ(control<QComboBox>("组合框1")->currentText(), qs(u8"库.ini"));
    clickEntry("列表框1", 0);
    const std::string before = library();

    dialogs.chooseTagsNext([](const UnknownTagsQuestion& question) {
        UnknownTagsAnswer answer;
        answer.database = question.databases[question.database];
        answer.category = gbk(u8"服装");
        // The answer keeps the first offered tag, cat_ears, with 猫耳 added, and the third, the
        // ganyu tag, unchanged, and sends both to 服装 instead of the offered 发型.
        answer.tags = {{question.tags[0].english, gbk(u8"猫耳")}, question.tags[2]};
        return std::optional(answer);
    });
    // Known: by English part, case aside and "_" as " ", whichever side it is
    // stored on, in any database; repeats and weights do not count.
    addUnknownTagsOf(u8"((long hair)), short hair, (SOLO:1.2), cat_ears, 1girl,\n"
                     u8"(cat ears:1.1), ganyu \\(genshin impact\\), 长发");

    ASSERT_EQ(dialogs.unknownTagsQuestions.size(), 1u);
    const UnknownTagsQuestion& question = dialogs.unknownTagsQuestions.front();
    // The input holds three known tags: long hair, short hair through Short_Hair, and solo from
    // 别的库.ini. (cat ears:1.1) repeats cat_ears, and 长发 matches only a Chinese part, so it is
    // offered. The first spelling written is the one kept.
    EXPECT_EQ(askedEnglish(),
              std::vector<std::string>(
                  {"cat_ears", "1girl", "ganyu \\(genshin impact\\)", gbk(u8"长发")}));
    for (const UnknownTag& tag : question.tags) {
        EXPECT_EQ(tag.chinese, "") << "no dictionary yet";
    }
    EXPECT_EQ(question.databases[question.database], gbk(u8"库.ini"));
    EXPECT_EQ(question.category, gbk(u8"发型"));
    ASSERT_EQ(question.categories.size(), question.databases.size());
    EXPECT_EQ(question.categories[question.database], TextArray({gbk(u8"发型"), gbk(u8"服装")}));
    EXPECT_TRUE(dialogs.messages.empty());

    // A tag that has no Chinese part is stored as its English part alone before the ；.
    EXPECT_NE(library().find(gbk(u8"服装=dress，连衣裙；cat_ears，猫耳；"
                                 u8"ganyu \\(genshin impact\\)；\r\n")),
              std::string::npos)
        << library();
    EXPECT_EQ(backupsOf(u8"库"), 1u);
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"服装"));
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"cat_ears，猫耳"));

    // Now held: asked again, only the rest is offered.
    dialogs.chooseTagsNext([](const UnknownTagsQuestion&) { return std::nullopt; });
    // cat_ears is now stored, so "cat ears" matches it and only 1girl is offered; returning
    // nullopt cancels.
    addUnknownTagsOf(u8"cat ears, 1girl");
    EXPECT_EQ(askedEnglish(), std::vector<std::string>({"1girl"}));

    // A single undo from the category list's menu restores the library byte for byte and removes
    // both added tags, so the addition was one step.
    undoFromMenu();
    EXPECT_EQ(library(), before);
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"dress，连衣裙")}));
}

TEST_F(UnknownTagsTest, CancellingOrAddingNothingWritesNothing) {
    pickEntry("组合框1", 1);
    clickEntry("列表框1", 0);
    const std::string before = library();
    // A cancelled question and an answer with an empty tag list are both recorded as questions,
    // yet neither writes, backs up or shows a message.
    dialogs.chooseTagsNext([](const UnknownTagsQuestion&) { return std::nullopt; });
    addUnknownTagsOf(u8"long hair, cat ears");
    dialogs.chooseTagsNext([](const UnknownTagsQuestion& question) {
        return std::optional(
            UnknownTagsAnswer{question.databases[question.database], gbk(u8"发型"), {}});
    });
    addUnknownTagsOf(u8"long hair, cat ears");
    EXPECT_EQ(dialogs.unknownTagsQuestions.size(), 2u);
    EXPECT_EQ(library(), before);
    EXPECT_EQ(backupsOf(u8"库"), 0u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(UnknownTagsTest, ANameThatCannotBeStoredIsRefusedBeforeAnyWrite) {
    pickEntry("组合框1", 1);
    clickEntry("列表框1", 0);
    const std::string before = library();
    dialogs.chooseTagsNext([](const UnknownTagsQuestion& question) {
        UnknownTagsAnswer answer{question.databases[question.database], gbk(u8"发型"),
                                 question.tags};
        // The ； inside the Chinese name is the library's item separator, which is why the answer
        // is refused with NameHasSeparator and no backup is made.
        answer.tags.back().chinese = gbk(u8"猫；耳");
        return std::optional(answer);
    });
    addUnknownTagsOf(u8"1girl, cat ears");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.front().text,
              editMessage(EditOutcome::NameHasSeparator, NameKind::Tag));
    EXPECT_EQ(library(), before);
    EXPECT_EQ(backupsOf(u8"库"), 0u);
}

TEST_F(UnknownTagsTest, NothingMissingOrNowhereToAddIsSaid) {
    // In the first text every tag is known, including Long_Hair by case and underscore; the second
    // contains only separators, so neither text asks a question.
    addUnknownTagsOf(u8"Long_Hair, (solo:1.2), short hair,");
    addUnknownTagsOf(u8" , \n");
    EXPECT_TRUE(dialogs.unknownTagsQuestions.empty());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, gbk(u8"tag集中的tag都已收录。"));
    EXPECT_EQ(dialogs.messages[1].text, gbk(u8"tag集中没有tag。"));
}

class NowhereToAddTest : public UnknownTagsTest {
protected:
    // Writes no library, so the window starts with no database at all.
    void putLibrary() override {}
};

TEST_F(NowhereToAddTest, WithoutADatabaseOrACategoryTheUserIsToldWhatToMakeFirst) {
    addUnknownTagsOf(u8"cat ears");
    // A library whose category list is empty shows up only after 按钮11 reloads, and it brings the
    // second message.
    putText(u8"空的库.ini", u8"[其他]\r\n所有分类=\r\n");
    clickButton("按钮11"); // 刷新
    addUnknownTagsOf(u8"cat ears");
    EXPECT_TRUE(dialogs.unknownTagsQuestions.empty());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, gbk(u8"还没有数据库，请先新建数据库，再加入tag。"));
    EXPECT_EQ(dialogs.messages[1].text, gbk(u8"数据库中还没有分类，请先添加分类，再加入tag。"));
}

} // namespace
} // namespace dedidore::test
