// loadTags against reading the value and sorting in plain C++, and one
// keystroke in the remark box against writing the file's bytes once.
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "bench_data.h"
#include "text/encoding.h"
#include "ui/main/main_window.h"
#include "ui/widgets/dialogs.h"

namespace dedidore::bench {

namespace {

// A run directory holding the reference picture folder and a 库.ini with the given bytes, and a
// shown MainWindow opened on it; dialogs is declared before window, so the window is destroyed
// first and never outlives it.
struct Started {
    std::string runDirectory;
    NoDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    Started(const std::string& name, const std::string& database) {
        runDirectory = makeFolder(name);
        makeFolder(name + "/" + gbk("参考图"));
        writeBytes(runDirectory + "/" + gbk("库.ini"), database);
        window = std::make_unique<MainWindow>(runDirectory, dialogs);
        window->mainWindowCreated();
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
};

// One category c whose tag list is built by tagListValue(20000), so loadTags has that many items
// to read and sort.
Started& tagsWindow() {
    // Kept until the process ends: windows must not outlive the application object.
    static auto* started = new Started("tags", gbk("[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=") +
                                                   tagListValue(20000) + "\r\n");
    return *started;
}

void loadTagsOurs(benchmark::State& state) {
    Started& started = tagsWindow();
    for (auto _ : state) {
        started.window->loadTags();
    }
}

// Plain reading of the same value: find the line after "\nc=", cut it at the next '\r', split it
// on the full-width separator and sort the pieces.
void loadTagsBaseline(benchmark::State& state) {
    const std::string path = tagsWindow().runDirectory + "/" + gbk("库.ini");
    const std::string separator = gbk("；");
    for (auto _ : state) {
        const std::string content = readBytes(path);
        const std::size_t start = content.find("\nc=") + 3;
        const std::string value = content.substr(start, content.find('\r', start) - start);
        std::vector<std::string> items;
        // Only pieces followed by a separator are kept, so "a；b；" gives "a" and "b" while "a；b"
        // gives only "a"; the value is expected to end in a separator.
        for (std::size_t at = 0, next; (next = value.find(separator, at)) != std::string::npos;
             at = next + separator.size()) {
            items.push_back(value.substr(at, next - at));
        }
        std::sort(items.begin(), items.end());
        benchmark::DoNotOptimize(items.data());
    }
}

// A database of about 2 MB: many remarks beside a small tag list.
Started& remarkWindow() {
    // Remark lines are appended until the whole database reaches 2 MB, each with its own numbered
    // key so no two collide.
    static auto* started = new Started("remark", [] {
        std::string database = gbk("[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=a，甲；\r\n[备注]\r\n");
        for (int i = 0; database.size() < 2 * 1024 * 1024; ++i) {
            database += "tag" + std::to_string(i) + gbk("，标签=一段不短的备注文字，") +
                        std::to_string(i) + "\r\n";
        }
        return database;
    }());
    return *started;
}

void remarkOurs(benchmark::State& state) {
    Started& started = remarkWindow();
    // Focus goes to the remark box once, so every key click types into it and its text grows by
    // one 'a' each iteration.
    auto* remark = started.window->findChild<QLineEdit*>(QStringLiteral("编辑框3"));
    remark->setFocus();
    for (auto _ : state) {
        QTest::keyClick(remark, Qt::Key_A);
    }
}

// The bytes are read once outside the loop, so each iteration times only writing the whole
// database to a separate file.
void remarkBaseline(benchmark::State& state) {
    Started& started = remarkWindow();
    const std::string bytes = readBytes(started.runDirectory + "/" + gbk("库.ini"));
    const std::string copy = *fileSystemName(started.runDirectory + "/copy.bin");
    for (auto _ : state) {
        FILE* file = std::fopen(copy.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// Registered during static initialisation; with no fixed iteration count the library chooses how
// many runs each benchmark gets.
const bool registered = [] {
    benchmark::RegisterBenchmark("loadTags/ours", loadTagsOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("loadTags/baseline", loadTagsBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("remark/ours", remarkOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("remark/baseline", remarkBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace

} // namespace dedidore::bench
