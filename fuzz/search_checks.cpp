// The tag index's search against a reference written straight from the
// matching rules: every item is read with the single-key reader, folded and
// compared at every character, its pinyin tried by every cut of the query,
// and the whole list sorted by rank. None of the index's shortcuts (shared
// buffers, memmem, galloping, the letter filter, the bit sets) are used.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "fuzz_input.h"
#include "search/pinyin.h"
#include "search/tag_catalog.h"
#include "search/tag_dictionary.h"
#include "search/tag_index.h"
#include "store/danbooru_name.h"
#include "store/english_part.h"
#include "store/tag_database.h"
#include "text/encoding.h"
#include "text/profile.h"

namespace dedidore::fuzz {

namespace {

bool isHigh(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

// Where each character of the text starts, by the two-byte stepping.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size();) {
        starts.push_back(pos);
        pos += (isHigh(text[pos]) && pos + 1 < text.size()) ? 2 : 1;
    }
    return starts;
}

// Folds each character found by the two-byte stepping: ASCII capitals are lowered, an underscore
// becomes a blank and a NUL becomes 0x01. Two-byte characters are copied unchanged, so a trail
// byte such as 'A' is never lowered. For example, "Ab_C" folds to "ab c".
std::string referenceFold(std::string_view text) {
    std::string out;
    for (const std::size_t start : characterStarts(text)) {
        const char c = text[start];
        if (isHigh(c)) {
            out += c;
            if (start + 1 < text.size()) {
                // A NUL trail byte is replaced by 0x01, the same byte a lone NUL folds to.
                out += text[start + 1] == '\0' ? '\x01' : text[start + 1];
            }
        } else if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == '_') {
            out += ' ';
        } else if (c == '\0') {
            out += '\x01';
        } else {
            out += c;
        }
    }
    return out;
}

using Place = std::optional<int>; // MatchPlace as a number, smaller is better

// An empty place always loses. Between two places the smaller number wins, and a tie keeps a. So
// better(nullopt, 2) gives 2 and better(1, 0) gives 0.
Place better(Place a, Place b) {
    if (!a) {
        return b;
    }
    return b && *b < *a ? b : a;
}

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Tries the query only at character starts, never at a trail byte, and keeps the best place among
// all the starts that match.
Place textPlace(std::string_view field, std::string_view query) {
    const auto starts = characterStarts(field);
    Place best;
    for (std::size_t n = 0; n < starts.size(); ++n) {
        const std::size_t pos = starts[n];
        // A start counts only when the whole query appears there.
        if (field.substr(pos, query.size()) != query || field.size() - pos < query.size()) {
            continue;
        }
        MatchPlace place = MatchPlace::Anywhere;
        if (pos == 0) {
            // At offset 0 the match is Whole when the query covers the entire field, otherwise
            // Prefix.
            place = query.size() == field.size() ? MatchPlace::Whole : MatchPlace::Prefix;
        } else {
            const std::size_t previous = starts[n - 1];
            const bool currentTwoByte = pos + 1 < field.size() && isHigh(field[pos]);
            bool wordStart = false;
            // After a two-byte character, this is a word start when that character's lead byte is
            // in 0xA1–0xA9 or the current character is one byte. After a one-byte character, it is
            // a word start when that byte is not a letter or digit, or the current character is
            // two bytes. So "foo bar" matched by "bar" is a WordStart, while "foobar" matched by
            // "bar" is Anywhere.
            if (pos - previous == 2) {
                const auto lead = static_cast<unsigned char>(field[previous]);
                wordStart = (lead >= 0xA1 && lead <= 0xA9) || !currentTwoByte;
            } else {
                wordStart = !isAlnum(field[previous]) || currentTwoByte;
            }
            place = wordStart ? MatchPlace::WordStart : MatchPlace::Anywhere;
        }
        best = better(best, static_cast<int>(place));
    }
    return best;
}

