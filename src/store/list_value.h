// List values: the category list and the tag lists, each element followed by
// "；". Every reading and rewriting of such a value walks it here, so that a
// "；" is found only where a character starts.
#pragma once

#include <cstring>
#include <string_view>
#include <vector>

#include "store/english_part.h"
#include "text/files.h"
#include "text/text.h"

namespace dedidore {

// Calls visit(text, terminated) for the elements of a list value in order,
// text a view into the value, until visit returns false; the last element
// may lack its "；" in a hand-edited or cut value (terminated false), and is
// visited only when it is not empty. memchr proposes each "；" by its second
// byte; whether the first starts a character is told by the bytes 0x80-0xFF
// just before it: a byte below 0x80 ends a character and such bytes pair up
// after it, so an even run means a character starts. Runs are counted back
// no further than the last place known to start one, so a tag list of many
// thousands of elements is walked once.
template <typename Visit> void forEachElement(std::string_view value, Visit visit) {
    static_assert(sizeof kListSeparator == 3, "a separator of two bytes");
    const char* data = value.data();
    std::size_t start = 0;    // of the element being read
    std::size_t boundary = 0; // a character starts here
    std::size_t from = 1;     // where the next second byte is looked for
    while (from < value.size()) {
        const void* hit = std::memchr(data + from, kListSeparator[1], value.size() - from);
        if (hit == nullptr) {
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data) - 1;
        from = at + 2;
        if (data[at] != kListSeparator[0]) {
            continue;
        }
        std::size_t run = 0;
        while (at - run > boundary && static_cast<unsigned char>(data[at - run - 1]) >= 0x80) {
            ++run;
        }
        if (run % 2 != 0) {
            boundary = at + 1; // the byte at ends the character before it
            continue;
        }
        if (!visit(value.substr(start, at - start), true)) {
            return;
        }
        start = boundary = at + 2;
        from = at + 3;
    }
    if (start < value.size()) {
        visit(value.substr(start), false);
    }
}

// The elements as the lists show them: splitText(value, "；").
TextArray listElements(std::string_view value);

// One element of a list being rewritten; the last may lack its "；" and keeps
// lacking it.
struct ListElement {
    Text text;
    bool terminated = true;
};

std::vector<ListElement> elementsOf(std::string_view value);
Text joinElements(const std::vector<ListElement>& elements);

// Whether an element is byte for byte name.
bool holdsExactly(const std::vector<ListElement>& elements, std::string_view name);
// Whether an element names what name names as a profile key (sameProfileName):
// such names share one key, so the list holds that name already.
bool holdsName(const std::vector<ListElement>& elements, std::string_view name);
// The same, leaving out the elements that name except.
bool holdsOtherSpelling(const std::vector<ListElement>& elements, std::string_view name,
                        std::string_view except);
// holdsName on the value itself, without making the elements; open tells,
// when it is not held, whether the last element lacks its "；".
bool listHoldsName(std::string_view value, std::string_view name, bool* open = nullptr);

// What a removal does with a last element that lacks its "；": a tag deleted
// from its list leaves such an element (only whole elements are removed),
// a tag moved to another list takes it along.
enum class OpenElement { Kept, Removed };

// The value less every element byte for byte equal to item, into kept; false
// when there is none.
bool withoutElement(std::string_view value, std::string_view item, OpenElement open, Bytes& kept);
// The same as a new text, whether or not an element was removed.
Text withoutElement(std::string_view value, std::string_view item);

// old + joined + "；", with the missing "；" of a cut or hand-edited old value
// put back first so its last element is not merged with the first new one.
// joined: new elements with "；" between them and none at the end.
Text appendedList(std::string_view old, std::string_view joined);
// appendedList(old, item) into list; open: old's last element lacks its "；"
// (as listHoldsName tells).
void appendElement(std::string_view old, bool open, std::string_view item, Bytes& list);

} // namespace dedidore
