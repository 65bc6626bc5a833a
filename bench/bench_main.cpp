// Runs every benchmark pair (ours against the bare cost of the same work,
// measured in the same run on the same data) and prints a table of ratios.
// "--peak-memory" instead measures the start-up case in this process,
// "--index-memory" the building of the tag index, "--dictionary-memory" the
// reading of the tag dictionaries.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench_data.h"
#include "bench_pairs.h"
#include "ui/widgets/application.h"

namespace {

// Prints runs exactly as the console reporter does and also keeps, for each benchmark function
// name such as "png/ours", its real time in milliseconds for printTable.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                // Real time per iteration in milliseconds.
                const double ms =
                    run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond   ? 1.0
                                                 : run.time_unit == benchmark::kMicrosecond ? 1e-3
                                                 : run.time_unit == benchmark::kNanosecond  ? 1e-6
                                                                                            : 1e3);
                // The fastest repetition: what the work costs when nothing
                // else on the machine gets in its way, for both sides alike.
                const auto [entry, added] = times.try_emplace(run.run_name.function_name, ms);
                if (!added && ms < entry->second) {
                    entry->second = ms;
                }
            }
        }
    }
    // Only iteration runs without errors land here, so a benchmark skipped with an error leaves no
    // entry.
    std::map<std::string, double> times;
};

// A pair is printed only when both "<key>/ours" and "<key>/baseline" were recorded, so benchmarks
// excluded by a filter or skipped drop their row silently.
void printTable(const std::map<std::string, double>& times) {
    std::printf("\n| Work | Ours (ms) | Baseline (ms) | Ratio | Target | Met |\n");
    std::printf("|---|---:|---:|---:|---:|---|\n");
    for (const auto& pair : dedidore::bench::pairs()) {
        const auto ours = times.find(pair.key + "/ours");
        const auto base = times.find(pair.key + "/baseline");
        if (ours == times.end() || base == times.end()) {
            continue;
        }
        // For example 3.0 ms against 2.0 ms gives 1.5, which against a target of 1.3 prints "no".
        const double ratio = ours->second / base->second;
        std::printf("| %s | %.3f | %.3f | %.3g× | ≤ %.3g× | %s |\n", pair.title.c_str(),
                    ours->second, base->second, ratio, pair.target,
                    ratio <= pair.target ? "yes" : "no");
    }
}

} // namespace

namespace dedidore::bench {

// Each key must equal the prefix of the names its benchmarks register with; a key that matches
// nothing simply never produces a row. Rows print in this order.
const std::vector<Pair>& pairs() {
    static const std::vector<Pair> table = {
        {"listing", "image listing for a tag, 100 000 names in two folders", 2.0},
        {"png", "picture display, 1024 × 1536 PNG", 1.3},
        {"jpeg", "picture display, 4000 × 6000 JPEG", 0.5},
        {"jpegEighth", "the same JPEG display vs. a bare decode at 1/8 scale", 1.3},
        {"webp", "picture display, 1024 × 1536 lossy WebP", 1.3},
        {"resize",
         "window resized with a 1024 × 1536 PNG shown (layout and repaint), vs. painting the "
         "decoded picture once at its new size",
         1.5},
        {"resizeEmpty", "the same resize with no picture shown, vs. the same painting", 1.0},
        {"startup", "start-up to the first paint, vs. a bare Qt program's", 2.0},
        {"startupEmpty", "start-up, empty program folder, vs. a bare Qt program's", 2.0},
        {"loadTags", "loadTags, 20 000 tags", 2.0},
        {"remark", "one keystroke in the remark box, 2 MB database", 2.0},
        {"compose", "compose (double-click), 100 KB tag set, vs. QPlainTextEdit replacing it", 1.5},
        {"composeRule", "compose rule alone, 100 KB tag set", 3.0},
        {"search", "tag search over 1 000 000 items, 18 keystrokes", 2.0},
        {"searchBuild", "tag index built from 50 databases of 20 000 items", 2.0},
        {"dictionaryRead",
         "the Danbooru tag list and its Chinese translations read, vs. a bare CSV split", 2.0},
        {"proposals",
         "tag-set proposals, best 10 over 140 782 dictionary tags and 100 000 database items, "
         "vs. a bare case-insensitive prefix scan of the same names",
         2.0},
        {"filterHistory",
         "history filter, 100 000 entries, each keystroke of 5 queries, vs. a bare "
         "case-insensitive substring scan for the newest 200",
         2.0},
        {"importTagList",
         "import of the 140 782-row tag list as a new database, vs. a bare CSV split and one "
         "atomic write",
         3.0},
        {"renameCategory", "rename a category, 2 MB database, vs. one atomic write", 2.0},
        {"moveTag", "move a tag, 2 MB database, vs. one atomic write", 2.0},
        {"mergeDatabase",
         "merge 20 000 tags with remarks into an empty database, vs. renaming a category", 5.0},
        {"pictureIndex", "picture index from nothing, 100 000 PNGs, vs. reading each to IDAT", 1.5},
        {"indexedListing",
         "listing by names and embedded prompts, 100 000 indexed PNGs, vs. by names only", 1.5},
        {"shownParameters", "parameters of the picture shown, vs. its display (1024 × 1536 PNG)",
         0.01},
        {"stealthIndex",
         "picture index, 1 000 RGBA PNGs of 1024 × 1536 hiding their parameters in the alpha "
         "channel, vs. decoding each with libpng",
         1.3},
    };
    return table;
}

} // namespace dedidore::bench

int main(int argc, char** argv) {
    // Keeps a platform the caller chose; otherwise runs without a display, so the windows measured
    // need no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The windows measured here index their pictures into the cache folder:
    // a scratch one, never the user's.
    qputenv("XDG_CACHE_HOME",
            QByteArray::fromStdString(dedidore::bench::scratchFolder() + "/cache"));
    // Both environment variables are set before QApplication is constructed, since the platform
    // plugin is chosen during construction.
    QApplication app(argc, argv);
    dedidore::setUpApplication(app);
    // The memory modes are looked for anywhere in the arguments before the benchmark library sees
    // them; the first one found runs alone and its result becomes the exit code, with no
    // benchmarks run.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--peak-memory") == 0) {
            return dedidore::bench::measurePeakMemory();
        }
        if (std::strcmp(argv[i], "--index-memory") == 0) {
            return dedidore::bench::measureIndexMemory();
        }
        if (std::strcmp(argv[i], "--dictionary-memory") == 0) {
            return dedidore::bench::measureDictionaryMemory();
        }
    }
    // Consumes the library's own flags, such as filters and repetition counts, before the
    // registered benchmarks run.
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The table comes after all runs, from the fastest repetition of each side.
    printTable(reporter.times);
    return 0;
}
