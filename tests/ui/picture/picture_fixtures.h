// Small picture files of every format the picture boxes read, built in
// memory with the reference encoders (libpng, libjpeg, libwebp, Qt) or by
// hand where none is at hand (GIF, PCX), so each test states exactly what it
// decodes.
#pragma once

#include <QImage>
#include <QRgb>
#include <functional>
#include <png.h>
#include <string>
#include <string_view>
#include <vector>

namespace dedidore::test {

struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::string rows{}; // packed samples of every row, top to bottom, without filter bytes
    std::vector<png_color> palette{};
    std::string transparency{}; // tRNS: alpha per palette entry, or a 16-bit key colour
};
std::string writePng(const PngSpec& spec);

// A PNG chunk with its length and CRC, for hand-built files.
std::string pngChunk(std::string_view type, std::string_view data);
inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// components is 1 (grey), 3 (RGB) or 4 (CMYK, written with Adobe's marker);
// fillRow writes width * components samples for row y.
std::string writeJpeg(int width, int height, int components,
                      const std::function<void(int y, unsigned char* row)>& fillRow,
                      int quality = 95, bool progressive = false);
// A JPEG of one flat RGB colour.
std::string flatJpeg(int width, int height, QRgb colour);

// A still WebP of the image, its alpha channel kept: lossless, or lossy at
// quality (0 to 100).
std::string writeWebp(const QImage& image, bool lossless, float quality = 90);
// An animated WebP (lossless frames, looping), one frame per image, all of the
// first one's size, each shown for delay milliseconds.
std::string animatedWebp(const std::vector<QImage>& frames, int delay = 100);
// A RIFF chunk: its four-letter type, its length, the data and a pad byte when
// the length is odd, for hand-built WebP files.
std::string riffChunk(std::string_view type, std::string_view data);
// The RIFF header of a WebP holding the given chunks.
std::string webpFile(std::string_view chunks);
// The WebP with the canvas size its extended header (VP8X, which every
// animation has) declares changed, its frames left as they are.
std::string withWebpCanvas(std::string webp, int width, int height);

// The image written by Qt's own encoder ("BMP", "ICO").
std::string encodeWithQt(const QImage& image, const char* format);

// A GIF89a with a four-colour table; each frame holds width * height colour
// indices. More than one frame makes it animated (looping, delay in 1/100 s).
std::string makeGif(int width, int height, const std::vector<QRgb>& palette,
                    const std::vector<std::string>& frames, int transparentIndex = -1,
                    int delay = 2);

// PCX pieces: the 128-byte header, and run-length encoding of raw scan lines.
std::string pcxHeader(int version, int bitsPerPixel, int planes, int width, int height,
                      int bytesPerLine);
std::string pcxRuns(std::string_view raw);
// The trailing 256-colour palette of an 8-bit PCX; missing entries are black.
std::string pcxPalette(const std::vector<QRgb>& colours);

// A single-pixel colour as a test reads it back.
inline QRgb rgbAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000U;
}

} // namespace dedidore::test
