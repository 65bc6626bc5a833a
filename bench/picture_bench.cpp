// Picture display after a selection (read, decode, scale to the box) against
// a bare full decode of the same file with libpng / libjpeg / libwebp.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <vector>
#include <webp/decode.h>

#include "bench_data.h"
#include "text/files.h"
#include "ui/picture/picture_box.h"

namespace dedidore::bench {

namespace {

struct PictureFiles {
    std::string png;
    std::string jpeg;
    std::string webp;
    PictureFiles() {
        const std::string folder = makeFolder("pictures");
        png = folder + "/tall.png";
        jpeg = folder + "/large.png"; // the name says PNG; the content decides
        webp = folder + "/tall.webp";
        writeBytes(png, noisePng(1024, 1536));
        writeBytes(jpeg, noiseJpeg(4000, 6000));
        writeBytes(webp, noiseWebp(1024, 1536));
    }
};

const PictureFiles& files() {
    static PictureFiles pictures;
    return pictures;
}

// What a selection costs in the picture box: read the file, decode, and
// paint it scaled into the box once.
void displayOurs(benchmark::State& state, const std::string& path) {
    PictureBox box(QColor(240, 240, 240), true);
    box.resize(328, 384);
    QImage canvas(box.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        box.setPicture(readFile(path));
        QPainter painter(&canvas);
        box.render(&painter);
    }
}

void pngBaseline(benchmark::State& state) {
    const std::string path = files().png;
    for (auto _ : state) {
        const std::string bytes = readFile(path);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// A bare libwebp decode of the whole file into memory of its own.
void webpBaseline(benchmark::State& state) {
    const std::string path = files().webp;
    for (auto _ : state) {
        const std::string bytes = readFile(path);
        int width = 0;
        int height = 0;
        std::uint8_t* pixels = WebPDecodeBGRA(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size(), &width, &height);
        benchmark::DoNotOptimize(pixels);
        WebPFree(pixels);
    }
}

// A bare libjpeg decode of the whole file, or at a reduced scale (1/8 is the
// least libjpeg can do: every coefficient is still entropy-decoded).
void jpegDecode(benchmark::State& state, unsigned scaleDenominator) {
    const std::string path = files().jpeg;
    for (auto _ : state) {
        const std::string bytes = readFile(path);
        jpeg_decompress_struct info{};
        jpeg_error_mgr error{};
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_RGB;
        info.scale_denom = scaleDenominator;
        jpeg_start_decompress(&info);
        const std::size_t stride = std::size_t(info.output_width) * info.output_components;
        std::vector<unsigned char> pixels(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("png/ours",
                                 [](benchmark::State& s) { displayOurs(s, files().png); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("png/baseline", pngBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("jpeg/ours",
                                 [](benchmark::State& s) { displayOurs(s, files().jpeg); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("jpeg/baseline", [](benchmark::State& s) { jpegDecode(s, 1); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The same display against the floor of any reduced-scale decode.
    benchmark::RegisterBenchmark("jpegEighth/ours",
                                 [](benchmark::State& s) { displayOurs(s, files().jpeg); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("jpegEighth/baseline",
                                 [](benchmark::State& s) { jpegDecode(s, 8); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("webp/ours",
                                 [](benchmark::State& s) { displayOurs(s, files().webp); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("webp/baseline", webpBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace

} // namespace dedidore::bench
