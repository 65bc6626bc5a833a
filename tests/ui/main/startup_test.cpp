// Start-up, the window itself and shutdown.
#include <QApplication>
#include <QGroupBox>
#include <QTest>

#include "main/main_window_fixture.h"
#include "ui/widgets/screen.h"

namespace dedidore::test {
namespace {

const std::string kCredits = gbk(u8"By：Raderurir\r\n    ——Rodavir");

// A first start happens in an empty folder with no 参考图 folder. It must show the credits exactly
// once as an OK message while the window is still hidden, and it must leave the folder behind.
TEST_F(MainWindowTest, FirstRunCreatesTheReferenceFolderAndShowsCreditsBeforeTheWindow) {
    // Starts true, so the check below passes only if the callback ran and saw a hidden window.
    bool windowVisibleDuringCredits = true;
    dialogs.onMessage = [&](const ScriptedDialogs::Message&) {
        windowVisibleDuringCredits = window->isVisible();
    };
    start();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kCredits);
    EXPECT_EQ(dialogs.messages[0].style, MessageStyle::Ok);
    EXPECT_FALSE(windowVisibleDuringCredits);
    EXPECT_TRUE(pathExists(pathOf(u8"参考图")));

    // The next start finds the folder and greets nobody.
    window.reset();
    dialogs.messages.clear();
    start();
    EXPECT_TRUE(dialogs.messages.empty());
}

// A plain file takes the folder's name, so the folder check fails at every start. The credits
// appear each time, and the file's bytes stay as written: it is neither replaced nor turned into a
// folder.
TEST_F(MainWindowTest, AFileNamedLikeTheReferenceFolderShowsCreditsAtEveryStart) {
    putText(u8"参考图", u8"not a folder");
    for (int run = 0; run < 2; ++run) {
        dialogs.messages.clear();
        start();
        EXPECT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(bytesOf(u8"参考图"), "not a folder");
        window.reset();
    }
}

// Each case writes 存档.ini only when its settings are non-empty, and nothing deletes the file
// between cases. "no settings file" must therefore stay first, and each later case overwrites the
// file. A missing key shows 无, while a key stored empty shows an empty label, so the two are told
// apart. The & case checks that the path is shown verbatim.
TEST_F(MainWindowTest, SecondFolderLabelComesFromTheSettingsFile) {
    struct Case {
        const char* what;
        std::u8string settings; // empty: no settings file
        QString shown;
    };
    const Case cases[] = {
        {"no settings file", u8"", qs(u8"无")},
        {"no key", u8"[其他]\r\n", qs(u8"无")},
        {"stored empty", u8"[其他]\r\n第二参考图文件夹=\r\n", QString()},
        {"stored path with &", u8"[其他]\r\n第二参考图文件夹=/图片/A&B\r\n", qs(u8"/图片/A&B")},
    };
    // With the folder present, no credits message comes before the window, as the first test's
    // second start shows.
    makeFolder(pathOf(u8"参考图"));
    for (const auto& c : cases) {
        if (!c.settings.empty()) {
            putText(u8"存档.ini", c.settings);
        }
        start();
        EXPECT_EQ(labelText("标签10"), c.shown) << c.what;
        window.reset();
    }
}

// With no .ini files, both lists and the database combo have nothing selected. 组合框2 still holds
// its two fixed items and shows "()".
TEST_F(MainWindowTest, WithoutDatabasesEverythingStartsEmpty) {
    start();
    EXPECT_EQ(control<QComboBox>("组合框1")->count(), 0);
    EXPECT_EQ(control<QComboBox>("组合框1")->currentIndex(), -1);
    EXPECT_TRUE(entries("列表框1").isEmpty());
    EXPECT_TRUE(entries("列表框2").isEmpty());
    EXPECT_EQ(list("列表框1")->currentRow(), -1);
    EXPECT_EQ(list("列表框2")->currentRow(), -1);
    EXPECT_EQ(labelText("标签8"), QString());
    EXPECT_EQ(control<QComboBox>("组合框2")->currentText(), "()");
    EXPECT_EQ(control<QComboBox>("组合框2")->count(), 2);
}

// The expected order below puts zoo.ini first, so zoo.ini is selected, with its first category 猫科.
// The file stores tiger before Cat, yet the list shows Cat first, so the shown order is not the
// file's order. 标签8 repeats the selected tag.
TEST_F(MainWindowTest, SeveralDatabasesSelectTheFirstDeliveredAndItsFirstCategoryAndTag) {
    // Listed as Windows lists an NTFS folder: upcased, so "z" comes before
    // "_", and Chinese by code point, so 人 (U+4EBA) before 动 (U+52A8).
    putText(u8"动物.ini", u8"[其他]\r\n所有分类=犬科；\r\n[tag集]\r\n犬科=dog，狗；\r\n");
    putText(u8"人物.ini", u8"[其他]\r\n所有分类=女孩；\r\n[tag集]\r\n女孩=solo，单人；\r\n");
    // An empty file still counts as a database and is listed.
    putText(u8"_旧.ini", u8"");
    putText(u8"zoo.ini", u8"[其他]\r\n所有分类=猫科；犬科；\r\n[tag集]\r\n"
                         u8"猫科=tiger，老虎；Cat，猫；\r\n犬科=dog，狗；\r\n");
    start();
    auto* databases = control<QComboBox>("组合框1");
    QStringList names;
    for (int i = 0; i < databases->count(); ++i) {
        names.append(databases->itemText(i));
    }
    EXPECT_EQ(names, QStringList({"zoo.ini", qs(u8"_旧.ini"), qs(u8"人物.ini"), qs(u8"动物.ini")}));
    EXPECT_EQ(databases->currentIndex(), 0);
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"猫科"), qs(u8"犬科")}));
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"猫科"));
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"Cat，猫"), qs(u8"tiger，老虎")}));
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"Cat，猫"));
    EXPECT_EQ(labelText("标签8"), qs(u8"Cat，猫"));
}

