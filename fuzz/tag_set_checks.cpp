// The emphasis rules of the tag set on any bytes. Each conversion and tidying
// settles after one pass, keeps the number of tags and commutes with tidying
// (so every tag keeps its words, in order); a weight step is undone by the
// opposite step; and clean nests built from the input come back from the
// numeric form with the same words, exactly when they are of one bracket.
// The tags matching cuts from a prompt are read back as themselves.
#include <algorithm>
#include <string>
#include <vector>

#include "checks.h"
#include "fuzz_input.h"
#include "store/prompt_tags.h"
#include "store/tag_set_syntax.h"
#include "store/tag_word.h"

namespace dedidore::fuzz {

namespace {

// The characters of the text, by the two-byte stepping; a lead byte at the
// end is a character by itself.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length =
            static_cast<unsigned char>(text[pos]) >= 0x80 && pos + 1 < text.size() ? 2 : 1;
        pieces.push_back(text.substr(pos, length));
        pos += length;
    }
    return pieces;
}

bool isOpening(std::string_view c) {
    return c == "(" || c == "[" || c == "{";
}

bool isBracket(std::string_view c) {
    return isOpening(c) || c == ")" || c == "]" || c == "}";
}

std::string closing(std::string_view nest) {
    std::string close;
    for (auto it = nest.rbegin(); it != nest.rend(); ++it) {
        close += *it == '(' ? ')' : *it == '[' ? ']' : '}';
    }
    return close;
}

struct CleanTag {
    std::string nest; // opening brackets, outside in
    std::string words;
};

// The input read as comma-separated pieces: a piece's opening brackets make
// its nest (at most 20) and what is left of it, without anything the syntax
// gives a meaning to and without blanks at either end, makes its words.
std::vector<CleanTag> cleanTags(std::string_view data) {
    std::vector<CleanTag> tags;
    CleanTag tag;
    std::vector<std::string_view> words;
    const auto finish = [&] {
        std::size_t first = 0;
        std::size_t last = words.size();
        while (first < last && (words[first] == " " || words[first] == "\t")) {
            ++first;
        }
        while (last > first && (words[last - 1] == " " || words[last - 1] == "\t")) {
            --last;
        }
        for (std::size_t i = first; i < last; ++i) {
            tag.words += words[i];
        }
        if (!tag.words.empty()) {
            tags.push_back(tag);
        }
        tag = {};
        words.clear();
    };
    for (const std::string_view c : characters(data)) {
        const bool cutOff = c.size() == 1 && static_cast<unsigned char>(c[0]) >= 0x80;
        if (c == ",") {
            finish();
        } else if (isOpening(c)) {
            if (tag.nest.size() < 20) {
                tag.nest += c;
            }
        } else if (!isBracket(c) && c != "\\" && c != ":" && c != "\r" && c != "\n" &&
                   c != "\xA3\xAC" && !cutOff) {
            words.push_back(c);
        }
    }
    finish();
    return tags;
}

std::string written(const CleanTag& tag) {
    return tag.nest + tag.words + closing(tag.nest);
}

// The tags of a text built from clean tags, with the brackets around each
// taken off.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::vector<std::string_view>> tags(1);
    for (const std::string_view c : characters(text)) {
        if (c == ",") {
            tags.emplace_back();
        } else {
            tags.back().push_back(c);
        }
    }
    std::vector<std::string> words;
    for (const auto& tag : tags) {
        std::size_t first = 0;
        std::size_t last = tag.size();
        while (first < last && isBracket(tag[first])) {
            ++first;
        }
        while (last > first && isBracket(tag[last - 1])) {
            --last;
        }
        std::string word;
        for (std::size_t i = first; i < last; ++i) {
            word += tag[i];
        }
        words.push_back(word);
    }
    return words;
}

