// The main window lists databases and reference pictures whose names hold
// every byte and character the program can carry, and opens each of them.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <map>
#include <set>

#include "main/main_window_fixture.h"
#include "name_bytes.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/qt_text.h"

namespace dedidore::test {
namespace {

// Every ASCII-byte name, then all GBK characters grouped into names, then the characters beyond
// GBK.
std::vector<std::string> everyName() {
    std::vector<std::string> names = asciiByteNames();
    for (auto group : {gbkCharacterNames(true), beyondGbkNames()}) {
        names.insert(names.end(), group.begin(), group.end());
    }
    return names;
}

// Compared as multisets, so the order in which the window lists names does not matter, while a
// name listed twice still counts as a mismatch.
std::multiset<QString> asSet(const QStringList& list) {
    return std::multiset<QString>(list.begin(), list.end());
}

TEST_F(MainWindowTest, DatabasesAndPicturesOfEveryNameAreListedAndOpened) {
    const std::string pictures = pathOf(u8"参考图");
    makeFolder(pictures);
    std::multiset<QString> databaseNames;
    std::multiset<QString> pictureNames;
    // Each database gets its own counter value as its only category. The category list shown after
    // a pick then tells which file was really opened.
    std::map<QString, QString> categoryOf; // each database's one category: its number
    int number = 0;
    for (const std::string& name : everyName()) {
        const std::string category = std::to_string(number++);
        // Each picture holds its own name as its content, so the bytes the picture box reads show
        // which file it opened.
        putFile(dir.file(name + ".ini"), gbk(u8"[其他]\r\n所有分类=") + category + "\r\n");
        putFile(pictures + "/" + name + ".png", name);
        databaseNames.insert(toQt(name + ".ini"));
        pictureNames.insert(toQt(name + ".png"));
        categoryOf[toQt(name + ".ini")] = QString::fromStdString(category);
    }
    start();

    auto* databases = control<QComboBox>("组合框1");
    QStringList listed;
    for (int i = 0; i < databases->count(); ++i) {
        listed.append(databases->itemText(i));
    }
    EXPECT_EQ(asSet(listed), databaseNames);
    // Each database opens under its listed name.
    databases->setFocus();
    // Home selects the first database and each Down selects the next. After each step, the
    // category list must hold exactly that database's number, so a name that opens the wrong file,
    // or none, fails at its row.
    QTest::keyClick(databases, Qt::Key_Home);
    for (int i = 0; i < databases->count(); ++i) {
        ASSERT_EQ(entries("列表框1"), QStringList({categoryOf[databases->currentText()]})) << i;
        QTest::keyClick(databases, Qt::Key_Down);
    }

    // A click into the empty tag set lists every picture; each is read whole.
    QTest::mouseClick(control<QPlainTextEdit>("编辑框1")->viewport(), Qt::LeftButton);
    ASSERT_EQ(asSet(entries("列表框3")), pictureNames);
    auto* images = list("列表框3");
    auto* picture = window->findChild<PictureBox*>(QStringLiteral("图片框1"));
    ASSERT_NE(picture, nullptr);
    images->setFocus();
    // Each step compares the picture box's content with the listed name minus ".png". This holds
    // only if the file was found and read in full by its listed name.
    for (int row = 0; row < images->count(); ++row) {
        const QString name = images->entry(images->currentRow());
        ASSERT_EQ(toQt(picture->picture()), name.chopped(4)) << row;
        QTest::keyClick(images, Qt::Key_Down);
    }
}

// Names and remarks whose bytes have no exact way through the display: code
// page 936's euro sign 0x80, 0xFF, UTF-8 text in a GBK file, and a cut
// character at the end of a name. The procedures use the bytes that were
// read, never a conversion of what the lists show.
class NameBytesTest : public MainWindowTest {
protected:
    // The literal is split so the hex escape ends at 0x80: written as "\x80c", the "c" would be
    // read as part of the escape.
    const std::string category = "c\x80"
                                 "c";
    const std::string euroTag = "a\x80"
                                "a" +
                                gbk(u8"，甲");
    const std::string ffTag = "b\xFF"
                              "b" +
                              gbk(u8"，乙");
    const std::string utf8Tag = "x\xE4\xBD\xA0"
                                "1" +
                                gbk(u8"，你"); // UTF-8 你 then 1
    // Ends in 0xB0 with no trail byte after it. This tag has no remark, so picking it must show an
    // empty remark.
    const std::string cutTag = "z" + gbk(u8"，甲") + "\xB0";

