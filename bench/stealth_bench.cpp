// Pictures that carry their parameters only in the alpha channel's lowest
// bits, as the web UI's stealth extension writes them: indexing a folder of
// them needs each picture decoded, against a bare libpng decode of each.
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <png.h>

#include "bench_data.h"
#include "bench_pairs.h"
#include "pictures/picture_index.h"
#include "text/files.h"

namespace dedidore::bench {

namespace {

constexpr int kPictures = 1000;
constexpr int kWidth = 1024, kHeight = 1536;

// A picture with alpha whose lowest bits, column by column, hide a web UI's
// text; its other bits are a gradient with some noise, like a photograph.
std::string hidingPicture() {
    const std::string text = "1girl, solo, long hair, blue eyes, masterpiece, best quality\n"
                             "Negative prompt: lowres, bad anatomy, bad hands, worst quality\n"
                             "Steps: 28, Sampler: DPM++ 2M Karras, CFG scale: 7, Seed: 1234567, "
                             "Size: 1024x1536, Model hash: 6ce0161689, Model: anything-v5";
    std::string bits = "stealth_pnginfo";
    const auto length = static_cast<std::uint32_t>(text.size() * 8);
    for (int shift = 24; shift >= 0; shift -= 8) {
        bits += static_cast<char>((length >> shift) & 0xFF);
    }
    bits += text;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = std::size_t(x) * kHeight + y;
            const int bit = i < bits.size() * 8 ? (bits[i / 8] >> (7 - i % 8)) & 1 : 0;
            const quint32 noise = random.bounded(32);
            line[x] = qRgba((x * 255 / kWidth + noise) & 0xFF, (y * 255 / kHeight + noise) & 0xFF,
                            (x + y) & 0xFF, 0xFE | bit);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

struct HidingFolder {
    std::string folder = makeFolder("stealth");
    std::string databaseFolder = makeFolder("stealth-database");
    int databases = 0;

    HidingFolder() {
        const std::string picture = hidingPicture();
        for (int i = 0; i < kPictures; ++i) {
            writeBytes(folder + "/" + std::to_string(i) + "-1234567.png", picture);
        }
    }
};

HidingFolder& hidingFolder() {
    static auto* made = new HidingFolder;
    return *made;
}

void stealthIndexOurs(benchmark::State& state) {
    HidingFolder& pictures = hidingFolder();
    for (auto _ : state) {
        const std::string database =
            pictures.databaseFolder + "/pictures" + std::to_string(pictures.databases++);
        auto index = PictureIndex::open(database);
        if (index == nullptr) {
            state.SkipWithError("no index");
            return;
        }
        benchmark::DoNotOptimize(index->refreshFolder(pictures.folder));
        state.PauseTiming();
        if (index->prompts(pictures.folder).size() != kPictures) {
            state.SkipWithError("the hidden prompts were not read");
            return;
        }
        index.reset();
        removeFile(database);
        state.ResumeTiming();
    }
}

// The bare cost: read each file whole and decode it with libpng's simplified
// reader to RGBA, one thread.
void stealthIndexBaseline(benchmark::State& state) {
    HidingFolder& pictures = hidingFolder();
    std::vector<unsigned char> pixels;
    for (auto _ : state) {
        for (int i = 0; i < kPictures; ++i) {
            const std::string bytes =
                readFile(pictures.folder + "/" + std::to_string(i) + "-1234567.png");
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
            image.format = PNG_FORMAT_RGBA;
            pixels.resize(PNG_IMAGE_SIZE(image));
            png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("stealthIndex/ours", stealthIndexOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("stealthIndex/baseline", stealthIndexBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    return true;
}();

} // namespace

} // namespace dedidore::bench
