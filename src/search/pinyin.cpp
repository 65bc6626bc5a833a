/*
 * Builds a table of the letters in each GBK character's readings, made once and shared by all
 * threads, and matches typed queries against texts. addPinyinLetters ORs that table's entries over
 * a text so that a search can drop texts cheaply. PinyinQuery's constructor turns the folded query
 * into bit masks for each syllable: the query positions that a piece of the syllable can reach
 * from each position. bestPlace and startPlace walk a text two bytes at a time, carrying the
 * reached positions as 64-bit masks and stepping them through each reading's masks. match and
 * matchAtStart run the walk twice, once with all readings and once with the common readings alone,
 * to tell whether a rare reading was needed.
 */
#include "search/pinyin.h"

#include <bit>

#include "search/pinyin_table.h"

namespace dedidore {

namespace {

// Bit e of a mask is query position e, from 0 (nothing matched) up to length_ (all matched). A
// 64th letter makes the constructor give up rather than cut the query short.
constexpr std::size_t kMaxLetters = 63; // the end position must fit in 64 bits

std::uint32_t letterBit(char c) {
    // c must be a to z, as the shift is c - 'a'. Bit 0 is a and bit 25 is z, so every letter fits
    // in 32 bits.
    return std::uint32_t{1} << (c - 'a');
}

// A reading's v also stands for the u typed in its place.
std::uint32_t lettersOf(std::string_view syllable) {
    std::uint32_t bits = 0;
    for (const char c : syllable) {
        // For example, lv gives l, v and u, so a typed "lu" (letters l and u) still passes
        // mayMatch for 绿.
        bits |= letterBit(c) | (c == 'v' ? letterBit('u') : 0);
    }
    return bits;
}

constexpr unsigned kTrails = 0xFF - 0x40; // second bytes 0x40-0xFE

// The letters of every two-byte character's readings, looked up once per
// character of every item while the index is built. Made once; a
// function-local static is safe to reach from any thread.
const std::vector<PinyinLetters>& characterLetters() {
    static const std::vector<PinyinLetters> table = [] {
        // 126 lead bytes (0x81-0xFE) times 191 trail bytes. The entry for a pair of bytes with no
        // readings stays zero.
        std::vector<PinyinLetters> letters((0xFF - 0x81) * kTrails);
        const auto names = pinyin::syllables();
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                PinyinLetters& entry = letters[(lead - 0x81) * kTrails + trail - 0x40];
                for (const std::uint16_t syllable : pinyin::readingsOf(
                         static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))) {
                    entry.letters |= lettersOf(names[syllable]);
                    // Initials are the first letters of the readings: 长 gives z and c.
                    entry.initials |= letterBit(names[syllable][0]);
                }
            }
        }
        return letters;
    }();
    return table;
}

bool isSeparator(char c) {
    // Folding has already turned "_" into a blank, so these two cover all three separators.
    return c == ' ' || c == '\'';
}

bool sameLetter(char typed, char stored) {
    return typed == stored || (stored == 'v' && typed == 'u');
}

} // namespace

std::vector<std::string_view> pinyinReadings(unsigned char lead, unsigned char trail) {
    std::vector<std::string_view> readings;
    for (const std::uint16_t syllable : pinyin::readingsOf(lead, trail)) {
        readings.push_back(pinyin::syllables()[syllable]);
    }
    return readings;
}

void addPinyinLetters(std::string_view text, PinyinLetters& into) {
    const auto& table = characterLetters();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // i + 1 < size means a high byte with nothing after it adds nothing. Every byte of 0x80 or
    // more is taken as a lead byte, and the ++i below skips the byte after it whether or not the
    // pair has an entry.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (bytes[i] < 0x80) {
            continue;
        }
        if (bytes[i] >= 0x81 && bytes[i] <= 0xFE && bytes[i + 1] >= 0x40 && bytes[i + 1] <= 0xFE) {
            const PinyinLetters& entry = table[(bytes[i] - 0x81u) * kTrails + bytes[i + 1] - 0x40u];
            into.letters |= entry.letters;
            into.initials |= entry.initials;
        }
        ++i;
    }
}

