/*
 * Checks decodePicture, which turns the bytes of a picture file into an opaque QImage blended over
 * a given background colour, can report the picture's natural size, and for JPEG can decode at a
 * reduced scale that still covers a target box. Files are built in memory by the shared fixtures
 * and grouped by format: PNG, JPEG, formats read through Qt (BMP, ICO, GIF), PCX and WebP, mostly
 * as parameterised cases with exact or toleranced expected pixels. The last part feeds truncated,
 * corrupt and oversized files and expects a null image with an empty natural size, within five
 * seconds and, where the platform reports it, without a large rise in peak memory.
 */
#include "ui/picture/picture_decode.h"

#include <QImageWriter>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#ifdef __linux__
#include <sys/resource.h>
#endif

#include "picture/picture_fixtures.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {
namespace {

using namespace std::string_literals;
using test::animatedWebp;
using test::encodeWithQt;
using test::flatJpeg;
using test::makeGif;
using test::pcxHeader;
using test::pcxPalette;
using test::pcxRuns;
using test::PngSpec;
using test::rgbAt;
using test::riffChunk;
using test::webpFile;
using test::writeJpeg;
using test::writePng;
using test::writeWebp;

// Blue and black backgrounds make blending visible: a clear pixel over blue shows in the blue
// channel alone, over black it vanishes.
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

// Colours compared channel by channel, for lossy JPEG.
testing::AssertionResult closeTo(QRgb actual, QRgb expected, int tolerance) {
    // Each channel is compared on its own, so one badly drifted channel fails even when the others
    // are exact.
    if (std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
        std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
        std::abs(qBlue(actual) - qBlue(expected)) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
}

// Pixels are collected row by row, left to right, which is the order every expected vector in this
// file uses.
std::vector<QRgb> allPixels(const QImage& image) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            pixels.push_back(rgbAt(image, x, y));
        }
    }
    return pixels;
}

// ---- PNG ----

struct PngCase {
    const char* name;
    PngSpec spec;
    QColor background;
    // One entry per pixel in the same row-major order as allPixels, so the vector length must
    // equal width * height.
    std::vector<QRgb> expected; // row by row
};

void PrintTo(const PngCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodePng : public ::testing::TestWithParam<PngCase> {};

TEST_P(DecodePng, GivesExactOpaquePixels) {
    const PngCase& c = GetParam();
    QSize natural;
    // No box is given, so the image must come back at its full natural size and the reported
    // natural size must match it.
    const QImage image = decodePicture(writePng(c.spec), c.background, {}, &natural);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(c.spec.width, c.spec.height));
    EXPECT_EQ(natural, image.size());
    // Every result must be opaque, whatever the source colour type, because transparency is
    // already blended into the background.
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_EQ(allPixels(image), c.expected);
}

// Three pixels of one row exercise the three alpha cases: partial, zero and full.
PngSpec rgbaPixels() {
    // Half-transparent red, fully transparent, opaque.
    return {.width = 3,
            .colorType = PNG_COLOR_TYPE_RGBA,
            .rows = "\xFF\0\0\x80"
                    "\x0A\x14\x1E\0"
                    "\1\2\3\xFF"s};
}

// Two 16-bit samples; the expected pixels show each reduced to eight bits, full white and 0x80.
PngSpec grey16() {
    return {
        .width = 2, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 16, .rows = "\xFF\xFF\x80\x80"s};
}

// Each byte wraps modulo 256 where the products grow, but gradientPixels builds the same values
// through qRgb, so the two stay in step.
std::string gradientRows(int width, int height) {
    std::string rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rows += static_cast<char>(x * 20);
            rows += static_cast<char>(y * 20);
            rows += static_cast<char>(x * y);
        }
    }
    return rows;
}

std::vector<QRgb> gradientPixels(int width, int height) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.push_back(qRgb(x * 20, y * 20, x * y));
        }
    }
    return pixels;
}