// The letters are the typed letters with separators removed. cutBefore[i] is true when a blank or
// apostrophe stood between letter i and the letter before it. It is never true for the first
// letter.
struct Letters {
    std::string letters;
    std::vector<bool> cutBefore;
};

// Only lowercase letters, blanks and apostrophes may appear, and there must be 1 to 63 letters.
// Otherwise no pinyin match is tried. For example, "xi'an" gives the letters "xian" with a cut
// before the 'a'.
std::optional<Letters> pinyinLetters(std::string_view query) {
    Letters typed;
    bool separated = false;
    for (const char c : query) {
        if (c == ' ' || c == '\'') {
            separated = true;
        } else if (c >= 'a' && c <= 'z') {
            typed.cutBefore.push_back(separated && !typed.letters.empty());
            typed.letters += c;
            separated = false;
        } else {
            return std::nullopt;
        }
    }
    if (typed.letters.empty() || typed.letters.size() > 63) {
        return std::nullopt;
    }
    return typed;
}

// The readings are empty for one-byte characters and for any character pinyinReadings gives none
// for.
struct Character {
    std::vector<std::string_view> readings;
};

// Which pieces a match may cut the letters into: any start of a reading, or
// only whole readings.
enum class Pieces { Any, Whole };

// With Any, a piece may stop after any prefix of a reading. With Whole, it must use the reading in
// full.
bool pieceAllowed(std::string_view reading, std::size_t length, Pieces pieces) {
    switch (pieces) {
    case Pieces::Any:
        return true;
    case Pieces::Whole:
        return length == reading.size();
    }
    return false;
}

// Marks every character at which a match of the letters from k on, begun
// at character c, can end.
void matchEnds(const std::vector<Character>& characters, const Letters& typed, std::size_t c,
               std::size_t k, std::vector<bool>& endsAt, std::vector<std::vector<bool>>& tried,
               Pieces pieces = Pieces::Any) {
    // tried[c][k] ensures each pair of character and letter offset is explored only once. Running
    // past the last character ends the attempt.
    if (c >= characters.size() || tried[c][k]) {
        return;
    }
    tried[c][k] = true;
    // Each reading is extended one letter at a time. The extension stops at the first mismatch, or
    // where a cut would fall inside the piece, so cuts can only sit between pieces. A stored 'v'
    // accepts a typed 'u'. With "xian" cut before 'a', a reading "xian" can supply only "x" or
    // "xi".
    for (const std::string_view reading : characters[c].readings) {
        for (std::size_t length = 1; length <= reading.size() && k + length <= typed.letters.size();
             ++length) {
            const char letter = typed.letters[k + length - 1];
            const char stored = reading[length - 1];
            if ((length > 1 && typed.cutBefore[k + length - 1]) ||
                !(letter == stored || (stored == 'v' && letter == 'u'))) {
                break;
            }
            if (!pieceAllowed(reading, length, pieces)) {
                continue;
            }
            // Once every letter is used, the end is marked at this character. Otherwise the rest
            // of the letters must begin at the very next character, so matched characters are
            // consecutive.
            if (k + length == typed.letters.size()) {
                endsAt[c] = true;
            } else {
                matchEnds(characters, typed, c + 1, k + length, endsAt, tried, pieces);
            }
        }
    }
}

