/*
 * Merges the items of the indexed databases and the rows of the tag dictionaries into entries, one
 * for each folded English name, and searches those entries. build walks the database items, then
 * the dictionaries' tag and extra rows, then their translation rows. It makes an entry for each
 * new key, plus a piece for each name, alias, Chinese name and remark. It then groups holders and
 * pieces by entry and lays each entry's texts out zero-terminated, sorted in textOrder_ and listed
 * by first pinyin initial. search gives every entry a one-byte rank and orders the matches by
 * rank, then held or not, then post count, then entry number. entry() gathers what is shown for
 * one entry.
 */
#include "search/tag_catalog.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>

#include "search/indexed_database.h"
#include "search/text_scan.h"
#include "store/english_part.h"

namespace dedidore {

namespace {

// Ranks: the place times kPlaceStep plus the kind of the match; the same
// after kRemarkRanks for a match in remarks only.
constexpr std::uint8_t kDirect = 0;
constexpr std::uint8_t kUsualPinyin = 1;
constexpr std::uint8_t kRarePinyin = 2;
constexpr std::uint8_t kPlaceStep = 3;
constexpr std::uint8_t kRemarkRanks = 4 * kPlaceStep;
// Places run from 0 to 3, so ranks in texts are 0-11, ranks in remarks are 12-23, and 24 lies past
// them all. For example, a Prefix (1) match by a rare reading is 1 × 3 + 2 = 5 in a text, or 17 in
// a remark.
constexpr std::uint8_t kNotFound = 2 * kRemarkRanks;

// Marks a row that is not set. build also stops taking dictionaries once row numbers would reach
// this value.
constexpr std::uint32_t kNoRow = 0xFFFFFFFF;

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The folded key of a name: what a query folds to, without the blanks at
// its ends.
Text keyOf(std::string_view name) {
    Text key;
    appendFolded(trimBlanks(name), key);
    // The key is trimmed again after folding, because "_" becomes a blank: "_x_" folds to " x "
    // and is keyed as "x".
    return Text(trimBlanks(key));
}

std::uint64_t hashOf(std::string_view key) {
    // 64-bit FNV-1a. KeyMap tells apart different keys that share a hash.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : key) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// A database item's English and Chinese sides as views into it, by
// englishPart's and tagParts' rule.
struct Sides {
    std::string_view english;
    std::string_view chinese;
};
Sides sidesOf(std::string_view item) {
    const TextArray pieces = splitText(item, kItemSeparator);
    // When an item does not split into two pieces, the whole item is its English side. It is also
    // the Chinese side when it starts with a lead byte.
    if (pieces.size() != 2) {
        return {item, isLeadByteAt(item, 0) ? item : std::string_view()};
    }
    const std::string_view first = item.substr(0, pieces[0].size());
    // The second side starts two bytes past the first piece, the length of "，".
    const std::string_view second = item.substr(pieces[0].size() + 2);
    // Whichever side starts with a lead byte is taken as the Chinese one, in either order.
    if (isLeadByteAt(pieces[0], 0)) {
        return {second, first};
    }
    return {first, second};
}

// Folded keys to entries while the catalog is made: hashes in a table
// reserved up front, the keys themselves in one buffer to tell two keys of
// one hash apart (such keys go to a map of their own).
class KeyMap {
public:
    explicit KeyMap(std::size_t expected) { byHash_.reserve(expected); }

    std::optional<std::uint32_t> find(const Text& key) const {
        const auto at = byHash_.find(hashOf(key));
        if (at == byHash_.end()) {
            return std::nullopt;
        }
        // The slot's key differs when two keys share a hash. The later key is then kept in
        // others_, which is reached only through a slot with the same hash.
        if (keyOf(at->second) == key) {
            return entries_[at->second];
        }
        const auto other = others_.find(key);
        return other == others_.end() ? std::nullopt : std::optional(other->second);
    }

    // The entry of key, and whether it was added now.
    std::pair<std::uint32_t, bool> insert(const Text& key, std::uint32_t entry) {
        const auto [at, added] =
            byHash_.try_emplace(hashOf(key), static_cast<std::uint32_t>(entries_.size()));
        if (added) {
            starts_.push_back(static_cast<std::uint32_t>(keys_.size()));
            keys_ += key;
            entries_.push_back(entry);
            return {entry, true};
        }
        if (keyOf(at->second) == key) {
            return {entries_[at->second], false};
        }
        // A key whose hash another key took first goes to others_; try_emplace keeps any entry
        // already there.
        const auto [other, new_] = others_.try_emplace(key, entry);
        return {other->second, new_};
    }

private:
    std::string_view keyOf(std::uint32_t slot) const {
        // A slot's key runs to the start of the next slot's key, and the last slot's key runs to
        // the end of keys_.
        const std::uint32_t end = slot + 1 < starts_.size()
                                      ? starts_[slot + 1]
                                      : static_cast<std::uint32_t>(keys_.size());
        return std::string_view(keys_).substr(starts_[slot], end - starts_[slot]);
    }

    std::unordered_map<std::uint64_t, std::uint32_t> byHash_; // to a slot
    std::string keys_;
    std::vector<std::uint32_t> starts_;  // of each slot's key
    std::vector<std::uint32_t> entries_; // of each slot
    std::unordered_map<Text, std::uint32_t> others_;
};

// Remark is a dictionary hint that is still to be folded. FoldedRemark is a database remark,
// already folded and zero-terminated, and is copied as it is.
enum class PieceKind : std::uint8_t { Name, Alias, Chinese, Remark, FoldedRemark };

struct Piece {
    std::uint32_t entry;
    PieceKind kind;
    std::string_view text;
};

} // namespace

// 16 bytes, as there is one for every tag of every dictionary.
struct TagCatalog::Stored {
    // The dictionary rows that give its name (a tag or extra row) and its
    // Chinese name (a translation row), numbered across the dictionaries
    // (rowBase_).
    std::uint32_t tagRow = kNoRow;
    std::uint32_t translationRow = kNoRow;
    std::uint32_t postCount = 0;
    // The database items holding it, for ranking and counting rows; a count
    // past the largest is held as the largest.
    std::uint16_t holderCount = 0;
    std::int16_t type = DictionaryEntry::kNoType;
};
static_assert(sizeof(TagCatalog::Stored) == 16);

TagCatalog::TagCatalog() = default;
TagCatalog::~TagCatalog() = default;
TagCatalog::TagCatalog(TagCatalog&&) noexcept = default;
TagCatalog& TagCatalog::operator=(TagCatalog&&) noexcept = default;

std::size_t TagCatalog::entryCount() const {
    return entries_.size();
}

std::optional<TagCatalog> TagCatalog::build(std::shared_ptr<const TagIndex> databases,
                                            std::vector<LoadedDictionary> dictionaries,
                                            const std::function<bool()>& stopRequested) {
    TagCatalog catalog;
    // A null index is replaced by an empty one, so databases_ is never null.
    catalog.databases_ = databases ? std::move(databases) : std::make_shared<const TagIndex>();
    catalog.dictionaries_ = std::move(dictionaries);
    // Rows are numbered across the dictionaries in 32 bits; dictionaries
    // past that many rows are left out.
    catalog.rowBase_.push_back(0);
    // rowBase_[f] is the first row number of dictionary f, and it holds one more value than there
    // are dictionaries kept: sizes 100 and 50 give 0, 100, 150. Once the total would reach kNoRow,
    // that dictionary and every later one are dropped.
    for (std::size_t f = 0; f < catalog.dictionaries_.size(); ++f) {
        const std::uint64_t next = std::uint64_t{catalog.rowBase_.back()} +
                                   catalog.dictionaries_[f].dictionary->entries.size();
        if (next >= kNoRow) {
            catalog.dictionaries_.resize(f);
            break;
        }
        catalog.rowBase_.push_back(static_cast<std::uint32_t>(next));
    }
    std::size_t work = 0;
    const auto stopping = [&] {
        // work counts calls across all of build's loops, so stopRequested is asked on every 4096th
        // call.
        return (++work & 0xFFF) == 0 && stopRequested && stopRequested();
    };

    std::size_t rows = 0;
    for (std::size_t d = 0; d < catalog.databases_->databaseCount(); ++d) {
        rows += catalog.databases_->database(d).itemCount();
    }
    for (const LoadedDictionary& loaded : catalog.dictionaries_) {
        rows += loaded.dictionary->entries.size();
    }
    // Every item and row adds at most one key. Aliases are reserved at a quarter of that, and
    // pieces at two per row.
    KeyMap byName(rows);
    KeyMap byAlias(rows / 4);
    std::vector<Piece> pieces;
    pieces.reserve(rows * 2);
    std::vector<std::pair<std::uint32_t, CatalogHolder>> holders;
    // Entries are numbered in the order their keys first appear, and each new entry gets a default
    // Stored.
    const auto entryOf = [&](const Text& key) {
        const auto [entry, added] =
            byName.insert(key, static_cast<std::uint32_t>(catalog.entries_.size()));
        if (added) {
            catalog.entries_.emplace_back();
        }
        return entry;
    };

    const TagIndex& index = *catalog.databases_;
    for (std::size_t d = 0; d < index.databaseCount(); ++d) {
        const IndexedDatabase& db = index.database(d);
        for (std::size_t n = 0; n < db.itemCount(); ++n) {
            if (stopping()) {
                return std::nullopt;
            }
            const std::string_view item = db.item(n);
            const Sides sides = sidesOf(item);
            // An item's entry is keyed by its English side, so "cat，猫" and "猫，cat" land in one
            // entry.
            const std::uint32_t entry = entryOf(keyOf(sides.english));
            // Holders are pushed in database and item order, and the stable sort below keeps that
            // order within each entry.
            holders.push_back(
                {entry, {static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(n)}});
            pieces.push_back({entry, PieceKind::Name, sides.english});
            if (!sides.chinese.empty()) {
                pieces.push_back({entry, PieceKind::Chinese, sides.chinese});
            }
            // The view ends after the remark's zero byte, and it is empty for an item without a
            // remark, so it can be appended to remarks_ unchanged.
            const std::string_view remark =
                std::string_view(db.remarks)
                    .substr(db.remarkStart[n], db.remarkStart[n + 1] - db.remarkStart[n]);
            if (!remark.empty()) {
                pieces.push_back({entry, PieceKind::FoldedRemark, remark});
            }
        }
    }

    // Tag and extra rows first, so a translation finds its tag by an alias
    // whatever the order of the files.
    for (std::size_t f = 0; f < catalog.dictionaries_.size(); ++f) {
        const TagDictionary& dictionary = *catalog.dictionaries_[f].dictionary;
        for (std::size_t r = 0; r < dictionary.entries.size(); ++r) {
            const DictionaryEntry& row = dictionary.entries[r];
            if (row.row == DictionaryRow::Translation) {
                continue;
            }
            if (stopping()) {
                return std::nullopt;
            }
            const std::string_view name = dictionary.name(row);
            const std::uint32_t entry = entryOf(keyOf(name));
            Stored& stored = catalog.entries_[entry];
            // The largest post count among rows with this name is kept, while the tag row and type
            // come from the first such row in file order.
            stored.postCount = std::max(stored.postCount, row.postCount);
            if (stored.tagRow == kNoRow) {
                stored.tagRow = catalog.rowBase_[f] + static_cast<std::uint32_t>(r);
                stored.type = row.type;
            }
            pieces.push_back({entry, PieceKind::Name, name});
            for (const std::string_view alias : dictionary.aliases(row)) {
                pieces.push_back({entry, PieceKind::Alias, alias});
                // byAlias keeps the first entry an alias was given to.
                byAlias.insert(keyOf(alias), entry);
            }
            if (!dictionary.hint(row).empty()) {
                pieces.push_back({entry, PieceKind::Remark, dictionary.hint(row)});
            }
        }
    }
    for (std::size_t f = 0; f < catalog.dictionaries_.size(); ++f) {
        const TagDictionary& dictionary = *catalog.dictionaries_[f].dictionary;
        for (std::size_t r = 0; r < dictionary.entries.size(); ++r) {
            const DictionaryEntry& row = dictionary.entries[r];
            if (row.row != DictionaryRow::Translation) {
                continue;
            }
            if (stopping()) {
                return std::nullopt;
            }
            const Text key = keyOf(dictionary.name(row));
            std::uint32_t entry = 0;
            // A translation joins the entry with that name, else the entry with it as an alias,
            // else a new entry whose Name piece is the translation's own name.
            if (const auto named = byName.find(key)) {
                entry = *named;
            } else if (const auto aliased = byAlias.find(key)) {
                entry = *aliased;
            } else {
                entry = entryOf(key);
                pieces.push_back({entry, PieceKind::Name, dictionary.name(row)});
            }
            Stored& stored = catalog.entries_[entry];
            if (stored.translationRow == kNoRow) {
                stored.translationRow = catalog.rowBase_[f] + static_cast<std::uint32_t>(r);
            }
            pieces.push_back({entry, PieceKind::Chinese, dictionary.chinese(row)});
        }
    }
    // The holders of each entry side by side, in database and item order.
    std::stable_sort(holders.begin(), holders.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    catalog.holders_.reserve(holders.size());
    catalog.holderEntries_.reserve(holders.size());
    for (const auto& [entry, holder] : holders) {
        Stored& stored = catalog.entries_[entry];
        // holderCount stops at 0xFFFF rather than wrapping.
        if (stored.holderCount < 0xFFFF) {
            ++stored.holderCount;
        }
        catalog.holders_.push_back(holder);
        // holderEntries_ runs parallel to holders_ and is sorted by entry, so entry() finds an
        // entry's holders with equal_range.
        catalog.holderEntries_.push_back(entry);
    }

    // Each entry's texts: the names and aliases, the Chinese names, each once.
    const std::size_t count = catalog.entries_.size();
    {
        // A counting sort by entry, which keeps the order within an entry.
        std::vector<std::uint32_t> at(count + 1, 0);
        for (const Piece& piece : pieces) {
            // at[e + 1] counts entry e's pieces. The prefix sums below then make at[e] the first
            // slot of entry e.
            ++at[piece.entry + 1];
        }
        for (std::size_t e = 0; e < count; ++e) {
            at[e + 1] += at[e];
        }
        std::vector<Piece> sorted(pieces.size());
        for (const Piece& piece : pieces) {
            // Within an entry, pieces keep the order in which they were made: database pieces
            // first, then tag rows, then translations.
            sorted[at[piece.entry]++] = piece;
        }
        pieces = std::move(sorted);
    }
    catalog.textStart_.reserve(count + 1);
    catalog.textLetters_.resize(count);
    // As in the database buffers, a leading zero byte puts every text between two zero bytes.
    catalog.texts_.push_back('\0');
    catalog.remarks_.push_back('\0');
    std::vector<std::pair<std::size_t, std::size_t>> seen; // in texts_, which may move
    std::size_t p = 0;
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        if (stopping()) {
            return std::nullopt;
        }
        // An entry with no texts gets the same start as the next entry.
        catalog.textStart_.push_back(static_cast<std::uint32_t>(catalog.texts_.size()));
        const std::size_t remarksBefore = catalog.remarks_.size();
        PinyinLetters letters;
        seen.clear();
        // pieces is sorted by entry, so p resumes where the previous entry's pieces ended.
        for (; p < pieces.size() && pieces[p].entry == entry; ++p) {
            const Piece& piece = pieces[p];
            if (piece.kind == PieceKind::FoldedRemark) {
                catalog.remarks_.append(piece.text);
                continue;
            }
            std::string& into = piece.kind == PieceKind::Remark ? catalog.remarks_ : catalog.texts_;
            const std::size_t start = into.size();
            into += keyOf(piece.text); // as find folds a name
            const std::string_view added = std::string_view(into).substr(start);
            if (piece.kind != PieceKind::Remark) {
                // Duplicates are checked only within one entry, so an entry's texts are distinct
                // but two entries may share a text.
                const bool again = std::any_of(seen.begin(), seen.end(), [&](const auto& s) {
                    return std::string_view(into).substr(s.first, s.second) == added;
                });
                if (again || added.empty()) {
                    // Undoes the append, so an empty key adds nothing.
                    into.resize(start);
                    continue;
                }
                seen.emplace_back(start, added.size());
                // Remarks enter neither textOrder_ nor the pinyin letters; search scans them
                // separately.
                catalog.textOrder_.push_back(static_cast<std::uint32_t>(start));
                addPinyinLetters(added, letters);
            }
            into.push_back('\0');
        }
        // Only the letters are kept for each entry, so search tests entries with mayMatchLetters.
        catalog.textLetters_[entry] = letters.letters;
        // Few entries have remarks: only those have a place among them.
        if (catalog.remarks_.size() > remarksBefore) {
            // remarkEntries_[i] and remarkStart_[i] describe the i-th entry that has remarks.
            // remarkStart_ gets one more offset after the loop to close the last one.
            catalog.remarkEntries_.push_back(entry);
            catalog.remarkStart_.push_back(static_cast<std::uint32_t>(remarksBefore));
        }
    }
    catalog.textStart_.push_back(static_cast<std::uint32_t>(catalog.texts_.size()));
    catalog.remarkStart_.push_back(static_cast<std::uint32_t>(catalog.remarks_.size()));

    // Each text ends with a zero byte, so two compare as C strings.
    const char* texts = catalog.texts_.data();
    std::sort(catalog.textOrder_.begin(), catalog.textOrder_.end(),
              [texts](std::uint32_t a, std::uint32_t b) {
                  const int order = std::strcmp(texts + a, texts + b);
                  // Equal texts are ordered by offset, which is entry order; find relies on this.
                  return order != 0 ? order < 0 : a < b;
              });
    catalog.pinyinStarts_.resize(26);
    for (const std::uint32_t start : catalog.textOrder_) {
        PinyinLetters first;
        // The first two bytes give the initials of the first character's readings. A text that
        // starts with ASCII has none and goes in no list, while 长 (c and z) puts its text in two
        // lists. Each list stays in sorted text order.
        addPinyinLetters(std::string_view(catalog.texts_).substr(start, 2), first);
        for (std::uint32_t letters = first.initials; letters != 0; letters &= letters - 1) {
            catalog.pinyinStarts_[static_cast<std::size_t>(std::countr_zero(letters))].push_back(
                start);
        }
    }
    if (stopping()) {
        return std::nullopt;
    }

    // Held for long: no room kept for growth.
    catalog.entries_.shrink_to_fit();
    catalog.texts_.shrink_to_fit();
    catalog.remarks_.shrink_to_fit();
    catalog.textOrder_.shrink_to_fit();
    for (auto& starts : catalog.pinyinStarts_) {
        starts.shrink_to_fit();
    }
    catalog.remarkStart_.shrink_to_fit();
    catalog.remarkEntries_.shrink_to_fit();
    return catalog;
}

namespace {

// The order of the results: by rank, then the user's own first, then the
// larger post count, then the order of making.
struct Candidate {
    std::uint64_t key;
    std::uint32_t entry;
    bool operator<(const Candidate& other) const {
        return key != other.key ? key < other.key : entry < other.entry;
    }
};

std::uint64_t orderKey(std::uint8_t rank, bool own, std::uint32_t postCount) {
    // The rank takes bit 33 and up, then comes 0 for a tag that some database item holds, then the
    // post count inverted so that larger counts sort first. Rank 3, held, 10 posts gives 3 << 33 |
    // 0xFFFFFFF5.
    return std::uint64_t{rank} << 33 | std::uint64_t{!own} << 32 | (0xFFFFFFFFu - postCount);
}

std::uint8_t pinyinRank(std::uint8_t firstRank, const PinyinQuery::Match& match) {
    // For example, a WordStart (2) match by a rare reading in a remark is 12 + 6 + 2 = 20.
    return static_cast<std::uint8_t>(firstRank +
                                     static_cast<std::uint8_t>(match.place) * kPlaceStep +
                                     (match.rareReading ? kRarePinyin : kUsualPinyin));
}

} // namespace

std::uint32_t TagCatalog::entryOfText(std::uint32_t start) const {
    // textStart_ never decreases. Entries without texts share the next entry's start, and
    // upper_bound steps past them to the last entry whose start is at most start, which owns the
    // text.
    return static_cast<std::uint32_t>(
        std::upper_bound(textStart_.begin(), textStart_.end(), start) - textStart_.begin() - 1);
}

std::optional<TagCatalog::Results> TagCatalog::searchStarts(std::string_view wanted,
                                                            const PinyinQuery& pinyin,
                                                            std::size_t limit) const {
    // Every entry with a text that begins with the query, and every one
    // whose pinyin does: the whole and prefix ranks, which come before any
    // other. When they are limit or more, no other entry can be among the
    // best.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> found;
    const char* texts = texts_.data();
    // Text gives a zero-terminated copy for strcmp and strncmp.
    const Text query(wanted); // zero-terminated
    auto at = std::lower_bound(textOrder_.begin(), textOrder_.end(), query,
                               [texts](std::uint32_t text, const Text& q) {
                                   return std::strcmp(texts + text, q.c_str()) < 0;
                               });
    for (; at != textOrder_.end() && std::strncmp(texts + *at, query.c_str(), query.size()) == 0;
         ++at) {
        // Reading this byte is in bounds because every text ends in a zero byte; a zero here means
        // the query is the whole text.
        const bool whole = texts[*at + query.size()] == '\0';
        found.emplace_back(entryOfText(*at),
                           static_cast<std::uint8_t>(
                               kDirect + static_cast<std::uint8_t>(whole ? MatchPlace::Whole
                                                                         : MatchPlace::Prefix) *
                                             kPlaceStep));
    }
    const char first = wanted.empty() ? '\0' : wanted.front();
    // A pinyin match from a text's start must begin with a reading of its first character, so only
    // the list for the query's first letter can hold such texts.
    if (!pinyin.matchesNothing() && first >= 'a' && first <= 'z') {
        for (const std::uint32_t start : pinyinStarts_[static_cast<std::size_t>(first - 'a')]) {
            // A string_view built from a char pointer ends at the text's zero byte.
            const std::string_view text(texts + start);
            if (const auto match = pinyin.matchAtStart(text)) {
                found.emplace_back(entryOfText(start), pinyinRank(0, *match));
            }
        }
    }
    // Each entry once, at its best rank.
    std::sort(found.begin(), found.end());
    // After sorting by entry and then rank, unique keeps the first pair of each entry, which has
    // its lowest rank.
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());
    // With fewer than limit found, nullopt makes search rank every entry.
    if (found.size() < limit) {
        return std::nullopt;
    }
    Results results;
    std::vector<Candidate> ranked;
    ranked.reserve(found.size());
    for (const auto& [entry, rank] : found) {
        const Stored& stored = entries_[entry];
        ranked.push_back({orderKey(rank, stored.holderCount != 0, stored.postCount), entry});
        ++results.total;
        // total and totalRows count only the entries found here.
        results.totalRows += std::max<std::size_t>(1, stored.holderCount);
    }
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(limit),
                      ranked.end());
    for (std::size_t n = 0; n < limit; ++n) {
        const auto rank = static_cast<std::uint8_t>(ranked[n].key >> 33);
        // The place is rank / kPlaceStep, and a remainder other than kDirect means pinyin.
        // byRemark is false because remarks are not looked at here.
        results.best.push_back({ranked[n].entry, static_cast<MatchPlace>(rank / kPlaceStep),
                                rank % kPlaceStep != kDirect, false});
    }
    return results;
}

