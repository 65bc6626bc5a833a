/*
 * Checks FullScreenViewer, a modal dialog built from picture bytes and an optional owner. It must
 * cover the primary screen, contain a PictureBox named 图片框1 that fills it, and place the picture
 * with shrinkToFit on black. flatPng makes the single-colour PNGs used as input. runModal opens
 * the viewer with exec() and runs test steps inside its event loop, with a five-second backstop.
 * Two parameterised suites feed lists of input actions: those that must close the viewer with
 * Rejected and those that must leave it open.
 */
#include "ui/main/full_screen_viewer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "picture/picture_fixtures.h"
#include "ui/picture/picture_box.h"
#include "ui/picture/picture_geometry.h"
#include "ui/widgets/screen.h"

namespace dedidore {
namespace {

using namespace std::string_literals;
using test::rgbAt;

// Exit codes outside QDialog's Accepted and Rejected, so ending by the test or by the timeout is
// never mistaken for the viewer closing itself.
constexpr int kStillOpen = 42;
constexpr int kTimedOut = 43;

std::string flatPng(int width, int height, QRgb colour) {
    // The buffer holds three bytes per pixel, all one colour; a 4×4 picture gives 48 bytes.
    std::string rows;
    for (int i = 0; i < width * height; ++i) {
        rows += static_cast<char>(qRed(colour));
        rows += static_cast<char>(qGreen(colour));
        rows += static_cast<char>(qBlue(colour));
    }
    return test::writePng({.width = width, .height = height, .rows = rows});
}

PictureBox* pictureBoxOf(const FullScreenViewer& viewer) {
    return viewer.findChild<PictureBox*>(QStringLiteral("图片框1"));
}

// Opens the viewer modally; steps run inside its loop. A viewer that is still
// open after five seconds is closed with kTimedOut so a failing test ends.
int runModal(FullScreenViewer& viewer, const std::function<void()>& steps) {
    // The zero-delay call runs steps once exec() has started its loop; the viewer is the context
    // of both calls, so neither runs if the viewer is gone first.
    QTimer::singleShot(0, &viewer, steps);
    QTimer::singleShot(5000, &viewer, [&viewer] {
        // Only a viewer still visible is ended, so a test that closed it keeps its own result.
        if (viewer.isVisible()) {
            viewer.done(kTimedOut);
        }
    });
    return viewer.exec();
}

TEST(FullScreenViewer, CoversThePrimaryScreenWithItsPictureBox) {
    QWidget owner;
    // The owner is placed at an offset, so the check shows the viewer takes the screen's geometry
    // and not its owner's.
    owner.setGeometry(120, 80, 300, 200);
    owner.show();
    FullScreenViewer viewer(flatPng(4, 4, qRgb(1, 2, 3)), &owner);
    viewer.show();

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // screenWidth and screenHeight must agree with Qt's primary screen size.
    EXPECT_EQ(QSize(screenWidth(), screenHeight()), screen.size());
    EXPECT_EQ(viewer.geometry(), screen);
    // A frame geometry equal to the geometry means no window frame surrounds the viewer.
    EXPECT_EQ(viewer.frameGeometry(), screen);
    EXPECT_TRUE(viewer.isModal());
    EXPECT_TRUE(viewer.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(viewer.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    PictureBox* box = pictureBoxOf(viewer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), viewer.rect());
}

TEST(FullScreenViewer, ShowsTheSameBytesCentredOnBlack) {
    const std::string bytes = flatPng(100, 50, qRgb(0, 200, 0));
    FullScreenViewer viewer(bytes);
    PictureBox* box = pictureBoxOf(viewer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->picture(), bytes);

    // shrinkToFit gets the box size and 100×50; on a screen larger than that the placement keeps
    // 100×50 centred, which the ASSERT checks before any pixels are sampled.
    const Placement place = shrinkToFit(box->width(), box->height(), 100, 50);
    const QRect expected(place.x, place.y, place.width, place.height);
    ASSERT_EQ(expected.size(), QSize(100, 50)); // the screen is larger than the picture
    EXPECT_EQ(box->pictureRect(), expected);
    const QImage image = box->grab().toImage();
    EXPECT_EQ(rgbAt(image, expected.center().x(), expected.center().y()), qRgb(0, 200, 0));
    EXPECT_EQ(rgbAt(image, 0, 0), qRgb(0, 0, 0));
    // The pixel just left of the picture belongs to the black border.
    EXPECT_EQ(rgbAt(image, expected.left() - 1, expected.center().y()), qRgb(0, 0, 0));
    EXPECT_EQ(rgbAt(image, image.width() - 1, image.height() - 1), qRgb(0, 0, 0));
}

TEST(FullScreenViewer, ShrinksALargePictureToTheScreen) {
    FullScreenViewer viewer(flatPng(4000, 2000, qRgb(200, 0, 0)));
    PictureBox* box = pictureBoxOf(viewer);
    ASSERT_NE(box, nullptr);
    // At 4000×2000 the test expects the width to be the side that limits, so the drawn width
    // equals the screen width.
    const Placement place = shrinkToFit(box->width(), box->height(), 4000, 2000);
    EXPECT_EQ(box->pictureRect(), QRect(place.x, place.y, place.width, place.height));
    EXPECT_EQ(box->pictureRect().width(), screenWidth());
}

TEST(FullScreenViewer, IsBlackForBytesThatDoNotDecodeAndKeepsThem) {
    // The s literal keeps the embedded null, so all 21 bytes reach the viewer.
    const std::string bytes = "not a picture\0 at all"s;
    FullScreenViewer viewer(bytes);
    PictureBox* box = pictureBoxOf(viewer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->picture(), bytes);
    // Undecodable bytes give an empty picture rect and an all-black box, yet picture() returns
    // them unchanged.
    EXPECT_TRUE(box->pictureRect().isEmpty());
    const QImage image = box->grab().toImage();
    for (const QPoint point :
         {QPoint(0, 0), image.rect().center(), QPoint(image.width() - 1, image.height() - 1)}) {
        EXPECT_EQ(rgbAt(image, point.x(), point.y()), qRgb(0, 0, 0));
    }
}

// One input case: name labels the test and its printed value, and act drives the picture box.
struct CloseCase {
    const char* name;
    std::function<void(QWidget* box)> act;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class ViewerCloses : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ViewerCloses, AndTheModalCallReturns) {
    FullScreenViewer viewer(flatPng(10, 10, qRgb(9, 9, 9)));
    PictureBox* box = pictureBoxOf(viewer);
    ASSERT_NE(box, nullptr);
    // The action runs inside exec(); the closing input must make exec return Rejected before the
    // five-second timeout.
    EXPECT_EQ(runModal(viewer, [&] { GetParam().act(box); }), QDialog::Rejected);
    EXPECT_FALSE(viewer.isVisible());
}

// A right-button release anywhere on the box, and a plain Esc sent to the box or to the window,
// each close the viewer.
const CloseCase kClosing[] = {
    {"RightButtonReleasedOverThePicture",
     [](QWidget* box) {
         QTest::mousePress(box, Qt::RightButton, {}, box->rect().center());
         QTest::mouseRelease(box, Qt::RightButton, {}, box->rect().center());
     }},
    {"RightButtonReleasedAtTheScreenCorner",
     [](QWidget* box) {
         QTest::mousePress(box, Qt::RightButton, {}, QPoint(0, 0));
         QTest::mouseRelease(box, Qt::RightButton, {}, QPoint(0, 0));
     }},
    {"EscOnThePicture",
     [](QWidget* box) {
         QTest::keyClick(box, Qt::Key_Escape);
     }},
    {"EscOnTheWindow",
     [](QWidget* box) {
         QTest::keyClick(box->window(), Qt::Key_Escape);
     }},
};

// Each case's name becomes the parameter's label in the test name.
INSTANTIATE_TEST_SUITE_P(Inputs, ViewerCloses, ::testing::ValuesIn(kClosing),
                         [](const auto& entry) { return std::string(entry.param.name); });

class ViewerStaysOpen : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ViewerStaysOpen, AndKeepsItsPicture) {
    const std::string bytes = flatPng(10, 10, qRgb(9, 9, 9));
    FullScreenViewer viewer(bytes);
    PictureBox* box = pictureBoxOf(viewer);
    ASSERT_NE(box, nullptr);
    bool stillOpen = false;
    const int result = runModal(viewer, [&] {
        GetParam().act(box);
        // processEvents lets any queued close take effect before visibility is sampled;
        // done(kStillOpen) then ends exec, so the result proves the viewer did not end it.
        QCoreApplication::processEvents();
        stillOpen = viewer.isVisible();
        viewer.done(kStillOpen);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, kStillOpen);
    EXPECT_EQ(box->picture(), bytes);
}

// Esc with a modifier, Enter, left clicks and a right press with no release must all leave the
// viewer open with its bytes.
const CloseCase kNotClosing[] = {
    {"ShiftEsc",
     [](QWidget* box) {
         QTest::keyClick(box, Qt::Key_Escape, Qt::ShiftModifier);
     }},
    {"CtrlEsc",
     [](QWidget* box) {
         QTest::keyClick(box, Qt::Key_Escape, Qt::ControlModifier);
     }},
    {"AltEsc",
     [](QWidget* box) {
         QTest::keyClick(box, Qt::Key_Escape, Qt::AltModifier);
     }},
    {"ShiftEscOnTheWindow",
     [](QWidget* box) {
         QTest::keyClick(box->window(), Qt::Key_Escape, Qt::ShiftModifier);
     }},
    {"Enter",
     [](QWidget* box) {
         QTest::keyClick(box, Qt::Key_Return);
     }},
    {"LeftClick",
     [](QWidget* box) {
         QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
     }},
    {"LeftDoubleClick",
     [](QWidget* box) {
         QTest::mouseDClick(box, Qt::LeftButton, {}, box->rect().center());
     }},
    {"RightButtonPressedOnly",
     [](QWidget* box) {
         QTest::mousePress(box, Qt::RightButton, {}, box->rect().center());
     }},
};

INSTANTIATE_TEST_SUITE_P(Inputs, ViewerStaysOpen, ::testing::ValuesIn(kNotClosing),
                         [](const auto& entry) { return std::string(entry.param.name); });

} // namespace
} // namespace dedidore
