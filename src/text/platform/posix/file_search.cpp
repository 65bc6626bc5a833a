// Folder enumeration through opendir/readdir; native names are UTF-8.
#include <dirent.h>
#include <sys/stat.h>

#include "text/encoding.h"
#include "text/file_search.h"
#include "text/platform/platform.h"

namespace dedidore::platform {

namespace {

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

// The entries of one folder whose names match a wildcard pattern.
class DirectoryListing : public EntryListing {
public:
    DirectoryListing(DIR* directory, std::string folder, std::string pattern)
        : directory_(directory), folder_(std::move(folder)), pattern_(std::move(pattern)) {}
    ~DirectoryListing() override { ::closedir(directory_); }
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    bool next(FolderEntry& entry) override {
        while (dirent* found = ::readdir(directory_)) {
            const std::string_view name(found->d_name);
            if (name == "." || name == ".." || !wildcardMatches(pattern_, name)) {
                continue;
            }
            entry.name.assign(name);
            if (found->d_type == DT_DIR) {
                entry.isFolder = true;
            } else if (found->d_type == DT_UNKNOWN || found->d_type == DT_LNK) {
                entry.isFolder = isFolder(folder_ + entry.name);
            } else {
                entry.isFolder = false;
            }
            return true;
        }
        return false;
    }

private:
    DIR* directory_;
    std::string folder_;  // with a trailing separator, or empty
    std::string pattern_; // the last component of the pattern
};

// The one entry that a pattern without wildcards names.
class SingleEntry : public EntryListing {
public:
    SingleEntry(std::string folder, std::string name)
        : folder_(std::move(folder)), name_(std::move(name)) {}

    bool next(FolderEntry& entry) override {
        if (delivered_) {
            return false;
        }
        delivered_ = true;
        entry.name = name_;
        entry.isFolder = isFolder(folder_ + name_);
        return true;
    }

private:
    std::string folder_;
    std::string name_;
    bool delivered_ = false;
};

} // namespace

std::unique_ptr<EntryListing> listEntries(std::string_view pattern) {
    const auto native = fileSystemName(pattern);
    if (!native) {
        return nullptr;
    }
    const auto slash = native->find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : native->substr(0, slash + 1);
    std::string last = slash == std::string::npos ? *native : native->substr(slash + 1);
    if (last.empty()) {
        return nullptr;
    }
    if (!hasWildcards(last)) {
        if (!exists(*native)) {
            return nullptr;
        }
        return std::make_unique<SingleEntry>(std::move(folder), std::move(last));
    }
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) {
        return nullptr;
    }
    return std::make_unique<DirectoryListing>(directory, std::move(folder), std::move(last));
}

} // namespace dedidore::platform
