// The generation parameters pictures carry: indexing 100 000 PNG files from
// nothing against a bare loop that reads each up to its image data; listing
// for a tag by names and embedded prompts against today's listing by names
// only; and reading the parameters of the picture shown against its display.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench_data.h"
#include "bench_pairs.h"
#include "pictures/picture_index.h"
#include "store/image_listing.h"
#include "support/png_chunks.h"
#include "text/encoding.h"
#include "text/files.h"
#include "ui/picture/picture_box.h"

namespace dedidore::bench {

namespace {

constexpr int kPictures = 100000;
const char* const kWords[] = {
    "1girl",    "solo",  "long hair",      "smile",      "blue eyes",
    "outdoors", "dress", "school uniform", "short hair", "looking at viewer"};

// The text a web UI writes into its pictures.
std::string webUiParameters(const std::string& prompt, int seed) {
    return prompt +
           ", masterpiece, best quality, highly detailed, soft lighting, depth of field\n"
           "Negative prompt: lowres, bad anatomy, bad hands, text, error, missing fingers, extra "
           "digit, fewer digits, cropped, worst quality, low quality, jpeg artifacts, signature, "
           "watermark, blurry\n"
           "Steps: 28, Sampler: DPM++ 2M Karras, CFG scale: 7, Seed: " +
           std::to_string(seed) +
           ", Size: 512x768, Model hash: 6ce0161689, Model: anything-v5, Denoising strength: 0.5, "
           "Clip skip: 2, Hires upscale: 2, Hires upscaler: Latent, Version: v1.6.0";
}

// A program folder whose reference folder and second folder hold 50 000
// small pictures each, all with their parameters: half named by their prompt,
// half by a counter and seed as the web UIs name them.
struct PictureFolders {
    std::string runDirectory = makeFolder("index-run");
    std::string reference = makeFolder("index-run/" + gbk("参考图"));
    std::string second = makeFolder("index-second");
    std::string databaseFolder = makeFolder("index-database");
    int databases = 0;

    PictureFolders() {
        for (int i = 0; i < kPictures; ++i) {
            const std::string prompt = std::string(kWords[i % 10]) + ", " + kWords[(i / 10) % 10] +
                                       ", " + kWords[(i / 100) % 10];
            char counter[16];
            std::snprintf(counter, sizeof counter, "%05d-", i / 2);
            const std::string name =
                i % 2 == 0 ? prompt + " s-" + std::to_string(i) : counter + std::to_string(i);
            writeBytes((i < kPictures / 2 ? reference : second) + "/" + name + ".png",
                       test::png({test::tEXt("parameters", webUiParameters(prompt, i))}));
        }
    }