// Builds each character's readings, then tries every character that has readings as the start of a
// match. A start from which no match ends is skipped. From offset 0, the place is Whole or Prefix.
// Elsewhere, it is WordStart when the character before has no readings, otherwise Anywhere.
Place pinyinPlace(std::string_view field, const Letters& typed) {
    std::vector<Character> characters;
    for (const std::size_t start : characterStarts(field)) {
        Character character;
        if (isHigh(field[start]) && start + 1 < field.size()) {
            character.readings = pinyinReadings(static_cast<unsigned char>(field[start]),
                                                static_cast<unsigned char>(field[start + 1]));
        }
        characters.push_back(character);
    }
    Place best;
    for (std::size_t first = 0; first < characters.size(); ++first) {
        if (characters[first].readings.empty()) {
            continue;
        }
        std::vector<bool> endsAt(characters.size(), false);
        // endsAt and tried are made fresh for each start. Marks left in tried by an earlier start
        // would otherwise block this start's ends from being recorded.
        std::vector<std::vector<bool>> tried(characters.size(),
                                             std::vector<bool>(typed.letters.size() + 1, false));
        matchEnds(characters, typed, first, 0, endsAt, tried);
        if (std::find(endsAt.begin(), endsAt.end(), true) == endsAt.end()) {
            continue;
        }
        MatchPlace place = MatchPlace::Anywhere;
        if (first == 0) {
            // Whole only when every reading is spelled whole.
            const auto endsWith = [&](Pieces pieces) -> bool {
                std::vector<bool> ends(characters.size(), false);
                std::vector<std::vector<bool>> seen(
                    characters.size(), std::vector<bool>(typed.letters.size() + 1, false));
                matchEnds(characters, typed, 0, 0, ends, seen, pieces);
                return ends.back();
            };
            place =
                endsAt.back() && endsWith(Pieces::Whole) ? MatchPlace::Whole : MatchPlace::Prefix;
        } else if (characters[first - 1].readings.empty()) {
            place = MatchPlace::WordStart;
        }
        best = better(best, static_cast<int>(place));
    }
    return best;
}

// readProfile's rule: a key that is empty once its leading control bytes
// are skipped reads as nothing.
Text readValue(std::string_view content, std::string_view section, std::string_view key) {
    // An empty key name reads as an empty Text without looking up the section.
    if (profileName(key).empty()) {
        return {};
    }
    return profileValue(content, section, key).value_or(Text());
}

// category and position index the category list and the item within it, and must equal a hit's
// own. A remark match ranks 4 above the same place in a field.
struct Expected {
    int rank; // place, or 4 + place for a remark
    std::size_t category, position;
    Text item;
};

// A database of two categories from "item TAB remark" lines: the first half
// of the lines in category c, the rest in d.
Bytes databaseOf(std::string_view lines) {
    std::vector<std::pair<std::string_view, std::string_view>> items;
    while (!lines.empty()) {
        // find gives npos when there is no newline, which is clamped to the line's end.
        const std::size_t end = std::min(lines.find('\n'), lines.size());
        const std::string_view line = lines.substr(0, end);
        const std::size_t tab = std::min(line.find('\t'), line.size());
        items.emplace_back(line.substr(0, tab), line.substr(std::min(tab + 1, line.size())));
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
    std::string lists[2], remarks;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Every item, including the last, is followed by the list separator.
        lists[i * 2 < items.size() ? 0 : 1].append(items[i].first).append(kListSeparator);
        // Only items with a remark get a line in the remarks section.
        if (!items[i].second.empty()) {
            remarks.append(items[i].first).append("=").append(items[i].second).append("\r\n");
        }
    }
    return joinTexts("[", kOtherSection, "]\r\n", kCategoriesKey, "=c", kListSeparator, "d",
                     kListSeparator, "\r\n[", kTagsSection, "]\r\nc=", lists[0], "\r\nd=", lists[1],
                     "\r\n[", kRemarksSection, "]\r\n", remarks);
}

// The name rule written straight from its words: characters by the
// two-byte stepping, counted; underscores to blanks past 3 characters;
// brackets escaped unless an unescaped backslash stands before them.
std::string referencePromptText(std::string_view name) {
    const auto starts = characterStarts(name);
    std::string out;
    bool escaping = false;
    for (std::size_t n = 0; n < starts.size(); ++n) {
        const std::size_t end = n + 1 < starts.size() ? starts[n + 1] : name.size();
        const std::string_view character = name.substr(starts[n], end - starts[n]);
        // A two-byte character never equals "_". Here "a_b", with 3 characters, is kept, while
        // "ab_c" becomes "ab c".
        if (character == "_" && starts.size() > 3) {
            out += ' ';
        } else if ((character == "(" || character == ")") && !escaping) {
            out += '\\';
            out += character;
        } else {
            out += character;
        }
        escaping = character == "\\" && !escaping;
    }
    return out;
}

