// What the window system is told to show in each window's caption bar: the
// title properties as the X server holds them, read back through xcb. Qt
// rewrites a title on its way to the platform (an empty one becomes the
// program's name), so the window's own windowTitle() cannot tell.
#include <QApplication>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "ui/entry/batch_entry_window.h"
#include "ui/entry/new_database_window.h"
#include "ui/main/main_window.h"
#include "ui/widgets/application.h"
#include "ui/widgets/dialogs.h"

extern char** environ;

namespace dedidore {
namespace {

xcb_connection_t* connection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = connection();
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t found = XCB_ATOM_NONE;
    if (reply != nullptr) {
        found = reply->atom;
    }
    std::free(reply);
    return found;
}

// The bytes of a window's property; nothing when the property is not set.
std::optional<QByteArray> property(QWidget& window, xcb_atom_t name) {
    xcb_connection_t* c = connection();
    // Asked on Qt's own connection, so the server answers after it has
    // handled every title Qt sent before.
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    std::optional<QByteArray> value;
    if (reply != nullptr && reply->type != XCB_ATOM_NONE) {
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return value;
}

TEST(WindowCaptions, TheWindowSystemIsGivenEachTitleAndNothingForTheNewDatabaseWindow) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QtDialogs dialogs; // never asked: the windows are only shown
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> open;
        const char8_t* shown;
    };
    const Case cases[] = {
        {"NewDatabaseWindow",
         [&] { return std::make_unique<NewDatabaseWindow>("", dialogs, nullptr); }, u8""},
        {"BatchEntryWindow for categories",
         [&] {
             return std::make_unique<BatchEntryWindow>(kCategoryEntry, "", "", "", dialogs,
                                                       nullptr);
         },
         u8"新建分类"},
        {"BatchEntryWindow for tags",
         [&] {
             return std::make_unique<BatchEntryWindow>(kTagEntry, "", "", "", dialogs, nullptr);
         },
         u8"新建tag"},
        {"MainWindow", [&] { return std::make_unique<MainWindow>("", dialogs); }, u8"Dedidore助手"},
    };
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        // What current window managers draw; blanks show as nothing.
        const std::optional<QByteArray> name = property(*window, netWmName);
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(QString::fromUtf8(*name).trimmed().toStdString(),
                  reinterpret_cast<const char*>(c.shown));
        // Older window managers draw WM_NAME, in Latin-1 or compound text;
        // a blank caption must be blank there too.
        if (*c.shown == u8'\0') {
            if (const auto legacy = property(*window, XCB_ATOM_WM_NAME)) {
                EXPECT_TRUE(QString::fromLatin1(*legacy).trimmed().isEmpty()) << legacy->data();
            }
        }
    }
}

// An X server of the test's own, so that no desktop sees the windows and
// parallel runs do not meet: Xvfb picks a free display and reports it.
class Xvfb {
public:
    Xvfb() {
        int report[2];
        if (pipe(report) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, report[0]);
        const char* args[] = {"Xvfb", "-displayfd",   "1",    "-nolisten", "tcp", "-screen",
                              "0",    "1280x1024x24", nullptr};
        if (posix_spawn(&pid_, DEDIDORE_XVFB, &actions, nullptr, const_cast<char**>(args),
                        environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(report[1]);
        // The number arrives once the server takes clients; end of file
        // without one means it did not start.
        std::string number;
        char ch = 0;
        while (read(report[0], &ch, 1) == 1 && ch != '\n') {
            number += ch;
        }
        close(report[0]);
        if (pid_ > 0 && !number.empty()) {
            display_ = ":" + number;
        }
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // Empty when the server could not be started.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace
} // namespace dedidore

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const dedidore::Xvfb server;
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb (%s) could not be started\n", DEDIDORE_XVFB);
        return EXIT_FAILURE;
    }
    qputenv("DISPLAY", server.display().c_str());
    // Without a session bus, libdbus would autolaunch one for the new display
    // (and outlive the test); the user's own bus is no business of this test.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    dedidore::setUpApplication(app);
    return RUN_ALL_TESTS();
}