// Each case pairs one colour type, bit depth or transparency form with the exact pixels expected
// after blending over its background.
const PngCase kPngCases[] = {
    // red: 255*128/255 = 128 over blue's 0; blue: 127*255/255 = 127.
    {"AlphaBlendedOverBlue",
     rgbaPixels(),
     kBlue,
     {qRgb(128, 0, 127), qRgb(0, 0, 255), qRgb(1, 2, 3)}},
    {"AlphaBlendedOverBlack",
     rgbaPixels(),
     kBlack,
     {qRgb(128, 0, 0), qRgb(0, 0, 0), qRgb(1, 2, 3)}},
    {"PaletteWithTransparentEntry",
     {.width = 3,
      .colorType = PNG_COLOR_TYPE_PALETTE,
      .rows = "\0\1\2"s,
      .palette = {{255, 0, 0}, {0, 255, 0}, {9, 9, 9}},
      .transparency = "\0\xFF"s},
     kBlue,
     {qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(9, 9, 9)}},
    {"TwoBitPalette",
     {.width = 4,
      .colorType = PNG_COLOR_TYPE_PALETTE,
      .bitDepth = 2,
      .rows = "\x1B"s,
      .palette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}},
     kBlue,
     {qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3), qRgb(4, 4, 4)}},
    {"OneBitGrey",
     {.width = 8, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1, .rows = "\xA5"s},
     kBlue,
     {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 0),
      qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255)}},
    {"GreyWithKeyColourTransparent",
     {.width = 2, .colorType = PNG_COLOR_TYPE_GRAY, .rows = "\x07\x50"s, .transparency = "\x07"s},
     kBlue,
     {qRgb(0, 0, 255), qRgb(0x50, 0x50, 0x50)}},
    {"GreyAlpha",
     {.colorType = PNG_COLOR_TYPE_GRAY_ALPHA, .rows = "\xC8\x80"s},
     kBlue,
     // red, green: 200*128/255 = 100.4; blue: (200*128 + 127*255)/255 = 227.4
     {qRgb(100, 100, 227)}},
    {"SixteenBitScaledToEight", grey16(), kBlue, {qRgb(255, 255, 255), qRgb(128, 128, 128)}},
    {"Interlaced",
     {.width = 9, .height = 9, .interlaced = true, .rows = gradientRows(9, 9)},
     kBlue,
     gradientPixels(9, 9)},
};

