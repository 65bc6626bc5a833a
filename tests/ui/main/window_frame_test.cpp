// The frame the user can switch on: F11 for a window that grows, where every
// control goes at every size (and exactly the fixed layout at 920 x 504), the
// text size keys, and both remembered across a restart.
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QTest>
#include <initializer_list>
#include <ostream>
#include <string>

#include "main/main_window_fixture.h"
#include "picture/picture_fixtures.h"
#include "ui/main/history_panel.h"
#include "ui/main/main_window_places.h"
#include "ui/main/search_panel.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/preferences.h"

// Rectangles in failures as their place and size.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace dedidore::test {
namespace {

// How a control follows the extra width and height: it moves right by
// moveX * extra width, down by moveY * extra height, and grows by
// growX * extra width and growY * extra height.
struct Follow {
    int moveX, moveY, growX, growY;
};
constexpr Follow kStays{0, 0, 0, 0};
constexpr Follow kRight{1, 0, 0, 0};
constexpr Follow kDown{0, 1, 0, 0};
constexpr Follow kRightDown{1, 1, 0, 0};
constexpr Follow kTaller{0, 0, 0, 1};

struct Place {
    const char* name;
    QRect MainWindowPlaces::*member;
    QRect fixed;
    Follow follow;
};

// Every control at its fixed place, and the rule it follows when the
// window is larger.
const Place kPlaces[] = {
    {"标签5", &MainWindowPlaces::databaseCaption, {0, 0, 40, 24}, kStays},
    {"组合框1", &MainWindowPlaces::databaseList, {40, 0, 120, 20}, kStays},
    {"按钮6", &MainWindowPlaces::newDatabaseButton, {160, 0, 48, 20}, kStays},
    {"按钮11", &MainWindowPlaces::refreshButton, {208, 0, 48, 20}, kStays},
    {"标签4", &MainWindowPlaces::tagSetCaption, {256, 0, 80, 20}, kStays},
    {"标签7", &MainWindowPlaces::emphasisCaption, {336, 0, 40, 20}, kStays},
    {"组合框2", &MainWindowPlaces::emphasisChooser, {383, 0, 50, 20}, kStays},
    {"编辑框1", &MainWindowPlaces::tagSetBox, {256, 20, 176, 460}, kTaller},
    {"标签2", &MainWindowPlaces::pictureCaption, {432, 0, 152, 24}, kStays},
    {"标签9", &MainWindowPlaces::secondFolderCaption, {616, 0, 56, 24}, kRight},
    {"标签10", &MainWindowPlaces::secondFolderLabel, {672, 0, 208, 24}, kRight},
    {"按钮13", &MainWindowPlaces::changeFolderButton, {872, 0, 48, 24}, kRight},
    {"分组框1", &MainWindowPlaces::toolsGroup, {920, 0, 152, 504}, {1, 0, 0, 1}},
    {"标签1", &MainWindowPlaces::categoryCaption, {0, 24, 80, 24}, kStays},
    {"按钮1", &MainWindowPlaces::addCategoriesButton, {32, 24, 56, 24}, kStays},
    {"标签3", &MainWindowPlaces::tagCaption, {88, 24, 56, 24}, kStays},
    {"按钮2", &MainWindowPlaces::addTagsButton, {192, 24, 64, 24}, kStays},
    {"图片框1", &MainWindowPlaces::picture, {432, 24, 328, 384}, {0, 0, 1, 1}},
    {"列表框1", &MainWindowPlaces::categoryList, {0, 48, 88, 432}, kTaller},
    {"列表框2", &MainWindowPlaces::tagList, {88, 48, 168, 368}, kTaller},
    {"列表框3", &MainWindowPlaces::imageList, {760, 24, 160, 336}, {1, 0, 0, 1}},
    {"按钮8", &MainWindowPlaces::previousButton, {760, 360, 160, 24}, kRightDown},
    {"按钮7", &MainWindowPlaces::nextButton, {760, 384, 160, 24}, kRightDown},
    {"编辑框2", &MainWindowPlaces::promptBox, {432, 408, 408, 96}, {0, 1, 1, 0}},
    {"按钮9", &MainWindowPlaces::replaceButton, {840, 408, 80, 32}, kRightDown},
    {"按钮10", &MainWindowPlaces::copyPromptButton, {840, 440, 80, 32}, kRightDown},
    {"按钮12", &MainWindowPlaces::appendPromptButton, {840, 472, 80, 32}, kRightDown},
    {"按钮14", &MainWindowPlaces::deleteButton, {88, 416, 168, 24}, kDown},
    {"标签6", &MainWindowPlaces::remarkCaption, {88, 440, 80, 16}, kDown},
    {"编辑框3", &MainWindowPlaces::remarkBox, {88, 456, 168, 24}, kDown},
    {"标签8", &MainWindowPlaces::selectedTagLabel, {0, 480, 256, 24}, kDown},
    {"按钮4", &MainWindowPlaces::clearButton, {256, 480, 88, 24}, kDown},
    {"按钮3", &MainWindowPlaces::copyTagSetButton, {344, 480, 88, 24}, kDown},
    {"searchPanel", &MainWindowPlaces::panels, {0, 24, 256, 456}, kTaller},
    {"historyPanel", &MainWindowPlaces::panels, {0, 24, 256, 456}, kTaller},
};

// remarkGrowth: how much taller than 24 pixels the remark box is for its
// text; the tag list gives it up and what lies between moves up.
QRect expectedAt(const Place& place, QSize client, int remarkGrowth = 0) {
    const int dw = client.width() - 920;
    const int dh = client.height() - 504;
    const Follow& f = place.follow;
    QRect at{place.fixed.x() + f.moveX * dw, place.fixed.y() + f.moveY * dh,
             place.fixed.width() + f.growX * dw, place.fixed.height() + f.growY * dh};
    const std::string name = place.name;
    if (name == "列表框2") {
        at.setHeight(at.height() - remarkGrowth);
    } else if (name == "按钮14" || name == "标签6") {
        at.translate(0, -remarkGrowth);
    } else if (name == "编辑框3") {
        at.setTop(at.top() - remarkGrowth);
    }
    return at;
}

TEST(MainWindowPlacesTest, FixedAtTheLeastSizeAndGrowingByTheRulesBeyond) {
    // Smaller than the fixed size is laid out as the fixed size.
    for (const QSize client : {QSize(920, 504), QSize(600, 300), QSize(921, 505), QSize(1600, 504),
                               QSize(920, 1000), QSize(2560, 1400)}) {
        const QSize laidOut = client.expandedTo({920, 504});
        const MainWindowPlaces places = mainWindowPlaces(client);
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(::testing::Message()
                         << place.name << " at " << client.width() << "x" << client.height());
            EXPECT_EQ(places.*place.member, expectedAt(place, laidOut));
        }
        // The tools group is never inside the window; the rest ends on its
        // right and bottom edges.
        EXPECT_FALSE(places.toolsGroup.intersects(QRect(QPoint(0, 0), laidOut)));
        EXPECT_EQ(places.changeFolderButton.right() + 1, laidOut.width());
        EXPECT_EQ(places.copyTagSetButton.bottom() + 1, laidOut.height());
        EXPECT_EQ(places.appendPromptButton.bottom() + 1, laidOut.height());
    }
}