// Byte by byte: the text is UTF-8 here, where the two-byte stepping of
// replaceAll would step over a quote after a character.
std::string csvField(std::string_view text) {
    std::string field = "\"";
    for (const char c : text) {
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return field + "\"";
}

// One entry of a dictionary in one line, for comparing two readings.
std::string describeEntry(const TagDictionary& dictionary, const DictionaryEntry& entry) {
    // Row, type, post count and the four quoted texts are written, so two entries describe alike
    // exactly when all of these agree.
    return std::to_string(static_cast<int>(entry.row)) + " " + std::to_string(entry.type) + " " +
           std::to_string(entry.postCount) + " " + quoted(dictionary.name(entry)) + " " +
           quoted(dictionary.aliasList(entry)) + " " + quoted(dictionary.chinese(entry)) + " " +
           quoted(dictionary.hint(entry));
}

// The input taken whole as a dictionary file: every entry well-formed, its
// name written as prompt text by the rule, and the entries written back as a
// UTF-8 CSV of quoted fields read back the same.
std::string checkDictionary(std::string_view data) {
    const TagDictionary dictionary = readTagDictionary(data);
    // The reader is held to at most one row, read or skipped, per line of the file. A file with no
    // newline has one line.
    const std::size_t lines =
        static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) + 1;
    if (dictionary.entries.size() + dictionary.skippedRows > lines) {
        return "the dictionary has more rows than the file has lines";
    }
    // The written CSV starts with the UTF-8 byte order mark.
    std::string written = "\xEF\xBB\xBF";
    bool writable = true;
    for (const DictionaryEntry& entry : dictionary.entries) {
        const std::string what = "dictionary entry " + describeEntry(dictionary, entry);
        // The entry's start plus the lengths of its four texts must not exceed the size of the
        // shared texts.
        if (std::size_t(entry.start) + entry.nameLength + entry.aliasesLength +
                entry.chineseLength + dictionary.hint(entry).size() >
            dictionary.texts.size()) {
            return what + " runs past the texts";
        }
        const std::string_view texts[] = {dictionary.name(entry), dictionary.aliasList(entry),
                                          dictionary.chinese(entry), dictionary.hint(entry)};
        for (const std::string_view text : texts) {
            if (std::any_of(text.begin(), text.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
                return what + " holds a control byte";
            }
        }
        // Every entry needs a non-empty name.
        if (texts[0].empty()) {
            return what + " has no name";
        }
        const bool translation = entry.row == DictionaryRow::Translation;
        // Translation rows are exactly the rows with kNoType, and exactly the rows with Chinese
        // text. Only extra rows carry a hint, and only tag rows carry a post count.
        if (translation != (entry.type == DictionaryEntry::kNoType) ||
            translation == texts[2].empty() ||
            (entry.row != DictionaryRow::Extra && !texts[3].empty()) ||
            (entry.row != DictionaryRow::Tag && entry.postCount != 0)) {
            return what + " mixes the kinds of row";
        }
        const std::string prompt = promptTextOfDanbooruName(texts[0]);
        if (prompt != referencePromptText(texts[0])) {
            return "promptTextOfDanbooruName(" + quoted(texts[0]) + ") gives " + quoted(prompt) +
                   ", the rule " + quoted(referencePromptText(texts[0]));
        }
        // Every text must convert to UTF-8 exactly. Once one fails, writable stays false for all
        // later rows, and the round trip is dropped without a failure.
        std::optional<std::string> utf8[4];
        for (std::size_t n = 0; n < 4; ++n) {
            utf8[n] = gbkToUtf8Exact(texts[n]);
            writable = writable && utf8[n].has_value();
        }
        if (!writable) {
            continue;
        }
        written += csvField(*utf8[0]);
        // Appended piece by piece: mingw's -O3 warns falsely of overlap in
        // chained concatenation.
        if (translation) {
            // A translation row is written as name and Chinese. Any other row is written as name,
            // type, post count or hint, and aliases.
            written.append(",").append(csvField(*utf8[2]));
        } else {
            written.append(",").append(std::to_string(entry.type)).append(",");
            written.append(entry.row == DictionaryRow::Tag ? std::to_string(entry.postCount)
                                                           : csvField(*utf8[3]));
            written.append(",").append(csvField(*utf8[1]));
        }
        written += "\r\n";
        // A row that UTF-8 makes longer than a row may be is not written.
        writable =
            written.size() - written.rfind('\n', written.size() - 3) <= kMaxDictionaryRowBytes;
    }
    if (!writable) {
        return {};
    }
    // The written CSV must read back as the same number of entries with none skipped, each
    // describing exactly as before and in the same order.
    const TagDictionary again = readTagDictionary(written);
    if (again.entries.size() != dictionary.entries.size() || again.skippedRows != 0) {
        return "the dictionary's " + std::to_string(dictionary.entries.size()) +
               " entries written back read as " + std::to_string(again.entries.size()) + " (" +
               std::to_string(again.skippedRows) + " skipped)";
    }
    for (std::size_t n = 0; n < again.entries.size(); ++n) {
        const std::string before = describeEntry(dictionary, dictionary.entries[n]);
        const std::string after = describeEntry(again, again.entries[n]);
        if (before != after) {
            return "dictionary entry " + before + " written back reads as " + after;
        }
    }
    return {};
}

} // namespace

