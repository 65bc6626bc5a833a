// A double-click on a tag with a 100 KB tag set, against the tag-set box's
// own widget class putting the same text in place of its own as one undo
// step; and the composition rule alone against one bare byte scan.
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench_data.h"
#include "store/tag_set_composition.h"
#include "text/encoding.h"
#include "ui/main/main_window.h"
#include "ui/widgets/dialogs.h"

namespace dedidore::bench {

namespace {

// 100 KB of tags, with the double-clicked tag once near the end.
std::string largeTagSet() {
    std::string tagSet;
    for (int i = 0; tagSet.size() < 100 * 1024; ++i) {
        tagSet += "tag" + std::to_string(i) + ",";
    }
    return tagSet + "1girl,";
}

void composeOurs(benchmark::State& state) {
    static NoDialogs dialogs;
    const std::string runDirectory = makeFolder("compose");
    makeFolder("compose/" + gbk("参考图"));
    writeBytes(runDirectory + "/" + gbk("库.ini"),
               gbk("[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=1girl，一个女孩；\r\n"));
    MainWindow window(runDirectory, dialogs);
    window.mainWindowCreated();
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"))
        ->setPlainText(QString::fromStdString(largeTagSet()));
    for (auto _ : state) {
        window.compose(); // each call wraps the tag in one more pair
        QCoreApplication::processEvents();
    }
}

void composeRuleOurs(benchmark::State& state) {
    std::string tagSet = largeTagSet();
    const std::string item = gbk("1girl，一个女孩");
    for (auto _ : state) {
        tagSet = composeTagSet(tagSet, item, "()");
        benchmark::DoNotOptimize(tagSet.data());
    }
}

// A QPlainTextEdit, shown at the box's size with the same text, replacing
// its whole text by the same text, one undo step each time.
void composeBaseline(benchmark::State& state) {
    QPlainTextEdit box;
    box.resize(176, 460); // 编辑框1's size
    // As the tag-set box wraps a text this long: at word boundaries Qt lays
    // out a text without spaces in quadratic time.
    box.setWordWrapMode(QTextOption::WrapAnywhere);
    box.setPlainText(QString::fromStdString(largeTagSet()));
    box.show();
    (void)QTest::qWaitForWindowExposed(&box);
    for (auto _ : state) {
        const QString text = box.toPlainText();
        QTextCursor cursor(box.document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        QCoreApplication::processEvents(); // the relayout a user would see
    }
}

void composeRuleBaseline(benchmark::State& state) {
    const std::string tagSet = largeTagSet();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tagSet.find("1girl"));
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("compose/ours", composeOurs)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("compose/baseline", composeBaseline)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("composeRule/ours", composeRuleOurs)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("composeRule/baseline", composeRuleBaseline)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    return true;
}();

} // namespace

} // namespace dedidore::bench