// Files added after start appear only after the 按钮11 refresh. A .txt file and a folder whose name
// ends in .ini must both stay out of the combo.
TEST_F(MainWindowTest, RefreshListsADatabaseAddedByHandAndSelectsTheFirstAgain) {
    putText(u8"a.ini", u8"[其他]\r\n所有分类=x；\r\n");
    start();
    ASSERT_EQ(control<QComboBox>("组合框1")->count(), 1);
    putText(u8"b.ini", u8"");
    putFile(dir.file("ignored.txt"), "");
    makeFolder(dir.file("folder.ini"));
    clickButton("按钮11");
    auto* databases = control<QComboBox>("组合框1");
    QStringList names;
    for (int i = 0; i < databases->count(); ++i) {
        names.append(databases->itemText(i));
    }
    // Sorted because this test fixes only which names are listed, not their order.
    names.sort();
    EXPECT_EQ(names, QStringList({"a.ini", "b.ini"}));
    EXPECT_EQ(databases->currentIndex(), 0);
}

// The position is centred on 926 by 534, which is 6 and 30 more than the client size. On a 1920 by
// 1080 screen that gives (497, 273).
TEST_F(MainWindowTest, WindowIsFixedCentredAndTitled) {
    start();
    EXPECT_EQ(window->windowTitle(), qs(u8"Dedidore助手"));
    EXPECT_EQ(window->size(), QSize(920, 504));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->pos(), QPoint((screenWidth() - 926) / 2, (screenHeight() - 534) / 2));
    // The tools group lies just outside the visible area and is never usable.
    auto* tools = control<QGroupBox>("分组框1");
    // 920 is exactly the client width, so the group starts at the first column past the right
    // edge.
    EXPECT_EQ(tools->geometry().left(), 920);
    EXPECT_FALSE(window->rect().intersects(tools->geometry()));
    EXPECT_FALSE(control<QPushButton>("按钮5")->isEnabled());
}

