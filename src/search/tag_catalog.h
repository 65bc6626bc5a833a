// The tag catalog: every tag the user's databases hold and every tag of the
// dictionaries, one entry per English name (ASCII case ignored, "_" taken as
// " "). An entry knows its Chinese name (a database's own first, then the
// translation lists), aliases, post count, type and the database items that
// hold it. The proposals of the tag set and the search panel both rank it.
//
// A query is found in an entry's English name, its aliases and its Chinese
// names, in the pinyin of those, and in the remarks of its database items and
// its dictionary hint. Ranks, best first: the place of the match (whole,
// prefix, word start, anywhere), found in remarks only after all those;
// within a place, a match of the texts themselves before one only through
// pinyin, and pinyin through the characters' usual readings before pinyin
// that needs a rare one. Within a rank the user's own entries (held by a
// database) come first, then the larger post count, then the order of
// making: databases in list order, then the dictionaries in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "search/match.h"
#include "search/pinyin.h"
#include "search/tag_dictionaries.h"
#include "search/tag_index.h"
#include "text/text.h"

namespace dedidore {

struct IndexedDatabase;

// A database item holding an entry.
struct CatalogHolder {
    std::uint32_t database = 0; // in TagIndex's list
    std::uint32_t item = 0;     // in that database's item order
};

// One entry as shown: GBK views into the catalog, valid while it lives.
struct CatalogEntry {
    std::string_view english; // a database item's English part, else the dictionary name
    std::string_view chinese; // empty when nobody gives one
    std::string_view aliases; // as the dictionary lists them, "1girls,sole_female"
    std::string_view hint;    // an extra row's hint
    std::uint32_t postCount = 0;
    std::int16_t type = DictionaryEntry::kNoType;
    TagTypes types = TagTypes::Danbooru;
    std::span<const CatalogHolder> holders; // empty: only a dictionary has it
    bool inDictionary = false;
};

class TagCatalog {
public:
    TagCatalog();
    ~TagCatalog();
    TagCatalog(TagCatalog&&) noexcept;
    TagCatalog& operator=(TagCatalog&&) noexcept;

    // stopRequested is asked every few thousand entries: nothing once it
    // says to stop.
    static std::optional<TagCatalog> build(std::shared_ptr<const TagIndex> databases,
                                           std::vector<LoadedDictionary> dictionaries,
                                           const std::function<bool()>& stopRequested = {});

    struct Match {
        std::uint32_t entry = 0;
        MatchPlace place = MatchPlace::Anywhere;
        bool byPinyin = false;
        bool byRemark = false;
    };
    struct Results {
        std::vector<Match> best; // the best limit, best first
        std::size_t total = 0;   // every entry found
        // The rows the search panel shows for them all: one for each
        // database item, one for an entry only a dictionary has.
        std::size_t totalRows = 0;
    };
    // Scope::Best finds the best limit alone, as a proposal list needs:
    // when whole and prefix matches fill it, word starts, matches inside
    // and remarks are not looked for, and total counts only what was.
    enum class Scope : std::uint8_t { All, Best };
    Results search(std::string_view query, std::size_t limit, Scope scope = Scope::All) const;

    std::size_t entryCount() const;
    CatalogEntry entry(std::uint32_t entry) const;
    // The entry of that English name (folded as a query is), else the first
    // with it as an alias or a Chinese name.
    std::optional<std::uint32_t> find(std::string_view name) const;

    const TagIndex& databases() const { return *databases_; }
    const std::shared_ptr<const TagIndex>& sharedDatabases() const { return databases_; }
    // The database item's text, bytes as stored, and its category's index.
    std::string_view item(const CatalogHolder& holder) const;
    std::size_t category(const CatalogHolder& holder) const;
    std::size_t positionInCategory(const CatalogHolder& holder) const;

    const std::vector<LoadedDictionary>& dictionaries() const { return dictionaries_; }

    // The bytes the catalog holds of its own (the databases and the
    // dictionaries it shares are not counted).
    std::size_t heldBytes() const;

    struct Stored;

private:
    std::shared_ptr<const TagIndex> databases_;
    std::vector<LoadedDictionary> dictionaries_;
    std::vector<Stored> entries_;
    // Every database item holding a tag, by entry, and the entry of each.
    std::vector<CatalogHolder> holders_;
    std::vector<std::uint32_t> holderEntries_;

    // Folded texts, each between zero bytes; entry n's begin at
    // texts_[textStart_[n]]. The remarks and hints of the entries that have
    // any likewise: those of remarkEntries_[i] at remarks_[remarkStart_[i]].
    std::string texts_;
    std::vector<std::uint32_t> textStart_;
    std::string remarks_;
    std::vector<std::uint32_t> remarkStart_;
    std::vector<std::uint32_t> remarkEntries_;
    // The letters the readings of each entry's texts hold (PinyinLetters).
    std::vector<std::uint32_t> textLetters_;
    // Where each dictionary's rows begin in the numbering across them.
    std::vector<std::uint32_t> rowBase_;

    // Every text's start in texts_, in the order of the texts: the texts a
    // query begins are side by side.
    std::vector<std::uint32_t> textOrder_;
    // The starts of the texts whose first character has a reading that
    // begins with each letter a-z.
    std::vector<std::vector<std::uint32_t>> pinyinStarts_;

    // The best limit when whole and prefix matches fill them, found without
    // a scan; nothing when they do not.
    std::optional<Results> searchStarts(std::string_view wanted, const PinyinQuery& pinyin,
                                        std::size_t limit) const;
    std::uint32_t entryOfText(std::uint32_t start) const;
    std::pair<const TagDictionary&, const DictionaryEntry&> dictionaryRow(std::uint32_t row) const;
};

} // namespace dedidore