// Cases are named after their name field, so a failing run shows which PNG form broke.
INSTANTIATE_TEST_SUITE_P(Formats, DecodePng, ::testing::ValuesIn(kPngCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

// ---- JPEG ----

TEST(DecodeJpeg, GivesTheColoursOfRgbGreyAndAdobeCmykFiles) {
    // A tolerance of 3 per channel allows for JPEG's lossy colour conversion; the flat colour
    // keeps the error small.
    const QImage rgb = decodePicture(flatJpeg(16, 8, qRgb(200, 40, 90)), kBlue);
    ASSERT_EQ(rgb.size(), QSize(16, 8));
    EXPECT_TRUE(closeTo(rgbAt(rgb, 7, 3), qRgb(200, 40, 90), 3));

    const QImage grey = decodePicture(
        writeJpeg(8, 8, 1, [](int, unsigned char* row) { std::fill_n(row, 8, 77); }), kBlue);
    ASSERT_EQ(grey.size(), QSize(8, 8));
    EXPECT_TRUE(closeTo(rgbAt(grey, 4, 4), qRgb(77, 77, 77), 2));

    // Adobe's convention stores 255 - ink: no cyan, full magenta, no yellow, no black.
    const QImage cmyk = decodePicture(writeJpeg(8, 8, 4,
                                                [](int, unsigned char* row) {
                                                    for (int x = 0; x < 8; ++x) {
                                                        row[4 * x] = 255;
                                                        row[4 * x + 1] = 0;
                                                        row[4 * x + 2] = 255;
                                                        row[4 * x + 3] = 255;
                                                    }
                                                }),
                                      kBlue);
    ASSERT_EQ(cmyk.size(), QSize(8, 8));
    EXPECT_TRUE(closeTo(rgbAt(cmyk, 4, 4), qRgb(255, 0, 255), 3));
}

// The file name claims PNG, so only sniffing the bytes can decode it as JPEG.
TEST(DecodeJpeg, IsRecognisedByContentWhateverTheFileIsCalled) {
    test::TempFolder dir;
    const std::string path = dir.file("1girl, smile s-1234.png");
    test::putFile(path, flatJpeg(12, 10, qRgb(10, 200, 30)));
    const QImage image = decodePicture(readFile(path), kBlue);
    ASSERT_EQ(image.size(), QSize(12, 10));
    EXPECT_TRUE(closeTo(rgbAt(image, 6, 5), qRgb(10, 200, 30), 3));
}

// box is the target size passed to decodePicture and decoded is the size the reduced decode is
// expected to return.
struct JpegScaleCase {
    const char* name;
    QSize box;
    QSize decoded;
};

void PrintTo(const JpegScaleCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeJpegForBox : public ::testing::TestWithParam<JpegScaleCase> {
protected:
    // The 1600 x 1200 JPEG is encoded once for the whole suite and freed after it, instead of once
    // per case.
    static void SetUpTestSuite() { picture = new std::string(flatJpeg(1600, 1200, qRgb(1, 2, 3))); }
    static void TearDownTestSuite() { delete picture; }
    static std::string* picture;
};
std::string* DecodeJpegForBox::picture = nullptr;

// The natural size is the file's full size in every case, even when only a reduced picture is
// decoded.
TEST_P(DecodeJpegForBox, DecodesNoMorePixelsThanThePlacementNeeds) {
    QSize natural;
    const QImage image = decodePicture(*picture, kBlue, GetParam().box, &natural);
    EXPECT_EQ(image.size(), GetParam().decoded);
    EXPECT_EQ(natural, QSize(1600, 1200));
}

// The expected sizes are the file at 1/8, 1/4, 1/2 or full scale, the smallest of them that still
// covers the picture fitted into the box; with no box, or a box that needs more than half, the
// file is decoded at full size.
const JpegScaleCase kJpegScaleCases[] = {
    {"NoBoxFullSize", {}, {1600, 1200}},
    {"EighthFitsExactly", {200, 150}, {200, 150}},
    {"QuarterCoversSquareBox", {300, 300}, {400, 300}},
    // Placed at 798 x 599: half size (800 x 600) still covers it.
    {"HalfJustCovers", {799, 599}, {800, 600}},
    {"PlacementLargerThanHalf", {1000, 1000}, {1600, 1200}},
    {"BoxLargerThanPicture", {1920, 1080}, {1600, 1200}},
};

// Cases are named after their name field.
INSTANTIATE_TEST_SUITE_P(Boxes, DecodeJpegForBox, ::testing::ValuesIn(kJpegScaleCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

// ---- Formats read through Qt ----

QImage threeColours() {
    // Six distinct opaque colours in two rows, so any swap of rows, columns or channels changes at
    // least one pixel.
    QImage image(3, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(2, 0, qRgb(0, 0, 255));
    image.setPixel(0, 1, qRgb(10, 20, 30));
    image.setPixel(1, 1, qRgb(40, 50, 60));
    image.setPixel(2, 1, qRgb(70, 80, 90));
    return image;
}

TEST(DecodeBmp, GivesTheStoredPixels) {
    const QImage image = decodePicture(encodeWithQt(threeColours(), "BMP"), kBlue);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(allPixels(image), allPixels(threeColours()));
}

class DecodeIcon : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipped rather than failed where Qt lacks an icon plugin, since encodeWithQt would give
        // nothing to decode.
        if (!QImageWriter::supportedImageFormats().contains("ico")) {
            GTEST_SKIP() << "Qt's icon plugin is not installed";
        }
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 255, 0, 255));
        // Qt's icon codec keeps alpha premultiplied, so only the two ends
        // of the scale come back exact.
        image.setPixel(1, 0, qRgba(200, 0, 0, 0));
        icon = encodeWithQt(image, "ICO");
        ASSERT_FALSE(icon.empty());
    }
    std::string icon;
};

TEST_F(DecodeIcon, BlendsTheIconOverTheBackground) {
    const QImage image = decodePicture(icon, kBlue);
    ASSERT_EQ(image.size(), QSize(2, 1));
    // The clear second pixel must come out as the blue background, and the opaque yellow one
    // unchanged.
    EXPECT_EQ(allPixels(image), (std::vector<QRgb>{qRgb(255, 255, 0), kBlue.rgb()}));
}

TEST_F(DecodeIcon, ReadsACursorThatDiffersOnlyInItsTypeWord) {
    std::string cursor = icon;
    // In the icon directory header the word at offset 2 is 1 for an icon and 2 for a cursor; only
    // that byte changes.
    cursor[2] = '\2';
    const QImage image = decodePicture(cursor, kBlack);
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(rgbAt(image, 0, 0), qRgb(255, 255, 0));
}

const std::vector<QRgb> kGifPalette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                       qRgb(255, 255, 255)};

TEST(DecodeGif, GivesTheFirstFrameWithTransparencyOverTheBackground) {
    // Index 3 is transparent, so the third pixel must show the background; the second frame must
    // not appear in the result.
    const std::string gif =
        makeGif(3, 1, kGifPalette, {"\0\1\3"s, "\2\2\2"s}, /*transparentIndex=*/3);
    const QImage image = decodePicture(gif, QColor(9, 8, 7));
    ASSERT_EQ(image.size(), QSize(3, 1));
    EXPECT_EQ(allPixels(image),
              (std::vector<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(9, 8, 7)}));
}

TEST(DecodeGif, ReadsGif87aToo) {
    std::string gif = makeGif(2, 1, kGifPalette, {"\1\2"s});
    // Rewrites the six-byte signature and version at the start of the file; the rest is left as
    // written.
    gif.replace(0, 6, "GIF87a");
    EXPECT_EQ(allPixels(decodePicture(gif, kBlack)),
              (std::vector<QRgb>{qRgb(0, 255, 0), qRgb(0, 0, 255)}));
}

// ---- PCX ----

const std::vector<QRgb> kPcxPalette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 128, 0)};

TEST(DecodePcx, EightBitPaletteAtTheEnd) {
    // Two rows of three pixels, two bytes per line: the pad byte is not shown.
    // Index 0xC5 is stored as a run of one so it is not read as a count.
    std::vector<QRgb> palette = kPcxPalette;
    // Widened to 256 entries because an 8-bit PCX palette at the end of the file always holds 256
    // colours.
    palette.resize(256);
    palette[0xC5] = qRgb(1, 2, 3);
    const std::string raw = "\1\1\2\0"
                            "\xC5\0\1\0"s;
    const std::string pcx = pcxHeader(5, 8, 1, 3, 2, 4) + pcxRuns(raw) + pcxPalette(palette);
    const QImage image = decodePicture(pcx, kBlue);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(allPixels(image),
              (std::vector<QRgb>{qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(1, 2, 3),
                                 qRgb(0, 0, 0), qRgb(255, 0, 0)}));
}

