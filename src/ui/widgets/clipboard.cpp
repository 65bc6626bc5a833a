/*
 * Reads and writes the clipboard's plain text, converting between GBK bytes and Qt's Unicode
 * strings. It also shows a tooltip, for a second, confirming a copy.
 */
#include "ui/widgets/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolTip>
#include <QWidget>

#include "ui/widgets/qt_text.h"

namespace dedidore {

Text getClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // With no clipboard object this gives the empty text, the same as an empty clipboard.
    return clipboard == nullptr ? Text() : fromQt(clipboard->text());
}

bool setClipboardText(std::string_view text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setText(toQt(text));
    return true;
}

void showCopied(QWidget* control) {
    // The tip is placed at the control's centre, mapped to global coordinates.
    showCopied(control, control->mapToGlobal(control->rect().center()));
}

void showCopied(QWidget* owner, const QPoint& globalPos) {
    constexpr int kShownMilliseconds = 1000;
    QToolTip::showText(globalPos, QStringLiteral("已复制"), owner, {}, kShownMilliseconds);
}

} // namespace dedidore
