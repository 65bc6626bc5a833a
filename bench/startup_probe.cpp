// A whole start-up in a process of its own, for the start-up benchmark:
// "ours <program folder>" starts as the program does and shows the window
// with that folder's data; "baseline" shows a bare window of the same size
// with the same fonts. Either writes one byte to its standard output as soon
// as its window has been painted once, then exits: the time from spawn to
// that byte is start-up to the first paint, whatever the exit costs.
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "no_dialogs.h"
#include "text/files.h"
#include "ui/main/main_window.h"
#include "ui/widgets/application.h"

namespace {

// Ends the program once the watched window has been painted.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, qApp, [] {
                (void)!::write(STDOUT_FILENO, "p", 1);
                QApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    const bool ours = argc == 3 && std::strcmp(argv[1], "ours") == 0;
    if (!ours && !(argc == 2 && std::strcmp(argv[1], "baseline") == 0)) {
        return 2;
    }
    // As the program's own main does.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    dedidore::setUpApplication(app);
    FirstPaint firstPaint;
    // Nothing is asked of a prepared folder; an empty one's first-run box
    // must not wait for a click.
    dedidore::bench::NoDialogs dialogs;
    std::unique_ptr<QWidget> window;
    if (ours) {
        const dedidore::Text runDirectory = argv[2];
        dedidore::setCurrentDirectory(runDirectory);
        auto main = std::make_unique<dedidore::MainWindow>(runDirectory, dialogs);
        main->installEventFilter(&firstPaint);
        main->mainWindowCreated();
        window = std::move(main);
    } else {
        window = std::make_unique<QWidget>();
        window->setFixedSize(dedidore::MainWindow::kClientWidth,
                             dedidore::MainWindow::kClientHeight);
        window->installEventFilter(&firstPaint);
    }
    window->show();
    return QApplication::exec();
}