PinyinQuery::PinyinQuery(std::string_view foldedQuery) {
    std::string letters;
    std::vector<bool> cutBefore; // a separator stands before this letter
    bool separated = false;
    for (const char c : foldedQuery) {
        if (isSeparator(c)) {
            separated = true;
        } else if (c >= 'a' && c <= 'z' && letters.size() < kMaxLetters) {
            // False for the first letter, so a leading separator ("'chang") cuts nothing.
            cutBefore.push_back(separated && !letters.empty());
            letters.push_back(c);
            separated = false;
        } else {
            // length_ stays zero here; matchesNothing reports that, and both walks then return
            // nothing.
            return; // not pinyin, or too long to be typed as such
        }
    }
    if (letters.empty()) {
        return;
    }
    length_ = letters.size();
    first_ = letterBit(letters[0]);
    letters_ = lettersOf(letters);
    const auto names = pinyin::syllables();
    // Each syllable has length_ + 1 slots, one for each from. The slot for from == length_ is
    // never filled and stays zero.
    const std::size_t stride = length_ + 1;
    steps_.assign(names.size() * stride, 0);
    fullSteps_.assign(names.size() * stride, 0);
    for (std::size_t s = 0; s < names.size(); ++s) {
        const std::string_view name = names[s];
        for (std::size_t from = 0; from < length_; ++from) {
            std::uint64_t ends = 0;
            for (std::size_t k = 0; k < name.size() && from + k < length_; ++k) {
                // A separator may stand before a piece (k == 0) but never inside one. For "chf"
                // and chang from 0: c sets bit 1, h sets bit 2, then f against a stops, so steps_
                // holds bits 1 and 2 and fullSteps_ holds nothing.
                if ((k > 0 && cutBefore[from + k]) || !sameLetter(letters[from + k], name[k])) {
                    break;
                }
                const std::uint64_t end = std::uint64_t{1} << (from + k + 1);
                ends |= end;
                if (k + 1 == name.size()) {
                    fullSteps_[s * stride + from] |= end;
                }
            }
            steps_[s * stride + from] = ends;
        }
    }
}

std::optional<MatchPlace> PinyinQuery::place(std::string_view text) const {
    return bestPlace(text, false);
}

std::optional<PinyinQuery::Match> PinyinQuery::match(std::string_view text) const {
    const std::optional<MatchPlace> any = bestPlace(text, false);
    if (!any) {
        return std::nullopt;
    }
    // The common readings are a subset of all readings, so their best place is the same or worse;
    // any difference means a rare reading was needed.
    const std::optional<MatchPlace> usual = bestPlace(text, true);
    return Match{*any, !usual || *usual != *any};
}

std::optional<PinyinQuery::Match> PinyinQuery::matchAtStart(std::string_view text) const {
    const std::optional<MatchPlace> any = startPlace(text, false);
    if (!any) {
        return std::nullopt;
    }
    const std::optional<MatchPlace> usual = startPlace(text, true);
    return Match{*any, !usual || *usual != *any};
}

std::optional<MatchPlace> PinyinQuery::startPlace(std::string_view text, bool usualOnly) const {
    if (length_ == 0) {
        return std::nullopt;
    }
    const std::size_t stride = length_ + 1;
    const std::uint64_t done = std::uint64_t{1} << length_;
    // bestPlace's walk with the matches from the text's start alone: it
    // ends as soon as none goes on, mostly after a character or two.
    std::uint64_t anchored = 1, spelled = 1;
    std::optional<MatchPlace> best;
    // The walk stops once no position is left, at an ASCII byte, or when only a lone last byte
    // remains. A character without readings leaves anchored at zero.
    for (std::size_t pos = 0; anchored != 0 && pos + 1 < text.size(); pos += 2) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const auto trail = static_cast<unsigned char>(text[pos + 1]);
        if (lead < 0x80) {
            break;
        }
        std::span<const std::uint16_t> readings = pinyin::readingsOf(lead, trail);
        if (usualOnly) {
            const std::size_t common = pinyin::commonReadingCount(lead, trail);
            // A commonReadingCount of 0 means the character has only rare readings, and then all
            // of them are used.
            readings = readings.first(common == 0 ? readings.size() : common);
        }
        std::uint64_t nextAnchored = 0, nextSpelled = 0;
        for (const std::uint16_t syllable : readings) {
            const std::uint64_t* step = steps_.data() + syllable * stride;
            const std::uint64_t* full = fullSteps_.data() + syllable * stride;
            for (std::uint64_t from = anchored; from != 0; from &= from - 1) {
                const int q = std::countr_zero(from);
                nextAnchored |= step[q];
                nextSpelled |= (spelled >> q & 1) != 0 ? full[q] : 0;
            }
        }
        // The done bit is masked off so that a finished match is not stepped further; the code
        // below reads it from the unmasked masks.
        anchored = nextAnchored & ~done;
        spelled = nextSpelled & ~done;
        if ((nextAnchored & done) != 0) {
            // For "changfa" on 长发: 长 takes anchored to bits 1-5 and spelled to bit 5 only, then 发
            // (fa) from 5 reaches bit 7 (done) in both, so the result is Whole. For "cf", done is
            // reached in anchored alone, so the result is Prefix.
            const bool whole = pos + 2 == text.size() && (nextSpelled & done) != 0;
            best = whole ? MatchPlace::Whole : MatchPlace::Prefix;
            // A later character may still turn a Prefix into a Whole, so the walk goes on after a
            // Prefix.
            if (whole) {
                break;
            }
        }
    }
    return best;
}

