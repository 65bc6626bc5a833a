/*
 * Reads and rebuilds list values: runs of elements, each ended by kListSeparator except perhaps an
 * open last one. Every reader walks the value with forEachElement, whose callback gets an
 * element's text and whether a separator ended it. elementsOf and joinElements take a value apart
 * and put it back together, keeping an open last element open. The holds functions ask whether a
 * name is present. withoutElement, appendedList and appendElement build the edited value.
 */
#include "store/list_value.h"

#include <algorithm>

#include "text/profile.h"

namespace dedidore {

TextArray listElements(std::string_view value) {
    TextArray elements;
    forEachElement(value, [&](std::string_view text, bool) {
        elements.emplace_back(text);
        return true;
    });
    return elements;
}

// Unlike listElements, keeps whether each element was terminated, so joinElements can rebuild the
// value.
std::vector<ListElement> elementsOf(std::string_view value) {
    std::vector<ListElement> elements;
    forEachElement(value, [&](std::string_view text, bool terminated) {
        elements.push_back({Text(text), terminated});
        return true;
    });
    return elements;
}

// A separator goes only after terminated elements, so an open last element stays open in the
// result.
Text joinElements(const std::vector<ListElement>& elements) {
    Text value;
    for (const ListElement& element : elements) {
        value.append(element.text).append(element.terminated ? kListSeparator : "");
    }
    return value;
}

// Compares bytes exactly, unlike holdsName, which matches by sameProfileName and skips empty
// elements.
bool holdsExactly(const std::vector<ListElement>& elements, std::string_view name) {
    return std::any_of(elements.begin(), elements.end(),
                       [&](const ListElement& e) { return e.text == name; });
}

bool holdsName(const std::vector<ListElement>& elements, std::string_view name) {
    return std::any_of(elements.begin(), elements.end(), [&](const ListElement& e) {
        return !e.text.empty() && sameProfileName(e.text, name);
    });
}

// True when some non-empty element matches name by sameProfileName while not matching except by
// it.
bool holdsOtherSpelling(const std::vector<ListElement>& elements, std::string_view name,
                        std::string_view except) {
    return std::any_of(elements.begin(), elements.end(), [&](const ListElement& e) {
        return !e.text.empty() && !sameProfileName(e.text, except) && sameProfileName(e.text, name);
    });
}

// The callback returns !held to end the walk at the first match. open then tells whether the
// matched element was unterminated, or else whether the last element was. It stays false when no
// element is visited.
bool listHoldsName(std::string_view value, std::string_view name, bool* open) {
    bool held = false;
    bool unterminated = false;
    forEachElement(value, [&](std::string_view text, bool terminated) {
        held = !text.empty() && sameProfileName(text, name);
        unterminated = !terminated;
        return !held;
    });
    if (open != nullptr) {
        *open = unterminated;
    }
    return held;
}

// Drops every element that equals item byte for byte, together with its separator. An open last
// match goes only when open is Removed. E.g. elements a, b, a with the last open and item a: Kept
// gives b, separator, a; Removed gives b, separator. Returns whether anything was dropped; kept is
// cleared first.
bool withoutElement(std::string_view value, std::string_view item, OpenElement open, Bytes& kept) {
    kept.clear();
    kept.reserve(value.size());
    bool found = false;
    std::size_t copied = 0; // the value up to here is in kept or left out
    forEachElement(value, [&](std::string_view text, bool terminated) {
        if (text == item && (terminated || open == OpenElement::Removed)) {
            // The offset comes from the element's pointer, which relies on text viewing into value
            // itself.
            const auto start = static_cast<std::size_t>(text.data() - value.data());
            kept.append(value.substr(copied, start - copied));
            // Skips the element and, when terminated, its separator; the next append copies from
            // there.
            copied = start + text.size() + (terminated ? std::strlen(kListSeparator) : 0);
            found = true;
        }
        return true;
    });
    kept.append(value.substr(copied));
    return found;
}

// Keeps an open last element and ignores whether anything was removed.
Text withoutElement(std::string_view value, std::string_view item) {
    Bytes kept;
    withoutElement(value, item, OpenElement::Kept, kept);
    return kept;
}

// A separator goes in first when old ends in an open element, so joined does not run into it;
// joined itself is always terminated.
Text appendedList(std::string_view old, std::string_view joined) {
    bool open = false;
    forEachElement(old, [&](std::string_view, bool terminated) {
        open = !terminated;
        return true;
    });
    return joinTexts(old, open ? kListSeparator : "", joined, kListSeparator);
}

// Like appendedList, but the caller supplies open instead of having old walked. The reserve covers
// the two separators this may add.
void appendElement(std::string_view old, bool open, std::string_view item, Bytes& list) {
    list.clear();
    list.reserve(old.size() + 2 * std::strlen(kListSeparator) + item.size());
    list.append(old).append(open ? kListSeparator : "").append(item).append(kListSeparator);
}

} // namespace dedidore
