// Every kind of bad database file opened in the main window: picking it and
// its tags shows what can be read, and leaves the file byte for byte as it was.
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>

#include "bad_files.h"
#include "main/main_window_fixture.h"
#include "text/files.h"
#include "ui/widgets/qt_text.h"

namespace dedidore::test {
namespace {

class BadFileInWindow : public MainWindowTest, public ::testing::WithParamInterface<BadFile> {
protected:
    void SetUp() override { makeFolder(pathOf(u8"参考图")); }
};

TEST_P(BadFileInWindow, OpensWithoutHarmAndShowsWhatReads) {
    const BadFile& file = GetParam();
    // A good database is listed too, so the bad one is picked by the user.
    putText(u8"好.ini", u8"[其他]\r\n所有分类=好；\r\n");
    const std::string path = pathOf(u8"坏.ini");
    const std::string original = file.bytes();
    putFile(path, original);
    start();

    auto* databases = control<QComboBox>("组合框1");
    const int index = databases->findText(qs(u8"坏.ini"));
    ASSERT_GE(index, 0);
    QElapsedTimer timer;
    timer.start();
    pickEntry("组合框1", index);
    const qint64 pickMilliseconds = timer.elapsed();
    ASSERT_EQ(databases->currentIndex(), index);

    const QStringList categories = entries("列表框1");
    if (file.categories) {
        QStringList expected;
        for (const Text& category : *file.categories) {
            expected.append(toQt(category));
        }
        EXPECT_EQ(categories, expected);
    }
    if (entries("列表框2").size() > 1) {
        // The second tag and back: the first one's remark is read and written back.
        clickEntry("列表框2", 1);
        clickEntry("列表框2", 0);
    }
    EXPECT_EQ(readFile(path), original) << "browsing leaves the file as it was";
    std::printf("%s: picked in %lld ms, %lld categories, %lld tags shown\n", file.name,
                static_cast<long long>(pickMilliseconds), static_cast<long long>(categories.size()),
                static_cast<long long>(entries("列表框2").size()));
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileInWindow, ::testing::ValuesIn(badFiles()),
                         [](const auto& entry) { return std::string(entry.param.name); });

} // namespace
} // namespace dedidore::test
