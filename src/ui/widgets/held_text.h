// The GBK bytes a procedure put into a text control, handed back for as long
// as the control still shows what they were converted to. A byte without an
// exact counterpart (a lone lead byte, UTF-8 in a GBK file) survives the trip
// through the control this way; once the user edits the text, the control's
// own text is what counts.
#pragma once

#include <QString>

#include "text/text.h"

namespace dedidore {

class HeldText {
public:
    // Keeps the bytes and returns the text to show for them.
    QString hold(Text bytes);
    // The held bytes while shown is what hold() returned, else shown's GBK.
    Text current(const QString& shown) const;

private:
    Text bytes_;
    QString shown_;
};

} // namespace dedidore