TEST(DecodePcx, RunsMayCarryOverIntoTheNextLine) {
    // One run of six red pixels covers both lines of three.
    const std::string pcx = pcxHeader(5, 8, 1, 3, 2, 3) + "\xC6\x01"s + pcxPalette(kPcxPalette);
    const QImage image = decodePicture(pcx, kBlue);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(allPixels(image), std::vector<QRgb>(6, qRgb(255, 0, 0)));
}

TEST(DecodePcx, TwentyFourBitsInThreePlanes) {
    const std::string raw = "\xFF\x00"
                            "\x00\x80"
                            "\x10\x20"s; // red plane, green plane, blue plane
    // No palette is appended: with three planes the colours come straight from the plane bytes.
    const std::string pcx = pcxHeader(5, 8, 3, 2, 1, 2) + pcxRuns(raw);
    EXPECT_EQ(allPixels(decodePicture(pcx, kBlue)),
              (std::vector<QRgb>{qRgb(255, 0, 16), qRgb(0, 128, 32)}));
}

TEST(DecodePcx, OneBitBlackAndWhite) {
    // Ten pixels a line, two bytes per line; bits beyond the width are padding.
    const std::string pcx = pcxHeader(3, 1, 1, 10, 1, 2) + pcxRuns("\xA0\xFF"s);
    const QImage image = decodePicture(pcx, kBlue);
    ASSERT_EQ(image.size(), QSize(10, 1));
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(allPixels(image), (std::vector<QRgb>{white, black, white, black, black, black, black,
                                                   black, white, white}));
}

// ---- WebP ----

QImage filled(int width, int height, QRgb argb) {
    // The fill colour is taken as ARGB, so its alpha survives into the image and then into the
    // WebP.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(argb));
    return image;
}

// Opaque on the right half, clear on the left, for alpha that survives lossy
// compression exactly (libwebp keeps the alpha plane lossless by default).
QImage halfClear(int width, int height, QRgb colour) {
    QImage image = filled(width, height, colour);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            image.setPixel(x, y, qRgba(qRed(colour), qGreen(colour), qBlue(colour), 0));
        }
    }
    return image;
}

// Covers opaque, half-transparent and fully clear pixels in one 2 x 2 image for the lossless
// cases.
QImage fourColours() {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 255, 0, 255));
    image.setPixel(0, 1, qRgba(255, 0, 0, 128)); // over blue: 128, 0, 127
    image.setPixel(1, 1, qRgba(10, 20, 30, 0));  // only the background
    return image;
}

struct WebpCase {
    const char* name;
    std::string (*bytes)();
    QColor background;
    QSize size;
    std::vector<QRgb> expected; // at the points below, in order
    std::vector<QPoint> points;
    int tolerance; // per channel: lossy files are close, lossless exact
};