std::string checkConversions(std::string_view text) {
    const int tags = tagSetStatus(text).tags;
    const Text tidy = tidyTagSet(text);
    if (tidyTagSet(tidy) != tidy) {
        return "tidyTagSet(" + quoted(text) + ") gives " + quoted(tidy) + ", which tidies again";
    }
    if (tagSetStatus(tidy).tags > tags) {
        return "tidyTagSet(" + quoted(text) + ") gives more tags than it had";
    }
    const TagSetStatus status = tagSetStatus(text);
    if (status.characters > static_cast<int>(text.size()) ||
        status.characters < static_cast<int>(text.size() + 1) / 2) {
        return "tagSetStatus(" + quoted(text) + ") counts " + std::to_string(status.characters) +
               " characters";
    }

    const Text weights = bracketsToWeights(text);
    if (bracketsToWeights(weights) != weights) {
        return "bracketsToWeights(" + quoted(text) + ") gives " + quoted(weights) +
               ", which converts again";
    }
    if (tagSetStatus(weights).tags != tags) {
        return "bracketsToWeights(" + quoted(text) + ") gives " + quoted(weights) +
               " with another number of tags";
    }
    if (bracketsToWeights(tidy) != tidyTagSet(weights)) {
        return "bracketsToWeights and tidyTagSet of " + quoted(text) + " differ by their order";
    }
    for (const char* emphasis : {"()", "{}"}) {
        const Text brackets = weightsToBrackets(text, emphasis);
        const std::string call =
            "weightsToBrackets(" + quoted(text) + ", " + emphasis + ") gives " + quoted(brackets);
        if (weightsToBrackets(brackets, emphasis) != brackets) {
            return call + ", which converts again";
        }
        if (tagSetStatus(brackets).tags != tags) {
            return call + " with another number of tags";
        }
        if (weightsToBrackets(tidy, emphasis) != tidyTagSet(brackets)) {
            return call + ", which differs from it on the tidied text";
        }
    }

    // After one trip through the numbers only nests that come back exactly are left.
    const Text trip = weightsToBrackets(weights, "()");
    const Text again = weightsToBrackets(bracketsToWeights(trip), "()");
    if (again != trip) {
        return "the nests " + quoted(trip) + " from " + quoted(text) + " come back as " +
               quoted(again);
    }
    return {};
}

// A step up and down again gives back the first step's result. (Not the
// text itself: the tag was written in numbers, and a weight below 0.1 is
// raised to 0.1 on the way down.)
std::string checkSteps(std::string_view text) {
    for (const std::size_t cursor :
         {std::size_t{0}, text.size() / 3, text.size() / 2, text.size(), text.find(',') + 1}) {
        const std::string call = "stepWeight(" + quoted(text) + ", " + std::to_string(cursor);
        const auto down = stepWeight(text, cursor, -1);
        if (down && down->cursor > down->text.size()) {
            return call + ", down) puts the cursor past the end";
        }
        const auto up = stepWeight(text, cursor, 1);
        if (!up) {
            continue;
        }
        if (up->cursor > up->text.size()) {
            return call + ", up) puts the cursor past the end";
        }
        const auto twice = stepWeight(up->text, up->cursor, 1);
        if (!twice) {
            return call + ", up) gives " + quoted(up->text) + ", which cannot step up";
        }
        if (twice->text == up->text) {
            continue; // at the highest weight
        }
        const auto back = stepWeight(twice->text, twice->cursor, -1);
        if (!back || back->text != up->text || back->cursor != up->cursor) {
            return call + ", up) gives " + quoted(up->text) + " at " + std::to_string(up->cursor) +
                   "; up and down again gives " +
                   (back ? quoted(back->text) + " at " + std::to_string(back->cursor)
                         : std::string("nothing"));
        }
    }
    return {};
}

std::string checkCleanTags(std::string_view data) {
    const std::vector<CleanTag> tags = cleanTags(data);
    if (tags.empty()) {
        return {};
    }
    std::string text;
    std::vector<std::string> words;
    for (const CleanTag& tag : tags) {
        // Appended in two steps: "x" + string trips GCC 12's -Wrestrict at -O3.
        if (!text.empty()) {
            text += ',';
        }
        text += written(tag);
        words.push_back(tag.words);
    }
    const Text trip = weightsToBrackets(bracketsToWeights(text), "()");
    if (wordsOf(trip) != words) {
        return "the clean tags " + quoted(text) + " come back from the numbers as " + quoted(trip);
    }
    std::string oneKind;
    for (const CleanTag& tag : tags) {
        const bool same = tag.nest.find_first_not_of(tag.nest.substr(0, 1)) == std::string::npos;
        if (same && tag.nest.find('{') == std::string::npos) {
            if (!oneKind.empty()) {
                oneKind += ',';
            }
            oneKind += written(tag);
        }
    }
    const Text exact = weightsToBrackets(bracketsToWeights(oneKind), "()");
    if (exact != oneKind) {
        return "the nests " + quoted(oneKind) + " come back from the numbers as " + quoted(exact);
    }

    // A tag without weight, stepped up and down, is as it was.
    const std::string bare = tags.front().words + "," + std::string(data);
    for (const std::size_t cursor :
         {std::size_t{0}, tags.front().words.size() / 2, tags.front().words.size()}) {
        const auto up = stepWeight(bare, cursor, 1);
        const auto down = up ? stepWeight(up->text, up->cursor, -1) : std::nullopt;
        if (!down || down->text != bare || down->cursor != cursor) {
            return "stepping " + quoted(bare) + " at " + std::to_string(cursor) +
                   " up and down gives " +
                   (down ? quoted(down->text) + " at " + std::to_string(down->cursor)
                         : std::string("nothing"));
        }
    }
    return {};
}

