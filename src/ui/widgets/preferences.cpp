#include "ui/widgets/preferences.h"

#include <QSettings>

namespace dedidore {

namespace {

const QString kJpegAndWebpListed = QStringLiteral("pictures/listJpegAndWebp");
const QString kResizable = QStringLiteral("mainWindow/resizable");
const QString kMaximized = QStringLiteral("mainWindow/maximized");
const QString kPlace = QStringLiteral("mainWindow/place");
const QString kTextSizeStep = QStringLiteral("mainWindow/textSizeStep");

// An INI file on every system, not the Windows registry: the user can read
// it, and it goes with the user's profile like any other file.
QSettings preferences() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("dedidore"),
                     QStringLiteral("dedidore"));
}

} // namespace

bool readJpegAndWebpListed() {
    return preferences().value(kJpegAndWebpListed, false).toBool();
}

void writeJpegAndWebpListed(bool listed) {
    // A configuration that cannot be written leaves the choice for this
    // session only; nothing of the user's data depends on it.
    preferences().setValue(kJpegAndWebpListed, listed);
}

MainWindowFrame readMainWindowFrame() {
    const QSettings settings = preferences();
    MainWindowFrame frame;
    frame.resizable = settings.value(kResizable, false).toBool();
    frame.maximized = settings.value(kMaximized, false).toBool();
    frame.place = settings.value(kPlace, QRect()).toRect();
    return frame;
}

void writeMainWindowFrame(const MainWindowFrame& frame) {
    QSettings settings = preferences();
    settings.setValue(kResizable, frame.resizable);
    settings.setValue(kMaximized, frame.maximized);
    settings.setValue(kPlace, frame.place);
}

int readTextSizeStep() {
    bool valid = false;
    const int step = preferences().value(kTextSizeStep, 0).toInt(&valid);
    return valid ? step : 0;
}

void writeTextSizeStep(int step) {
    preferences().setValue(kTextSizeStep, step);
}

} // namespace dedidore