TEST(MainWindowPlacesTest, ATallerRemarkBoxTakesItsLinesFromTheTagListAlone) {
    const QSize client(1000, 700);
    const MainWindowPlaces usual = mainWindowPlaces(client);
    const MainWindowPlaces taller = mainWindowPlaces(client, 34);
    EXPECT_EQ(taller.remarkBox.height(), 34);
    EXPECT_EQ(taller.remarkBox.bottom(), usual.remarkBox.bottom());
    EXPECT_EQ(taller.tagList.height(), usual.tagList.height() - 10);
    EXPECT_EQ(taller.deleteButton, usual.deleteButton.translated(0, -10));
    EXPECT_EQ(taller.remarkCaption, usual.remarkCaption.translated(0, -10));
    EXPECT_EQ(taller.selectedTagLabel, usual.selectedTagLabel);
    EXPECT_EQ(taller.categoryList, usual.categoryList);
    // However large the text, the list keeps half its height.
    EXPECT_GE(mainWindowPlaces(client, 5000).tagList.height(), usual.tagList.height() / 2);
}

class WindowFrameTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        putText(u8"库.ini", u8"[其他]\r\n所有分类=人物；\r\n[tag集]\r\n"
                            u8"人物=1girl，一个女孩；solo，单人；\r\n");
    }
    // The choices outlive the window, so they must not outlive the test.
    void TearDown() override {
        window.reset();
        writeMainWindowFrame({});
        writeTextSizeStep(0);
    }

    QWidget* widget(const char* name) const { return control<QWidget>(name); }
    // A control's place in the window's client area.
    QRect placeOf(const char* name) const {
        const QWidget* found = widget(name);
        return {found->mapTo(window.get(), QPoint(0, 0)), found->size()};
    }
    void expectPlacesAt(QSize client) const {
        ASSERT_EQ(window->size(), client);
        const int remarkGrowth = placeOf("编辑框3").height() - 24;
        EXPECT_GE(remarkGrowth, 0);
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(place.name);
            EXPECT_EQ(placeOf(place.name), expectedAt(place, client, remarkGrowth));
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const char* from = "编辑框1") {
        widget(from)->setFocus();
        QTest::keyClick(widget(from), key, modifiers);
    }
    void expectFixed() const {
        EXPECT_FALSE(window->isResizable());
        EXPECT_EQ(window->minimumSize(), QSize(920, 504));
        EXPECT_EQ(window->maximumSize(), QSize(920, 504));
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        expectPlacesAt({920, 504});
    }
    // Restarts with the same configuration, as the user's next session.
    void restart() {
        window->close();
        window.reset();
        start();
    }
    // Points of the controls whose text size changes.
    static constexpr std::initializer_list<const char*> kSized = {
        "列表框1", "列表框2", "列表框3", "编辑框1", "编辑框2", "searchPanel", "historyPanel"};
    static double sizeOf(const QFont& font) {
        return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    }
    double sizeOf(const char* name) const { return sizeOf(widget(name)->font()); }
};

