#include "text/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include "text/encoding.h"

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

bool hasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

bool wildcardMatches(std::string_view pattern, std::string_view name) {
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

struct FileSearch::State {
    std::string folder;  // native, with a trailing separator
    std::string pattern; // native last component
    DIR* directory = nullptr;
    std::string singleName; // for a pattern without wildcards
    bool singlePending = false;

    ~State() {
        if (directory != nullptr) {
            ::closedir(directory);
        }
    }

    // The next matching entry as a native name and whether it is a folder;
    // false when the entries have run out.
    bool next(std::string& name, bool& isFolderEntry) {
        if (directory == nullptr) {
            if (!singlePending) {
                return false;
            }
            singlePending = false;
            name = singleName;
            isFolderEntry = isFolder(folder + singleName);
            return true;
        }
        while (dirent* entry = ::readdir(directory)) {
            const std::string_view entryName(entry->d_name);
            if (entryName == "." || entryName == "..") {
                continue;
            }
            if (!wildcardMatches(pattern, entryName)) {
                continue;
            }
            name.assign(entryName);
            if (entry->d_type == DT_DIR) {
                isFolderEntry = true;
            } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                isFolderEntry = isFolder(folder + name);
            } else {
                isFolderEntry = false;
            }
            return true;
        }
        return false;
    }
};

FileSearch::FileSearch() = default;
FileSearch::~FileSearch() = default;

bool FileSearch::isOpen() const {
    return state_ != nullptr;
}

void closeSearch(FileSearch& search) {
    search.state_.reset();
}

Text findFile(std::string_view pattern, SearchFilter filter, FileSearch& search) {
    if (!pattern.empty()) {
        closeSearch(search);
        const auto native = fileSystemName(pattern);
        if (!native) {
            return {};
        }
        auto state = std::make_unique<FileSearch::State>();
        const auto slash = native->find_last_of('/');
        state->folder = slash == std::string::npos ? std::string() : native->substr(0, slash + 1);
        state->pattern = slash == std::string::npos ? *native : native->substr(slash + 1);
        if (state->pattern.empty()) {
            return {};
        }
        if (hasWildcards(state->pattern)) {
            state->directory = ::opendir(state->folder.empty() ? "." : state->folder.c_str());
            if (state->directory == nullptr) {
                return {};
            }
        } else {
            if (!exists(*native)) {
                return {};
            }
            state->singleName = state->pattern;
            state->singlePending = true;
        }
        search.state_ = std::move(state);
    } else if (!search.state_) {
        return {};
    }

    std::string name;
    bool folder = false;
    while (search.state_->next(name, folder)) {
        if (folder != (filter == SearchFilter::Folders)) {
            continue;
        }
        // A name the GBK texts cannot carry could not be opened again by name.
        if (auto text = textFromFileSystemName(name); text && !text->empty()) {
            return *text;
        }
    }
    closeSearch(search);
    return {};
}

} // namespace dedidore
