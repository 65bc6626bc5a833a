#include "text/profile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>

namespace dedidore {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view skipControlBytes(std::string_view text) {
    while (!text.empty() && text.front() >= 0x01 && text.front() <= 0x20) {
        text.remove_prefix(1);
    }
    return text;
}

bool holdsLineBreakOrZero(std::string_view text);
bool endsInLoneHighByte(std::string_view name);
std::size_t findCharacter(std::string_view text, char c);

} // namespace

std::string_view profileName(std::string_view name) {
    // What the reader skips, the writer skips too: a name written with a
    // leading vertical tab must land on the line that a read of it finds.
    return trimBlanks(skipControlBytes(name));
}

bool isWritableKey(std::string_view key) {
    const std::string_view name = profileName(key);
    return !name.empty() && !holdsLineBreakOrZero(name) && !endsInLoneHighByte(name) &&
           name.front() != '[' && name.front() != ';' &&
           findCharacter(name, '=') == std::string_view::npos;
}

namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names match without regard to the case of ASCII letters. A byte that is the
// second half of a two-byte character is no letter, so it must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::size_t i = 0;
    while (i < a.size()) {
        const std::size_t step = characterLength(a, i);
        if (step == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
                return false;
            }
        } else if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
        i += step;
    }
    return true;
}

// Offset of the first c (a byte below 0x80) that starts a character, or npos.
// Every line of a file is searched, so memchr finds the candidates; a
// candidate is the second byte of a character exactly when the run of bytes
// 0x80-0xFF just before it is odd, since such a run starts a character.
std::size_t findCharacter(std::string_view text, char c) {
    std::size_t from = 0;
    while (from < text.size()) {
        const void* hit = std::memchr(text.data() + from, c, text.size() - from);
        if (hit == nullptr) {
            return std::string_view::npos;
        }
        const std::size_t at =
            static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        std::size_t run = 0;
        while (run < at && static_cast<unsigned char>(text[at - run - 1]) >= 0x80) {
            ++run;
        }
        if (run % 2 == 0) {
            return at;
        }
        from = at + 1;
    }
    return std::string_view::npos;
}

struct Line {
    std::size_t start = 0; // offset of the line in the content
    std::string_view text; // the line without its line break
    std::size_t breakLength = 0;
    std::size_t end() const { return start + text.size() + breakLength; }
};

enum class LineKind { Other, Section, Value };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, blanks trimmed
    std::string_view value; // raw value after "=", for value lines
};

ParsedLine parseLine(std::string_view line) {
    const std::string_view body = trimBlanks(line);
    if (body.empty() || body.front() == ';') {
        return {};
    }
    if (body.front() == '[') {
        const std::string_view inside = body.substr(1);
        const std::size_t close = findCharacter(inside, ']');
        return {LineKind::Section, trimBlanks(inside.substr(0, close)), {}};
    }
    const std::size_t equals = findCharacter(line, '=');
    if (equals == std::string_view::npos) {
        return {};
    }
    return {LineKind::Value, trimBlanks(line.substr(0, equals)), line.substr(equals + 1)};
}

