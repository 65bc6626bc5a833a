/*
 * Makes the benchmarks' inputs: a scratch folder on disk, files in it, encoded pictures and GBK
 * text. scratchFolder creates one unique temporary folder on its first call and arranges for it to
 * be removed at exit; makeFolder, writeBytes and readBytes build on it and pass each path through
 * fileSystemName before touching the file system. photoLike draws one deterministic picture, which
 * encoded turns into PNG or JPEG through Qt and noiseWebp into WebP through libwebp. tagListValue
 * and gbk produce GBK text from UTF-8 literals.
 */
#include "bench_data.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <webp/encode.h>

#include "text/encoding.h"

namespace dedidore::bench {

namespace fs = std::filesystem;

const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "dedidore-bench-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's own writable
        // buffer; every benchmark depends on this folder, so failing to create it aborts the
        // process.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        // The atexit callback is a captureless lambda (a plain function pointer) and cannot
        // capture pattern, so a static copy gives it the path.
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code error;
            fs::remove_all(removeAtExit, error);
        });
        return pattern;
    }();
    return folder;
}

std::string makeFolder(const std::string& name) {
    const std::string path = scratchFolder() + "/" + name;
    fs::create_directories(*fileSystemName(path));
    return path;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(*fileSystemName(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::string& path) {
    std::ifstream in(*fileSystemName(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

QImage photoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed makes every call produce the same pixels for a given size, so both sides of a
    // pair decode identical data.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Smooth gradients with some noise: like a photograph, not like static.
            const quint32 noise = random.bounded(32);
            // Red and green follow x and y with shared noise, and & 0xFF wraps overflow: at x =
            // 512 of width 1024, red is 127 plus noise 0..31, giving 127..158; blue (x + y) & 0xFF
            // repeats every 256 pixels.
            line[x] = qRgb((x * 255 / width + noise) & 0xFF, (y * 255 / height + noise) & 0xFF,
                           ((x + y) & 0xFF));
        }
    }
    return image;
}

std::string encoded(int width, int height, const char* format, int quality) {
    const QImage image = photoLike(width, height);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

std::string noisePng(int width, int height) {
    // A quality of -1 leaves the PNG writer at Qt's default settings.
    return encoded(width, height, "PNG", -1);
}

std::string noiseJpeg(int width, int height) {
    return encoded(width, height, "JPG", 90);
}

std::string noiseWebp(int width, int height) {
    // RGB32 is B, G, R, 0xFF in memory: libwebp takes its rows as BGRA.
    const QImage image = photoLike(width, height);
    std::uint8_t* output = nullptr;
    const std::size_t size = WebPEncodeBGRA(image.constBits(), width, height,
                                            static_cast<int>(image.bytesPerLine()), 90, &output);
    std::string bytes(reinterpret_cast<const char*>(output), size);
    WebPFree(output);
    return bytes;
}

std::string tagListValue(int n) {
    const std::string separator = gbk("；");
    const std::string comma = gbk("，");
    const std::string chinese = gbk("标签");
    std::string value;
    // Counting down lists items from n-1 to 0: n = 2 gives "tag1，标签1；tag0，标签0；" in GBK, each item
    // ending in the separator.
    for (int i = n - 1; i >= 0; --i) {
        const std::string number = std::to_string(i);
        value += "tag" + number + comma + chinese + number + separator;
    }
    return value;
}

std::string gbk(const std::string& utf8) {
    // Dereferences the optional result, so the input must convert to GBK exactly.
    return *utf8ToGbkExact(utf8);
}

} // namespace dedidore::bench
