// Database files that are not what the program writes: other encodings,
// other line ends, zero bytes, noise, and very large files.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace dedidore::test {

struct BadFile {
    const char* name;
    std::string (*bytes)();
    std::optional<TextArray> categories; // nullopt: whatever noise reads as
    bool writable = true;                // false: the program leaves it alone
};

inline void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

// Every kind, each with what it reads as and whether the program writes it.
const std::vector<BadFile>& badFiles();

// The example database with another line end in place of "\n".
std::string exampleWithLineEnds(std::string_view lineEnd);

} // namespace dedidore::test
