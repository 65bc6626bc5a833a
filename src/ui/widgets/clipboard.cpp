#include "ui/widgets/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "ui/widgets/qt_text.h"

namespace dedidore {

Text getClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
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

} // namespace dedidore
