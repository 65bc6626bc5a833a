// Image listing for a tag, end to end, against a bare scan of the same folders.
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <memory>

#include "bench_data.h"
#include "bench_pairs.h"
#include "text/encoding.h"
#include "ui/main/main_window.h"
#include "ui/widgets/dialogs.h"

namespace dedidore::bench {

namespace {

constexpr int kImagesPerFolder = 50000;
const char* const kWords[] = {
    "1girl",    "solo",  "long hair",      "smile",      "blue eyes",
    "outdoors", "dress", "school uniform", "short hair", "looking at viewer"};

struct ListingData {
    std::string runDirectory;
    std::string reference;
    std::string second;
    NoDialogs dialogs;
    std::unique_ptr<MainWindow> window;

    ListingData() {
        runDirectory = makeFolder("listing");
        reference = makeFolder("listing/" + gbk("参考图"));
        second = makeFolder("listing-second");
        for (int i = 0; i < 2 * kImagesPerFolder; ++i) {
            const std::string name = std::string(kWords[i % 10]) + ", " + kWords[(i / 10) % 10] +
                                     ", " + kWords[(i / 100) % 10] + " s-" + std::to_string(i) +
                                     ".png";
            writeBytes((i < kImagesPerFolder ? reference : second) + "/" + name, {});
        }
        writeBytes(runDirectory + "/" + gbk("存档.ini"),
                   gbk("[其他]\r\n第二参考图文件夹=") + second + "\r\n");
        writeBytes(runDirectory + "/" + gbk("库.ini"),
                   gbk("[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=blue eyes，蓝眼睛；\r\n"));
        window = std::make_unique<MainWindow>(runDirectory, dialogs);
        window->mainWindowCreated();
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        // As a user's first listings after start-up meet it: the window's
        // background index of the 100 000 pictures at work.
        indexing = QTest::qWaitFor([&] { return window->pictureIndexingRuns(); }, 5000);
    }
    bool indexing = false;
};

// Kept until the process ends: windows must not outlive the application object.
ListingData& data() {
    static auto* listing = new ListingData;
    return *listing;
}

void listingOurs(benchmark::State& state) {
    ListingData& listing = data();
    const bool indexingBefore = listing.indexing && listing.window->pictureIndexingRuns();
    for (auto _ : state) {
        listing.window->listImagesForTag();
    }
    // Whether the picture index was at work while this repetition ran.
    const bool indexingAfter = indexingBefore && listing.window->pictureIndexingRuns();
    state.SetLabel(indexingAfter    ? "picture index at work throughout"
                   : indexingBefore ? "picture index at work at first"
                                    : "picture index idle");
}

// The bare cost: enumerate both folders, sort each folder's "*.png" names
// by their bytes and make the same two substring tests per name, keeping the
// matches; no conversion, no widget.
void listingBaseline(benchmark::State& state) {
    ListingData& listing = data();
    const std::string key = "blue eyes";
    for (auto _ : state) {
        std::vector<std::string> names;
        for (const std::string& folder : {listing.reference, listing.second}) {
            std::vector<std::string> pictures;
            DIR* directory = ::opendir(fileSystemName(folder)->c_str());
            while (dirent* entry = ::readdir(directory)) {
                const std::string_view name(entry->d_name);
                if (name.size() >= 4 && name.substr(name.size() - 4) == ".png") {
                    pictures.emplace_back(name);
                }
            }
            ::closedir(directory);
            std::sort(pictures.begin(), pictures.end());
            for (std::string& name : pictures) {
                const std::string_view prompt = std::string_view(name).substr(0, name.find('.'));
                if (name.find(key) != std::string::npos ||
                    std::string_view(key).find(prompt) != std::string_view::npos) {
                    names.push_back(std::move(name));
                }
            }
        }
        benchmark::DoNotOptimize(names);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("listing/ours", listingOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("listing/baseline", listingBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace

} // namespace dedidore::bench