TagCatalog::Results TagCatalog::search(std::string_view query, std::size_t limit,
                                       Scope scope) const {
    Results results;
    const Text wanted = folded(query);
    if (isBlankQuery(wanted) || entries_.empty() || limit == 0) {
        return results;
    }
    const PinyinQuery pinyin(wanted);
    if (scope == Scope::Best) {
        // Only Scope::Best tries the shortcut; any other scope ranks every entry.
        if (auto best = searchStarts(wanted, pinyin, limit)) {
            return std::move(*best);
        }
    }
    std::vector<std::uint8_t> ranks(entries_.size(), kNotFound);
    scanTexts(texts_, textStart_, wanted, kDirect, kPlaceStep, ranks);
    if (!pinyin.matchesNothing()) {
        const std::string_view texts(texts_);
        for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
            // Ranks 0 and 1 cannot be beaten by any pinyin rank. mayMatchLetters drops entries
            // whose texts lack one of the query's letters.
            if (ranks[entry] <= kUsualPinyin || !pinyin.mayMatchLetters(textLetters_[entry])) {
                continue;
            }
            for (std::size_t start = textStart_[entry]; start < textStart_[entry + 1];) {
                const std::size_t stop = texts.find('\0', start);
                if (const auto match = pinyin.match(texts.substr(start, stop - start))) {
                    ranks[entry] = std::min(ranks[entry], pinyinRank(0, *match));
                }
                start = stop + 1;
            }
        }
    }
    // Remarks, and in them pinyin, for the entries that have them.
    std::vector<std::uint8_t> remarkRanks(remarkEntries_.size(), kNotFound);
    scanTexts(remarks_, remarkStart_, wanted, kRemarkRanks, kPlaceStep, remarkRanks);
    const std::string_view remarks(remarks_);
    for (std::size_t item = 0; item < remarkEntries_.size(); ++item) {
        // remarkRanks and remarkStart_ are indexed like remarkEntries_.
        std::uint8_t& rank = ranks[remarkEntries_[item]];
        rank = std::min(rank, remarkRanks[item]);
        // A rank of 13 or less is already as good as any pinyin match in a remark could give.
        if (pinyin.matchesNothing() || rank <= kRemarkRanks + kUsualPinyin) {
            continue;
        }
        for (std::size_t start = remarkStart_[item]; start < remarkStart_[item + 1];) {
            const std::size_t stop = remarks.find('\0', start);
            if (const auto match = pinyin.match(remarks.substr(start, stop - start))) {
                rank = std::min(rank, pinyinRank(kRemarkRanks, *match));
            }
            start = stop + 1;
        }
    }

    std::vector<Candidate> found;
    for (std::uint32_t entry = 0; entry < entries_.size(); ++entry) {
        const std::uint8_t rank = ranks[entry];
        if (rank == kNotFound) {
            continue;
        }
        const Stored& stored = entries_[entry];
        ++results.total;
        // An entry that no database item holds counts as one row.
        results.totalRows += std::max<std::size_t>(1, stored.holderCount);
        found.push_back({orderKey(rank, stored.holderCount != 0, stored.postCount), entry});
    }
    // nth_element puts the limit smallest first, in any order; the sort below then orders only
    // those.
    if (found.size() > limit) {
        std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(limit),
                         found.end());
        found.resize(limit);
    }
    std::sort(found.begin(), found.end());
    results.best.reserve(found.size());
    for (const Candidate& candidate : found) {
        const std::uint8_t rank = ranks[candidate.entry];
        // Ranks of 12 and up came from remarks. Subtracting 12 leaves the place and kind as in
        // texts, so 17 becomes 5: a Prefix by a rare reading.
        const bool byRemark = rank >= kRemarkRanks;
        const std::uint8_t inTexts = byRemark ? rank - kRemarkRanks : rank;
        results.best.push_back({candidate.entry, static_cast<MatchPlace>(inTexts / kPlaceStep),
                                inTexts % kPlaceStep != kDirect, byRemark});
    }
    return results;
}

