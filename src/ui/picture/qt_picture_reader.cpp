#include "ui/picture/qt_picture_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstdint>

#include "ui/picture/decoder_support.h"

namespace dedidore {

// Qt shows an uncompressed bitmap whose pixel rows stop early with the
// missing rows blank; a cut-off file is broken, so it is refused here.
// Compressed bitmaps have no fixed size and are left to Qt's checks.
bool bmpPixelsComplete(std::string_view bytes) {
    constexpr std::size_t kFileHeaderSize = 14;
    if (bytes.size() < kFileHeaderSize + 12) {
        return false;
    }
    const std::uint32_t pixelsAt = readLong(bytes, 10);
    const std::uint32_t infoSize = readLong(bytes, 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    unsigned bitsPerPixel = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) { // OS/2 core header, always uncompressed
        width = readWord(bytes, 18);
        height = readWord(bytes, 20);
        bitsPerPixel = readWord(bytes, 24);
    } else {
        if (bytes.size() < kFileHeaderSize + 20) {
            return false;
        }
        width = static_cast<std::int32_t>(readLong(bytes, 18));
        height = static_cast<std::int32_t>(readLong(bytes, 22));
        bitsPerPixel = readWord(bytes, 28);
        compression = readLong(bytes, 30);
    }
    constexpr std::uint32_t kRgb = 0;
    constexpr std::uint32_t kBitFields = 3;
    constexpr std::uint32_t kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
        return true;
    }
    const std::int64_t rows = height < 0 ? -height : height; // negative: stored top-down
    if (!withinBudget(width, rows) || bitsPerPixel > 64) {
        return false; // refused later anyway; checked first so the sums below stay small
    }
    const std::int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return static_cast<std::int64_t>(bytes.size()) - pixelsAt >= rowBytes * rows;
}

QImage readWithQt(std::string_view bytes, const char* format) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    const QSize declared = reader.size();
    if (declared.isValid() && !withinBudget(declared.width(), declared.height())) {
        return {};
    }
    QImage image; // a GIF gives its first frame
    if (!reader.read(&image) || !withinBudget(image.width(), image.height())) {
        return {};
    }
    return image;
}

} // namespace dedidore