// The next CR or LF at or after pos, or npos. Files are scanned once per
// access, so this runs over every byte of a large database: memchr for the
// LF, then the line before it for a CR, which is rare.
std::size_t nextLineBreak(std::string_view content, std::size_t pos) {
    const char* begin = content.data() + pos;
    const std::size_t left = content.size() - pos;
    const void* lf = std::memchr(begin, '\n', left);
    const std::size_t span = lf == nullptr ? left : static_cast<const char*>(lf) - begin;
    const void* cr = std::memchr(begin, '\r', span);
    if (cr != nullptr) {
        return static_cast<std::size_t>(static_cast<const char*>(cr) - content.data());
    }
    return lf == nullptr ? std::string_view::npos : pos + span;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Calls visit(line) for every line; CR LF, LF and a lone CR all end a line.
// A UTF-8 byte order mark, which editors put before the first line, is not
// part of that line, so the first section is found behind it.
template <typename Visit> void forEachLine(std::string_view content, Visit visit) {
    std::size_t pos = content.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
    while (pos < content.size()) {
        const std::size_t lineBreak = nextLineBreak(content, pos);
        Line line;
        line.start = pos;
        if (lineBreak == std::string_view::npos) {
            line.text = content.substr(pos);
        } else {
            line.text = content.substr(pos, lineBreak - pos);
            line.breakLength = (content[lineBreak] == '\r' && lineBreak + 1 < content.size() &&
                                content[lineBreak + 1] == '\n')
                                   ? 2
                                   : 1;
        }
        if (!visit(line)) {
            return;
        }
        pos = line.end();
    }
}

std::string_view lineBreakOf(std::string_view content) {
    const std::size_t lineBreak = content.find_first_of("\r\n");
    if (lineBreak == std::string_view::npos) {
        return "\r\n";
    }
    if (content[lineBreak] == '\n') {
        return "\n";
    }
    if (lineBreak + 1 < content.size() && content[lineBreak + 1] == '\n') {
        return "\r\n";
    }
    return "\r";
}

// The break for lines inserted at a place of the content: a lone "\r" put
// before a "\n" would join it into one break and swallow the empty line
// that "\n" ends, so there the lines end in "\r\n".
std::string_view lineBreakAt(std::string_view content, std::size_t at, std::string_view lineBreak) {
    if (lineBreak == "\r" && at < content.size() && content[at] == '\n') {
        return "\r\n";
    }
    return lineBreak;
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// UTF-16 text is no GBK text: what the program reads from it is noise, and
// GBK lines written into it would spoil it for the editor that made it.
bool isUtf16(std::string_view content) {
    return content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF");
}

bool holdsLineBreakOrZero(std::string_view text) {
    // One memchr a byte value: find_first_of would look each byte of a long
    // tag list up in the set of three. An empty view may have no data at all.
    if (text.empty()) {
        return false;
    }
    return std::memchr(text.data(), '\r', text.size()) != nullptr ||
           std::memchr(text.data(), '\n', text.size()) != nullptr ||
           std::memchr(text.data(), '\0', text.size()) != nullptr;
}

// Where a section and a key stand in the content, as far as they exist.
struct Location {
    bool sectionFound = false;
    std::size_t insertAt = 0; // end of the section's last key line (or its header)
    bool insertNeedsBreak = false;
    bool keyFound = false;
    Line keyLine;
    std::string_view spelledKey;
    std::string_view rawValue;
};

Location locate(std::string_view content, std::string_view section, std::string_view key) {
    Location where;
    bool inSection = false;
    forEachLine(content, [&](const Line& line) {
        const ParsedLine parsed = parseLine(line.text);
        if (parsed.kind == LineKind::Section) {
            if (inSection) {
                return false; // the first occurrence of the section is the one used
            }
            inSection = sameName(parsed.name, section);
            if (inSection) {
                where.sectionFound = true;
                where.insertAt = line.end();
                where.insertNeedsBreak = line.breakLength == 0;
            }
            return true;
        }
        if (inSection && parsed.kind == LineKind::Value) {
            where.insertAt = line.end();
            where.insertNeedsBreak = line.breakLength == 0;
            if (sameName(parsed.name, key)) {
                where.keyFound = true;
                where.keyLine = line;
                where.spelledKey = parsed.name;
                where.rawValue = parsed.value;
                return false;
            }
        }
        return true;
    });
    return where;
}

// A name whose last byte is 0x80-0xFF with no byte after it would take the
// "]" or "=" written after it as the second byte of a character, and the line
// would no longer read as the section or key it was written for.
bool endsInLoneHighByte(std::string_view name) {
    std::size_t pos = 0;
    while (pos < name.size()) {
        if (characterLength(name, pos) == 1 && static_cast<unsigned char>(name[pos]) >= 0x80) {
            return true;
        }
        pos += characterLength(name, pos);
    }
    return false;
}

bool writableNames(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view name = profileName(section);
    return !name.empty() && !holdsLineBreakOrZero(name) && !endsInLoneHighByte(name) &&
           findCharacter(name, ']') == std::string_view::npos && isWritableKey(key) &&
           !holdsLineBreakOrZero(value);
}

} // namespace

std::optional<std::string_view> profileValueView(std::string_view content, std::string_view section,
                                                 std::string_view key) {
    const Location where = locate(content, profileName(section), profileName(key));
    if (!where.keyFound) {
        return std::nullopt;
    }
    return unquote(trimBlanks(where.rawValue));
}

std::optional<Text> profileValue(std::string_view content, std::string_view section,
                                 std::string_view key) {
    const auto value = profileValueView(content, section, key);
    if (!value) {
        return std::nullopt;
    }
    return Text(*value);
}

ProfileNameSet::ProfileNameSet() : slots_(16, 0) {}

std::pair<std::size_t, bool> ProfileNameSet::insert(std::string_view name) {
    const std::uint64_t hash = hashOf(name);
    const std::size_t slot = slotOf(name, hash);
    if (slots_[slot] != 0) {
        return {(slots_[slot] & 0xFFFFFFFFu) - 1, false};
    }
    names_.push_back(name);
    slots_[slot] = (hash & 0xFFFFFFFF00000000ull) | names_.size();
    if (names_.size() * 2 > slots_.size()) {
        grow();
    }
    return {names_.size() - 1, true};
}

void ProfileNameSet::reserve(std::size_t count) {
    names_.reserve(count);
    while (count * 2 > slots_.size()) {
        grow();
    }
}

std::optional<std::size_t> ProfileNameSet::find(std::string_view name) const {
    if (names_.empty()) {
        return std::nullopt; // as an empty target's remarks are, for every tag
    }
    const std::uint64_t found = slots_[slotOf(name, hashOf(name))];
    if (found == 0) {
        return std::nullopt;
    }
    return (found & 0xFFFFFFFFu) - 1;
}

std::uint64_t ProfileNameSet::hashOf(std::string_view name) {
    // Eight bytes at a time, every byte A-Z taken as a-z: names that match
    // differ only in such bytes, so they hash alike. A second byte of a
    // character is folded too, which costs a rare collision and no mistake.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::uint64_t hash = 14695981039346656037ull ^ name.size();
    while (!name.empty()) {
        std::uint64_t word = 0;
        if (name.size() >= sizeof word) {
            std::memcpy(&word, name.data(), sizeof word);
            name.remove_prefix(sizeof word);
        } else {
            for (std::size_t i = 0; i < name.size(); ++i) {
                word |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
            }
            name = {};
        }
        const std::uint64_t low = word & kLow7;
        const std::uint64_t upper = (low + 0x3F3F3F3F3F3F3F3Full) & ~(low + 0x2525252525252525ull) &
                                    ~word & kHigh; // bytes 0x41-0x5A
        word |= upper >> 2;
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 32;
    }
    // Every bit mixed into the upper half (MurmurHash3's finalizer): that
    // half picks the slot, and names such as "tag1234" that differ only in
    // their last bytes otherwise crowd a few slots.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ull;
    return hash ^ (hash >> 33);
}

// The slot that holds the name, or the free slot where it would go.
std::size_t ProfileNameSet::slotOf(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = hash & 0xFFFFFFFF00000000ull;
    for (std::size_t slot = static_cast<std::size_t>(hash >> 32) & mask;;
         slot = (slot + 1) & mask) {
        const std::uint64_t held = slots_[slot];
        if (held == 0 || ((held & 0xFFFFFFFF00000000ull) == tag &&
                          sameName(names_[(held & 0xFFFFFFFFu) - 1], name))) {
            return slot;
        }
    }
}

void ProfileNameSet::grow() {
    // A slot is picked by the upper half of the hash, which each slot keeps:
    // the names need not be hashed again, nor compared, as they all differ.
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t held : old) {
        if (held != 0) {
            std::size_t slot = static_cast<std::size_t>(held >> 32) & mask;
            while (slots_[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            slots_[slot] = held;
        }
    }
}

ProfileSection::ProfileSection(std::string_view content, std::string_view section) {
    const std::string_view wanted = profileName(section);
    bool inSection = false;
    forEachLine(content, [&](const Line& line) {
        const ParsedLine parsed = parseLine(line.text);
        if (parsed.kind == LineKind::Section) {
            if (inSection) {
                return false; // the first occurrence of the section is the one used
            }
            inSection = sameName(parsed.name, wanted);
        } else if (inSection && parsed.kind == LineKind::Value) {
            // Only the first of matching keys is read.
            if (keys_.insert(parsed.name).second) {
                entries_.push_back({parsed.name, unquote(trimBlanks(parsed.value))});
            }
        }
        return true;
    });
}

std::optional<std::string_view> ProfileSection::value(std::string_view key) const {
    const auto found = keys_.find(profileName(key));
    if (!found) {
        return std::nullopt;
    }
    return entries_[*found].value;
}

namespace {

// A stretch of the content that an edit replaces, and the pieces that take
// its place. The pieces point into the content and into the caller's names
// and values, so a long value is copied once: into the result.
struct Cut {
    std::size_t start = 0;
    std::size_t end = 0;
    std::array<std::string_view, 9> pieces{}; // the most a new section needs
    std::size_t count = 0;

    Cut(std::size_t from, std::size_t to, std::initializer_list<std::string_view> replacement)
        : start(from), end(to), count(replacement.size()) {
        std::copy(replacement.begin(), replacement.end(), pieces.begin());
    }
    std::size_t replacementSize() const {
        std::size_t size = 0;
        for (std::size_t i = 0; i < count; ++i) {
            size += pieces[i].size();
        }
        return size;
    }
    Text replacement() const {
        Text text;
        text.reserve(replacementSize());
        for (std::size_t i = 0; i < count; ++i) {
            text.append(pieces[i]);
        }
        return text;
    }
};

// The one place a write of the value changes.
std::optional<Cut> valueCut(std::string_view content, std::string_view section,
                            std::string_view key, std::string_view value) {
    if (!writableNames(section, key, value) || isUtf16(content)) {
        return std::nullopt;
    }
    const std::string_view trimmedSection = profileName(section);
    const std::string_view trimmedKey = profileName(key);
    const std::string_view lineBreak = lineBreakOf(content);
    const Location where = locate(content, trimmedSection, trimmedKey);
    if (where.keyFound) {
        // Only the value changes; the key keeps its spelling and the line its break.
        const Line& line = where.keyLine;
        return Cut(line.start, line.start + line.text.size(), {where.spelledKey, "=", value});
    }
    if (where.sectionFound) {
        return Cut(where.insertAt, where.insertAt,
                   {where.insertNeedsBreak ? lineBreak : "", trimmedKey, "=", value,
                    lineBreakAt(content, where.insertAt, lineBreak)});
    }
    const bool needsBreak = !content.empty() && content.back() != '\n' && content.back() != '\r';
    return Cut(content.size(), content.size(),
               {needsBreak ? lineBreak : "", "[", trimmedSection, "]", lineBreak, trimmedKey, "=",
                value, lineBreak});
}

// The content with the cuts made, into result (which must not hold the
// content), sized once.
void applyCuts(std::string_view content, std::vector<Cut>& cuts, Bytes& result) {
    std::sort(cuts.begin(), cuts.end(),
              [](const Cut& a, const Cut& b) { return a.start < b.start; });
    std::size_t size = content.size();
    for (const Cut& cut : cuts) {
        size = size - (cut.end - cut.start) + cut.replacementSize();
    }
    result.clear();
    result.reserve(size);
    std::size_t pos = 0;
    for (const Cut& cut : cuts) {
        result.append(content.substr(pos, cut.start - pos));
        for (std::size_t i = 0; i < cut.count; ++i) {
            result.append(cut.pieces[i]);
        }
        pos = cut.end;
    }
    result.append(content.substr(pos));
}

std::optional<Bytes> withCuts(std::string_view content, std::optional<std::vector<Cut>> cuts) {
    if (!cuts) {
        return std::nullopt;
    }
    Bytes result;
    applyCuts(content, *cuts, result);
    return result;
}

} // namespace

std::optional<Bytes> withProfileValue(std::string_view content, std::string_view section,
                                      std::string_view key, std::string_view value) {
    auto cut = valueCut(content, section, key, value);
    if (!cut) {
        return std::nullopt;
    }
    return withCuts(content, std::vector<Cut>{*cut});
}

Text readProfile(std::string_view file, std::string_view section, std::string_view key,
                 std::string_view default_) {
    file = skipControlBytes(file);
    section = skipControlBytes(section);
    key = skipControlBytes(key);
    if (file.empty() || section.empty() || key.empty()) {
        return {};
    }
    return profileValue(readFile(file), section, key).value_or(Text(default_));
}

bool writeProfile(std::string_view file, std::string_view section, std::string_view key,
                  std::string_view value) {
    if (!writableNames(section, key, value)) {
        return false;
    }
    const auto content = readFileForRewrite(file);
    if (!content) {
        return false;
    }
    const auto cut = valueCut(*content, section, key, value);
    if (!cut) {
        return false;
    }
    const std::string_view bytes = *content;
    return writeFileParts(
        file, {bytes.substr(0, cut->start), cut->replacement(), bytes.substr(cut->end)});
}

bool sameProfileName(std::string_view a, std::string_view b) {
    return sameName(profileName(a), profileName(b));
}

namespace {

// What withProfileValues finds of one section and the keys wanted in it.
struct SectionPlan {
    std::string_view name; // as given, trimmed
    bool found = false;
    std::size_t insertAt = 0;
    bool insertNeedsBreak = false;
    struct Wanted {
        std::string_view key; // as given, trimmed
        std::string_view value;
        std::optional<Line> line; // the first line a read of the key finds
        std::string_view spelledKey;
    };
    std::vector<Wanted> wanted; // in the order first given
    ProfileNameSet keys;        // wanted[i].key at index i
};

} // namespace

std::optional<Bytes> withProfileValues(std::string_view content,
                                       const std::vector<ProfileAssignment>& values) {
    Bytes result;
    if (!withProfileValues(content, values, result)) {
        return std::nullopt;
    }
    return result;
}

bool withProfileValues(std::string_view content, const std::vector<ProfileAssignment>& values,
                       Bytes& result) {
    result.clear();
    if (values.empty()) {
        result.assign(content);
        return true;
    }
    if (isUtf16(content)) {
        return false;
    }
    // First each assignment's section, checked and counted, so that every
    // table is made at its size at once: a merge gives thousands of keys, and
    // tables that grow step by step touch several times their memory.
    // std::deque: the plans stay in place, and their tables hold views of
    // the names they were given.
    std::deque<SectionPlan> sections;
    ProfileNameSet sectionNames;
    std::vector<std::size_t> counts;
    std::vector<std::uint32_t> sectionOf;
    sectionOf.reserve(values.size());
    std::string_view sectionGiven; // the section of the assignment before
    for (const ProfileAssignment& assignment : values) {
        // The keys of one section mostly come together: their section is
        // checked and looked up once.
        const bool sameSection = !sectionOf.empty() &&
                                 assignment.section.data() == sectionGiven.data() &&
                                 assignment.section.size() == sectionGiven.size();
        if (!(sameSection ? isWritableKey(assignment.key) && !holdsLineBreakOrZero(assignment.value)
                          : writableNames(assignment.section, assignment.key, assignment.value))) {
            return false;
        }
        if (sameSection) {
            sectionOf.push_back(sectionOf.back());
        } else {
            const auto [at, added] = sectionNames.insert(profileName(assignment.section));
            if (added) {
                sections.emplace_back().name = profileName(assignment.section);
                counts.push_back(0);
            }
            sectionOf.push_back(static_cast<std::uint32_t>(at));
            sectionGiven = assignment.section;
        }
        ++counts[sectionOf.back()];
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        sections[i].wanted.reserve(counts[i]);
        sections[i].keys.reserve(counts[i]);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        SectionPlan& plan = sections[sectionOf[i]];
        const std::string_view key = profileName(values[i].key);
        const auto [index, newKey] = plan.keys.insert(key);
        if (newKey) {
            plan.wanted.push_back({key, values[i].value, {}, {}});
        } else {
            plan.wanted[index].value = values[i].value; // the last one stays
        }
    }

    // One pass: each section's first occurrence, its wanted keys' first
    // lines and where new keys go, as locate finds them.
    SectionPlan* in = nullptr;
    forEachLine(content, [&](const Line& line) {
        const ParsedLine parsed = parseLine(line.text);
        if (parsed.kind == LineKind::Section) {
            in = nullptr; // only a section's first occurrence is read
            const auto at = sectionNames.find(parsed.name);
            if (at && !sections[*at].found) {
                in = &sections[*at];
                in->found = true;
                in->insertAt = line.end();
                in->insertNeedsBreak = line.breakLength == 0;
            }
        } else if (in != nullptr && parsed.kind == LineKind::Value) {
            in->insertAt = line.end();
            in->insertNeedsBreak = line.breakLength == 0;
            const auto key = in->keys.find(parsed.name);
            if (key && !in->wanted[*key].line) {
                in->wanted[*key].line = line;
                in->wanted[*key].spelledKey = parsed.name;
            }
        }
        return true;
    });

    const std::string_view lineBreak = lineBreakOf(content);
    std::deque<Text> blocks; // what the insertions hold; a deque keeps them in place
    std::vector<Cut> cuts;
    Text tail; // new sections, after everything else, written straight in
    std::size_t newSections = 0;
    for (const SectionPlan& section : sections) {
        if (!section.found) {
            newSections += section.name.size() + 2 + 2 * lineBreak.size();
            for (const SectionPlan::Wanted& wanted : section.wanted) {
                newSections += wanted.key.size() + 1 + wanted.value.size() + lineBreak.size();
            }
        }
    }
    tail.reserve(newSections);
    for (const SectionPlan& section : sections) {
        Text block;
        if (!section.found) {
            tail.append("[").append(section.name).append("]").append(lineBreak);
        }
        Text& out = section.found ? block : tail;
        const std::string_view outBreak =
            section.found ? lineBreakAt(content, section.insertAt, lineBreak) : lineBreak;
        for (const SectionPlan::Wanted& wanted : section.wanted) {
            if (wanted.line) {
                const Line& line = *wanted.line;
                cuts.emplace_back(
                    line.start, line.start + line.text.size(),
                    std::initializer_list<std::string_view>{wanted.spelledKey, "=", wanted.value});
            } else {
                out.append(wanted.key).append("=").append(wanted.value).append(outBreak);
            }
        }
        if (!block.empty()) {
            if (section.insertNeedsBreak) {
                block.insert(0, lineBreak);
            }
            cuts.emplace_back(
                section.insertAt, section.insertAt,
                std::initializer_list<std::string_view>{blocks.emplace_back(std::move(block))});
        }
    }
    if (!tail.empty()) {
        // Keys added to the last section at the end of the file come before
        // the new sections, and end in a line break themselves.
        const auto atEnd = std::find_if(cuts.begin(), cuts.end(), [&](const Cut& cut) {
            return cut.start == content.size() && cut.end == content.size();
        });
        if (atEnd != cuts.end()) {
            blocks.emplace_back(joinTexts(atEnd->pieces[0], tail));
            *atEnd = Cut(content.size(), content.size(), {blocks.back()});
        } else {
            const bool needsBreak =
                !content.empty() && content.back() != '\n' && content.back() != '\r';
            if (needsBreak) {
                tail.insert(0, lineBreak);
            }
            cuts.emplace_back(
                content.size(), content.size(),
                std::initializer_list<std::string_view>{blocks.emplace_back(std::move(tail))});
        }
    }
    applyCuts(content, cuts, result);
    return true;
}

namespace {

// The lines of the section's first occurrence that a read of key could find,
// in file order. Reads stop at the first; a removal takes them all, or the
// next would be read in its place.
std::vector<Line> keyLines(std::string_view content, std::string_view section,
                           std::string_view key) {
    std::vector<Line> lines;
    bool inSection = false;
    forEachLine(content, [&](const Line& line) {
        const ParsedLine parsed = parseLine(line.text);
        if (parsed.kind == LineKind::Section) {
            if (inSection) {
                return false;
            }
            inSection = sameName(parsed.name, section);
        } else if (inSection && parsed.kind == LineKind::Value && sameName(parsed.name, key)) {
            lines.push_back(line);
        }
        return true;
    });
    return lines;
}

bool removableNames(std::string_view content, std::string_view section, std::string_view key) {
    return writableNames(section, key, {}) && !isUtf16(content);
}

std::optional<std::vector<Cut>> removalCuts(std::string_view content, std::string_view section,
                                            std::string_view key) {
    if (!removableNames(content, section, key)) {
        return std::nullopt;
    }
    std::vector<Cut> cuts;
    for (const Line& line : keyLines(content, profileName(section), profileName(key))) {
        cuts.emplace_back(line.start, line.end(), std::initializer_list<std::string_view>{});
    }
    return cuts;
}

std::optional<std::vector<Cut>> renameCuts(std::string_view content, std::string_view section,
                                           std::string_view key, std::string_view newKey) {
    if (!removableNames(content, section, key) || !removableNames(content, section, newKey)) {
        return std::nullopt;
    }
    const std::string_view sectionName = profileName(section);
    const std::string_view oldName = profileName(key);
    const std::string_view newName = profileName(newKey);
    const std::vector<Line> oldLines = keyLines(content, sectionName, oldName);
    std::vector<Cut> cuts;
    if (!sameName(oldName, newName)) {
        for (const Line& line : keyLines(content, sectionName, newName)) {
            cuts.emplace_back(line.start, line.end(), std::initializer_list<std::string_view>{});
        }
    }
    for (std::size_t i = 0; i < oldLines.size(); ++i) {
        const Line& line = oldLines[i];
        if (i == 0) {
            // The value's bytes stay as they are, quotes and blanks included,
            // so the renamed key reads exactly what the old one read.
            const std::string_view rawValue = parseLine(line.text).value;
            cuts.emplace_back(line.start, line.start + line.text.size(),
                              std::initializer_list<std::string_view>{newName, "=", rawValue});
        } else {
            cuts.emplace_back(line.start, line.end(), std::initializer_list<std::string_view>{});
        }
    }
    return cuts;
}

std::optional<std::vector<Cut>> changeCuts(std::string_view content, const ProfileChange& change) {
    switch (change.kind) {
    case ProfileChange::Kind::Set:
        if (auto cut = valueCut(content, change.section, change.key, change.argument)) {
            return std::vector<Cut>{*cut};
        }
        return std::nullopt;
    case ProfileChange::Kind::Remove:
        return removalCuts(content, change.section, change.key);
    case ProfileChange::Kind::Rename:
        return renameCuts(content, change.section, change.key, change.argument);
    }
    return std::nullopt;
}

} // namespace

std::optional<Bytes> withoutProfileKey(std::string_view content, std::string_view section,
                                       std::string_view key) {
    return withCuts(content, removalCuts(content, section, key));
}

std::optional<Bytes> withProfileKeyRenamed(std::string_view content, std::string_view section,
                                           std::string_view key, std::string_view newKey) {
    return withCuts(content, renameCuts(content, section, key, newKey));
}

bool withProfileChanges(std::string_view content, const std::vector<ProfileChange>& changes,
                        Bytes& result, Bytes& spare) {
    if (changes.empty()) {
        result.assign(content);
        return true;
    }
    // Each change reads the content the one before made and writes into the
    // other buffer; the first target is chosen so that the last is result.
    std::string_view current = content;
    Bytes* target = changes.size() % 2 == 1 ? &result : &spare;
    for (const ProfileChange& change : changes) {
        auto cuts = changeCuts(current, change);
        if (!cuts) {
            return false;
        }
        applyCuts(current, *cuts, *target);
        current = *target;
        target = target == &result ? &spare : &result;
    }
    return true;
}

std::optional<Bytes> withProfileChanges(std::string_view content,
                                        const std::vector<ProfileChange>& changes) {
    Bytes result;
    Bytes spare;
    if (!withProfileChanges(content, changes, result, spare)) {
        return std::nullopt;
    }
    return result;
}

bool writeProfileChanges(std::string_view file, const std::vector<ProfileChange>& changes) {
    const auto content = readFileForRewrite(file);
    if (!content) {
        return false;
    }
    const auto changed = withProfileChanges(*content, changes);
    return changed && writeFile(file, *changed);
}

} // namespace dedidore
