// Program start: fix the program folder, show MainWindow filled, run until it
// is closed. Nothing is saved at exit; every change was written when made.
#include <QApplication>
#include <QGuiApplication>

#include "text/files.h"
#include "ui/main/main_window.h"
#include "ui/widgets/application.h"
#include "ui/widgets/dialogs.h"

int main(int argc, char** argv) {
    // The layout is fixed in pixels: at 125 % or 150 % every control must grow
    // by that factor, not by a rounded one, or text and frames stop fitting.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    // Ties the window to the desktop entry "dedidore.desktop" (its icon and
    // name in task bars, also under Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("dedidore"));
    dedidore::setUpApplication(app);

    const dedidore::Text runDirectory = dedidore::runDirectory();
    dedidore::setCurrentDirectory(runDirectory);

    dedidore::QtDialogs dialogs;
    dedidore::MainWindow window(runDirectory, dialogs);
    window.mainWindowCreated();
    window.show();
    QApplication::exec();
    return 0;
}
