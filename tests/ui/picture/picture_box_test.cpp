/*
 * Drives PictureBox as a widget: which bytes it keeps, where it places a decoded picture, what it
 * paints, when it decodes again, and which mouse input it reports as signals. Most tests use the
 * MainPictureBox fixture, a shown 328 x 384 box with a border over button-face grey, and read
 * pixels back through grab(); the rest build borderless boxes on black. Expected rectangles and
 * colours come from the box size, a one-pixel border and integer centring, so they hold only while
 * the fixture keeps those sizes. Pictures are made in memory as flat PNGs, JPEG checkerboards or
 * GIFs from the shared fixtures.
 */
#include "ui/picture/picture_box.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "picture/picture_fixtures.h"

namespace dedidore {
namespace {

using namespace std::string_literals;
using test::rgbAt;

// Background colour for the fixture box; the blend and empty-area checks below compare against its
// rgb() value exactly.
const QColor kButtonFace(212, 208, 200);

// Builds an 8-bit RGB PNG of one colour; each pixel adds three bytes to the row data, so the
// string holds width * height * 3 bytes.
std::string flatPng(int width, int height, QRgb colour) {
    std::string rows;
    for (int i = 0; i < width * height; ++i) {
        rows += static_cast<char>(qRed(colour));
        rows += static_cast<char>(qGreen(colour));
        rows += static_cast<char>(qBlue(colour));
    }
    return test::writePng(
        {.width = width, .height = height, .colorType = PNG_COLOR_TYPE_RGB, .rows = rows});
}

// Every pixel of the rectangle has the colour.
testing::AssertionResult allOf(const QImage& image, const QRect& area, QRgb colour) {
    // Stops at the first pixel that differs and reports it in hex, so a failure names one pixel
    // rather than flooding the log.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (rgbAt(image, x, y) != colour) {
                return testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << rgbAt(image, x, y);
            }
        }
    }
    return testing::AssertionSuccess();
}

// The main window's box: 328 x 384 with a thin border, button-face background.
class MainPictureBox : public ::testing::Test {
protected:
    // The box is shown before any picture is set, so layout and painting use the final 328 x 384
    // size from the first setPicture on.
    MainPictureBox() {
        box.resize(328, 384);
        box.show();
    }
    // Renders the widget as it would paint, border included, so pixel coordinates here match the
    // box's own, not the picture's.
    QImage shown() { return box.grab().toImage(); }

    // The second constructor argument is true here and false in the borderless tests, and the
    // pixel checks below expect a one-pixel border only in this fixture.
    PictureBox box{kButtonFace, true};
};

// The stored bytes must come back unchanged even when decoding fails, including an empty string
// and data that starts like a known format but is cut off.
TEST_F(MainPictureBox, GivesBackExactlyTheBytesAssignedWhetherTheyDecodeOrNot) {
    for (const std::string& bytes : {flatPng(3, 3, qRgb(1, 2, 3)), "\0\0\1\0\0\0 no icon"s,
                                     "\x89PNG\r\n\x1a\n broken"s, std::string()}) {
        box.setPicture(bytes);
        EXPECT_EQ(box.picture(), bytes);
    }
}

// A good picture first, then a bad one, so the test also proves the bad bytes clear what was shown
// before instead of leaving it.
TEST_F(MainPictureBox, ShowsOnlyTheBackgroundInsideTheBorderForBytesThatDoNotDecode) {
    box.setPicture(flatPng(10, 10, qRgb(255, 0, 0)));
    box.setPicture("\x89PNG\r\n\x1a\n and then nothing"s);
    EXPECT_TRUE(box.pictureRect().isEmpty());
    EXPECT_TRUE(box.pictureSize().isEmpty());
    const QImage image = shown();
    EXPECT_TRUE(allOf(image, QRect(1, 1, 326, 382), kButtonFace.rgb()));
    // The border is expected in the palette's Shadow colour, one pixel wide on each of the four
    // edges.
    const QRgb border = box.palette().color(QPalette::Shadow).rgb();
    EXPECT_TRUE(allOf(image, QRect(0, 0, 328, 1), border));
    EXPECT_TRUE(allOf(image, QRect(0, 383, 328, 1), border));
    EXPECT_TRUE(allOf(image, QRect(0, 0, 1, 384), border));
    EXPECT_TRUE(allOf(image, QRect(327, 0, 1, 384), border));
}

TEST_F(MainPictureBox, ShrinksATallPictureToFitInsideTheBorder) {
    box.setPicture(flatPng(512, 768, qRgb(255, 0, 0)));
    // 326 x 382 inside: t = 382 / 768, so 254 x 382 at 36,0 past the border.
    const QRect expected(37, 1, 254, 382);
    EXPECT_EQ(box.pictureRect(), expected);
    EXPECT_EQ(box.pictureSize(), QSize(512, 768));
    const QImage image = shown();
    EXPECT_TRUE(allOf(image, expected, qRgb(255, 0, 0)));
    EXPECT_TRUE(allOf(image, QRect(1, 1, 36, 382), kButtonFace.rgb()));
    EXPECT_TRUE(allOf(image, QRect(291, 1, 36, 382), kButtonFace.rgb()));
}