// A tag with a backslash before every character the prompt syntax reads
// as more than a word, so that it can only be read as those words.
std::string escaped(std::string_view tag) {
    std::string out;
    for (const std::string_view c : characters(tag)) {
        if (isBracket(c) || c == "\\" || c == ":" || c == "<" || c == "," || c == "\r" ||
            c == "\n" || c == "\xA3\xAC") {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// The tags of any prompt are normalised: each once, not empty, no blank at
// either end or twice in a row, no upper-case letter, tab or "_" (as
// characters: a second byte may be any of them). Written back with their
// syntax escaped, they read as exactly themselves, in the same order, and a
// tag list holds each of them.
std::string checkPromptTags(std::string_view data) {
    const TextArray tags = promptTags(data);
    const std::string call = "promptTags(" + quoted(data) + ")";
    std::string written;
    for (const Text& tag : tags) {
        const std::vector<std::string_view> inTag = characters(tag);
        if (inTag.empty() || inTag.front() == " " || inTag.back() == " ") {
            return call + " gives the tag " + quoted(tag) + ", blanks not trimmed";
        }
        for (std::size_t i = 0; i < inTag.size(); ++i) {
            const std::string_view c = inTag[i];
            if (c.size() == 1 && ((c[0] >= 'A' && c[0] <= 'Z') || c[0] == '_' || c[0] == '\t' ||
                                  (c[0] == ' ' && inTag[i - 1] == " "))) {
                return call + " gives the tag " + quoted(tag) + ", not folded";
            }
        }
        const TextArray again = promptTags(escaped(tag));
        if (again != TextArray{tag}) {
            return call + " gives the tag " + quoted(tag) + ", which reads back as " +
                   std::to_string(again.size()) + " tags, the first " +
                   quoted(again.empty() ? std::string() : again.front());
        }
        if (!written.empty()) {
            written += ',';
        }
        written += escaped(tag);
    }
    if (promptTags(written) != tags) {
        return call + " gives tags that read back otherwise from " + quoted(written);
    }
    const SortedTags sorted(tags);
    if (sorted.size() != tags.size() || (!tags.empty() && !sorted.holdsEvery(sorted))) {
        return call + " gives repeated tags, or tags the sorted list does not hold";
    }
    return {};
}

// The proposals' rules at every place of the text: the word lies around the
// cursor on character boundaries, a tag put in its place is found there
// afterwards, and the tag under a place is inside the text.
std::string checkTagWords(std::string_view text) {
    std::vector<std::size_t> boundaries;
    for (std::size_t pos = 0; pos < text.size();) {
        boundaries.push_back(pos);
        pos += static_cast<unsigned char>(text[pos]) >= 0x80 && pos + 1 < text.size() ? 2 : 1;
    }
    boundaries.push_back(text.size());
    const auto onBoundary = [&](std::size_t at) {
        return std::binary_search(boundaries.begin(), boundaries.end(), at);
    };
    // Bounded, so that a long input stays quick: every place of the first
    // 300 characters.
    for (std::size_t n = 0; n < boundaries.size() && n < 300; ++n) {
        const std::size_t cursor = boundaries[n];
        const std::string where = " at " + std::to_string(cursor);
        const TagWord word = tagWordAt(text, cursor);
        if (word.begin > cursor || word.end < cursor || word.end > text.size() ||
            !onBoundary(word.begin) || !onBoundary(word.end)) {
            return "the word " + std::to_string(word.begin) + "-" + std::to_string(word.end) +
                   " does not hold the cursor" + where;
        }
        // An escape the cursor stands in is taken whole.
        if (std::string_view(text).substr(word.begin, word.end - word.begin).find(word.typed) ==
            std::string_view::npos) {
            return "the word looked up is not in the word" + where;
        }
        const TagInsertion insertion = insertTag(text, word, "tag");
        if (insertion.begin != word.begin || insertion.end != word.end ||
            !insertion.text.starts_with("tag")) {
            return "the tag does not go in place of the word" + where;
        }
        std::string after(text.substr(0, insertion.begin));
        after.append(insertion.text).append(text.substr(insertion.end));
        if (const auto tag = tagAt(after, insertion.begin); !tag || !tag->starts_with("tag")) {
            return "the tag put in is not the tag at its place" + where;
        }
        if (const auto tag = tagAt(text, cursor);
            tag && (tag->empty() || text.find(*tag) == std::string_view::npos)) {
            return "the tag at a place is not in the text" + where;
        }
    }
    return {};
}

} // namespace

std::string checkTagSet(std::string_view data) {
    std::string failure = checkPromptTags(data);
    if (failure.empty()) {
        failure = checkConversions(data);
    }
    if (failure.empty()) {
        failure = checkSteps(data);
    }
    if (failure.empty()) {
        failure = checkCleanTags(data);
    }
    if (failure.empty()) {
        failure = checkTagWords(data);
    }
    return failure;
}

} // namespace dedidore::fuzz
