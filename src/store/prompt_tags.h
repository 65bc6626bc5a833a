// The tags of a prompt as matching compares them: a picture made from
// "(masterpiece:1.2), Long_Hair, <lora:x:0.8> cat" is listed for "long hair"
// and for "cat", never for "air" or "at".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace dedidore {

// The tags of a prompt or a key, in the order written, each once:
// - tags end at ",", "，", a line break and the word "BREAK" (upper case, on
//   its own), whatever brackets are open: "(a, b:1.2)" gives "a" and "b";
// - extra networks ("<lora:name:0.8>", "<hypernet:...>", any "<word:...>")
//   are no tags;
// - a backslash makes the next character part of the words, so
//   "ganyu \(genshin impact\)" is "ganyu (genshin impact)";
// - the brackets around a tag and its weight come off, as often as they are
//   nested: "((x))", "(x:1.2)", "[x]", "{x}", "x:0.5", "((x:1.5):1.2)" are
//   all "x", and so are NovelAI's "1.5::x::" and "-0.8::x, y::" ("x" and
//   "y"); a bracket with no partner in the tag is dropped; a pair inside
//   the words stays, so "ganyu (genshin impact)" is one tag as it is;
// - ASCII letters are lower case; blank, tab and "_" are one blank, runs of
//   them one, none at either end; empty tags are left out.
// Texts are GBK: a second byte is never read as a character of its own.
TextArray promptTags(std::string_view prompt);

// A set of tags kept sorted by bytes in one buffer: small enough to hold for
// every indexed picture, and quick to ask whether it holds a key's tags.
class SortedTags {
public:
    SortedTags() = default;
    explicit SortedTags(const TextArray& tags);
    // promptTags of the text.
    static SortedTags of(std::string_view prompt) { return SortedTags(promptTags(prompt)); }

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t index) const;

    bool contains(std::string_view tag) const;
    // Every tag of wanted is here; never for an empty wanted.
    bool holdsEvery(const SortedTags& wanted) const;

    // The same tags.
    bool operator==(const SortedTags&) const = default;

private:
    std::uint32_t endOf(std::size_t index) const;

    // One bit for each tag, chosen by its hash: most pictures that lack a
    // key's tag are told so here, without reading their tags.
    std::uint64_t hashBits_ = 0;
    std::uint32_t count_ = 0;
    // Where each tag ends, four bytes each, then the tags back to back: one
    // allocation, read in one place.
    Text buffer_;
};

} // namespace dedidore
