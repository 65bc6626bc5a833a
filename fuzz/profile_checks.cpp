// The profile writer and reader on random files and names: a write either
// is refused for a stated reason or reads back as written and leaves every
// other entry reading as before.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "checks.h"
#include "fuzz_input.h"
#include "text/encoding.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore::fuzz {
namespace {

// The reader's rules for blanks, names and values, restated here rather than
// shared with it: a change to the reader's rules then fails this check
// instead of quietly changing what the check expects.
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

// A section or key name as reads and writes look it up.
std::string_view nameAsRead(std::string_view name) {
    return trimBlanks(skipControlBytes(name));
}

// What a written value reads back as: blanks trimmed, then one pair of
// matching quotation marks taken off.
std::string valueAsRead(std::string_view value) {
    value = trimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::size_t characterLength(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]) >= 0x80 && pos + 1 < text.size() ? 2 : 1;
}

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names are compared character by character, ASCII letters without case.
bool sameName(std::string_view a, std::string_view b) {
    a = nameAsRead(a);
    b = nameAsRead(b);
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); i += characterLength(a, i)) {
        const bool same = characterLength(a, i) == 2 ? a.substr(i, 2) == b.substr(i, 2)
                                                     : foldAscii(a[i]) == foldAscii(b[i]);
        if (!same) {
            return false;
        }
    }
    return true;
}

// True when the name's last byte is 0x80-0xFF with no partner: it would take
// the "]" or "=" written after it as its second byte.
bool endsInLoneHighByte(std::string_view name) {
    std::size_t pos = 0;
    while (pos < name.size()) {
        if (static_cast<unsigned char>(name[pos]) >= 0x80 && pos + 1 == name.size()) {
            return true;
        }
        pos += characterLength(name, pos);
    }
    return false;
}

bool holds(std::string_view text, std::string_view bytes) {
    return text.find_first_of(bytes) != std::string_view::npos;
}

// The documented reasons for refusing a write.
bool refusalExplained(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view content) {
    const std::string_view breaks("\r\n\0", 3);
    const std::string_view s = nameAsRead(section);
    const std::string_view k = nameAsRead(key);
    return s.empty() || k.empty() || holds(s, breaks) || holds(k, breaks) || holds(value, breaks) ||
           holds(s, "]") || k.front() == '[' || k.front() == ';' || holds(k, "=") ||
           endsInLoneHighByte(s) || endsInLoneHighByte(k) || content.starts_with("\xFF\xFE") ||
           content.starts_with("\xFE\xFF");
}

struct Name {
    std::string section;
    std::string key;
};

// Every section and key name a line could be read as, each key with the
// section heading above it. Generous on purpose: a probe too many costs
// nothing, a missing one could hide a lost entry.
std::vector<Name> namesIn(std::string_view content) {
    std::vector<Name> names;
    if (content.starts_with("\xEF\xBB\xBF")) {
        // The first line read both with and without the byte order mark.
        names = namesIn(content.substr(3));
    }
    std::string section;
    std::size_t pos = 0;
    while (pos <= content.size()) {
        std::size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        const std::string_view line = content.substr(pos, end - pos);
        const std::string_view body = trimBlanks(line);
        if (!body.empty() && body.front() == '[') {
            section = std::string(body.substr(1, body.find(']') - 1));
            names.push_back({section, {}});
        }
        for (std::size_t equals = line.find('='); equals != std::string_view::npos;
             equals = line.find('=', equals + 1)) {
            names.push_back({section, std::string(line.substr(0, equals))});
        }
        pos = end + 1;
    }
    return names;
}

std::string shown(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "absent";
}

// A scratch folder for the checks that go through the disk, removed at exit.
// std::filesystem rather than POSIX calls: the replays run on Windows too.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device seed;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = base / ("dedidore-fuzz-" + std::to_string(seed()));
            std::error_code error;
            if (std::filesystem::create_directory(path_, error)) {
                return;
            }
        }
        std::abort();
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path();
}

