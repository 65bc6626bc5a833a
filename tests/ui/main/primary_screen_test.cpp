// The windows on a desktop of two monitors whose primary one is not at the
// origin: the offscreen platform is given the screens of
// tests/data/offscreen-two-screens.json.
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "support/scripted_dialogs.h"
#include "ui/entry/batch_entry_window.h"
#include "ui/entry/new_database_window.h"
#include "ui/main/full_screen_viewer.h"
#include "ui/main/main_window.h"
#include "ui/picture/picture_box.h"

namespace dedidore {
namespace {

// The primary monitor, right of and lower than the other one at (0, 0).
const QRect kPrimary(1920, 200, 1280, 1024);

class PrimaryScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // On a desktop of one screen at the origin these tests would prove nothing.
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kPrimary);
    }

    test::ScriptedDialogs dialogs;
};

TEST_F(PrimaryScreenTest, WindowsOpenCentredOnThePrimaryScreen) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> open;
        QPoint frameTopLeft;
    };
    const Case cases[] = {
        {"MainWindow 926 x 534",
         [this] { return std::make_unique<MainWindow>("", dialogs); },
         {2097, 445}},
        {"BatchEntryWindow 947 x 495",
         [this] {
             return std::make_unique<BatchEntryWindow>(kTagEntry, "", "", "", dialogs, nullptr);
         },
         {2086, 464}},
        {"NewDatabaseWindow 380 x 79",
         [this] { return std::make_unique<NewDatabaseWindow>("", dialogs, nullptr); },
         {2370, 672}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        EXPECT_EQ(window->frameGeometry().topLeft(), c.frameTopLeft);
        EXPECT_EQ(window->screen(), QGuiApplication::primaryScreen());
    }
}

TEST_F(PrimaryScreenTest, ViewerCoversThePrimaryScreenOnly) {
    // Its owner stands on the other screen; the viewer does not follow it.
    QWidget owner;
    owner.setGeometry(100, 100, 300, 200);
    owner.show();
    ASSERT_NE(owner.screen(), QGuiApplication::primaryScreen());

    FullScreenViewer viewer(std::string(), &owner);
    viewer.show();
    EXPECT_EQ(viewer.frameGeometry(), kPrimary);
    EXPECT_EQ(viewer.screen(), QGuiApplication::primaryScreen());
    const auto* box = viewer.findChild<PictureBox*>(QStringLiteral("图片框1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), viewer.rect());
}

} // namespace
} // namespace dedidore