std::pair<const TagDictionary&, const DictionaryEntry&>
TagCatalog::dictionaryRow(std::uint32_t row) const {
    // With rowBase_ 0, 100, 150, row 120 is row 20 of dictionary 1.
    const auto file = static_cast<std::size_t>(
        std::upper_bound(rowBase_.begin(), rowBase_.end(), row) - rowBase_.begin() - 1);
    const TagDictionary& dictionary = *dictionaries_[file].dictionary;
    return {dictionary, dictionary.entries[row - rowBase_[file]]};
}

CatalogEntry TagCatalog::entry(std::uint32_t entry) const {
    // at() throws for an entry number out of range.
    const Stored& stored = entries_.at(entry);
    CatalogEntry shown;
    shown.postCount = stored.postCount;
    shown.type = stored.type;
    const auto held = std::equal_range(holderEntries_.begin(), holderEntries_.end(), entry);
    shown.holders = std::span<const CatalogHolder>(holders_).subspan(
        static_cast<std::size_t>(held.first - holderEntries_.begin()),
        static_cast<std::size_t>(held.second - held.first));
    for (const CatalogHolder& holder : shown.holders) {
        const Sides sides = sidesOf(item(holder));
        if (shown.english.empty()) {
            shown.english = sides.english;
        }
        // An item that did not split gives the same text for both sides, and that text is not
        // shown as a Chinese name.
        if (shown.chinese.empty() && sides.chinese != sides.english) {
            shown.chinese = sides.chinese;
        }
    }
    // Dictionary rows fill the names only where the items left them empty. Aliases, hint and types
    // come from the tag row alone.
    if (stored.tagRow != kNoRow) {
        const auto [dictionary, row] = dictionaryRow(stored.tagRow);
        if (shown.english.empty()) {
            shown.english = dictionary.name(row);
        }
        shown.aliases = dictionary.aliasList(row);
        shown.hint = dictionary.hint(row);
        shown.types = dictionary.types;
        shown.inDictionary = true;
    }
    if (stored.translationRow != kNoRow) {
        const auto [dictionary, row] = dictionaryRow(stored.translationRow);
        if (shown.english.empty()) {
            shown.english = dictionary.name(row);
        }
        if (shown.chinese.empty()) {
            shown.chinese = dictionary.chinese(row);
        }
        shown.inDictionary = true;
    }
    return shown;
}

