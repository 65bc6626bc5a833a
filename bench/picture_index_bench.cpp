// Indexing a folder of 100 000 PNG files from nothing, each with a web UI's
// "parameters" text, against a bare loop that opens each file and reads its
// chunks up to the image data.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "bench_data.h"
#include "bench_pairs.h"
#include "pictures/picture_index.h"
#include "text/encoding.h"
#include "text/files.h"

namespace dedidore::bench {

namespace {

constexpr int kPictures = 100000;
const char* const kWords[] = {
    "1girl",    "solo",  "long hair",      "smile",      "blue eyes",
    "outdoors", "dress", "school uniform", "short hair", "looking at viewer"};

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

std::string chunk(std::string_view type, std::string_view data) {
    std::string out;
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out += type;
    out += data;
    appendBigEndian(
        out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                                              static_cast<uInt>(out.size() - start))));
    return out;
}

// A small picture as a web UI saves it: its text before a tiny image.
std::string picture(const std::string& prompt, int seed) {
    const std::string parameters =
        prompt +
        ", masterpiece, best quality, highly detailed, soft lighting, depth of field\n"
        "Negative prompt: lowres, bad anatomy, bad hands, text, error, missing fingers, extra "
        "digit, fewer digits, cropped, worst quality, low quality, jpeg artifacts, signature, "
        "watermark, blurry\n"
        "Steps: 28, Sampler: DPM++ 2M Karras, CFG scale: 7, Seed: " +
        std::to_string(seed) +
        ", Size: 512x768, Model hash: 6ce0161689, Model: anything-v5, Denoising strength: 0.5, "
        "Clip skip: 2, Hires upscale: 2, Hires upscaler: Latent, Version: v1.6.0";
    std::string out = "\x89PNG\r\n\x1A\n";
    out += chunk("IHDR", std::string_view("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13));
    out += chunk("tEXt", "parameters" + std::string(1, '\0') + parameters);
    out += chunk("IDAT", std::string_view("\x78\x9C\x63\x68\x00\x00\x00\x82\x00\x81", 10));
    out += chunk("IEND", "");
    return out;
}

struct IndexData {
    std::string folder = makeFolder("index-pictures");
    std::string databaseFolder = makeFolder("index-database");
    int runs = 0;

    IndexData() {
        for (int i = 0; i < kPictures; ++i) {
            const std::string prompt = std::string(kWords[i % 10]) + ", " + kWords[(i / 10) % 10] +
                                       ", " + kWords[(i / 100) % 10];
            writeBytes(folder + "/" + prompt + " s-" + std::to_string(i) + ".png",
                       picture(prompt, i));
        }
    }
};

IndexData& data() {
    static auto* index = new IndexData;
    return *index;
}

void indexOurs(benchmark::State& state) {
    IndexData& pictures = data();
    for (auto _ : state) {
        // A new file each time: the index is built from nothing.
        const std::string database =
            pictures.databaseFolder + "/pictures" + std::to_string(pictures.runs++) + ".sqlite";
        auto index = PictureIndex::open(database);
        if (index == nullptr) {
            state.SkipWithError("no index");
            return;
        }
        benchmark::DoNotOptimize(index->refreshFolder(pictures.folder));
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

// The bare cost: enumerate the folder and, for each PNG, read from its start
// as far as the first IDAT chunk, summing the text bytes met on the way; no
// parsing of the text, nothing stored.
void indexBaseline(benchmark::State& state) {
    IndexData& pictures = data();
    const std::string folder = *fileSystemName(pictures.folder) + "/";
    std::string buffer(64 * 1024, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
    for (auto _ : state) {
        std::size_t textBytes = 0;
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
        benchmark::DoNotOptimize(textBytes);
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
    return true;
}();

} // namespace

} // namespace dedidore::bench
