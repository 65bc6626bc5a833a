// Program start: fix the program folder, show MainWindow filled, run until it
// is closed. Nothing is saved at exit; every change was written when made.
#include <QApplication>
#include <unistd.h>

#include "text/encoding.h"
#include "text/files.h"
#include "ui/main/main_window.h"
#include "ui/runtime/application.h"
#include "ui/runtime/dialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    dedidore::setUpApplication(app);

    const dedidore::Text runDirectory = dedidore::runDirectory();
    if (const auto native = dedidore::fileSystemName(runDirectory)) {
        (void)::chdir(native->empty() ? "/" : native->c_str());
    }

    dedidore::QtDialogs dialogs;
    dedidore::MainWindow window(runDirectory, dialogs);
    window.mainWindowCreated();
    window.show();
    QApplication::exec();
    return 0;
}
