#include "store/english_part.h"

namespace dedidore {

Text englishPart(std::string_view item) {
    const TextArray pieces = splitText(item, kItemSeparator);
    if (pieces.size() != 2) {
        return Text(item);
    }
    return isLeadByteAt(pieces[0], 0) ? pieces[1] : pieces[0];
}

} // namespace dedidore
