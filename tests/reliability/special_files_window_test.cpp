// Named pipes where the main window reads: a database "x.ini" and pictures in
// both reference folders. Start-up, listing and showing pass them by at once.
#include <QComboBox>
#include <set>
#include <sys/stat.h>

#include "main/main_window_fixture.h"
#include "special_files.h"
#include "ui/picture/picture_box.h"

namespace dedidore::test {
namespace {

TEST_F(MainWindowTest, PipesAreListedButNeverWaitedOn) {
    const std::string reference = pathOf(u8"参考图");
    const std::string second = dir.file(gbk(u8"第二"));
    makeFolder(reference);
    makeFolder(second);
    putFile(pathOf(u8"存档.ini"), gbk(u8"[其他]\r\n第二参考图文件夹=") + second + "\r\n");
    putText(u8"好.ini", u8"[其他]\r\n所有分类=好；\r\n");
    putFile(reference + "/y.png", "y bytes");
    const std::vector<std::string> pipes = {pathOf(u8"x.ini"), reference + "/x.png",
                                            second + "/w.png", dir.file("pipe")};
    for (const std::string& pipe : pipes) {
        makeFifo(pipe);
    }
    makeSymlink(nativePath(dir.file("pipe")), second + "/v.png");

    const FifoWatchdog watchdog(pipes, std::chrono::seconds(20));
    start();
    auto* databases = control<QComboBox>("组合框1");
    std::set<QString> listed;
    for (int i = 0; i < databases->count(); ++i) {
        listed.insert(databases->itemText(i));
    }
    EXPECT_EQ(listed, (std::set<QString>{"x.ini", qs(u8"好.ini"), qs(u8"存档.ini")}));

    // No database has tags, so every picture is listed; a pipe shows nothing.
    const QStringList names = entries("列表框3");
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(std::set<QString>(names.begin(), names.begin() + 2),
              (std::set<QString>{"x.png", "y.png"}));
    EXPECT_EQ(std::set<QString>(names.begin() + 2, names.end()),
              (std::set<QString>{"w.png", "v.png"}));
    auto* picture = window->findChild<PictureBox*>(QStringLiteral("图片框1"));
    ASSERT_NE(picture, nullptr);
    for (int row = 0; row < names.size(); ++row) {
        clickEntry("列表框3", row);
        EXPECT_EQ(picture->picture(), names[row] == "y.png" ? "y bytes" : "") << row;
        EXPECT_EQ(control<QPlainTextEdit>("编辑框2")->toPlainText(), names[row].chopped(4));
    }

    // Picked, the pipe database is empty; the refresh lists it again.
    pickEntry("组合框1", databases->findText("x.ini"));
    ASSERT_EQ(databases->currentText(), "x.ini");
    EXPECT_TRUE(entries("列表框1").isEmpty());
    EXPECT_TRUE(entries("列表框2").isEmpty());
    clickButton("按钮11");
    EXPECT_EQ(databases->count(), 3);
    pickEntry("组合框1", databases->findText(qs(u8"好.ini")));
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"好")}));

    EXPECT_FALSE(watchdog.fired()) << "a read waited on a pipe";
    for (const std::string& pipe : pipes) {
        EXPECT_EQ(entryType(pipe), static_cast<unsigned>(S_IFIFO)) << pipe;
    }
}

} // namespace
} // namespace dedidore::test
