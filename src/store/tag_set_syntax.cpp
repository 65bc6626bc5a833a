#include "store/tag_set_syntax.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

namespace dedidore {

namespace {

constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);
constexpr int kMaxPairs = 20;
// In hundredths: weights stay below 1000, so they are never written in a way
// the reading here would refuse.
constexpr long long kWeightLimit = 100000;

enum class Kind : unsigned char {
    Word, // any other character, and a backslash with the character it escapes
    Blank,
    Break,
    Comma,
    WideComma,
    Colon,
    Open,
    Close,
    // A lead byte cut off by the end, or a backslash with nothing or such a
    // byte after it: whatever is written after it would be swallowed by it.
    Dangling,
};

struct Unit {
    std::size_t begin;
    std::size_t partner; // the unit of the bracket it pairs with, or kNoPartner
    Kind kind;
    char bracket; // Open and Close: the opening bracket of the pair's kind
};

struct Range {
    std::size_t first; // units [first, last)
    std::size_t last;
    bool empty() const { return first == last; }
};

Unit readUnit(std::string_view text, std::size_t& pos) {
    Unit unit{pos, kNoPartner, Kind::Word, 0};
    const char c = text[pos];
    if (c == '\\') {
        const std::size_t next = pos + 1;
        const bool cutOff =
            next == text.size() ||
            (static_cast<unsigned char>(text[next]) >= 0x80 && next + 1 == text.size());
        unit.kind = cutOff ? Kind::Dangling : Kind::Word;
        pos = next == text.size() ? next : next + characterLength(text, next);
        return unit;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
        if (pos + 1 == text.size()) {
            unit.kind = Kind::Dangling;
        } else if (c == '\xA3' && text[pos + 1] == '\xAC') {
            unit.kind = Kind::WideComma;
        }
        pos += characterLength(text, pos);
        return unit;
    }
    pos += 1;
    switch (c) {
    case ' ':
    case '\t':
        unit.kind = Kind::Blank;
        break;
    case '\r':
    case '\n':
        unit.kind = Kind::Break;
        break;
    case ',':
        unit.kind = Kind::Comma;
        break;
    case ':':
        unit.kind = Kind::Colon;
        break;
    case '(':
    case '[':
    case '{':
        unit.kind = Kind::Open;
        unit.bracket = c;
        break;
    case ')':
        unit.kind = Kind::Close;
        unit.bracket = '(';
        break;
    case ']':
        unit.kind = Kind::Close;
        unit.bracket = '[';
        break;
    case '}':
        unit.kind = Kind::Close;
        unit.bracket = '{';
        break;
    default:
        break;
    }
    return unit;
}

bool isBlank(Kind kind) {
    return kind == Kind::Blank || kind == Kind::Break;
}

bool isSeparator(Kind kind) {
    return kind == Kind::Comma || kind == Kind::WideComma || kind == Kind::Break;
}

// The text cut into characters, the brackets paired and the tags found.
class TagSet {
public:
    explicit TagSet(std::string_view text) : text_(text) {
        units_.reserve(text.size() + 1); // a unit has at least one byte
        for (std::size_t pos = 0; pos < text.size();) {
            units_.push_back(readUnit(text, pos));
        }
        units_.push_back(Unit{text.size(), kNoPartner, Kind::Word, 0});
        pairBrackets();
        findSegments();
    }

    const Unit& unit(std::size_t index) const { return units_[index]; }
    std::size_t offset(std::size_t index) const { return units_[index].begin; }
    const std::vector<Range>& segments() const { return segments_; }

    std::string_view bytes(Range range) const {
        return text_.substr(offset(range.first), offset(range.last) - offset(range.first));
    }

