/*
 * Shows Qt's wait cursor over the whole application for as long as a BusyCursor lives, and
 * restores the cursor before it when destroyed.
 */
#include "ui/widgets/busy_cursor.h"

#include <QApplication>
#include <QCursor>

namespace dedidore {

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace dedidore