    // Writes one database holding a single category with the four tags. The euro, 0xFF and UTF-8
    // tags each get a remark with the same kind of byte, and then the window starts on it.
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        putFile(pathOf(u8"库.ini"), gbk(u8"[其他]\r\n所有分类=") + category +
                                        gbk(u8"；\r\n[tag集]\r\n") + category + "=" + euroTag +
                                        gbk(u8"；") + ffTag + gbk(u8"；") + utf8Tag + gbk(u8"；") +
                                        cutTag + gbk(u8"\r\n[备注]\r\n") + euroTag +
                                        "=r\x80"
                                        "r\r\n" +
                                        ffTag +
                                        "=r\xFF"
                                        "r\r\n" +
                                        utf8Tag +
                                        "=u\xE4\xBD\xA0"
                                        "1\r\n");
        start();
    }
    std::string database() const { return bytesOf(u8"库.ini"); }
    // Matches a row by its stored bytes, not by its displayed text. On a miss it records a failure
    // and returns -1, so the test goes on.
    int rowOf(const std::string& item) {
        ListBox* tags = list("列表框2");
        for (int row = 0; row < tags->count(); ++row) {
            if (tags->entryText(row) == item) {
                return row;
            }
        }
        ADD_FAILURE() << "not listed";
        return -1;
    }
};

// The euro byte shows as U+20AC and 0xFF as the replacement character U+FFFD. The UTF-8 bytes show
// as whatever toQt makes of them, and the cut tag shows nothing. After each pick the file must be
// byte-for-byte as before.
TEST_F(NameBytesTest, PickingReadsEachRemarkUnderItsOwnKeyAndWritesNothingNew) {
    ASSERT_EQ(list("列表框2")->count(), 4) << "the category's tags load under its own key";
    const std::string before = database();
    for (const auto& [item, shown] :
         std::vector<std::pair<std::string, QString>>{{euroTag, QStringLiteral("r\u20ACr")},
                                                      {ffTag, QStringLiteral("r\uFFFDr")},
                                                      {utf8Tag, toQt("u\xE4\xBD\xA0"
                                                                     "1")},
                                                      {cutTag, QString()}}) {
        clickEntry("列表框2", rowOf(item));
        EXPECT_EQ(window->selectedTag(), item);
        EXPECT_EQ(control<QLineEdit>("编辑框3")->text(), shown);
        EXPECT_EQ(database(), before) << "a remark read is written back as the same bytes";
    }
}

TEST_F(NameBytesTest, AnEditedRemarkIsStoredUnderTheTagItBelongsTo) {
    clickEntry("列表框2", rowOf(euroTag));
    auto* remark = control<QLineEdit>("编辑框3");
    remark->setFocus();
    remark->end(false);
    QTest::keyClicks(remark, "!");
    // The edited text is the user's: its euro sign is written as GB18030 writes it.
    EXPECT_NE(database().find(euroTag + "=r\xA2\xE3r!\r\n"), std::string::npos);
    EXPECT_NE(database().find(ffTag + "=r\xFF"
                                      "r\r\n"),
              std::string::npos);
}

// With OK answered, the delete must remove the 0xFF tag's entry. The other three must stay in
// their order, joined by separators, and the list must shrink to three rows.
TEST_F(NameBytesTest, DeleteRemovesTheEntryByItsStoredBytes) {
    clickEntry("列表框2", rowOf(ffTag));
    dialogs.answer(kAnswerOk);
    clickButton("按钮14");
    EXPECT_EQ(database().find(ffTag + gbk(u8"；")), std::string::npos);
    EXPECT_NE(database().find(category + "=" + euroTag + gbk(u8"；") + utf8Tag + gbk(u8"；") +
                              cutTag + "\r\n"),
              std::string::npos);
    EXPECT_EQ(list("列表框2")->count(), 3);
}

// A double-click adds the part of the tag before "，" and a comma. Adding the same tag again wraps
// it in parentheses. The euro tag's 0x80 goes in as the stored byte.
TEST_F(NameBytesTest, ComposingUsesTheStoredBytes) {
    const std::string english = "x\xE4\xBD\xA0"
                                "1";
    doubleClickEntry("列表框2", rowOf(utf8Tag));
    EXPECT_EQ(window->tagSet(), english + ",");
    doubleClickEntry("列表框2", rowOf(utf8Tag));
    EXPECT_EQ(window->tagSet(), "(" + english + "),") << "found again, so emphasised";
    doubleClickEntry("列表框2", rowOf(euroTag));
    EXPECT_EQ(window->tagSet(), "(" + english +
                                    "),a\x80"
                                    "a,");
}

} // namespace
} // namespace dedidore::test
