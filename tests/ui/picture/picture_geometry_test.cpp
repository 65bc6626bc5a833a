/*
 * Checks two drawing helpers. shrinkToFit places a picture in a box: scaled down to fit but never
 * up, cut to whole pixels, and centred with the spare room halved downward. blendChannel mixes a
 * channel over a background by alpha and truncates the result. The cases cover empty and negative
 * sizes, the extremes of int, and values where floating point would miss an exact whole result.
 */
#include "ui/picture/picture_geometry.h"

#include <gtest/gtest.h>
#include <ostream>

namespace dedidore {

// Equality and printing for Placement, which EXPECT_EQ uses to compare a result and to show both
// sides when they differ.
bool operator==(const Placement& a, const Placement& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << p.width << "x" << p.height << " at " << p.x << "," << p.y;
}

namespace {

struct FitCase {
    const char* name;
    int boxWidth, boxHeight, pictureWidth, pictureHeight;
    Placement expected;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class ShrinkToFit : public ::testing::TestWithParam<FitCase> {};

// Trace of MainBoxTallPictureScaledByHeight, 512 x 768 in 326 x 382: 382/768 is below 326/512, so
// height is 382 and width is 512 * 382 / 768 = 254.67, cut to 254, then x = (326 - 254) / 2 = 36.
// HairlineShrinksToNothingWide expects a width of 100 / 10000 cut to 0, centred at x = 50, and
// LargestSidesDoNotOverflow expects natural size with y = 2147483646 / 2 = 1073741823.
TEST_P(ShrinkToFit, PlacesThePicture) {
    const FitCase& c = GetParam();
    EXPECT_EQ(shrinkToFit(c.boxWidth, c.boxHeight, c.pictureWidth, c.pictureHeight), c.expected);
}

// The main window's box is 328 x 384 with a one-pixel border: 326 x 382 inside.
const FitCase kFitCases[] = {
    {"SmallPictureOnScreenAtNaturalSize", 1920, 1080, 100, 50, {910, 515, 100, 50}},
    {"LargePictureOnScreenScaledByWidth", 1920, 1080, 4000, 2000, {0, 60, 1920, 960}},
    {"ExactFit", 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
    {"NeverEnlarged", 1000, 1000, 10, 10, {495, 495, 10, 10}},
    {"OddRemainderHalvedDown", 11, 12, 4, 5, {3, 3, 4, 5}},
    {"MainBoxTallPictureScaledByHeight", 326, 382, 512, 768, {36, 0, 254, 382}},
    {"MainBoxWidePictureScaledByWidth", 326, 382, 1000, 500, {0, 109, 326, 163}},
    {"MainBoxFullHeightFits", 326, 382, 300, 382, {13, 0, 300, 382}},
    {"MainBoxOnePixelTooWide", 326, 382, 327, 10, {0, 186, 326, 9}},
    {"TooTallOnly", 100, 100, 50, 200, {37, 0, 25, 100}},
    // w * t and h * t are whole numbers here that floating point falls just short of.
    {"ExactWidthNotLostToRounding", 1, 10, 49, 49, {0, 4, 1, 1}},
    {"ExactHeightNotLostToRounding", 300, 100, 440, 22, {0, 42, 300, 15}},
    {"HairlineShrinksToNothingWide", 100, 100, 1, 10000, {50, 0, 0, 100}},
    {"EmptyBox", 0, 0, 10, 10, {0, 0, 0, 0}},
    {"NegativeBox", -5, 100, 10, 10, {0, 0, 0, 0}},
    {"EmptyPicture", 100, 100, 0, 10, {0, 0, 0, 0}},
    {"NegativePicture", 100, 100, 10, -1, {0, 0, 0, 0}},
    {"LargestSidesDoNotOverflow",
     2147483647,
     2147483647,
     2147483647,
     1,
     {0, 1073741823, 2147483647, 1}},
    {"HugePictureInSmallBox", 10, 10, 2147483647, 2147483647, {0, 0, 10, 10}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShrinkToFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

struct BlendCase {
    const char* name;
    int pixel, alpha, background;
    int expected;
};

void PrintTo(const BlendCase& c, std::ostream* out) {
    *out << c.name;
}

class BlendChannel : public ::testing::TestWithParam<BlendCase> {};

// Trace of Mixed: (100 * 128 + 200 * (255 - 128)) / 255 = 38200 / 255 = 149.8, kept as 149.
// HalfBlackOverWhite gives 255 * 127 / 255 = 127. The clamp rows expect a result held within 0 to
// 255 even when an input lies outside it.
TEST_P(BlendChannel, TakesTheIntegerPartOfTheMix) {
    const BlendCase& c = GetParam();
    EXPECT_EQ(blendChannel(c.pixel, c.alpha, c.background), c.expected);
}

const BlendCase kBlendCases[] = {
    {"Opaque", 200, 255, 10, 200},
    {"Transparent", 200, 0, 10, 10},
    {"HalfOverBlack", 255, 128, 0, 128},
    {"HalfBlackOverWhite", 0, 128, 255, 127},
    {"Mixed", 100, 128, 200, 149},         // (12800 + 25400) / 255 = 149.8
    {"TruncatedNotRounded", 254, 1, 0, 0}, // 254 / 255
    {"AlmostOpaqueTruncated", 1, 254, 0, 0},
    {"SmallestStep", 255, 1, 0, 1},
    {"ClampedAbove", 300, 255, 0, 255},
    {"ClampedBelow", -5, 255, 0, 0},
    {"AlphaBeyondRangeClamped", 255, 300, 0, 255},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlendChannel, ::testing::ValuesIn(kBlendCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

// Every alpha from 0 to 255 for a spread of values: with pixel and background equal, value * a +
// value * (255 - a) is value * 255, so an exact integer mix divides back to value.
TEST(BlendChannelProperty, EqualPixelAndBackgroundStayUnchangedAtEveryAlpha) {
    // Where both terms are the same colour the exact result is that colour;
    // a floating-point a/255 lands just below it for many alphas.
    for (const int value : {0, 1, 77, 128, 200, 254, 255}) {
        for (int alpha = 0; alpha <= 255; ++alpha) {
            // ASSERT stops at the first mismatch, so a broken blend reports one alpha instead of
            // up to 1792 failures.
            ASSERT_EQ(blendChannel(value, alpha, value), value) << value << " at alpha " << alpha;
        }
    }
}

} // namespace
} // namespace dedidore
