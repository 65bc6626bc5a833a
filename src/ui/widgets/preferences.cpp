#include "ui/widgets/preferences.h"

#include <QSettings>

namespace dedidore {

namespace {

const QString kJpegAndWebpListed = QStringLiteral("pictures/listJpegAndWebp");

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

} // namespace dedidore