// The catalog of the database and of the input read as a dictionary: the
// best few found from the starts of the texts alone are the best of a whole
// scan, and every entry found shows.
std::string checkCatalog(std::string_view query, const Bytes& content, std::string_view data) {
    // The index and the dictionary read from the whole input together make up the catalog.
    auto index = std::make_shared<const TagIndex>(TagIndex::fromContents({{"a.ini", content}}));
    std::vector<LoadedDictionary> dictionaries;
    dictionaries.push_back(
        {"d.csv", std::nullopt, std::make_shared<TagDictionary>(readTagDictionary(data))});
    const auto catalog = TagCatalog::build(index, std::move(dictionaries));
    if (!catalog) {
        return "the catalog was not made";
    }
    // Limits 1 to 4 test the Best scope's early cut at several sizes against a full scan. The two
    // must agree in count and in the order of entries.
    for (std::size_t limit = 1; limit <= 4; ++limit) {
        const auto all = catalog->search(query, limit);
        const auto best = catalog->search(query, limit, TagCatalog::Scope::Best);
        if (all.best.size() != best.best.size()) {
            return "the best " + std::to_string(limit) + " of \"" + std::string(query) + "\" are " +
                   std::to_string(best.best.size()) + " entries, a whole scan finds " +
                   std::to_string(all.best.size());
        }
        for (std::size_t n = 0; n < all.best.size(); ++n) {
            if (all.best[n].entry != best.best[n].entry) {
                return "the best " + std::to_string(limit) + " of \"" + std::string(query) +
                       "\" differ from a whole scan's at " + std::to_string(n);
            }
            const CatalogEntry entry = catalog->entry(all.best[n].entry);
            // Every holder of a found entry must name a category that its database has.
            for (const CatalogHolder& holder : entry.holders) {
                if (catalog->category(holder) >=
                    catalog->databases().categories(holder.database).size()) {
                    return "a holder lies in no category";
                }
            }
        }
    }
    // A found entry must be inside the catalog.
    if (const auto found = catalog->find(query)) {
        if (*found >= catalog->entryCount()) {
            return "find gives an entry past the end";
        }
    }
    return {};
}

