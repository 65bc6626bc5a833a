// Single values of profile (INI) files, by the rules of the Windows profile
// functions, realised here for every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/files.h"
#include "text/text.h"

namespace dedidore {

// The value of key in section of the file; default_ when the file, section
// or key is absent. Leading bytes 0x01-0x20 of the three are skipped and the
// empty text is returned when one of them is then empty. Values are read whole.
Text readProfile(std::string_view file, std::string_view section, std::string_view key,
                 std::string_view default_ = {});

// The name that reads and writes use for a section or key: leading bytes
// 0x01-0x20 skipped, trailing blanks dropped.
std::string_view profileName(std::string_view name);

// Whether a and b name the same section or key: their profileNames match
// without regard to the case of ASCII letters.
bool sameProfileName(std::string_view a, std::string_view b);

// Whether a value stored under this key can be read back under it: the name
// is not empty, starts with neither "[" nor ";", holds no "=", no line break
// and does not end in a byte 0x80-0xFF without its second byte.
bool isWritableKey(std::string_view key);

// Stores value under key in section (both by their profileName), replacing
// the file atomically. Writes nothing and returns false for names or values
// that would change the file's structure (a key that is not isWritableKey, a
// section holding "]" or a line break, a value holding a line break), and
// for a file in UTF-16, which it leaves alone. A UTF-8 byte order mark before the first line is
// skipped on reading and kept on writing.
bool writeProfile(std::string_view file, std::string_view section, std::string_view key,
                  std::string_view value);

// The same rules on file content, for callers that hold it already.
std::optional<Text> profileValue(std::string_view content, std::string_view section,
                                 std::string_view key);
// The same value as a view into the content, for a caller that only looks:
// a tag list can be a large part of the file.
std::optional<std::string_view> profileValueView(std::string_view content, std::string_view section,
                                                 std::string_view key);
// A set of names as the reader matches them (ASCII letters without regard
// to case, both bytes of a character as they are), each known by the index
// it was added at: a table for callers that look up thousands of names, as
// a tag database's remarks or a merge's tags are. Names are given trimmed,
// as profileName gives them; the views must outlive the set.
class ProfileNameSet {
public:
    ProfileNameSet();

    // The index of the name matching name, added now when there was none,
    // and whether it was added.
    std::pair<std::size_t, bool> insert(std::string_view name);
    // Room for count names without growing.
    void reserve(std::size_t count);
    std::optional<std::size_t> find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name).has_value(); }
    std::size_t size() const { return names_.size(); }

private:
    // Open addressing: each slot holds the upper half of a name's hash,
    // which also picks the slot, and the name's index + 1, 0 when free.
    // Names hash by the matching rule, so matching names hash alike.
    static std::uint64_t hashOf(std::string_view name);
    std::size_t slotOf(std::string_view name, std::uint64_t hash) const;
    void grow();

    std::vector<std::string_view> names_;
    std::vector<std::uint64_t> slots_;
};

// Every key of one section read at once, for a caller that looks up many: a
// tag database's remarks are thousands of keys, and profileValue scans the
// content once per key. The views point into the content, which must outlive
// this. A lookup gives exactly what profileValue gives for the same key.
class ProfileSection {
public:
    struct Entry {
        std::string_view key;   // as spelled in the file, blanks trimmed
        std::string_view value; // blanks trimmed and one pair of quotes removed
    };

    ProfileSection(std::string_view content, std::string_view section);

    // The keys of the first occurrence of the section in file order; of keys
    // that match each other only the first is listed, as only it is read.
    const std::vector<Entry>& entries() const { return entries_; }

    std::optional<std::string_view> value(std::string_view key) const;

private:
    std::vector<Entry> entries_;
    ProfileNameSet keys_; // entries_[i].key at index i
};

std::optional<Bytes> withProfileValue(std::string_view content, std::string_view section,
                                      std::string_view key, std::string_view value);

// The content without the key in section: every line of the section's first
// occurrence (the one reads use) that a read of the key could find goes, with
// its line break; every other byte stays. Refused (nullopt) where writeProfile would refuse the
// names, and for UTF-16 content. Content without the key comes back unchanged.
std::optional<Bytes> withoutProfileKey(std::string_view content, std::string_view section,
                                       std::string_view key);

// The content with the key in section renamed to newKey: afterwards newKey
// reads what key read (absent when key was absent) and key reads absent
// unless both are the same name. The key's line keeps its place and its value
// bytes; other lines of key or newKey in the section go. Refused as above.
std::optional<Bytes> withProfileKeyRenamed(std::string_view content, std::string_view section,
                                           std::string_view key, std::string_view newKey);

// One change for withProfileChanges.
struct ProfileChange {
    enum class Kind { Set, Remove, Rename };
    Kind kind = Kind::Set;
    Text section;
    Text key;
    Text argument; // the value of Set, the new name of Rename; unused by Remove
};

// One value for withProfileValues; the views must outlive the call.
struct ProfileAssignment {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// The content with every value set, exactly as withProfileValue would set
// them one after another, in one pass: a merge of two databases sets
// thousands of keys, and a pass for each grew with the square of the file.
// nullopt when any one would be refused.
std::optional<Bytes> withProfileValues(std::string_view content,
                                       const std::vector<ProfileAssignment>& values);
// The same into result, reusing its storage; false, and result unspecified,
// when one is refused. content must not lie in result.
bool withProfileValues(std::string_view content, const std::vector<ProfileAssignment>& values,
                       Bytes& result);

// The changes applied one after another, so that an operation that changes
// several keys of a file writes it once; nullopt when any one is refused.
std::optional<Bytes> withProfileChanges(std::string_view content,
                                        const std::vector<ProfileChange>& changes);

// The same into result, reusing its storage and that of spare, which the
// steps between the first and the last write into: a caller that keeps both
// from one edit of a large file to the next gets no new memory for it, nor
// the page faults of new memory. content must lie in neither. False, and
// result unspecified, when a change is refused.
bool withProfileChanges(std::string_view content, const std::vector<ProfileChange>& changes,
                        Bytes& result, Bytes& spare);

// withProfileChanges on the file, replaced atomically; false and the file
// untouched when a change is refused or the file cannot be read or written.
bool writeProfileChanges(std::string_view file, const std::vector<ProfileChange>& changes);

} // namespace dedidore
