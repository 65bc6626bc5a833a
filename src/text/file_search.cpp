#include "text/file_search.h"

#include "text/encoding.h"
#include "text/platform/platform.h"

namespace dedidore {

namespace {

std::size_t utf8Length(std::string_view text, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return offset + length <= text.size() ? length : text.size() - offset;
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

namespace {

bool isAsciiWithoutWildcards(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '*' || c == '?') {
            return false;
        }
    }
    return true;
}

bool oneWildcardMatches(std::string_view pattern, std::string_view name) {
    // "*.png" and its like: every name of a listing is tested, so the common
    // pattern of one star before an ASCII suffix is a plain suffix test.
    if (!pattern.empty() && pattern.front() == '*' && isAsciiWithoutWildcards(pattern.substr(1))) {
        const std::string_view suffix = pattern.substr(1);
        if (name.size() < suffix.size()) {
            return false;
        }
        const std::string_view end = name.substr(name.size() - suffix.size());
        for (std::size_t i = 0; i < suffix.size(); ++i) {
            if (foldAscii(end[i]) != foldAscii(suffix[i])) {
                return false;
            }
        }
        return true;
    }
    // Iterative matching with one backtrack point for the last "*".
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starName = n;
            continue;
        }
        if (p < pattern.size()) {
            const std::size_t patternStep = utf8Length(pattern, p);
            const std::size_t nameStep = utf8Length(name, n);
            if (pattern[p] == '?') {
                p += 1;
                n += nameStep;
                continue;
            }
            if (patternStep == nameStep &&
                (patternStep == 1 ? foldAscii(pattern[p]) == foldAscii(name[n])
                                  : pattern.substr(p, patternStep) == name.substr(n, nameStep))) {
                p += patternStep;
                n += nameStep;
                continue;
            }
        }
        if (starPattern == std::string_view::npos) {
            return false;
        }
        p = starPattern;
        starName += utf8Length(name, starName);
        n = starName;
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

bool wildcardMatches(std::string_view pattern, std::string_view name) {
    // Alternatives as the file dialogs write them ("*.png;*.jpg"), so that one
    // enumeration of a folder takes several kinds of file in its own order.
    for (std::size_t start = 0;;) {
        const std::size_t end = pattern.find(';', start);
        if (oneWildcardMatches(pattern.substr(start, end - start), name)) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start = end + 1;
    }
}

struct FileSearch::State {
    std::unique_ptr<platform::EntryListing> listing;
};

FileSearch::FileSearch() = default;
FileSearch::~FileSearch() = default;

bool FileSearch::isOpen() const {
    return state_ != nullptr;
}

void closeSearch(FileSearch& search) {
    search.state_.reset();
}

namespace {

// The next entry that passes the filter, as a GBK name; false when none is left.
bool nextName(platform::EntryListing& listing, SearchFilter filter, Text& name) {
    platform::FolderEntry entry;
    while (listing.next(entry)) {
        if (entry.isFolder != (filter == SearchFilter::Folders)) {
            continue;
        }
        // A name the GBK texts cannot carry could not be opened again by name.
        if (auto text = textFromFileSystemName(entry.name); text && !text->empty()) {
            name = std::move(*text);
            return true;
        }
    }
    return false;
}

} // namespace

TextArray findFilesUnordered(std::string_view pattern) {
    TextArray names;
    if (pattern.empty()) {
        return names;
    }
    const auto listing = platform::listEntries(pattern, platform::ListingOrder::Unordered);
    for (Text name; listing && nextName(*listing, SearchFilter::Files, name);) {
        names.push_back(std::move(name));
    }
    return names;
}

Text findFile(std::string_view pattern, SearchFilter filter, FileSearch& search) {
    if (!pattern.empty()) {
        closeSearch(search);
        auto listing = platform::listEntries(pattern);
        if (!listing) {
            return {};
        }
        search.state_ = std::make_unique<FileSearch::State>();
        search.state_->listing = std::move(listing);
    } else if (!search.state_) {
        return {};
    }

    if (Text name; nextName(*search.state_->listing, filter, name)) {
        return name;
    }
    closeSearch(search);
    return {};
}

} // namespace dedidore