// Integer division truncates each channel: red (32640 + 127*212) / 255 = 233.5 gives 233, green
// 231.5 gives 231, blue 227.6 gives 227.
TEST_F(MainPictureBox, BlendsTransparentPixelsOverItsOwnBackground) {
    // White at alpha 128 over (212, 208, 200): (128*255 + 127*c) / 255 per channel.
    box.setPicture(test::writePng({.colorType = PNG_COLOR_TYPE_RGBA, .rows = "\xFF\xFF\xFF\x80"s}));
    // A 1 x 1 picture is centred in the 326 x 382 interior: 1 + (326 - 1) / 2 = 163 and 1 + (382 -
    // 1) / 2 = 191.
    ASSERT_EQ(box.pictureRect(), QRect(163, 191, 1, 1));
    EXPECT_EQ(rgbAt(shown(), 163, 191), qRgb(233, 231, 227));
}

// Pictures smaller than the box are not enlarged; with width 201 the spare 101 pixels split as 50
// left and 51 right.
TEST(PictureBoxWithoutBorder, CentresASmallPictureAtItsNaturalSize) {
    PictureBox box(Qt::black, false);
    box.resize(201, 100);
    box.setPicture(flatPng(100, 50, qRgb(0, 200, 0)));
    EXPECT_EQ(box.pictureRect(), QRect(50, 25, 100, 50));
    const QImage image = box.grab().toImage();
    EXPECT_TRUE(allOf(image, QRect(50, 25, 100, 50), qRgb(0, 200, 0)));
    EXPECT_EQ(rgbAt(image, 49, 50), qRgb(0, 0, 0));
    EXPECT_EQ(rgbAt(image, 150, 50), qRgb(0, 0, 0));
}

// At 100 x 75 the 800 x 600 file needs only an eighth-scale decode, so growing the box to 800 x
// 600 must trigger a new full-size decode.
TEST(PictureBoxWithoutBorder, DecodesAJpegAgainWhenTheBoxOutgrowsTheReducedPicture) {
    // A one-pixel checkerboard averages to flat grey at 1/8 scale; only a
    // fresh full-size decode brings the squares back.
    const std::string checkerboard = test::writeJpeg(
        800, 600, 1,
        [](int y, unsigned char* row) {
            for (int x = 0; x < 800; ++x) {
                row[x] = (x + y) % 2 == 0 ? 0 : 255;
            }
        },
        100);
    PictureBox box(Qt::black, false);
    box.resize(100, 75);
    box.setPicture(checkerboard);
    EXPECT_EQ(box.pictureRect(), QRect(0, 0, 100, 75));
    box.resize(800, 600);
    EXPECT_EQ(box.pictureRect(), QRect(0, 0, 800, 600));
    const QImage image = box.grab().toImage();
    // Neighbouring pixels of a full-size checkerboard are near 0 and 255; a grey difference above
    // 150 rules out an enlarged reduced picture.
    EXPECT_GT(std::abs(qGray(rgbAt(image, 400, 300)) - qGray(rgbAt(image, 401, 300))), 150);
}

TEST(PictureBoxWithoutBorder, AGrowableBoxScalesWhatItDecodedOnceAtEverySize) {
    const std::string checkerboard = test::writeJpeg(
        800, 600, 1,
        [](int y, unsigned char* row) {
            for (int x = 0; x < 800; ++x) {
                row[x] = (x + y) % 2 == 0 ? 0 : 255;
            }
        },
        100);
    PictureBox box(Qt::black, false);
    // Growable is switched on before the first picture, so the single decode must already be large
    // enough for every size tried below.
    box.setGrowable(true);
    box.resize(100, 75);
    box.setPicture(checkerboard);
    EXPECT_EQ(box.decodeCount(), 1);
    for (const QSize size : {QSize(800, 600), QSize(400, 300), QSize(640, 480)}) {
        box.resize(size);
        EXPECT_EQ(box.pictureRect(), QRect(QPoint(0, 0), size));
        // grab() forces a paint at each size, so a decode triggered by painting would also be
        // counted.
        box.grab();
    }
    EXPECT_EQ(box.decodeCount(), 1) << "no decode on resizing";
    // Decoded large enough for the screen, so the squares are all there.
    box.resize(800, 600);
    const QImage image = box.grab().toImage();
    EXPECT_GT(std::abs(qGray(rgbAt(image, 400, 300)) - qGray(rgbAt(image, 401, 300))), 150);

    // A box made growable after a small decode decodes once more, then no more.
    PictureBox late(Qt::black, false);
    late.resize(100, 75);
    late.setPicture(checkerboard);
    // Switching growable on after a reduced decode costs exactly one more decode, and later
    // resizes reuse it.
    late.setGrowable(true);
    EXPECT_EQ(late.decodeCount(), 2);
    late.resize(800, 600);
    EXPECT_EQ(late.decodeCount(), 2);
}

