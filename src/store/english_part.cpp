/*
 * Splits a stored tag item at its full-width comma into two sides, taking the piece that starts
 * with a lead byte as the Chinese one. tagParts records which side came first, so that
 * joinTagParts rebuilds the item in the stored order.
 */
#include "store/english_part.h"

namespace dedidore {

Text englishPart(std::string_view item) {
    const TextArray pieces = splitText(item, kItemSeparator);
    if (pieces.size() != 2) {
        return Text(item);
    }
    return isLeadByteAt(pieces[0], 0) ? pieces[1] : pieces[0];
}

TagParts tagParts(std::string_view item) {
    const TextArray pieces = splitText(item, kItemSeparator);
    // Only two sides that are both there can be edited apart and joined
    // again as they were.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        // An empty side keeps the item whole: for "cat，" the pieces are "cat" and "", and the item
        // stays one English side.
        if (isLeadByteAt(item, 0)) {
            return {{}, Text(item), true};
        }
        return {Text(item), {}, false};
    }
    if (isLeadByteAt(pieces[0], 0)) {
        return {pieces[1], pieces[0], true};
    }
    return {pieces[0], pieces[1], false};
}

Text joinTagParts(const TagParts& parts) {
    if (parts.english.empty()) {
        return parts.chinese;
    }
    if (parts.chinese.empty()) {
        return parts.english;
    }
    return parts.chineseFirst ? joinTexts(parts.chinese, kItemSeparator, parts.english)
                              : joinTexts(parts.english, kItemSeparator, parts.chinese);
}

} // namespace dedidore