std::optional<std::uint32_t> TagCatalog::find(std::string_view name) const {
    const Text key = keyOf(name);
    if (key.empty()) {
        return std::nullopt;
    }
    const char* texts = texts_.data();
    auto at = std::lower_bound(textOrder_.begin(), textOrder_.end(), key,
                               [texts](std::uint32_t text, const Text& k) {
                                   return std::strcmp(texts + text, k.c_str()) < 0;
                               });
    // Equal texts lie in the order of their entries: an entry named so is
    // taken first, else the first with it as an alias or Chinese name.
    std::optional<std::uint32_t> other;
    for (; at != textOrder_.end() && std::strcmp(texts + *at, key.c_str()) == 0; ++at) {
        const std::uint32_t entry = entryOfText(*at);
        // An entry's first piece is the Name piece that created it, so a text at textStart_[entry]
        // is its own name, unless that name folded to nothing.
        if (textStart_[entry] == *at) {
            return entry;
        }
        if (!other) {
            other = entry;
        }
    }
    return other;
}

std::size_t TagCatalog::heldBytes() const {
    std::size_t bytes =
        entries_.capacity() * sizeof(Stored) + holders_.capacity() * sizeof(CatalogHolder) +
        holderEntries_.capacity() * 4 + texts_.capacity() + textStart_.capacity() * 4 +
        remarks_.capacity() + remarkStart_.capacity() * 4 + remarkEntries_.capacity() * 4 +
        textLetters_.capacity() * 4 + textOrder_.capacity() * 4 + rowBase_.capacity() * 4;
    for (const auto& starts : pinyinStarts_) {
        bytes += starts.capacity() * 4;
    }
    return bytes;
}

std::string_view TagCatalog::item(const CatalogHolder& holder) const {
    return databases_->database(holder.database).item(holder.item);
}

std::size_t TagCatalog::category(const CatalogHolder& holder) const {
    const IndexedDatabase& db = databases_->database(holder.database);
    // Finds the last category whose first item is at most this item. A category with an empty list
    // shares its first item with the next one and is passed over.
    return static_cast<std::size_t>(
        std::upper_bound(db.categoryFirstItem.begin(), db.categoryFirstItem.end(), holder.item) -
        db.categoryFirstItem.begin() - 1);
}

std::size_t TagCatalog::positionInCategory(const CatalogHolder& holder) const {
    const IndexedDatabase& db = databases_->database(holder.database);
    return holder.item - db.categoryFirstItem[category(holder)];
}

} // namespace dedidore