// Only left double-clicks count as doubleClicked, and only the right button's release emits
// rightButtonReleased; plain clicks emit nothing.
TEST_F(MainPictureBox, ReportsDoubleClicksAndRightReleasesOnly) {
    box.setPicture(flatPng(10, 10, qRgb(255, 0, 0)));
    QSignalSpy doubleClicks(&box, &PictureBox::doubleClicked);
    QSignalSpy rightReleases(&box, &PictureBox::rightButtonReleased);
    const QPoint inside(100, 100);

    QTest::mouseClick(&box, Qt::LeftButton, {}, inside);
    EXPECT_EQ(doubleClicks.count(), 0);
    EXPECT_EQ(rightReleases.count(), 0);

    QTest::mouseDClick(&box, Qt::LeftButton, {}, inside);
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(rightReleases.count(), 0);

    QTest::mouseDClick(&box, Qt::RightButton, {}, inside);
    EXPECT_EQ(doubleClicks.count(), 1);

    // The right double-click above may already have emitted releases, so the count is reset before
    // checking that a press alone emits nothing.
    rightReleases.clear();
    QTest::mousePress(&box, Qt::RightButton, {}, inside);
    EXPECT_EQ(rightReleases.count(), 0);
    QTest::mouseRelease(&box, Qt::RightButton, {}, inside);
    EXPECT_EQ(rightReleases.count(), 1);
    // Clicking must not change the stored picture bytes.
    EXPECT_EQ(box.picture(), flatPng(10, 10, qRgb(255, 0, 0)));
}

TEST_F(MainPictureBox, AsksForADragOnceTheLeftButtonMovesFarEnough) {
    box.setPicture(flatPng(10, 10, qRgb(255, 0, 0)));
    QSignalSpy drags(&box, &PictureBox::dragWanted);
    const QPoint from(100, 100);
    // One pixel past the platform's drag threshold, so the second move counts as a drag while the
    // first, one pixel away, does not.
    const QPoint far = from + QPoint(QApplication::startDragDistance() + 1, 0);
    // Builds the move event by hand so the held buttons can be set without a press; QTest's own
    // mouseMove does not carry held buttons in this way.
    const auto moveTo = [this](QPoint to, Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), box.mapToGlobal(QPointF(to)), Qt::NoButton,
                         held, Qt::NoModifier);
        QApplication::sendEvent(&box, &move);
    };

    QTest::mousePress(&box, Qt::LeftButton, {}, from);
    moveTo(from + QPoint(1, 0), Qt::LeftButton); // a trembling click
    EXPECT_EQ(drags.count(), 0);
    moveTo(far, Qt::LeftButton);
    EXPECT_EQ(drags.count(), 1);
    moveTo(far + QPoint(20, 0), Qt::LeftButton); // one drag per press
    EXPECT_EQ(drags.count(), 1);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, far);

    // The right button, or a move with no button held, drags nothing.
    QTest::mousePress(&box, Qt::RightButton, {}, from);
    moveTo(far, Qt::RightButton);
    QTest::mouseRelease(&box, Qt::RightButton, {}, far);
    moveTo(from, Qt::NoButton);
    moveTo(far, Qt::NoButton);
    EXPECT_EQ(drags.count(), 1);
}

// A two-frame GIF of red then blue at the centre pixel; the box must report itself animated and
// paint both frames over time.
TEST_F(MainPictureBox, AnimatesAGifWithSeveralFrames) {
    const std::vector<QRgb> palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    box.setPicture(test::makeGif(2, 2, palette, {"\0\0\0\0"s, "\1\1\1\1"s}));
    ASSERT_TRUE(box.isAnimated());
    EXPECT_EQ(box.pictureRect(), QRect(163, 191, 2, 2));
    bool sawRed = false;
    bool sawBlue = false;
    // Polls up to 100 times at 10 ms, stopping early once both colours have been seen, so the
    // frame delay need not be known.
    for (int wait = 0; wait < 100 && !(sawRed && sawBlue); ++wait) {
        const QRgb pixel = rgbAt(shown(), 163, 191);
        sawRed = sawRed || pixel == qRgb(255, 0, 0);
        sawBlue = sawBlue || pixel == qRgb(0, 0, 255);
        QTest::qWait(10);
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlue);

    // A one-frame GIF and a PNG must both leave the box not animated, so replacing an animation
    // stops it.
    box.setPicture(test::makeGif(2, 2, palette, {"\1\1\1\1"s}));
    EXPECT_FALSE(box.isAnimated());
    box.setPicture(flatPng(2, 2, qRgb(0, 0, 0)));
    EXPECT_FALSE(box.isAnimated());
}

} // namespace
} // namespace dedidore
