#include "ui/widgets/screen.h"

#include <gtest/gtest.h>

namespace dedidore {
namespace {

TEST(CentredOn, HalvesWhatIsLeftOverFromTheScreensOwnCorner) {
    struct Case {
        const char* what;
        QRect screen;
        QSize outer;
        QPoint expected;
    };
    const Case cases[] = {
        {"screen at the origin", {0, 0, 1920, 1080}, {926, 534}, {497, 273}},
        {"odd remainder is cut", {0, 0, 1366, 768}, {947, 495}, {209, 136}},
        {"screen right of another", {1920, 0, 1280, 1024}, {380, 79}, {2370, 472}},
        {"screen left of and above another", {-1280, -1024, 1280, 1024}, {947, 495}, {-1114, -760}},
        {"screen below another", {0, 1080, 1920, 1080}, {947, 495}, {486, 1372}},
        // The integer division truncates, so a negative odd half is cut towards zero.
        {"window wider than the screen", {0, 0, 800, 600}, {947, 495}, {-73, 52}},
        {"window wider than a screen left of another", {-800, 0, 800, 600}, {947, 495}, {-873, 52}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centredOn(c.screen, c.outer), c.expected) << c.what;
    }
}

} // namespace
} // namespace dedidore

namespace dedidore {
namespace {

TEST(FitsOnAScreen, KeepsAPlaceMostlyShownAndDropsOneOnNoScreen) {
    // Two monitors side by side, the second one smaller and lower.
    const std::vector<QRect> screens = {{0, 0, 1920, 1080}, {1920, 200, 1280, 720}};
    struct Case {
        QRect place;
        bool fits;
    };
    const Case cases[] = {
        {{100, 100, 1000, 600}, true},     // well inside the first
        {{2000, 250, 920, 504}, true},     // well inside the second
        {{1500, 100, 1000, 600}, true},    // across both, under half on either alone
        {{1000, 600, 1000, 600}, true},    // most of it on the first
        {{1700, 900, 1000, 600}, false},   // corner on the first, a tenth of it shown
        {{1920, 0, 920, 504}, false},      // corner above the second, on no screen
        {{3300, 100, 920, 504}, false},    // a monitor that is gone
        {{-2000, -1200, 920, 504}, false}, // left of and above every screen
        {{}, false},                       // nothing kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.place.x() << "," << c.place.y());
        EXPECT_EQ(fitsOnAScreen(c.place, screens), c.fits);
    }
    EXPECT_FALSE(fitsOnAScreen({0, 0, 920, 504}, {})) << "no screen at all";
}

} // namespace
} // namespace dedidore