TEST_F(WindowFrameTest, F11LetsTheWindowGrowAndTakesItBackToTheFixedFrame) {
    start();
    expectFixed();
    auto* picture = control<PictureBox>("图片框1");
    // A JPEG larger than the fixed box, decoded once when it is shown.
    picture->setPicture(flatJpeg(1600, 1200, qRgb(200, 30, 30)));
    ASSERT_EQ(picture->decodeCount(), 1);
    const QRect fixedPicture = picture->pictureRect();

    press(Qt::Key_F11);
    ASSERT_TRUE(window->isResizable());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->minimumSize(), QSize(920, 504));
    EXPECT_GT(window->maximumSize().width(), 4000);
    expectPlacesAt({920, 504}); // switching alone moves nothing

    const int decodedOnSwitching = picture->decodeCount();
    window->resize(1300, 800);
    QApplication::processEvents();
    expectPlacesAt({1300, 800});
    EXPECT_GT(picture->pictureRect().width(), fixedPicture.width());
    EXPECT_GT(picture->pictureRect().height(), fixedPicture.height());
    // Resizing scales the picture that was decoded, it does not decode again.
    picture->grab();
    window->resize(1100, 700);
    picture->grab();
    EXPECT_EQ(picture->decodeCount(), decodedOnSwitching);
    EXPECT_FALSE(control<QGroupBox>("分组框1")->geometry().intersects(window->rect()));

    // Never smaller than the fixed layout.
    window->resize(500, 300);
    expectPlacesAt({920, 504});

    window->resize(1300, 800);
    press(Qt::Key_F11, Qt::NoModifier, "列表框2");
    expectFixed();
    EXPECT_EQ(picture->pictureRect(), fixedPicture);
}

