// Pinyin: the readings of GBK characters and the matching of a typed query
// against the characters of a text.
//
// A query of letters matches a run of consecutive characters when it can be
// cut into one piece a character, each piece the start of one of that
// character's readings: 长发 (chang or zhang, fa) is found by "changfa",
// "chang fa", "changf", "cf", "chf" and "zhangfa". Blanks, "_" and "'" may
// stand between pieces, never inside one. The stored form of ü is v (绿 lv),
// and a "u" typed in its place matches too ("lu", "nu" for 女).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "search/match.h"

namespace dedidore {

// The toneless readings of the two-byte GBK character lead, trail, the usual
// one first: 长 gives "zhang" and "chang". Empty for bytes that are no
// character with a reading.
std::vector<std::string_view> pinyinReadings(unsigned char lead, unsigned char trail);

// The letters (bit 0 is "a") that the readings of a text's characters hold,
// and those they begin with: a query can match only a text that has its
// first letter among the initials and all its letters among the letters.
struct PinyinLetters {
    std::uint32_t letters = 0;
    std::uint32_t initials = 0;
};
void addPinyinLetters(std::string_view text, PinyinLetters& into);

// A query prepared for matching pinyin, once per search.
class PinyinQuery {
public:
    // foldedQuery as folded() gives it. Anything but letters and separators,
    // or more than 63 letters, makes a query that matches nothing.
    explicit PinyinQuery(std::string_view foldedQuery);

    bool matchesNothing() const { return length_ == 0; }
    bool mayMatch(const PinyinLetters& text) const {
        return (text.initials & first_) != 0 && (text.letters & letters_) == letters_;
    }
    // The same test on the letters alone, for a text whose initials are not
    // kept.
    bool mayMatchLetters(std::uint32_t letters) const { return (letters & letters_) == letters_; }

    // The best place of a match in one text (an item's side): Whole when the
    // match spells every character's reading whole, from the first to the
    // last ("changfa"); Prefix when it starts at the first character
    // otherwise (initials such as "cf", or "cat" for 餐厅, only begin its
    // spelling); WordStart when it starts a run of characters with readings
    // that follows other characters, else Anywhere.
    std::optional<MatchPlace> place(std::string_view text) const;

    // The place, and whether it takes a character's rare reading: the
    // place found with the common readings alone (pinyin_table.h) is worse
    // or there is none, as "tf" finds 超市 only through tiao and fu.
    struct Match {
        MatchPlace place;
        bool rareReading;
    };
    std::optional<Match> match(std::string_view text) const;
    // The same for a match from the text's start only: Whole, Prefix or none.
    std::optional<Match> matchAtStart(std::string_view text) const;

private:
    std::size_t length_ = 0; // letters, separators left out
    std::uint32_t letters_ = 0;
    std::uint32_t first_ = 0;
    // steps_[syllable * (length_ + 1) + from]: bit e is set when the letters
    // from..e-1 are a start of the syllable that no separator cuts.
    std::vector<std::uint64_t> steps_;
    // The same, with only the ends at which the piece is the whole syllable.
    std::vector<std::uint64_t> fullSteps_;

    std::optional<MatchPlace> bestPlace(std::string_view text, bool usualOnly) const;
    std::optional<MatchPlace> startPlace(std::string_view text, bool usualOnly) const;
};

} // namespace dedidore