    std::string newDatabase() {
        return databaseFolder + "/pictures" + std::to_string(databases++) + ".sqlite";
    }
};

PictureFolders& folders() {
    static auto* made = new PictureFolders;
    return *made;
}

void indexOurs(benchmark::State& state) {
    PictureFolders& pictures = folders();
    for (auto _ : state) {
        // A new file each time: the index is built from nothing.
        const std::string database = pictures.newDatabase();
        auto index = PictureIndex::open(database);
        if (index == nullptr) {
            state.SkipWithError("no index");
            return;
        }
        for (const std::string& folder : {pictures.reference, pictures.second}) {
            benchmark::DoNotOptimize(index->refreshFolder(folder));
        }
        index.reset();
        state.PauseTiming();
        removeFile(database);
        state.ResumeTiming();
    }
}

std::uint32_t bigEndianAt(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// The bare cost: enumerate each folder and, for each PNG, read from its
// start as far as the first IDAT chunk, summing the text bytes met on the
// way; no parsing of the text, nothing stored, one thread.
void indexBaseline(benchmark::State& state) {
    PictureFolders& pictures = folders();
    std::string buffer(64 * 1024, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
    for (auto _ : state) {
        std::size_t textBytes = 0;
        for (const std::string& gbkFolder : {pictures.reference, pictures.second}) {
            const std::string folder = *fileSystemName(gbkFolder) + "/";
            DIR* directory = ::opendir(folder.c_str());
            while (dirent* entry = ::readdir(directory)) {
                const std::string_view name(entry->d_name);
                if (name.size() < 4 || name.substr(name.size() - 4) != ".png") {
                    continue;
                }
                const int file = ::open((folder + entry->d_name).c_str(), O_RDONLY);
                if (file < 0) {
                    continue;
                }
                const ssize_t length = ::read(file, bytes, buffer.size());
                ::close(file);
                for (ssize_t at = 8; length > 0 && at + 8 <= length;) {
                    const std::uint32_t size = bigEndianAt(bytes + at);
                    if (buffer.compare(static_cast<std::size_t>(at) + 4, 4, "IDAT") == 0) {
                        break;
                    }
                    if (buffer.compare(static_cast<std::size_t>(at) + 4, 4, "tEXt") == 0) {
                        textBytes += size;
                    }
                    at += 12 + static_cast<ssize_t>(size);
                }
            }
            ::closedir(directory);
        }
        benchmark::DoNotOptimize(textBytes);
    }
}

// Both folders indexed, and their prompts taken as the window takes them
// after each refresh: cut into tags in the background.
struct IndexedPrompts {
    EmbeddedPrompts reference;
    EmbeddedPrompts second;
    IndexedPrompts() {
        PictureFolders& pictures = folders();
        auto index = PictureIndex::open(pictures.newDatabase());
        if (index != nullptr) {
            index->refreshFolder(pictures.reference);
            index->refreshFolder(pictures.second);
            reference = tagsOfPrompts(index->prompts(pictures.reference));
            second = tagsOfPrompts(index->prompts(pictures.second));
        }
    }
};

const IndexedPrompts& prompts() {
    static const auto* taken = new IndexedPrompts;
    return *taken;
}

const std::string kKey = "blue eyes";

void indexedListingOurs(benchmark::State& state) {
    const PictureFolders& pictures = folders();
    const IndexedPrompts& indexed = prompts();
    if (indexed.reference.size() + indexed.second.size() != kPictures) {
        state.SkipWithError("not everything indexed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(listReferenceImages(pictures.runDirectory, pictures.second, kKey,
                                                     &indexed.reference, &indexed.second));
    }
}

void indexedListingBaseline(benchmark::State& state) {
    const PictureFolders& pictures = folders();
    for (auto _ : state) {
        benchmark::DoNotOptimize(listReferenceImages(pictures.runDirectory, pictures.second, kKey));
    }
}

// A picture as a web UI saves it, 1024 × 1536, its parameters after the header.
const std::string& shownPicture() {
    static const std::string path = [] {
        const std::string png = noisePng(1024, 1536);
        const std::size_t afterHeader = 8 + 25;
        const std::string parameters = test::tEXt("parameters", webUiParameters(kWords[4], 1));
        const std::string file = makeFolder("shown") + "/00012-1234567.png";
        writeBytes(file, png.substr(0, afterHeader) + parameters + png.substr(afterHeader));
        return file;
    }();
    return path;
}

// What the window does for the parameters once the picture is shown: read
// them from the bytes the picture box holds.
void shownParametersOurs(benchmark::State& state) {
    const std::string bytes = readFile(shownPicture());
    for (auto _ : state) {
        benchmark::DoNotOptimize(readGenerationParameters(bytes));
    }
}

// The display itself: read the file, decode, paint it into the box.
void shownParametersBaseline(benchmark::State& state) {
    PictureBox box(QColor(240, 240, 240), true);
    box.resize(328, 384);
    QImage canvas(box.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        box.setPicture(readFile(shownPicture()));
        QPainter painter(&canvas);
        box.render(&painter);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("pictureIndex/ours", indexOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("pictureIndex/baseline", indexBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("indexedListing/ours", indexedListingOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("indexedListing/baseline", indexedListingBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("shownParameters/ours", shownParametersOurs)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("shownParameters/baseline", shownParametersBaseline)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    return true;
}();

} // namespace

} // namespace dedidore::bench