TEST_F(WindowFrameTest, TextSizeKeysWorkFromAnyControlAndCtrl0GivesTheDefaultBack) {
    start();
    const double base = sizeOf(QApplication::font());
    ASSERT_GT(base, 0);
    auto* tagSet = control<QPlainTextEdit>("编辑框1");
    tagSet->setPlainText(QStringLiteral("1girl"));
    ASSERT_EQ(list("列表框2")->count(), 2);
    const int rowHeight = list("列表框2")->entryRect(1).height();

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* from;
        int step;
    };
    const Case cases[] = {
        {Qt::Key_Equal, Qt::ControlModifier, "编辑框1", 1},
        {Qt::Key_Plus, Qt::ControlModifier, "列表框1", 2},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "编辑框3", 3},
        {Qt::Key_Minus, Qt::ControlModifier, "编辑框2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        press(c.key, c.modifiers, c.from);
        EXPECT_EQ(window->textSizeStep(), c.step);
        for (const char* name : kSized) {
            EXPECT_DOUBLE_EQ(sizeOf(name), base + c.step) << name;
        }
        // The captions and buttons keep the window's font.
        EXPECT_DOUBLE_EQ(sizeOf("按钮3"), base);
        EXPECT_DOUBLE_EQ(sizeOf("标签4"), base);
    }
    EXPECT_EQ(tagSet->toPlainText(), QStringLiteral("1girl")) << "no key typed into the box";
    QApplication::processEvents();
    EXPECT_GT(list("列表框2")->entryRect(1).height(), rowHeight) << "the rows follow the text";
    // The fixed remark box keeps its height; its text stops where it still fits.
    EXPECT_EQ(placeOf("编辑框3"), QRect(88, 456, 168, 24));
    EXPECT_LE(sizeOf("编辑框3"), base + 2);
    EXPECT_LE(QFontMetrics(widget("编辑框3")->font()).height() + 4, 24);

    press(Qt::Key_0, Qt::ControlModifier, "列表框3");
    EXPECT_EQ(window->textSizeStep(), 0);
    // Back to no control having a font of its own.
    for (const char* name : kSized) {
        EXPECT_FALSE(widget(name)->testAttribute(Qt::WA_SetFont)) << name;
    }
    EXPECT_FALSE(widget("编辑框3")->testAttribute(Qt::WA_SetFont));

    // Smaller and larger stop at their ends.
    for (int i = 0; i < 40; ++i) {
        press(Qt::Key_Minus, Qt::ControlModifier);
    }
    EXPECT_GE(sizeOf("列表框2"), 6.0);
    EXPECT_LT(sizeOf("列表框2"), base);
    for (int i = 0; i < 80; ++i) {
        press(Qt::Key_Equal, Qt::ControlModifier);
    }
    EXPECT_LE(sizeOf("列表框2"), base * 3);
    EXPECT_GT(sizeOf("列表框2"), base * 2);
    expectPlacesAt({920, 504}); // the fixed layout whatever the text size
}

TEST_F(WindowFrameTest, TheRemarkBoxGrowsWithItsTextWhenTheWindowIsResizable) {
    start();
    press(Qt::Key_F11);
    window->resize(1000, 700);
    for (int i = 0; i < 8; ++i) {
        press(Qt::Key_Equal, Qt::ControlModifier);
    }
    const QRect remark = placeOf("编辑框3");
    EXPECT_GT(remark.height(), 24);
    const QFontMetrics metrics(control<QLineEdit>("编辑框3")->font());
    EXPECT_GE(remark.height(), metrics.height() + 4) << "a line of text and the frame";
    EXPECT_DOUBLE_EQ(sizeOf("编辑框3"), sizeOf("列表框2"));
    EXPECT_EQ(remark.bottom(), 456 + 196 + 23) << "its lower edge stays";
    EXPECT_EQ(placeOf("列表框2").bottom() + 1, placeOf("按钮14").top());
}

TEST_F(WindowFrameTest, TheDefaultsAtEveryStartUntilTheUserChanges) {
    start();
    expectFixed();
    EXPECT_EQ(window->textSizeStep(), 0);
    for (const char* name : kSized) {
        EXPECT_FALSE(widget(name)->testAttribute(Qt::WA_SetFont)) << name;
    }
    restart();
    expectFixed();
}

TEST_F(WindowFrameTest, TheFrameAndTextSizeAreRememberedAcrossARestart) {
    start();
    press(Qt::Key_F11);
    window->setGeometry(20, 40, 1000, 560);
    press(Qt::Key_Equal, Qt::ControlModifier);
    const double points = sizeOf("列表框2");
    restart();
    EXPECT_TRUE(window->isResizable());
    EXPECT_EQ(window->geometry(), QRect(20, 40, 1000, 560));
    expectPlacesAt({1000, 560});
    EXPECT_EQ(window->textSizeStep(), 1);
    EXPECT_DOUBLE_EQ(sizeOf("列表框2"), points);

    // Maximized, it opens maximized again, and F11 takes it out of that.
    window->showMaximized();
    QApplication::processEvents();
    restart();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->normalGeometry().size(), QSize(1000, 560));

    // Back to fixed, remembered as well.
    press(Qt::Key_F11);
    EXPECT_FALSE(window->isMaximized());
    press(Qt::Key_0, Qt::ControlModifier);
    restart();
    expectFixed();
    EXPECT_FALSE(widget("列表框2")->testAttribute(Qt::WA_SetFont));
}

TEST_F(WindowFrameTest, APlaceOnAScreenThatIsGoneIsIgnored) {
    writeMainWindowFrame(
        {.resizable = true, .maximized = false, .place = {-9000, 5000, 1200, 700}});
    start();
    EXPECT_TRUE(window->isResizable()) << "the choice itself is kept";
    EXPECT_EQ(window->size(), QSize(920, 504));
    EXPECT_NE(window->geometry().topLeft(), QPoint(-9000, 5000));
}

} // namespace
} // namespace dedidore::test