std::optional<MatchPlace> PinyinQuery::bestPlace(std::string_view text, bool usualOnly) const {
    if (length_ == 0) {
        return std::nullopt;
    }
    const std::size_t stride = length_ + 1;
    const std::uint64_t done = std::uint64_t{1} << length_;
    // The positions in the query reached by matches that start anywhere, at
    // the start of the current run of characters, or at the text's start.
    std::uint64_t any = 0, run = 0, anchored = 0;
    // From the text's start by whole readings only.
    std::uint64_t spelled = 0;
    std::optional<MatchPlace> best;
    bool inRun = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        std::span<const std::uint16_t> readings;
        if (lead >= 0x80 && pos + 1 < text.size()) {
            readings = pinyin::readingsOf(lead, static_cast<unsigned char>(text[pos + 1]));
        }
        if (readings.empty()) {
            // A character without reading ends the run.
            any = run = anchored = spelled = 0;
            inRun = false;
            pos += (lead >= 0x80 && pos + 1 < text.size()) ? 2 : 1;
            continue;
        }
        // Bit 0 is added at each character for any, at the first character of a run for run, and
        // at the text's first byte only for anchored and spelled.
        any |= 1;
        run |= inRun ? 0 : 1;
        anchored |= pos == 0 ? 1 : 0;
        spelled |= pos == 0 ? 1 : 0;
        inRun = true;
        std::uint64_t nextAny = 0, nextRun = 0, nextAnchored = 0, nextSpelled = 0;
        if (usualOnly) {
            // A character that has only rare readings is read by them.
            const std::size_t common =
                pinyin::commonReadingCount(lead, static_cast<unsigned char>(text[pos + 1]));
            readings = readings.first(common == 0 ? readings.size() : common);
        }
        for (const std::uint16_t syllable : readings) {
            const std::uint64_t* step = steps_.data() + syllable * stride;
            const std::uint64_t* full = fullSteps_.data() + syllable * stride;
            // Walking the bits of any is enough, because spelled ⊆ anchored ⊆ run ⊆ any. Each of
            // these is seeded no more often than the next, and full steps are a subset of steps.
            for (std::uint64_t from = any; from != 0; from &= from - 1) {
                const int q = std::countr_zero(from);
                const std::uint64_t ends = step[q];
                nextAny |= ends;
                nextRun |= (run >> q & 1) != 0 ? ends : 0;
                nextAnchored |= (anchored >> q & 1) != 0 ? ends : 0;
                nextSpelled |= (spelled >> q & 1) != 0 ? full[q] : 0;
            }
        }
        pos += 2;
        any = nextAny & ~done;
        run = nextRun & ~done;
        anchored = nextAnchored & ~done;
        spelled = nextSpelled & ~done;
        if ((nextAny & done) != 0) {
            // A match from the text's start beats one from a run's start, which beats one found
            // anywhere.
            const MatchPlace place =
                (nextAnchored & done) != 0
                    ? (pos == text.size() && (nextSpelled & done) != 0 ? MatchPlace::Whole
                                                                       : MatchPlace::Prefix)
                : (nextRun & done) != 0 ? MatchPlace::WordStart
                                        : MatchPlace::Anywhere;
            if (!best || place < *best) {
                best = place;
            }
            if (place == MatchPlace::Whole) {
                break;
            }
        }
    }
    return best;
}

} // namespace dedidore
