// The main window over a database it cannot write: a read-only file, a
// read-only program folder, a full disk. A remark, a deletion and a batch
// commit each fail without a word, nothing changes on disk, and the window
// shows what the file holds.
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

#include "main/main_window_fixture.h"
#include "support/typing.h"

namespace dedidore::test {
namespace {

enum class Fault { ReadOnlyFile, ReadOnlyFolder, FullDisk };

struct FaultCase {
    const char* name;
    Fault fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

// The file size limit that stands in for a full disk. It is set on this
// process itself, lowering only the soft limit so that it can be put back:
// a forked copy of a process running Qt cannot be trusted to drive windows.
class FullDisk {
public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

class WindowWriteFailure : public MainWindowTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        // Larger than the file size limit of the full disk.
        putFile(pathOf(u8"库.ini"),
                gbk(u8"[其他]\r\n所有分类=猫；\r\n[tag集]\r\n猫=b，乙；a，甲；\r\n"
                    u8"[备注]\r\na，甲=旧备注\r\nfill=") +
                    std::string(8000, 'f') + "\r\n");
        original = bytesOf(u8"库.ini");
        start();
    }

    void applyFault() {
        switch (GetParam().fault) {
        case Fault::ReadOnlyFile:
            ASSERT_EQ(::chmod(nativePath(pathOf(u8"库.ini")).c_str(), 0444), 0);
            break;
        case Fault::ReadOnlyFolder:
            ASSERT_EQ(::chmod(nativePath(dir.path()).c_str(), 0555), 0);
            break;
        case Fault::FullDisk:
            fullDisk = std::make_unique<FullDisk>();
            break;
        }
    }

    std::set<std::string> folderEntries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(nativePath(dir.path()))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Clicks the button; once the batch entry window is up, types the text
    // into it and commits.
    void commitInBatchEntry(const char* button, const QString& text) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            opened = true;
            typeText(dialog->findChild<QWidget*>(QStringLiteral("编辑框1")), text);
            QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("按钮1")), Qt::LeftButton);
        });
        clickButton(button);
        EXPECT_TRUE(opened);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the commit closes the window";
    }

    std::string original;
    std::unique_ptr<FullDisk> fullDisk;
};

TEST_P(WindowWriteFailure, NothingChangesAndTheWindowShowsWhatTheFileHolds) {
    const QStringList tags = {qs(u8"a，甲"), qs(u8"b，乙")};
    ASSERT_EQ(entries("列表框2"), tags);
    const std::set<std::string> entriesBefore = folderEntries();
    applyFault();

    // The remark typed is not stored; picking the tag again reads the file's.
    clickEntry("列表框2", 1);
    clickEntry("列表框2", 0);
    auto* remark = control<QLineEdit>("编辑框3");
    ASSERT_EQ(remark->text(), qs(u8"旧备注"));
    remark->end(false);
    typeInto(remark, qs(u8"新"));
    EXPECT_EQ(remark->text(), qs(u8"旧备注新"));
    clickEntry("列表框2", 1);
    clickEntry("列表框2", 0);
    EXPECT_EQ(remark->text(), qs(u8"旧备注"));

    // The deletion is confirmed but not stored; the list shows the file's tags.
    clickButton("按钮14");
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, gbk(u8"你确定要删除此tag吗？"));
    EXPECT_EQ(entries("列表框2"), tags);

    // Batch commits of tags and of categories are not stored either.
    commitInBatchEntry("按钮2", qs(u8"c，丙\nd，丁"));
    EXPECT_EQ(entries("列表框2"), tags);
    commitInBatchEntry("按钮1", qs(u8"狗"));
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"猫")}));

    fullDisk.reset();
    EXPECT_EQ(bytesOf(u8"库.ini"), original);
    EXPECT_EQ(folderEntries(), entriesBefore) << "no file is added or left behind";
    EXPECT_EQ(dialogs.messages.size(), 1u) << "a failed write shows no message";
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowWriteFailure,
                         ::testing::Values(FaultCase{"ReadOnlyFile", Fault::ReadOnlyFile},
                                           FaultCase{"ReadOnlyFolder", Fault::ReadOnlyFolder},
                                           FaultCase{"FullDisk", Fault::FullDisk}),
                         [](const auto& entry) { return std::string(entry.param.name); });

} // namespace
} // namespace dedidore::test
