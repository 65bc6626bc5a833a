/*
 * Drives NewDatabaseWindow against a real folder on disk and checks which files exist afterwards.
 * A name can be confirmed three ways: the OK button, Return, or keypad Enter. Each test calls
 * open(), which makes a fresh numbered program folder holding one existing database, builds a
 * LibraryEditor on it and a window that shares the scripted dialogs, and counts refresh callbacks
 * while snapshotting the folder at each one. Accepted names must leave one new empty file, one
 * refresh, no message, and a hidden, accepted window. Refused names must leave one OK-style
 * message, both folders unchanged, and the window open with its text kept.
 */
#include "ui/entry/new_database_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "store/library_edits.h"
#include "support/gbk_literal.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "support/typing.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::pathExists;
using test::putFile;
using test::typeText;

// The cast is needed because a char8_t pointer does not convert to const char* by itself.
QString q(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// Gives the same bytes as a std::string, so expected names can be compared with what files()
// returns.
std::string utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Every case in the tables below runs once for each entry of kPresses.
enum class Press { Button, Return, KeypadEnter };
constexpr Press kPresses[] = {Press::Button, Press::Return, Press::KeypadEnter};

class NewDatabaseTest : public ::testing::Test {
protected:
    // Each window gets a program folder of its own inside the temporary one,
    // so a name that climbs out of it would be seen.
    void open() {
        // The counter names the folders run1, run2 and so on, so repeated calls within one test
        // never reuse a folder that an earlier case filled.
        ++openings;
        programFolder = folder.file("run" + std::to_string(openings));
        test::makeFolder(programFolder);
        // The existing database: the refused case 动物 collides with it, and every accepted case
        // must leave it beside the new file.
        putFile(programFolder + "/" + gbk(u8"动物.ini"), "x");
        // Counts from the previous opening are dropped, so each case starts from zero messages and
        // zero refreshes.
        dialogs.messages.clear();
        refreshes = 0;
        // The program's one writer, as the main window hands it over.
        window.reset();
        // The old window is dropped first, so it never outlives the editor it was built on.
        editor = std::make_unique<LibraryEditor>(programFolder);
        // The callback records what the folder held when the refresh ran, so a test can tell
        // whether the file existed before the list was refreshed.
        window = std::make_unique<NewDatabaseWindow>(*editor, dialogs, [this] {
            ++refreshes;
            filesAtRefresh = files(programFolder);
        });
        // Shown non-modally so clicks and keys can be sent straight to it; RunsModallyUntilCreated
        // hides it again before exec().
        window->show();
    }

    // Both lookups go by object name and return null if no child has that name.
    QLineEdit* nameBox() const { return window->findChild<QLineEdit*>(q(u8"编辑框1")); }
    QPushButton* okButton() const { return window->findChild<QPushButton*>(q(u8"按钮1")); }

    void createBy(Press press) const {
        switch (press) {
        case Press::Button:
            QTest::mouseClick(okButton(), Qt::LeftButton);
            break;
        case Press::Return:
            QTest::keyClick(nameBox(), Qt::Key_Return);
            break;
        case Press::KeypadEnter:
            // Keypad Enter arrives as Key_Enter with KeypadModifier, a different event from
            // Return, so both key paths into creation are exercised.
            QTest::keyClick(nameBox(), Qt::Key_Enter, Qt::KeypadModifier);
            break;
        }
    }

    // The entries of a folder, names in UTF-8, sorted.
    static std::vector<std::string> files(const std::string& gbkFolder) {
        std::vector<std::string> names;
        // The path is built with gbk() like the program's own paths; nativePath converts it before
        // std::filesystem opens it.
        for (const auto& entry : std::filesystem::directory_iterator(test::nativePath(gbkFolder))) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no set order, so the names are sorted before any comparison.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Sorts an expected list the same way files() sorts, so the two can be compared with ==.
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder folder;
    test::ScriptedDialogs dialogs;
    // Unlike refreshes, this is never reset, which keeps folder names unique across a test.
    int openings = 0;
    std::string programFolder;
    int refreshes = 0;
    // Folder contents seen inside the refresh callback; empty until the first refresh.
    std::vector<std::string> filesAtRefresh;
    // Members are destroyed in reverse order: window, then editor, then the rest, with folder
    // last, so the temporary folder outlives both.
    std::unique_ptr<LibraryEditor> editor;
    std::unique_ptr<NewDatabaseWindow> window;
};

// typed is the text entered in the name box, and created is the file expected on disk.
struct CreateCase {
    const char* name;
    const char8_t* typed;
    const char8_t* created;
};

// The created name is always the typed text plus .ini, unchanged. For example, x.ini becomes
// x.ini.ini because an existing suffix is not recognised, and three blanks become "   .ini"
// because blanks are neither trimmed nor refused.
const CreateCase kCreateCases[] = {
    {"Chinese name", u8"新库", u8"新库.ini"},
    {"name ending in .ini", u8"x.ini", u8"x.ini.ini"},
    {"blanks only", u8"   ", u8"   .ini"},
    {"blanks kept", u8" a b ", u8" a b .ini"},
    {"dots inside", u8"a..b", u8"a..b.ini"},
    // The second byte of 乗 in GBK is the byte of "\".
    {"GBK character with a backslash byte", u8"乗库", u8"乗库.ini"},
};

TEST_F(NewDatabaseTest, CreatesAnEmptyDatabaseThenRefreshesAndCloses) {
    // Three presses by six names gives eighteen openings in one test, each in its own folder.
    for (const Press press : kPresses) {
        for (const CreateCase& c : kCreateCases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(static_cast<int>(press));
            open();
            typeText(nameBox(), q(c.typed));
            createBy(press);

            // The existing 动物.ini is part of the expected list, so a case that removed or renamed
            // it would fail.
            const std::vector<std::string> expected = sorted({utf8(u8"动物.ini"), utf8(c.created)});
            EXPECT_EQ(files(programFolder), expected);
            // An empty string here means a zero-length file.
            EXPECT_EQ(fileBytes(programFolder + "/" + gbk(c.created)), "");
            EXPECT_EQ(refreshes, 1);
            // The snapshot taken inside the callback already holds the new file, which shows the
            // file is written before the refresh is called.
            EXPECT_EQ(filesAtRefresh, expected);
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_FALSE(window->isVisible());
            // Checking the result as well as visibility tells accepting apart from merely hiding.
            EXPECT_EQ(window->result(), QDialog::Accepted);
        }
    }
}

// The three refusal texts are compared after gbk(), because the scripted dialogs record GBK bytes.
const char8_t kEmptyName[] = u8"请输入数据库名称！";
const char8_t kExisting[] = u8"已存在相同数据库！";
const char8_t kRefusedName[] =
    u8"数据库名称不能是“.”或“..”，也不能包含以下字符：\\ / : * ? \" < > | 及控制字符！";

struct RefusedCase {
    const char8_t* typed;
    const char8_t* message;
};

// The empty name gets its own message, 动物 matches the existing database, and each of the rest is .
// or .. or contains one of the listed characters.
const RefusedCase kRefusedCases[] = {
    {u8"", kEmptyName},        {u8"动物", kExisting},    {u8"../x", kRefusedName},
    {u8"..", kRefusedName},    {u8".", kRefusedName},    {u8"a/b", kRefusedName},
    {u8"a\\b", kRefusedName},  {u8"*", kRefusedName},    {u8"动?", kRefusedName},
    {u8"a:b", kRefusedName},   {u8"a<b>", kRefusedName}, {u8"a|b", kRefusedName},
    {u8"\"a\"", kRefusedName},
};

TEST_F(NewDatabaseTest, RefusedNamesKeepTheWindowOpen) {
    for (const Press press : kPresses) {
        for (const RefusedCase& c : kRefusedCases) {
            SCOPED_TRACE(utf8(c.typed));
            SCOPED_TRACE(static_cast<int>(press));
            open();
            // Taken after open(), so these include 动物.ini and the earlier run folders in the
            // parent.
            const std::vector<std::string> parentBefore = files(folder.path());
            const std::vector<std::string> before = files(programFolder);
            typeText(nameBox(), q(c.typed));
            createBy(press);

            // ASSERT stops the case before messages[0] is read when no message was shown.
            ASSERT_EQ(dialogs.messages.size(), 1U);
            EXPECT_EQ(dialogs.messages[0].text, gbk(c.message));
            EXPECT_EQ(dialogs.messages[0].style, MessageStyle::Ok);
            EXPECT_EQ(files(programFolder), before);
            EXPECT_EQ(files(folder.path()), parentBefore);
            EXPECT_EQ(refreshes, 0);
            EXPECT_TRUE(window->isVisible());
            // The typed text stays in the box so it can be corrected and confirmed again.
            EXPECT_EQ(nameBox()->text(), q(c.typed));
        }
    }
}

TEST_F(NewDatabaseTest, AFolderOfTheSameNameIsNoDatabase) {
    open();
    // A directory already holds the name that 库 would produce, so the file cannot be created
    // there.
    test::makeFolder(programFolder + "/" + gbk(u8"库.ini"));
    typeText(nameBox(), q(u8"库"));
    createBy(Press::Return);

    // The file cannot be made; that is not reported, and the list is refreshed.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(
        std::filesystem::is_directory(test::nativePath(programFolder + "/" + gbk(u8"库.ini"))));
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(NewDatabaseTest, ClosingWithoutCreateMakesNothing) {
    const std::vector<std::string> untouched{utf8(u8"动物.ini")};
    // Escape and close() are two routes to the same rejected result.
    const std::function<void()> closings[] = {
        [this] { QTest::keyClick(nameBox(), Qt::Key_Escape); },
        [this] { window->close(); },
    };
    for (const auto& close : closings) {
        open();
        typeText(nameBox(), q(u8"新库"));
        close();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_EQ(files(programFolder), untouched);
        EXPECT_EQ(refreshes, 0);
    }
}

TEST_F(NewDatabaseTest, RunsModallyUntilCreated) {
    open();
    window->hide();
    // A zero-delay single shot runs once exec() starts its event loop; with the window as context,
    // the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, window.get(), [this] {
        typeText(nameBox(), q(u8"新库"));
        createBy(Press::Return);
    });
    // exec() returns only when the dialog finishes, so Accepted shows that Return ended the modal
    // loop.
    EXPECT_EQ(window->exec(), QDialog::Accepted);
    EXPECT_TRUE(pathExists(programFolder + "/" + gbk(u8"新库.ini")));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(NewDatabaseTest, FixedLayout) {
    open();
    // Blank, yet not empty: for an empty title Qt would show the program's name.
    EXPECT_FALSE(window->windowTitle().isEmpty());
    EXPECT_TRUE(window->windowTitle().trimmed().isEmpty());
    EXPECT_EQ(window->size(), QSize(368, 48));
    // Equal minimum and maximum sizes make the window impossible to resize.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // 8 + 272 = 280, where the button starts; 280 + 80 + 8 = 368, the window width; 8 + 32 + 8 =
    // 48, its height.
    EXPECT_EQ(nameBox()->geometry(), QRect(8, 8, 272, 32));
    EXPECT_EQ(nameBox()->text(), QString());
    EXPECT_EQ(okButton()->geometry(), QRect(280, 8, 80, 32));
    EXPECT_EQ(okButton()->text(), q(u8"确定"));
    // Shown, a dialog would make its first button the default one.
    EXPECT_FALSE(okButton()->isDefault());
}

} // namespace
} // namespace dedidore