    Range trimmed(Range range) const {
        while (!range.empty() && isBlank(units_[range.first].kind)) {
            ++range.first;
        }
        while (!range.empty() && isBlank(units_[range.last - 1].kind)) {
            --range.last;
        }
        return range;
    }

private:
    // Each kind pairs on its own, as the generators' parsers do; a closing
    // bracket with nothing open of its kind pairs with nothing. Keeping the
    // kinds apart also means that dropping or rewriting a whole tag never
    // changes how the brackets of the other tags pair up.
    void pairBrackets() {
        std::vector<std::size_t> open[3];
        const auto stackOf = [&open](char bracket) -> std::vector<std::size_t>& {
            return open[bracket == '(' ? 0 : bracket == '[' ? 1 : 2];
        };
        for (std::size_t i = 0; i + 1 < units_.size(); ++i) {
            Unit& unit = units_[i];
            if (unit.kind == Kind::Open) {
                stackOf(unit.bracket).push_back(i);
            } else if (unit.kind == Kind::Close) {
                auto& stack = stackOf(unit.bracket);
                if (!stack.empty()) {
                    unit.partner = stack.back();
                    units_[stack.back()].partner = i;
                    stack.pop_back();
                }
            }
        }
    }

    // Separators inside a closed pair belong to the tag around them.
    void findSegments() {
        std::size_t depth = 0;
        std::size_t first = 0;
        for (std::size_t i = 0; i + 1 < units_.size(); ++i) {
            const Unit& unit = units_[i];
            if (unit.partner != kNoPartner && unit.kind == Kind::Open) {
                ++depth;
            } else if (unit.partner != kNoPartner) {
                --depth;
            } else if (depth == 0 && isSeparator(unit.kind)) {
                segments_.push_back({first, i});
                first = i + 1;
            }
        }
        segments_.push_back({first, units_.size() - 1});
    }

