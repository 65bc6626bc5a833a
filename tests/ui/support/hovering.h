// Hovering over a text box as a user does: the tooltip the box shows for the
// character at a place.
#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

namespace dedidore::test {

// The tooltip shown with the mouse over the middle of the character after
// position.
inline QString hoverText(QPlainTextEdit* box, int position) {
    QTextCursor cursor(box->document());
    cursor.setPosition(position);
    const QRect left = box->cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QPoint at((left.left() + box->cursorRect(cursor).left()) / 2, left.center().y());
    QHelpEvent help(QEvent::ToolTip, at, box->viewport()->mapToGlobal(at));
    QApplication::sendEvent(box->viewport(), &help);
    return QToolTip::text();
}

} // namespace dedidore::test
