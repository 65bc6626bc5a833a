/*
 * Keeps the bytes behind the text it shows, returning them unchanged unless the shown text was
 * edited.
 */
#include "ui/runtime/held_text.h"

#include "ui/runtime/qt_text.h"

namespace dedidore {

QString HeldText::hold(Text bytes) {
    bytes_ = std::move(bytes);
    shown_ = toQt(bytes_);
    return shown_;
}

Text HeldText::current(const QString& shown) const {
    return shown == shown_ ? bytes_ : fromQt(shown);
}

} // namespace dedidore
