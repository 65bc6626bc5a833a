// Single values of profile (INI) files, by the rules of the Windows profile
// functions, realised here for every platform.
#pragma once

#include <optional>
#include <string_view>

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
std::optional<Bytes> withProfileValue(std::string_view content, std::string_view section,
                                      std::string_view key, std::string_view value);

} // namespace dedidore
