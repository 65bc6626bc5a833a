// Twenty megabytes of tags pasted into the batch entry window: the time the
// preview takes is measured and printed, and the commit stores every entry.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "support/typing.h"
#include "ui/entry/batch_entry_window.h"

namespace dedidore {
namespace {

using test::gbk;

constexpr std::size_t kPasteBytes = 20'000'000;

TEST(LargePaste, TwentyMegabytesArePreviewedAndStoredWhole) {
    test::TempFolder folder;
    test::ScriptedDialogs dialogs;
    const std::string database = gbk(u8"库.ini");
    const std::string category = gbk(u8"人物");
    test::putFile(folder.file(database), gbk(u8"[其他]\r\n所有分类=人物；\r\n"));

    // Lines of "tagN 标签N", as a tag list copied from a web page arrives.
    QString clip;
    std::size_t lines = 0;
    for (std::size_t bytes = 0; bytes < kPasteBytes; ++lines) {
        const QString line = QStringLiteral("tag%1 标签%1\r\n").arg(lines);
        clip += line;
        bytes += static_cast<std::size_t>(line.size()) + 2; // two characters of two bytes
    }
    QGuiApplication::clipboard()->setText(clip);

    BatchEntryWindow window(kTagEntry, folder.path(), database, category, dialogs, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮2")), Qt::LeftButton);
    QApplication::processEvents(); // the preview drawn
    const qint64 pasteMilliseconds = timer.elapsed();
    const Text preview = window.preview();
    ASSERT_FALSE(preview.empty());

    // One more character typed at the end redoes the whole preview.
    auto* input = window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
    input->moveCursor(QTextCursor::End);
    timer.restart();
    test::typeText(input, QStringLiteral("x"));
    QApplication::processEvents();
    const qint64 typeMilliseconds = timer.elapsed();

    timer.restart();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    const qint64 commitMilliseconds = timer.elapsed();
    EXPECT_FALSE(window.isVisible());

    const TextArray tags = TagDatabase(folder.path(), database).readTags(category);
    ASSERT_EQ(tags.size(), lines + 1) << "every line an entry, and the x typed after the last";
    EXPECT_EQ(tags.front(), gbk(u8"tag0，标签0"));
    EXPECT_EQ(tags[lines - 1], gbk(u8"tag") + std::to_string(lines - 1) + gbk(u8"，标签") +
                                   std::to_string(lines - 1));
    EXPECT_EQ(tags.back(), "x");
    std::printf("%zu bytes pasted (%zu lines): preview after the paste in %lld ms, after one "
                "more character in %lld ms; committed in %lld ms\n",
                preview.size(), lines, static_cast<long long>(pasteMilliseconds),
                static_cast<long long>(typeMilliseconds),
                static_cast<long long>(commitMilliseconds));
}

} // namespace
} // namespace dedidore
