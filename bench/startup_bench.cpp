// Start-up, from the process's start to the first paint of the window with
// the program folder's data, against a bare Qt program that shows a window
// of the same size with the same fonts.
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// The probe beside this benchmark, started as a process of its own: the
// clock stops at the byte it writes when its window was first painted; its
// exit is waited for off the clock.
void runProbe(benchmark::State& state, const std::vector<std::string>& arguments) {
    static const std::string probe =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dedidore_startup_probe";
    std::vector<std::string> owned = arguments;
    owned.insert(owned.begin(), probe);
    std::vector<char*> argv;
    for (std::string& argument : owned) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    for (auto _ : state) {
        int painted[2];
        if (::pipe(painted) != 0) {
            state.SkipWithError("no pipe for the start-up probe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, painted[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, painted[0]);
        pid_t child = 0;
        const int spawned =
            ::posix_spawn(&child, probe.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(painted[1]);
        char byte = 0;
        const bool paintedOnce = spawned == 0 && ::read(painted[0], &byte, 1) == 1;
        state.PauseTiming();
        ::close(painted[0]);
        int status = 0;
        if (spawned == 0) {
            ::waitpid(child, &status, 0);
        }
        state.ResumeTiming();
        if (!paintedOnce || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the start-up probe failed");
            break;
        }
    }
}

void startupOurs(benchmark::State& state, const std::string& runDirectory) {
    runProbe(state, {"ours", runDirectory});
}

// A bare Qt program: the same application set-up and fonts, a window of the
// same size, shown and painted once.
void startupBaseline(benchmark::State& state) {
    runProbe(state, {"baseline"});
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
    const bool indexing = window.pictureIndexingRuns();
    // The window's background index of the pictures' parameters reads all
    // 100 000 files once: its whole pass counts as well.
    const bool indexed = QTest::qWaitFor([&] { return !window.pictureIndexingRuns(); }, 120000);
    QTest::qWait(50); // what it handed over, taken
    rusage afterIndex{};
    ::getrusage(RUSAGE_SELF, &afterIndex);
    std::printf("Peak resident memory, start-up with 100 000 images listed and a 24-megapixel "
                "picture shown: %.1f MB (%.1f MB before the window; the picture index %s); "
                "%.1f MB until the index's first pass %s\n",
                double(after.ru_maxrss) / 1024.0, double(before.ru_maxrss) / 1024.0,
                indexing ? "running" : "not running", double(afterIndex.ru_maxrss) / 1024.0,
                indexed ? "ended" : "was still running after 2 minutes");
    return 0;
}

} // namespace dedidore::bench
