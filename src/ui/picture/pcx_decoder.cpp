/*
 * Decodes PCX pictures of three kinds (8-bit with one plane and a palette, 8-bit with three colour
 * planes, 1-bit with one plane) into an RGB32 image. decodePcx reads the header with readWord at
 * fixed offsets and rejects sizes over the budget or wider than the stated line length. For the
 * paletted kind it takes the 769-byte palette off the end of the data. PcxRuns then expands the
 * run-length data one full scan line (every plane together) per call, and each line is turned into
 * one image row.
 */
#include "ui/picture/pcx_decoder.h"

#include <array>
#include <vector>

#include "ui/picture/decoder_support.h"

namespace dedidore {
namespace {

constexpr std::size_t kPcxHeaderSize = 128;
// A 256-colour PCX ends with a marker byte and 256 RGB triplets.
constexpr std::size_t kPcxPaletteSize = 1 + 256 * 3;
constexpr unsigned char kPcxPaletteMarker = 0x0C;

// PCX run-length data: a byte with both top bits set repeats the next byte
// (low six bits) times, any other byte stands for itself. Runs may carry
// over from one scan line to the next.
class PcxRuns {
public:
    explicit PcxRuns(std::string_view data) : data_(data) {}

    // Fills line completely, or fails when the data ends first.
    bool readLine(std::vector<unsigned char>& line) {
        for (unsigned char& out : line) {
            // Codes are read until a byte is pending; a run code of 0xC0 sets left_ to zero, so
            // the loop simply reads the next code.
            while (left_ == 0) {
                if (at_ >= data_.size()) {
                    return false;
                }
                const auto code = static_cast<unsigned char>(data_[at_++]);
                if ((code & 0xC0) != 0xC0) {
                    value_ = code;
                    left_ = 1;
                } else {
                    // A run code as the very last byte fails here instead of reading past the end.
                    if (at_ >= data_.size()) {
                        return false;
                    }
                    value_ = static_cast<unsigned char>(data_[at_++]);
                    left_ = code & 0x3F; // a run of zero is skipped
                }
            }
            out = value_;
            --left_;
        }
        return true;
    }

private:
    std::string_view data_;
    // Position and pending run live in the object, so a run left unfinished at the end of one line
    // continues into the next call.
    std::size_t at_ = 0;
    unsigned left_ = 0;
    unsigned char value_ = 0;
};

} // namespace

QImage decodePcx(std::string_view bytes) {
    if (bytes.size() < kPcxHeaderSize) {
        return {};
    }
    const unsigned left = readWord(bytes, 4);
    const unsigned top = readWord(bytes, 6);
    const unsigned right = readWord(bytes, 8);
    const unsigned bottom = readWord(bytes, 10);
    if (right < left || bottom < top) {
        return {};
    }
    // Bounds are inclusive: left 0 and right 639 give a width of 640.
    const int width = static_cast<int>(right - left + 1);
    const int height = static_cast<int>(bottom - top + 1);
    const int bitsPerPixel = static_cast<unsigned char>(bytes[3]);
    const int planes = static_cast<unsigned char>(bytes[65]);
    const std::size_t bytesPerLine = readWord(bytes, 66);
    const bool indexed8 = bitsPerPixel == 8 && planes == 1;
    const bool rgb24 = bitsPerPixel == 8 && planes == 3;
    const bool mono = bitsPerPixel == 1 && planes == 1;
    // The line length must hold width times bits per pixel; for example, a 640-pixel monochrome
    // line needs at least 80 bytes. This keeps every column read below within its plane.
    if (!(indexed8 || rgb24 || mono) || !withinBudget(width, height) ||
        bytesPerLine * 8 < static_cast<std::size_t>(width) * static_cast<unsigned>(bitsPerPixel)) {
        return {};
    }

    std::string_view data = bytes.substr(kPcxHeaderSize);
    std::array<QRgb, 256> palette{};
    if (indexed8) {
        // The palette is the last 769 bytes of the file and must begin with the marker byte.
        if (data.size() < kPcxPaletteSize ||
            static_cast<unsigned char>(data[data.size() - kPcxPaletteSize]) != kPcxPaletteMarker) {
            return {};
        }
        const std::string_view triplets = data.substr(data.size() - kPcxPaletteSize + 1);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            palette[i] = qRgb(static_cast<unsigned char>(triplets[3 * i]),
                              static_cast<unsigned char>(triplets[3 * i + 1]),
                              static_cast<unsigned char>(triplets[3 * i + 2]));
        }
        // Without this cut, the run decoder would read the palette as pixel data.
        data.remove_suffix(kPcxPaletteSize);
    }

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    PcxRuns runs(data);
    // Planes follow each other within a line, each bytesPerLine long; the 24-bit kind takes red,
    // green and blue from planes 0, 1 and 2.
    std::vector<unsigned char> line(bytesPerLine * static_cast<unsigned>(planes));
    for (int y = 0; y < height; ++y) {
        if (!runs.readLine(line)) {
            return {};
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto column = static_cast<std::size_t>(x);
            if (indexed8) {
                out[x] = palette[line[column]];
            } else if (rgb24) {
                out[x] = qRgb(line[column], line[bytesPerLine + column],
                              line[2 * bytesPerLine + column]);
            } else {
                // The top bit of each byte is the leftmost pixel; for example, column 9 is byte 1
                // shifted right by 6.
                const bool set = (line[column / 8] >> (7 - column % 8) & 1) != 0;
                out[x] = set ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            }
        }
    }
    return image;
}

} // namespace dedidore
