// Start-up to the window shown, against an empty window of the same size.
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_data.h"
#include "bench_pairs.h"
#include "ui/main/main_window.h"
#include "ui/widgets/dialogs.h"

namespace dedidore::bench {

namespace {

// 20 databases, each with a first category of 20 000 tags, and 10 000 images.
const std::string& startupFolder() {
    static const std::string folder = [] {
        const std::string runDirectory = makeFolder("startup");
        const std::string reference = makeFolder("startup/" + gbk("参考图"));
        const std::string value = tagListValue(20000);
        for (int i = 0; i < 20; ++i) {
            writeBytes(runDirectory + "/db" + std::to_string(i) + ".ini",
                       gbk("[其他]\r\n所有分类=人物；服装；\r\n[tag集]\r\n人物=") + value + "\r\n");
        }
        for (int i = 0; i < 10000; ++i) {
            writeBytes(reference + "/picture " + std::to_string(i) + " s-1.png", {});
        }
        return runDirectory;
    }();
    return folder;
}

void startupOurs(benchmark::State& state, const std::string& runDirectory) {
    NoDialogs dialogs;
    for (auto _ : state) {
        MainWindow window(runDirectory, dialogs);
        window.mainWindowCreated();
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        benchmark::DoNotOptimize(window.grab()); // painted, as a user first sees it
    }
}

void startupBaseline(benchmark::State& state) {
    for (auto _ : state) {
        QWidget window;
        window.setFixedSize(MainWindow::kClientWidth, MainWindow::kClientHeight);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        benchmark::DoNotOptimize(window.grab());
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("startup/ours",
                                 [](benchmark::State& s) { startupOurs(s, startupFolder()); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("startup/baseline", startupBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The window's own share: the same start-up in a folder with no data.
    benchmark::RegisterBenchmark("startupEmpty/ours",
                                 [](benchmark::State& s) {
                                     static const std::string empty = makeFolder("startup-empty");
                                     startupOurs(s, empty);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("startupEmpty/baseline", startupBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace

int measurePeakMemory() {
    const std::string runDirectory = makeFolder("memory");
    const std::string reference = makeFolder("memory/" + gbk("参考图"));
    const std::string second = makeFolder("memory-second");
    // The data is made in a child process, so that encoding the large picture
    // does not count in this process's peak.
    const pid_t child = ::fork();
    if (child == 0) {
        writeBytes(reference + "/0 big picture s-1.png", noiseJpeg(6000, 4000));
        for (int i = 0; i < 100000; ++i) {
            writeBytes(second + "/picture " + std::to_string(i) + " s-1.png", {});
        }
        writeBytes(runDirectory + "/" + gbk("存档.ini"),
                   gbk("[其他]\r\n第二参考图文件夹=") + second + "\r\n");
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    NoDialogs dialogs;
    MainWindow window(runDirectory, dialogs);
    window.mainWindowCreated(); // no tags: every image is listed
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QTest::qWait(50);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    std::printf("Peak resident memory, start-up with 100 000 images listed and a 24-megapixel "
                "picture shown: %.1f MB (%.1f MB before the window)\n",
                double(after.ru_maxrss) / 1024.0, double(before.ru_maxrss) / 1024.0);
    return 0;
}

} // namespace dedidore::bench