// The scratch file as the profile functions take it, a GBK text; the
// temporary folder's name is ASCII or UTF-8, which converts.
const std::string& scratchFile() {
    static const std::string file = [] {
        const std::u8string utf8 = (scratchFolder() / "fuzz.ini").u8string();
        const auto text = utf8ToGbkExact(std::string(utf8.begin(), utf8.end()));
        if (!text) {
            std::abort();
        }
        return *text;
    }();
    return file;
}

std::size_t entriesInScratchFolder() {
    std::error_code error;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(scratchFolder(), error);
         it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

bool putScratch(std::string_view content) {
    std::ofstream out(scratchFolder() / "fuzz.ini", std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    return !out.fail();
}

// Passed to readProfile so that an absent key shows; no value can hold it.
constexpr char kDefault[] = "\x01"
                            "default\n";

// The same write through the files: what writeProfile and readProfile do on
// disk must be what the content rules give.
std::string checkOnDisk(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value, const std::optional<Bytes>& expected) {
    if (!putScratch(content)) {
        return "cannot prepare the scratch file";
    }
    const bool written = writeProfile(scratchFile(), section, key, value);
    if (written != expected.has_value()) {
        return written ? "writeProfile wrote what the content rules refuse"
                       : "writeProfile failed where the content rules write";
    }
    const Bytes onDisk = readFile(scratchFile());
    if (onDisk != (written ? *expected : Bytes(content))) {
        return "the file does not hold what the write should leave";
    }
    if (entriesInScratchFolder() != 1) {
        return "the write left a temporary file behind";
    }
    const std::string_view readSection = skipControlBytes(section);
    const std::string_view readKey = skipControlBytes(key);
    const std::string expectedRead =
        readSection.empty() || readKey.empty()
            ? std::string()
            : profileValue(onDisk, readSection, readKey).value_or(kDefault);
    if (readProfile(scratchFile(), section, key, kDefault) != expectedRead) {
        return "readProfile on the file disagrees with the content rules";
    }
    return {};
}

// Every name that reads the same in content and in updated, except the
// names skip says may change.
template <typename Skip>
std::string othersReadAsBefore(std::string_view content, std::string_view updated, Skip skip) {
    std::vector<Name> names = namesIn(content);
    for (Name& name : namesIn(updated)) {
        names.push_back(std::move(name));
    }
    for (const Name& name : names) {
        if (skip(name)) {
            continue;
        }
        const auto before = profileValue(content, name.section, name.key);
        const auto after = profileValue(updated, name.section, name.key);
        if (before != after) {
            return "[" + name.section + "] " + name.key + " read " + shown(before) +
                   " before the edit and " + shown(after) + " after it";
        }
    }
    return {};
}

// Whether shorter is longer with whole lines (each with its break) taken out:
// a removal or rename touches no other byte.
bool onlyLinesRemoved(std::string_view longer, std::string_view shorter) {
    std::size_t pos = 0;
    while (!shorter.empty()) {
        if (pos >= longer.size()) {
            return false;
        }
        std::size_t end = longer.find_first_of("\r\n", pos);
        end = end == std::string_view::npos ? longer.size() : end + 1;
        if (end < longer.size() && longer[end - 1] == '\r' && longer[end] == '\n') {
            ++end;
        }
        const std::string_view line = longer.substr(pos, end - pos);
        if (shorter.starts_with(line)) {
            shorter.remove_prefix(line.size());
        }
        pos = end;
    }
    return true;
}

std::string checkKeyRemoval(std::string_view content, std::string_view section,
                            std::string_view key) {
    const std::optional<Bytes> updated = withoutProfileKey(content, section, key);
    if (!updated) {
        return refusalExplained(section, key, {}, content)
                   ? std::string()
                   : "a removal of a holdable name was refused";
    }
    if (const auto left = profileValue(*updated, section, key)) {
        return "the removed key still reads as \"" + *left + "\"";
    }
    if (!profileValue(content, section, key) && *updated != content) {
        return "removing an absent key changed the content";
    }
    if (!onlyLinesRemoved(content, *updated)) {
        return "the removal changed bytes outside the key's lines";
    }
    return othersReadAsBefore(content, *updated, [&](const Name& name) {
        return sameName(name.section, section) && sameName(name.key, key);
    });
}

std::string checkKeyRename(std::string_view content, std::string_view section, std::string_view key,
                           std::string_view newKey) {
    const std::optional<Bytes> updated = withProfileKeyRenamed(content, section, key, newKey);
    if (!updated) {
        return refusalExplained(section, key, {}, content) ||
                       refusalExplained(section, newKey, {}, content)
                   ? std::string()
                   : "a rename between holdable names was refused";
    }
    const auto before = profileValue(content, section, key);
    const auto moved = profileValue(*updated, section, newKey);
    if (moved != before) {
        return "the renamed key reads " + shown(moved) + ", not " + shown(before);
    }
    if (!sameName(key, newKey)) {
        if (const auto left = profileValue(*updated, section, key)) {
            return "the old name still reads as \"" + *left + "\"";
        }
    }
    return othersReadAsBefore(content, *updated, [&](const Name& name) {
        return sameName(name.section, section) &&
               (sameName(name.key, key) || sameName(name.key, newKey));
    });
}

// Many values set at once must give the bytes that setting them one after
// another gives: the input's key, names found in the content, the same key
// twice and a section the content lacks.
std::string checkManyValues(std::string_view content, std::string_view section,
                            std::string_view key, std::string_view value) {
    const std::vector<Name> names = namesIn(content);
    std::vector<ProfileAssignment> values = {
        {section, key, value}, {section, value, key}, {"new section", key, value}};
    for (std::size_t i = 0; i < names.size() && i < 6; ++i) {
        values.push_back({names[i].section, names[i].key.empty() ? key : names[i].key, value});
    }
    values.push_back({"new section", value, key});
    values.push_back({section, key, "again"});
    std::optional<Bytes> expected = Bytes(content);
    for (const ProfileAssignment& one : values) {
        if (expected) {
            expected = withProfileValue(*expected, one.section, one.key, one.value);
        }
    }
    const std::optional<Bytes> atOnce = withProfileValues(content, values);
    if (atOnce != expected) {
        const auto shownBytes = [](const std::optional<Bytes>& bytes) {
            return bytes ? fuzz::quoted(*bytes) : std::string("a refusal");
        };
        return "setting values at once gives " + shownBytes(atOnce) + ", one after another " +
               shownBytes(expected);
    }
    return {};
}

} // namespace

std::string checkProfile(std::string_view data) {
    const auto fields = splitFields(data, 4);
    const std::string_view section = fields[0];
    const std::string_view key = fields[1];
    const std::string_view value = fields[2];
    const std::string_view content = fields[3];

    const std::optional<Bytes> updated = withProfileValue(content, section, key, value);
    if (!updated) {
        if (!refusalExplained(section, key, value, content)) {
            return "a write of a holdable name and value was refused";
        }
    } else {
        const auto readBack = profileValue(*updated, section, key);
        if (readBack != valueAsRead(value)) {
            return "the written value reads back as " + shown(readBack) + ", not \"" +
                   valueAsRead(value) + "\"";
        }
        std::vector<Name> names = namesIn(content);
        for (Name& name : namesIn(*updated)) {
            names.push_back(std::move(name));
        }
        for (const Name& name : names) {
            if (sameName(name.section, section) && sameName(name.key, key)) {
                continue;
            }
            const auto before = profileValue(content, name.section, name.key);
            const auto after = profileValue(*updated, name.section, name.key);
            if (before != after) {
                return "[" + name.section + "] " + name.key + " read " + shown(before) +
                       " before the write and " + shown(after) + " after it";
            }
        }
    }
    if (std::string failure = checkKeyRemoval(content, section, key); !failure.empty()) {
        return failure;
    }
    // The value field doubles as the new name of the key.
    if (std::string failure = checkKeyRename(content, section, key, value); !failure.empty()) {
        return failure;
    }
    if (std::string failure = checkManyValues(content, section, key, value); !failure.empty()) {
        return failure;
    }
    // One input in 128 also goes through the files, which are slow to sync.
    if (data.size() % 128 == 0) {
        return checkOnDisk(content, section, key, value, updated);
    }
    return {};
}

} // namespace dedidore::fuzz
