// Enumeration of the entries of one folder that match a wildcard pattern.
#pragma once

#include <memory>
#include <string_view>

#include "text/text.h"

namespace dedidore {

enum class SearchFilter { Files, Folders };

// The state of one enumeration. Each procedure that lists files owns one and
// closes it on every way out (the destructor closes it too).
class FileSearch {
public:
    FileSearch();
    ~FileSearch();
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    bool isOpen() const;

private:
    friend Text findFile(std::string_view, SearchFilter, FileSearch&);
    friend void closeSearch(FileSearch&);
    struct State;
    std::unique_ptr<State> state_;
};

// A non-empty pattern (a path whose last component may hold "*" and "?")
// starts a new enumeration; an empty one continues the open one. Returns the
// next bare name that passes the filter, or the empty text when none is left.
Text findFile(std::string_view pattern, SearchFilter filter, FileSearch& search);
void closeSearch(FileSearch& search);

// Every name findFile would give for pattern with the files filter, in the
// order the file system keeps them: for a caller that orders them its own
// way and need not pay for sorting them first.
TextArray findFilesUnordered(std::string_view pattern);

// Whether name matches pattern: "*" any run of characters, "?" one character,
// ASCII letters without regard to case; a pattern of alternatives separated
// by ";" ("*.png;*.jpg") matches what any one of them matches. Both are UTF-8;
// characters are code points.
bool wildcardMatches(std::string_view pattern, std::string_view name);

} // namespace dedidore