std::string checkSearch(std::string_view data) {
    // The whole input is first checked as a dictionary, and only then split into the query and the
    // database lines.
    if (std::string failure = checkDictionary(data); !failure.empty()) {
        return failure;
    }
    const auto fields = splitFields(data, 2);
    const std::string_view query = fields[0];
    const Bytes content = databaseOf(fields[1]);
    if (std::string failure = checkCatalog(query, content, data); !failure.empty()) {
        return failure;
    }
    // The index is searched with no limit, so every hit is compared to the reference.
    const TagIndex index = TagIndex::fromContents({{"a.ini", content}});
    const SearchResults results = index.search(query, std::numeric_limits<std::size_t>::max());

    const std::string folded = referenceFold(query);
    std::vector<Expected> expected;
    // A query that folds to nothing but blanks, or to nothing at all, expects no hits.
    if (folded.find_first_not_of(' ') != std::string::npos) {
        // Pinyin is tried only when the folded query passes pinyinLetters. Readings come from the
        // unfolded field's bytes.
        const auto typed = pinyinLetters(folded);
        // Categories come from the categories key of the other section. Each category's items are
        // read with readValue, so a category named only by control bytes contributes no items.
        const TextArray categories = splitText(
            profileValue(content, kOtherSection, kCategoriesKey).value_or(Text()), kListSeparator);
        for (std::size_t c = 0; c < categories.size(); ++c) {
            const TextArray items =
                splitText(readValue(content, kTagsSection, categories[c]), kListSeparator);
            for (std::size_t n = 0; n < items.size(); ++n) {
                const Text& item = items[n];
                const TextArray sides = splitText(item, kItemSeparator);
                // An item that kItemSeparator splits into exactly two sides is searched on both
                // sides. Otherwise the whole item is searched as one field.
                const TextArray fieldsOfItem = sides.size() == 2 ? sides : TextArray{item};
                Place place;
                for (const Text& field : fieldsOfItem) {
                    place = better(place, textPlace(referenceFold(field), folded));
                    if (typed) {
                        place = better(place, pinyinPlace(field, *typed));
                    }
                }
                // A remark is consulted only when no field matched, and only by its text, never by
                // pinyin.
                if (!place) {
                    const Text remark = readValue(content, kRemarksSection, item);
                    if (const Place inRemark = textPlace(referenceFold(remark), folded)) {
                        place = 4 + *inRemark;
                    }
                }
                if (place) {
                    expected.push_back({*place, c, n, item});
                }
            }
        }
    }
    // Because the sort is stable, items of equal rank keep their category-then-position order.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected& a, const Expected& b) { return a.rank < b.rank; });

    const std::string what = "search(" + quoted(query) + ")";
    // Both the total and the number of hits must equal the reference count.
    if (results.total != expected.size() || results.hits.size() != expected.size()) {
        return what + " finds " + std::to_string(results.total) + " (" +
               std::to_string(results.hits.size()) + " given), the rule " +
               std::to_string(expected.size());
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SearchHit& hit = results.hits[i];
        const Expected& want = expected[i];
        // The hit's rank is built the same way as Expected's rank, offset by 4 when the hit came
        // from a remark.
        const int rank = static_cast<int>(hit.place) + (hit.byRemark ? 4 : 0);
        if (hit.item != want.item || hit.category != want.category ||
            hit.position != want.position || rank != want.rank) {
            return what + " gives " + quoted(hit.item) + " (rank " + std::to_string(rank) +
                   ") at " + std::to_string(i) + ", the rule " + quoted(want.item) + " (rank " +
                   std::to_string(want.rank) + ")";
        }
    }
    // A limit keeps the best and counts them all.
    const SearchResults three = index.search(query, 3);
    // The total must stay the full count while the hits are cut to at most 3. They must be the
    // same leading items as the unlimited search.
    if (three.total != results.total ||
        three.hits.size() != std::min<std::size_t>(3, expected.size())) {
        return what + " with a limit of 3 counts or keeps otherwise";
    }
    for (std::size_t i = 0; i < three.hits.size(); ++i) {
        if (three.hits[i].item != results.hits[i].item) {
            return what + " with a limit of 3 keeps other items";
        }
    }
    return {};
}

} // namespace dedidore::fuzz