void PrintTo(const WebpCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeWebp : public ::testing::TestWithParam<WebpCase> {};

TEST_P(DecodeWebp, GivesThePixelsOverTheBackground) {
    const WebpCase& c = GetParam();
    QSize natural;
    // A 1 x 1 box is passed, yet every case expects the full natural size back, so WebP is never
    // decoded reduced.
    const QImage image = decodePicture(c.bytes(), c.background, QSize(1, 1), &natural);
    ASSERT_EQ(image.size(), c.size);
    EXPECT_EQ(natural, c.size);
    ASSERT_EQ(c.points.size(), c.expected.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_TRUE(
            closeTo(rgbAt(image, c.points[i].x(), c.points[i].y()), c.expected[i], c.tolerance))
            << "at " << c.points[i].x() << "," << c.points[i].y();
    }
}

// The four pixels of a 2 x 2 image, in the same order as the expected colours of the cases that
// use it.
const std::vector<QPoint> kCorners = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// One point in the left half and one in the right half of a 16-pixel-wide image, matching
// halfClear's clear and opaque sides.
const std::vector<QPoint> kHalves = {{1, 4}, {14, 4}};

const WebpCase kWebpCases[] = {
    {"LosslessExactOverBlue",
     [] { return writeWebp(fourColours(), true); },
     kBlue,
     {2, 2},
     {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(128, 0, 127), qRgb(0, 0, 255)},
     kCorners,
     0},
    {"LosslessExactOverBlack",
     [] { return writeWebp(fourColours(), true); },
     kBlack,
     {2, 2},
     {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(128, 0, 0), qRgb(0, 0, 0)},
     kCorners,
     0},
    {"LossyOpaque",
     [] { return writeWebp(filled(16, 16, qRgb(200, 40, 90)), false); },
     kBlue,
     {16, 16},
     {qRgb(200, 40, 90), qRgb(200, 40, 90)},
     kHalves,
     6},
    {"LossyWithAlpha",
     [] { return writeWebp(halfClear(16, 16, qRgb(200, 40, 90)), false); },
     QColor(9, 8, 7),
     {16, 16},
     {qRgb(9, 8, 7), qRgb(200, 40, 90)},
     kHalves,
     6},
    {"AnimatedShowsItsFirstFrame",
     [] {
         return animatedWebp({filled(4, 3, qRgb(255, 0, 0)), filled(4, 3, qRgb(0, 255, 0)),
                              filled(4, 3, qRgb(0, 0, 255))});
     },
     kBlack,
     {4, 3},
     {qRgb(255, 0, 0), qRgb(255, 0, 0)},
     {{0, 0}, {3, 2}},
     0},
    {"AnimatedFirstFrameOverTheBackground",
     [] {
         return animatedWebp({halfClear(4, 2, qRgb(0, 255, 0)), filled(4, 2, qRgb(255, 0, 0))});
     },
     QColor(9, 8, 7),
     {4, 2},
     {qRgb(9, 8, 7), qRgb(0, 255, 0)},
     {{0, 1}, {3, 1}},
     0},
};

INSTANTIATE_TEST_SUITE_P(Files, DecodeWebp, ::testing::ValuesIn(kWebpCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

// The same lossless WebP under PNG, JPEG, WebP and upper-case names must decode identically, so
// the extension plays no part.
TEST(DecodeWebpByContent, IsRecognisedWhateverTheFileIsCalled) {
    test::TempFolder dir;
    const std::string picture = writeWebp(filled(6, 5, qRgb(10, 200, 30)), true);
    for (const char* name : {"1girl s-1.png", "1girl s-2.jpg", "1girl s-3.webp", "1girl s-4.PNG"}) {
        test::putFile(dir.file(name), picture);
        const QImage image = decodePicture(readFile(dir.file(name)), kBlue);
        ASSERT_EQ(image.size(), QSize(6, 5)) << name;
        EXPECT_EQ(rgbAt(image, 3, 2), qRgb(10, 200, 30)) << name;
    }
}

// ---- Broken, truncated and oversized files ----

std::string validPng() {
    // The 4 x 4 gradient from gradientRows, used as the base that broken cases cut or patch.
    return writePng({.width = 4, .height = 4, .rows = gradientRows(4, 4)});
}

// Busy content, so that most of the file is scan data rather than headers.
std::string noisyJpeg() {
    // Built once and kept in a static; each call returns a copy, so cases can change their copy
    // without touching others.
    static const std::string jpeg = writeJpeg(64, 64, 3, [](int y, unsigned char* row) {
        for (int i = 0; i < 64 * 3; ++i) {
            row[i] = static_cast<unsigned char>((i * 7919 + y * 104729) % 251);
        }
    });
    return jpeg;
}

// Writes a PNG whose header is well formed but whose data is far smaller than the declared width
// and height; each side goes in big-endian, as PNG requires.
std::string pngHeaderDeclaring(std::uint32_t width, std::uint32_t height) {
    std::string ihdr;
    for (const std::uint32_t side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            ihdr += static_cast<char>(side >> shift & 0xFF);
        }
    }
    ihdr += "\x08\x02\0\0\0"s; // 8-bit RGB
    // A zlib stream of a few zero bytes: nowhere near the declared picture.
    return std::string(test::kPngSignature) + test::pngChunk("IHDR", ihdr) +
           test::pngChunk("IDAT", "\x78\x9C\x63\x00\x00\x00\x01\x00\x01"s) +
           test::pngChunk("IEND", "");
}

// A valid PNG with chunks put between its header and its image data.
std::string pngWithChunksBeforeData(const std::string& chunks) {
    const std::string png = validPng();
    // Under the PNG layout the header chunk takes 25 bytes after the signature: length 4, type 4,
    // data 13, checksum 4.
    const std::size_t afterHeader = test::kPngSignature.size() + 25;
    return png.substr(0, afterHeader) + chunks + png.substr(afterHeader);
}

// A text chunk whose length field claims 1.7 GB while the file ends soon
// after: a reader that trusts the length allocates it all before failing.
std::string pngWithTextClaimingGigabytes() {
    std::string chunk = test::pngChunk("zTXt", "parameters\0\0\x78\x9C"s);
    // Only the length field is overwritten; the checksum and the rest of the chunk are left
    // unchanged.
    chunk.replace(0, 4, "\x67\x00\x00\x74"s);
    return pngWithChunksBeforeData(chunk);
}

// The most memory the process has held so far; 0 where it cannot be told.
long peakResidentKilobytes() {
#ifdef __linux__
    rusage usage{};
    // On Linux ru_maxrss is given in kilobytes; elsewhere 0 makes the memory checks below skip
    // themselves.
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
#else
    return 0;
#endif
}

std::string bmpHeaderDeclaring(int width, int height) {
    // Starts from a valid BMP and overwrites only the width and height fields, so the header stays
    // well formed otherwise.
    std::string bmp = encodeWithQt(threeColours(), "BMP");
    const auto put32 = [&](std::size_t at, int value) {
        for (int i = 0; i < 4; ++i) {
            // Writes the value little-endian, lowest byte first, as BMP stores its fields.
            bmp[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
        }
    };
    put32(18, width);
    put32(22, height);
    return bmp;
}

// Busy content, so that most of the file is compressed picture data.
std::string noisyWebp(bool lossless) {
    QImage image(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int v = (x * 7919 + y * 104729) % 251;
            image.setPixel(x, y, qRgba(v, 255 - v, (v * 3) % 256, 255));
        }
    }
    // The high-frequency pattern keeps compressed data large, so cutting or scrambling the file
    // lands in picture data and not in headers.
    return writeWebp(image, lossless, 80);
}

// An animation whose header claims a canvas of 16384 x 16384 (a gigabyte of
// pixels) around its small frames.
std::string animatedWebpOnAHugeCanvas() {
    return test::withWebpCanvas(
        animatedWebp({filled(4, 4, qRgb(255, 0, 0)), filled(4, 4, qRgb(0, 0, 255))}), 16384, 16384);
}

// A lossless picture whose header says 16384 x 16384: fourteen bits of each
// side less one, all set, after the signature byte.
std::string losslessWebpDeclaringHugeSides() {
    std::string webp = writeWebp(filled(4, 4, qRgb(1, 2, 3)), true);
    // Fails loudly if the encoder wrote no lossless chunk, instead of patching bytes at a
    // meaningless offset.
    const std::size_t header = webp.find("VP8L");
    if (header == std::string::npos) {
        throw std::runtime_error("a lossless picture without its chunk");
    }
    // Skips the chunk's type and size (eight bytes) and the one-byte signature, landing on the
    // packed sides.
    const std::size_t bits = header + 8 + 1;
    webp[bits] = '\xFF';
    webp[bits + 1] = '\xFF';
    webp[bits + 2] = '\xFF';
    // The low four bits of the fourth byte finish the two fourteen-bit fields; its upper four bits
    // are kept as the encoder wrote them.
    webp[bits + 3] = static_cast<char>((webp[bits + 3] & 0xF0) | 0x0F);
    return webp;
}

std::string cut(const std::string& bytes, std::size_t keep) {
    return bytes.substr(0, keep);
}

// Takes the string by value and returns the changed copy, so calls can be nested, as in the GIF
// case.
std::string withByte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

struct BrokenCase {
    const char* name;
    std::string (*bytes)();
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(DecodeBroken, GivesANullImage) {
    // Starts non-empty so the test can see decodePicture clear the natural size on failure.
    QSize natural(1, 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(decodePicture(GetParam().bytes(), kBlue, {}, &natural).isNull());
    EXPECT_TRUE(natural.isEmpty());
    // Five seconds bounds any case where a decoder would loop or crawl over data it cannot use.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Each case is one way for a file to be unusable: empty, cut short, corrupted, or declaring sides
// far beyond its data or the pixel budget.
const BrokenCase kBrokenCases[] = {
    {"Empty",
     [] {
         return std::string();
     }},
    {"FiveBytesOfPng",
     [] {
         return cut(validPng(), 5);
     }},
    {"Unrecognised",
     [] {
         return "just some text"s;
     }},
    {"PngHeaderOnly",
     [] {
         // Keeps the signature and the full 25-byte header chunk, with no image data after them.
         return cut(validPng(), 33);
     }},
    {"PngCutInImageData",
     [] {
         return cut(validPng(), validPng().size() - 20);
     }},
    {"PngBadHeaderChecksum",
     [] {
         // Byte 29 is the first byte of the header chunk's checksum under the layout above.
         return withByte(validPng(), 29, '\x55');
     }},
    {"PngDeclaringHundredThousandSquare",
     [] {
         return pngHeaderDeclaring(100000, 100000);
     }},
    {"PngBeyondItsOwnSideLimit",
     [] {
         // A width of 0x7FFFFFFF is the largest the field can hold, just inside the 31-bit limit
         // PNG places on sides.
         return pngHeaderDeclaring(0x7FFFFFFF, 1);
     }},
    {"JpegMarkerOnly",
     [] {
         return "\xFF\xD8\xFF\xD9\0\0"s;
     }},
    {"JpegCutInHalf",
     [] {
         return cut(noisyJpeg(), noisyJpeg().size() / 2);
     }},
    {"JpegCutBeforeScan",
     [] {
         return cut(noisyJpeg(), 200);
     }},
    {"JpegDeclaringHugeSides",
     [] {
         std::string jpeg = noisyJpeg();
         // Finds the baseline start-of-frame marker; its height and width fields follow five bytes
         // in.
         const std::size_t frame = jpeg.find("\xFF\xC0"s);
         jpeg.replace(frame + 5, 4, "\xFF\xF0\xFF\xF0"s); // 65520 x 65520
         return jpeg;
     }},
    {"BmpCutInInfoHeader",
     [] {
         return cut(encodeWithQt(threeColours(), "BMP"), 40);
     }},
    {"BmpCutInPixels",
     [] {
         const std::string bmp = encodeWithQt(threeColours(), "BMP");
         return cut(bmp, bmp.size() - 4);
     }},
    {"BmpDeclaringHugeSides",
     [] {
         return bmpHeaderDeclaring(60000, 60000);
     }},
    {"GifCutInImageData",
     [] {
         const std::string gif = makeGif(3, 1, kGifPalette, {"\0\1\2"s});
         return cut(gif, gif.size() - 6);
     }},
    {"GifDeclaringHugeScreen",
     [] {
         // Bytes 7 and 9 are the high bytes of the GIF screen width and height, both stored
         // little-endian after the six-byte signature.
         return withByte(withByte(makeGif(3, 1, kGifPalette, {"\0\1\2"s}), 7, '\xFF'), 9, '\xFF');
     }},
    {"WebpRiffHeaderOnly",
     [] {
         return webpFile("");
     }},
    {"WebpEmptyChunk",
     [] {
         return webpFile(riffChunk("VP8 ", ""));
     }},
    {"WebpOnlyMetadata",
     [] {
         return webpFile(riffChunk("EXIF", "MM\0*\0\0\0\x08\0\0"s));
     }},
    {"WebpLossyCutInHalf",
     [] {
         return cut(noisyWebp(false), noisyWebp(false).size() / 2);
     }},
    {"WebpLosslessCutInHalf",
     [] {
         return cut(noisyWebp(true), noisyWebp(true).size() / 2);
     }},
    {"WebpLossyDataScrambled",
     [] {
         std::string webp = noisyWebp(false);
         // Flips every third byte from offset 40 on, leaving the RIFF and chunk headers intact so
         // the damage reaches the compressed data.
         for (std::size_t i = 40; i < webp.size(); i += 3) {
             webp[i] = static_cast<char>(webp[i] ^ 0x5A);
         }
         return webp;
     }},
    {"WebpAnimatedCutInItsFirstFrame",
     [] {
         const std::string webp =
             animatedWebp({filled(4, 4, qRgb(255, 0, 0)), filled(4, 4, qRgb(0, 255, 0))});
         // Cuts 30 bytes past the first frame's chunk name, inside that frame's data.
         return cut(webp, webp.find("ANMF") + 30);
     }},
    {"WebpAnimationOnAHugeCanvas", animatedWebpOnAHugeCanvas},
    {"WebpLosslessDeclaringHugeSides", losslessWebpDeclaringHugeSides},
    {"IcoDirectoryOnly",
     [] {
         return "\0\0\1\0\1\0"s;
     }},
    {"PcxHeaderOnly",
     [] {
         return pcxHeader(5, 8, 1, 3, 2, 4);
     }},
    {"PcxRunsCutShort",
     [] {
         return pcxHeader(3, 1, 1, 8, 4, 2) + "\xC4\xFF"s;
     }}, // four of eight bytes
    {"PcxCountWithoutValue",
     [] {
         return pcxHeader(3, 1, 1, 8, 1, 2) + "\x01\xC1"s;
     }},
    {"PcxEightBitWithoutPalette",
     [] {
         return pcxHeader(5, 8, 1, 3, 2, 4) + pcxRuns("\1\1\1\0\1\1\1\0"s);
     }},
    {"PcxLinesTooShortForTheWidth",
     [] {
         return pcxHeader(3, 1, 1, 17, 1, 2) + "\xFF\xFF\xFF"s;
     }},
    {"PcxRightEdgeLeftOfLeftEdge",
     [] {
         return withByte(pcxHeader(3, 1, 1, 8, 1, 2), 4, '\x09') + "\xFF\xFF"s;
     }},
    {"PcxFourPlanes",
     [] {
         return pcxHeader(5, 8, 4, 1, 1, 2) + std::string(8, '\1');
     }},
    {"PcxDeclaringHugeSides",
     [] {
         return pcxHeader(3, 1, 1, 65535, 65535, 8192) + std::string(64, '\xFF');
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, DecodeBroken, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

// Every ancillary chunk, including one with an unknown lower-case type, must be skipped without
// changing a pixel.
TEST(DecodeAncillary, TextAndProfileChunksBeforeTheDataLeaveThePixelsAlone) {
    // Generators write their parameters into such chunks; the box shows the
    // picture exactly as without them.
    const std::string chunks =
        test::pngChunk("tEXt", "parameters\0long hair, smile\nSteps: 20"s) +
        test::pngChunk("iTXt", "Comment\0\0\0\0\0{\"uc\": \"lowres\"}"s) +
        test::pngChunk("zTXt", "prompt\0\0\x78\x9C\x03\x00\x00\x00\x00\x01"s) +
        test::pngChunk("eXIf", "MM\0*\0\0\0\x08\0\0"s) + test::pngChunk("abCd", "private");
    const QImage plain = decodePicture(validPng(), kBlue);
    const QImage annotated = decodePicture(pngWithChunksBeforeData(chunks), kBlue);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(allPixels(annotated), allPixels(plain));
}

TEST(DecodeAncillary, ATextChunkClaimingGigabytesIsNeitherAllocatedNorWaitedFor) {
    const long peakBefore = peakResidentKilobytes();
    EXPECT_TRUE(decodePicture(pngWithTextClaimingGigabytes(), kBlue).isNull());
    // The memory check runs only where a peak figure is available; 200,000 kilobytes sits far
    // below the gigabytes the claimed length would take.
    if (peakBefore > 0) {
        EXPECT_LT(peakResidentKilobytes() - peakBefore, 200'000);
    }
}

TEST(DecodeBudget, AWellFormedPngJustOverThePixelBudgetIsRefused) {
    // 10001 x 10000 one-bit grey compresses to almost nothing but would need
    // 400 MB as pixels; the size alone must turn it away.
    constexpr int width = 10001;
    constexpr int height = 10000;
    // The assertion keeps the case meaningful if the budget changes: 10001 * 10000 = 100,010,000
    // pixels must stay above it.
    static_assert(std::int64_t{width} * height > kPicturePixelBudget);
    // One-bit rows round up to whole bytes: (10001 + 7) / 8 = 1251 bytes per row.
    const std::size_t rowBytes = (width + 7) / 8;
    const std::string png = writePng({.width = width,
                                      .height = height,
                                      .colorType = PNG_COLOR_TYPE_GRAY,
                                      .bitDepth = 1,
                                      .rows = std::string(rowBytes * height, '\0')});
    // Proves the file is small, so refusal must come from the declared size and not from the
    // file's length.
    EXPECT_LT(png.size(), 1'000'000U);
    EXPECT_TRUE(decodePicture(png, kBlue).isNull());
}

TEST(DecodeBudget, AWellFormedJpegOverThePixelBudgetIsRefusedEvenForASmallBox) {
    constexpr int width = 10016;
    constexpr int height = 10000;
    static_assert(std::int64_t{width} * height > kPicturePixelBudget);
    const std::string jpeg = writeJpeg(
        width, height, 1, [](int, unsigned char* row) { std::fill_n(row, width, 128); }, 10);
    EXPECT_TRUE(decodePicture(jpeg, kBlue).isNull());
    // Even though a 100 x 100 box would allow an eighth-scale decode far under the budget, the
    // file's full size still decides.
    EXPECT_TRUE(decodePicture(jpeg, kBlue, QSize(100, 100)).isNull());
}

TEST(DecodeBudget, AWebpOverThePixelBudgetIsRefusedBeforeItsPixelsAreTaken) {
    // Decoded, the animation's canvas alone would be a gigabyte, cleared
    // before its first frame is drawn.
    const long peakBefore = peakResidentKilobytes();
    // Covers both routes to a huge WebP: an animation canvas and a single lossless picture
    // declaring big sides.
    for (const std::string& webp :
         {animatedWebpOnAHugeCanvas(), losslessWebpDeclaringHugeSides()}) {
        EXPECT_TRUE(decodePicture(webp, kBlue).isNull());
    }
    if (peakBefore > 0) {
        EXPECT_LT(peakResidentKilobytes() - peakBefore, 200'000);
    }
}

TEST(DecodeBudget, AProgressiveJpegWithThousandsOfScansIsRefused) {
    // Repeating the last scan is only a warning to libjpeg, and each repeat
    // costs a pass over every coefficient of the picture.
    const std::string progressive = writeJpeg(
        64, 64, 1, [](int y, unsigned char* row) { std::fill_n(row, 64, y * 4); }, 90, true);
    // The unchanged progressive file must decode, so a later refusal can only come from the
    // repeated scans.
    ASSERT_FALSE(decodePicture(progressive, kBlue).isNull());
    // The last start-of-scan marker begins the final scan, which runs up to the two-byte end
    // marker.
    const std::size_t lastScan = progressive.rfind("\xFF\xDA"s);
    const std::size_t end = progressive.size() - 2; // the end-of-image marker
    const std::string scan = progressive.substr(lastScan, end - lastScan);
    std::string repeated = progressive.substr(0, end);
    // 1100 copies of the last scan before the end marker, each adding another pass over the
    // picture.
    for (int i = 0; i < 1100; ++i) {
        repeated += scan;
    }
    repeated += "\xFF\xD9"s;
    EXPECT_TRUE(decodePicture(repeated, kBlue).isNull());
    // A few repeats still decode: the limit is far above real files.
    const std::string fewRepeats = progressive.substr(0, end) + scan + scan + "\xFF\xD9"s;
    EXPECT_FALSE(decodePicture(fewRepeats, kBlue).isNull());
}

} // namespace
} // namespace dedidore
