// Broken pictures in a picture box: truncated, corrupt, empty, claiming a
// huge size, an animation with a bad frame, a PCX whose runs stop short, a
// WebP cut off or claiming a huge canvas.
// The box shows its background and memory stays bounded.
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "picture/picture_fixtures.h"
#include "ui/picture/picture_box.h"
#include "ui/picture/picture_decode.h"

namespace dedidore {
namespace {

using namespace std::string_literals;
using test::rgbAt;

const QColor kBackground(212, 208, 200);
const std::vector<QRgb> kPalette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                    qRgb(255, 255, 255)};

// Far less than the pixels the worst of these files claim (100 000 x 100 000
// would be 40 GB), far more than a small picture box needs.
constexpr long kMemoryBoundKilobytes = 200 * 1024;

long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string busyPng() {
    std::string rows;
    for (int i = 0; i < 64 * 64 * 3; ++i) {
        rows += static_cast<char>(i * 7919 % 251);
    }
    return test::writePng({.width = 64, .height = 64, .rows = rows});
}

std::string busyJpeg() {
    return test::writeJpeg(64, 64, 3, [](int y, unsigned char* row) {
        for (int i = 0; i < 64 * 3; ++i) {
            row[i] = static_cast<unsigned char>((i * 7919 + y * 104729) % 251);
        }
    });
}

QImage busyImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = (x * 7919 + y * 104729) % 251;
            image.setPixel(x, y, qRgba(v, 255 - v, v / 2, 255));
        }
    }
    return image;
}

std::string busyWebp() {
    return test::writeWebp(busyImage(64, 64), false, 80);
}

std::string firstHalf(const std::string& bytes) {
    return bytes.substr(0, bytes.size() / 2);
}

std::string pngDeclaring(std::uint32_t width, std::uint32_t height) {
    std::string header;
    for (const std::uint32_t side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header += static_cast<char>(side >> shift & 0xFF);
        }
    }
    header += "\x08\x02\0\0\0"s;
    return std::string(test::kPngSignature) + test::pngChunk("IHDR", header) +
           test::pngChunk("IDAT", std::string(2000, '\x55')) + test::pngChunk("IEND", "");
}

// A two-frame animation with the LZW data of one frame replaced by noise.
std::string gifWithBadFrame(int badFrame) {
    std::string gif = test::makeGif(4, 4, kPalette, {std::string(16, '\1'), std::string(16, '\2')});
    std::size_t at = 0;
    for (int frame = 0; frame <= badFrame; ++frame) {
        at = gif.find('\x2C', at + 1); // an image descriptor at 0,0
    }
    const std::size_t data = at + 10 + 1; // descriptor, code size, then the first sub-block
    const auto length = static_cast<unsigned char>(gif[data]);
    gif.replace(data + 1, length, std::string(length, '\xFF'));
    return gif;
}

struct BadPicture {
    const char* name;
    std::string (*bytes)();
};

void PrintTo(const BadPicture& picture, std::ostream* out) {
    *out << picture.name;
}

const BadPicture kBadPictures[] = {
    {"ZeroBytes",
     [] {
         return std::string();
     }},
    {"TruncatedPng",
     [] {
         return firstHalf(busyPng());
     }},
    {"TruncatedJpeg",
     [] {
         return firstHalf(busyJpeg());
     }},
    {"TruncatedBmp",
     [] {
         return firstHalf(test::encodeWithQt(QImage(40, 40, QImage::Format_RGB32), "BMP"));
     }},
    {"PngWithCorruptData",
     [] {
         std::string png = busyPng();
         const std::size_t data = png.find("IDAT") + 40;
         png.replace(data, 100, std::string(100, '\x5A'));
         return png;
     }},
    {"JpegWithoutComponents",
     [] {
         std::string jpeg = busyJpeg();
         jpeg[jpeg.find("\xFF\xC0"s) + 9] = '\0';
         return jpeg;
     }},
    {"RandomBytesBehindAPngSignature",
     [] {
         return std::string(test::kPngSignature) + std::string(5000, '\x9D');
     }},
    {"PngDeclaringHundredThousandSquare",
     [] {
         return pngDeclaring(100000, 100000);
     }},
    {"GifWithABadFirstFrame",
     [] {
         return gifWithBadFrame(0);
     }},
    {"IconPointingPastItsEnd",
     [] {
         return "\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\0\4\0\0\0\0\1\0"s;
     }},
    {"TruncatedWebp",
     [] {
         return firstHalf(busyWebp());
     }},
    {"WebpAnimationDeclaringTheLargestCanvas",
     [] {
         // The largest canvas the format can state: 2^24 a side.
         return test::withWebpCanvas(
             test::animatedWebp({busyImage(16, 16), busyImage(16, 16).mirrored()}), 1 << 24,
             1 << 24);
     }},
    {"PcxWithAShortRun",
     [] {
         return test::pcxHeader(3, 1, 1, 64, 32, 8) + "\xC4\xFF\x0F"s;
     }},
    {"PcxEightBitWithAShortRun",
     [] {
         return test::pcxHeader(5, 8, 1, 16, 16, 16) + "\xC9\x07"s + test::pcxPalette(kPalette);
     }},
};

class BadPictureInBox : public ::testing::TestWithParam<BadPicture> {
protected:
    // The main window's box: 328 x 384 with a thin border.
    BadPictureInBox() {
        box.resize(328, 384);
        box.show();
    }

    PictureBox box{kBackground, true};
};

TEST_P(BadPictureInBox, ShowsTheBackgroundOnly) {
    const std::string bytes = GetParam().bytes();
    const long before = peakKilobytes();
    EXPECT_TRUE(decodePicture(bytes, kBackground).isNull());
    box.setPicture(bytes);
    QTest::qWait(20);
    const QImage shown = box.grab().toImage();
    const long grown = peakKilobytes() - before;

    EXPECT_TRUE(box.pictureRect().isEmpty());
    EXPECT_TRUE(box.pictureSize().isEmpty());
    EXPECT_FALSE(box.isAnimated());
    for (int y = 1; y < 383; ++y) {
        for (int x = 1; x < 327; ++x) {
            ASSERT_EQ(rgbAt(shown, x, y), kBackground.rgb()) << x << "," << y;
        }
    }
    EXPECT_LT(grown, kMemoryBoundKilobytes);
    std::printf("%s: %zu bytes, peak memory grew by %ld KB\n", GetParam().name, bytes.size(),
                grown);
}

INSTANTIATE_TEST_SUITE_P(Pictures, BadPictureInBox, ::testing::ValuesIn(kBadPictures),
                         [](const auto& entry) { return std::string(entry.param.name); });

// A frame that breaks after the first: the box shows and animates the good
// frames and lives through the bad one.
TEST(AnimationWithABadFrame, ShowsTheGoodFramesAndSurvivesTheBadOne) {
    for (const std::string& gif :
         {gifWithBadFrame(1), gifWithBadFrame(1) + std::string(100, '\xFF')}) {
        const long before = peakKilobytes();
        PictureBox box(kBackground, true);
        box.resize(328, 384);
        box.show();
        box.setPicture(gif);
        ASSERT_FALSE(box.pictureRect().isEmpty());
        EXPECT_TRUE(box.isAnimated());
        QTest::qWait(300); // several rounds of the 20 ms frames
        EXPECT_EQ(rgbAt(box.grab().toImage(), 164, 192), qRgb(0, 255, 0))
            << "the first frame, or the background where the second broke";
        EXPECT_LT(peakKilobytes() - before, kMemoryBoundKilobytes);
    }
}

} // namespace
} // namespace dedidore