// Every control must be visible at these client-area rectangles. The entries at x 256 to 433 equal
// the tag set editor's own placement shifted right by 256. For example, 组合框2 at 127 in the editor
// lands at 383 here.
TEST_F(MainWindowTest, ControlsStandWhereTheLayoutPutsThem) {
    start();
    struct Case {
        const char* name;
        QRect geometry;
    };
    const Case cases[] = {
        {"组合框1", {40, 0, 120, 20}},    {"按钮6", {160, 0, 48, 20}},
        {"按钮11", {208, 0, 48, 20}},     {"标签4", {256, 0, 80, 20}},
        {"标签7", {336, 0, 40, 20}},      {"组合框2", {383, 0, 50, 20}},
        {"标签10", {672, 0, 208, 24}},    {"按钮13", {872, 0, 48, 24}},
        {"按钮1", {32, 24, 56, 24}},      {"按钮2", {192, 24, 64, 24}},
        {"编辑框1", {256, 20, 176, 460}}, {"图片框1", {432, 24, 328, 384}},
        {"列表框1", {0, 48, 88, 432}},    {"列表框2", {88, 48, 168, 368}},
        {"列表框3", {760, 24, 160, 336}}, {"按钮8", {760, 360, 160, 24}},
        {"按钮7", {760, 384, 160, 24}},   {"编辑框2", {432, 408, 408, 96}},
        {"按钮9", {840, 408, 80, 32}},    {"按钮10", {840, 440, 80, 32}},
        {"按钮12", {840, 472, 80, 32}},   {"按钮14", {88, 416, 168, 24}},
        {"编辑框3", {88, 456, 168, 24}},  {"标签8", {0, 480, 256, 24}},
        {"按钮4", {256, 480, 88, 24}},    {"按钮3", {344, 480, 88, 24}},
    };
    // ASSERT stops at the first missing control, so its geometry is never read through a null
    // pointer.
    for (const auto& c : cases) {
        auto* widget = control<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        // In the window's client area, whichever widget holds the control.
        EXPECT_EQ(QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size()), c.geometry)
            << c.name;
        EXPECT_TRUE(widget->isVisible()) << c.name;
    }
}

// Labels and 图片框1 are absent because they never take the focus. The loop runs one more time than
// the list is long, so the last Tab must wrap around to 组合框1 and the record ends with it.
TEST_F(MainWindowTest, TabGoesThroughTheControlsInTheirOrder) {
    start();
    const QStringList order = {"组合框1", "按钮6",   "按钮11",  "组合框2", "按钮13",  "按钮1",
                               "按钮2",   "编辑框1", "列表框1", "列表框2", "列表框3", "按钮8",
                               "按钮7",   "编辑框2", "按钮9",   "按钮10",  "按钮12",  "按钮14",
                               "编辑框3", "按钮4",   "按钮3"};
    control<QWidget>("组合框1")->setFocus();
    QStringList reached;
    for (qsizetype i = 0; i <= order.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        // Nothing focused would end the walk; the message names the controls reached so far.
        ASSERT_NE(focused, nullptr) << "after " << reached.join(' ').toStdString();
        reached << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(reached.join(' ').toStdString(),
              (order + QStringList{"组合框1"}).join(' ').toStdString());
}

// Each control, the button 按钮3 included, gets a fresh window. A close caused by one case can then
// not hide the outcome of the next.
TEST_F(MainWindowTest, EscClosesTheWindowWhateverControlHasTheFocus) {
    for (const char* name : {"编辑框1", "编辑框2", "编辑框3", "列表框1", "列表框2", "列表框3",
                             "组合框1", "组合框2", "按钮3"}) {
        start();
        auto* widget = control<QWidget>(name);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << name;
        window.reset();
    }
}

} // namespace
} // namespace dedidore::test
