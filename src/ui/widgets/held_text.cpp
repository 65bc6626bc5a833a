/*
 * Remembers the GBK bytes together with the string shown for them, so current() returns those
 * exact bytes until the shown text changes.
 */
#include "ui/widgets/held_text.h"

#include "ui/widgets/qt_text.h"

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