    std::string_view text_;
    std::vector<Unit> units_; // and one more at the end, where the text ends
    std::vector<Range> segments_;
};

// A weight as written after the colon: digits with at most one point, below
// 1000. Digits past the twelfth decimal cannot change two decimals, so they
// are read but not counted; a megabyte of them is still read in one pass.
std::optional<double> parseWeight(std::string_view number) {
    long long whole = 0;
    long long fraction = 0;
    double scale = 1;
    bool digits = false;
    bool point = false;
    int decimals = 0;
    for (const char c : number) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (!point) {
                whole = whole * 10 + (c - '0');
                if (whole >= kWeightLimit / 100) {
                    return std::nullopt;
                }
            } else if (decimals < 12) {
                fraction = fraction * 10 + (c - '0');
                scale *= 10;
                ++decimals;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    // One division of two exact integers: the nearest double, as strtod reads it.
    return static_cast<double>(whole * static_cast<long long>(scale) + fraction) / scale;
}

// A character that can be part of a number someone meant as a weight.
bool numberLike(const TagSet& set, std::size_t index) {
    const Unit& unit = set.unit(index);
    if (isBlank(unit.kind)) {
        return true;
    }
    if (unit.kind != Kind::Word || set.bytes({index, index + 1}).size() != 1) {
        return false;
    }
    const char c = set.bytes({index, index + 1})[0];
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

enum class WeightRead { None, Read, Malformed };

// The weight at the end of what a "(" pair holds: on success the weight is
// multiplied in and content narrowed to the words before it. Only the
// number-like characters at the end are looked at, so every pair of a deep
// nest is read in constant time. "(x:abc)" holds no weight: the generators
// read it as the words "x:abc" emphasised. "(x:)", "(x:-1)" and "(:1)" are
// weights gone wrong.
WeightRead readWeight(const TagSet& set, Range& content, double& weight) {
    std::size_t colon = content.last;
    while (colon > content.first && set.unit(colon - 1).kind != Kind::Colon) {
        if (!numberLike(set, colon - 1)) {
            return WeightRead::None;
        }
        --colon;
    }
    if (colon == content.first) {
        return WeightRead::None;
    }
    const Range words = set.trimmed({content.first, colon - 1});
    const auto value = parseWeight(set.bytes(set.trimmed({colon, content.last})));
    if (!value || words.empty()) {
        return WeightRead::Malformed;
    }
    weight *= *value;
    content = words;
    return WeightRead::Read;
}

struct TagForm {
    Range words{};
    // The emphasis pairs by kind.
    int round = 0;
    int curly = 0;
    int square = 0;
    int weights = 0;   // "(" pairs that hold a weight
    double weight = 1; // the product of those weights
    bool malformed = false;

    int emphasis() const { return round + curly + square; }
    int pairs() const { return emphasis() + weights; }
};

// Unwraps the pairs around the whole tag from the outside in; any "(" pair
// may hold a weight, as in "((x:1.5):1.2)". What is left are the words.
TagForm readTag(const TagSet& set, Range tag) {
    TagForm form;
    while (tag.last - tag.first >= 2 && set.unit(tag.first).kind == Kind::Open &&
           set.unit(tag.first).partner == tag.last - 1) {
        const char bracket = set.unit(tag.first).bracket;
        tag = set.trimmed({tag.first + 1, tag.last - 1});
        const WeightRead read =
            bracket == '(' ? readWeight(set, tag, form.weight) : WeightRead::None;
        if (read == WeightRead::Malformed) {
            form.malformed = true;
            break;
        }
        if (read == WeightRead::Read) {
            ++form.weights;
        } else {
            ++(bracket == '(' ? form.round : bracket == '{' ? form.curly : form.square);
        }
    }
    form.words = tag;
    return form;
}

// Words that read the same in either syntax: no brackets, colons or
// separators among them.
bool plainWords(const TagSet& set, Range words) {
    for (std::size_t i = words.first; i < words.last; ++i) {
        const Kind kind = set.unit(i).kind;
        if (kind != Kind::Word && kind != Kind::Blank) {
            return false;
        }
    }
    return !words.empty();
}

// Words that can be wrapped in a pair and unwrapped again without pairing
// anything else differently.
bool balancedWords(const TagSet& set, Range words) {
    for (std::size_t i = words.first; i < words.last; ++i) {
        const Unit& unit = set.unit(i);
        if (unit.kind == Kind::Dangling ||
            ((unit.kind == Kind::Open || unit.kind == Kind::Close) && unit.partner == kNoPartner)) {
            return false;
        }
    }
    return !words.empty();
}

// Words that hold several tags, kept together by the pair around them.
bool isGroup(const TagSet& set, Range words) {
    std::size_t depth = 0;
    for (std::size_t i = words.first; i < words.last; ++i) {
        const Unit& unit = set.unit(i);
        if (unit.partner != kNoPartner && unit.kind == Kind::Open) {
            ++depth;
        } else if (unit.partner != kNoPartner) {
            --depth;
        } else if (depth == 0 && isSeparator(unit.kind)) {
            return true;
        }
    }
    return false;
}

// The factors multiplied in one fixed order, whatever the order of the
// pairs, so that "({x})" and "{(x)}" come out the same.
double weightOf(const TagForm& form) {
    double weight = form.weight;
    for (int i = 0; i < form.round; ++i) {
        weight *= 1.1;
    }
    for (int i = 0; i < form.curly; ++i) {
        weight *= 1.05;
    }
    // "[]" weakens by the step of the nest it is in: NovelAI's 1.05 in a nest
    // of "{}", otherwise the web UI's 1.1.
    const double step = form.curly > 0 && form.round == 0 ? 1.05 : 1.1;
    for (int i = 0; i < form.square; ++i) {
        weight /= step;
    }
    return weight;
}

// Rounded half away from zero. The slack absorbs the error of the doubles: a
// product that is exactly half a hundredth (1.1 * 1.05 = 1.155) rounds up.
// Anything from the limit up comes back as the limit.
long long hundredths(double weight) {
    const double rounded = std::floor(weight * 100 + 0.5 + 1e-9);
    return rounded < kWeightLimit ? static_cast<long long>(rounded) : kWeightLimit;
}

Text formatWeight(long long hundredths) {
    const auto cents = static_cast<int>(hundredths % 100);
    Text text = std::to_string(hundredths / 100) + '.' + static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) {
        text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

Text weighted(std::string_view words, long long hundredths, bool keepPair = false) {
    if (hundredths == 100 && !keepPair) {
        return Text(words);
    }
    return joinTexts("(", words, ":", formatWeight(hundredths), ")");
}

// The text with some tags replaced; rewrite gives the new text of a tag or
// nullopt to keep it.
template <typename Rewrite> Text rewriteTags(std::string_view text, Rewrite rewrite) {
    const TagSet set(text);
    Text out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const Range segment : set.segments()) {
        const Range tag = set.trimmed(segment);
        if (tag.empty()) {
            continue;
        }
        if (const std::optional<Text> replacement = rewrite(set, tag)) {
            out += text.substr(copied, set.offset(tag.first) - copied);
            out += *replacement;
            copied = set.offset(tag.last);
        }
    }
    out += text.substr(copied);
    return out;
}

} // namespace

Text bracketsToWeights(std::string_view tagSet) {
    return rewriteTags(tagSet, [](const TagSet& set, Range tag) -> std::optional<Text> {
        const TagForm form = readTag(set, tag);
        const bool numericAlready = form.emphasis() == 0 && form.weights <= 1;
        if (numericAlready || form.pairs() > kMaxPairs || form.malformed ||
            !plainWords(set, form.words)) {
            return std::nullopt;
        }
        const long long weight = hundredths(weightOf(form));
        if (weight >= kWeightLimit) {
            return std::nullopt;
        }
        return weighted(set.bytes(form.words), weight);
    });
}

Text weightsToBrackets(std::string_view tagSet, std::string_view emphasis) {
    const bool parentheses = compareText(emphasis, "()") == 0;
    const double step = parentheses ? 1.1 : 1.05;
    const char open = parentheses ? '(' : '{';
    const char close = parentheses ? ')' : '}';
    return rewriteTags(tagSet, [&](const TagSet& set, Range tag) -> std::optional<Text> {
        const TagForm form = readTag(set, tag);
        if (form.weights == 0 || form.pairs() > kMaxPairs || form.malformed ||
            !plainWords(set, form.words)) {
            return std::nullopt;
        }
        const double weight = weightOf(form);
        if (!(weight > 0)) {
            return std::nullopt;
        }
        const double steps = std::log(weight) / std::log(step);
        if (!(std::abs(steps) < kMaxPairs + 0.5)) {
            return std::nullopt;
        }
        const long pairs = std::lround(steps);
        const auto count = static_cast<std::size_t>(pairs < 0 ? -pairs : pairs);
        Text nest(count, pairs < 0 ? '[' : open);
        nest += set.bytes(form.words);
        nest.append(count, pairs < 0 ? ']' : close);
        return nest;
    });
}

std::optional<WeightChange> stepWeight(std::string_view tagSet, std::size_t cursor, int direction) {
    if (direction == 0) {
        return std::nullopt;
    }
    cursor = std::min(cursor, tagSet.size());
    const TagSet set(tagSet);
    // A cursor just before a separator is at the end of the tag before it.
    const auto& segments = set.segments();
    const auto segment = std::find_if(segments.begin(), segments.end(), [&](Range range) {
        return cursor <= set.offset(range.last);
    });
    const Range tag = set.trimmed(*segment);
    if (tag.empty()) {
        return std::nullopt;
    }
    const TagForm form = readTag(set, tag);
    if (form.malformed || form.pairs() > kMaxPairs || !balancedWords(set, form.words)) {
        return std::nullopt;
    }
    const long long weight = hundredths(weightOf(form));
    if (weight >= kWeightLimit) {
        return std::nullopt;
    }
    // Down stops at 0.1 but never raises a weight already below it.
    const long long next = direction > 0 ? std::min(weight + 10, kWeightLimit - 1)
                                         : std::max(weight - 10, std::min(weight, 10LL));
    // A group at 1 keeps its pair: without it, it would fall apart into
    // separate tags.
    const bool unwrap = next == 100 && !isGroup(set, form.words);
    const std::string_view words = set.bytes(form.words);
    const Text replacement = weighted(words, next, !unwrap);

    const std::size_t tagBegin = set.offset(tag.first);
    const std::size_t tagEnd = set.offset(tag.last);
    WeightChange change{joinTexts(tagSet.substr(0, tagBegin), replacement, tagSet.substr(tagEnd)),
                        cursor};
    if (cursor > tagEnd) {
        change.cursor = cursor - tagEnd + tagBegin + replacement.size();
    } else if (cursor >= tagBegin) {
        // Within the tag: the same place in the words, or their nearer end
        // when it was on the brackets or the weight.
        const std::size_t wordsBegin = set.offset(form.words.first);
        const std::size_t inWords =
            cursor <= wordsBegin ? 0 : std::min(cursor - wordsBegin, words.size());
        change.cursor = tagBegin + (unwrap ? 0 : 1) + inWords;
    }
    return change;
}

Text tidyTagSet(std::string_view tagSet) {
    const TagSet set(tagSet);
    std::unordered_set<std::string_view> seen;
    Text out;
    bool dangling = false;
    for (const Range segment : set.segments()) {
        const Range tag = set.trimmed(segment);
        if (tag.empty()) {
            continue;
        }
        const Range words = readTag(set, tag).words;
        if (!seen.insert(set.bytes(words.empty() ? tag : words)).second) {
            continue;
        }
        out += set.bytes(tag);
        out += ',';
        dangling = set.unit(tag.last - 1).kind == Kind::Dangling;
    }
    if (dangling) {
        out.pop_back();
    }
    return out;
}

TextArray tagSetWords(std::string_view tagSet) {
    const TagSet set(tagSet);
    // The same word written as "Long_Hair" and "long hair" is one tag.
    const auto key = [](std::string_view words) {
        Text folded;
        folded.reserve(words.size());
        for (std::size_t pos = 0; pos < words.size();) {
            const std::size_t length = characterLength(words, pos);
            char c = words[pos];
            if (length == 1) {
                c = c == '_' ? ' ' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
                folded += c;
            } else {
                folded.append(words.substr(pos, length));
            }
            pos += length;
        }
        return folded;
    };
    const auto isNoTag = [](std::string_view words) {
        return words == "BREAK" ||
               (words.size() > 2 && words.front() == '<' && words.back() == '>' &&
                words.find(':') != std::string_view::npos);
    };
    std::unordered_set<Text> seen;
    TextArray words;
    // Groups are opened in place of the tag that holds them, from an explicit
    // stack rather than by recursion; past kMaxPairs levels a group is taken
    // whole, so that a deep nest of them is not read once per level.
    struct Pending {
        Range range;
        int level;
    };
    std::vector<Pending> pending;
    for (auto it = set.segments().rbegin(); it != set.segments().rend(); ++it) {
        pending.push_back({*it, 0});
    }
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const Range tag = set.trimmed(next.range);
        const Range inner = tag.empty() ? tag : readTag(set, tag).words;
        if (inner.empty()) {
            continue;
        }
        if (next.level < kMaxPairs && isGroup(set, inner)) {
            std::vector<Range> parts;
            std::size_t depth = 0;
            std::size_t first = inner.first;
            for (std::size_t i = inner.first; i < inner.last; ++i) {
                const Unit& unit = set.unit(i);
                if (unit.partner != kNoPartner && unit.kind == Kind::Open) {
                    ++depth;
                } else if (unit.partner != kNoPartner) {
                    --depth;
                } else if (depth == 0 && isSeparator(unit.kind)) {
                    parts.push_back({first, i});
                    first = i + 1;
                }
            }
            parts.push_back({first, inner.last});
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
                pending.push_back({*it, next.level + 1});
            }
            continue;
        }
        const std::string_view bytes = set.bytes(inner);
        if (!isNoTag(bytes) && seen.insert(key(bytes)).second) {
            words.emplace_back(bytes);
        }
    }
    return words;
}

TagSetStatus tagSetStatus(std::string_view tagSet) {
    const TagSet set(tagSet);
    TagSetStatus status{0, 0};
    for (const Range segment : set.segments()) {
        if (!set.trimmed(segment).empty()) {
            ++status.tags;
        }
    }
    for (std::size_t pos = 0; pos < tagSet.size(); pos += characterLength(tagSet, pos)) {
        ++status.characters;
    }
    return status;
}

} // namespace dedidore
