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
