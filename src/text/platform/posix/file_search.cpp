// Folder enumeration through opendir/readdir; native names are UTF-8.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "text/encoding.h"
#include "text/file_search.h"
#include "text/name_order.h"
#include "text/platform/platform.h"

namespace dedidore::platform {

namespace {

// Whether the last component holds a wildcard; without one, listEntries treats the pattern as the
// name of a single entry and never reads the folder.
bool hasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// stat follows symbolic links, so a link to a folder counts as a folder; a failed stat, such as a
// dangling link, counts as not a folder.
bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The entries of one folder whose names match a wildcard pattern, read whole
// and delivered in the order NTFS keeps them in, so that lists made from a
// folder read the same on every system and not in the file system's hash order.
class DirectoryListing : public EntryListing {
public:
    // Takes ownership of directory and closes it once every entry is read, so the listing holds no
    // open handle between calls to next.
    DirectoryListing(DIR* directory, std::string folder, std::string_view pattern,
                     ListingOrder order)
        : folder_(std::move(folder)) {
        while (dirent* found = ::readdir(directory)) {
            const std::string_view name(found->d_name);
            if (name == "." || name == ".." || !wildcardMatches(pattern, name)) {
                continue;
            }
            // The offset is taken before the append, so it is where this name starts in names_.
            // For example, "ab" then "c" give offsets 0 and 2 with lengths 2 and 1.
            entries_.push_back({static_cast<std::uint32_t>(names_.size()),
                                static_cast<std::uint32_t>(name.size()), found->d_type});
            names_.append(name);
        }
        ::closedir(directory);
        // Unordered keeps readdir's order by making order_ the positions 0, 1, 2, and so on.
        if (order == ListingOrder::Unordered) {
            order_.resize(entries_.size());
            for (std::uint32_t i = 0; i < order_.size(); ++i) {
                order_[i] = i;
            }
            return;
        }
        // These views point into names_, which stays valid because names_ no longer grows after
        // the read loop.
        std::vector<std::string_view> names;
        names.reserve(entries_.size());
        for (const Entry& entry : entries_) {
            names.push_back(nameOf(entry));
        }
        order_ = nameOrder(names);
    }

    bool next(FolderEntry& entry) override {
        if (position_ == order_.size()) {
            return false;
        }
        // position_ walks order_, and order_ holds positions in entries_, so entries are delivered
        // in sorted order without moving the stored names.
        const Entry& found = entries_[order_[position_++]];
        entry.name.assign(nameOf(found));
        if (found.type == DT_DIR) {
            entry.isFolder = true;
        } else if (found.type == DT_UNKNOWN || found.type == DT_LNK) {
            entry.isFolder = isFolder(folder_ + entry.name);
        } else {
            entry.isFolder = false;
        }
        return true;
    }

private:
    // One matching name, kept in names_ with the others.
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
        unsigned char type; // d_type
    };

    std::string_view nameOf(const Entry& entry) const {
        return std::string_view(names_).substr(entry.offset, entry.length);
    }

    std::string folder_; // with a trailing separator, or empty
    std::string names_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> order_;
    std::size_t position_ = 0;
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
        // Looked up when delivered, not when the listing is made, so a change in between is seen.
        entry.isFolder = isFolder(folder_ + name_);
        return true;
    }

private:
    std::string folder_;
    std::string name_;
    bool delivered_ = false;
};

} // namespace

std::unique_ptr<EntryListing> listEntries(std::string_view pattern, ListingOrder order) {
    const auto native = fileSystemName(pattern);
    if (!native) {
        return nullptr;
    }
    // folder keeps its trailing slash, as DirectoryListing and SingleEntry join it directly to a
    // name; with no slash it is empty and the current folder is meant.
    const auto slash = native->find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : native->substr(0, slash + 1);
    std::string last = slash == std::string::npos ? *native : native->substr(slash + 1);
    // A pattern ending in a slash, such as "a/", names nothing.
    if (last.empty()) {
        return nullptr;
    }
    if (!hasWildcards(last)) {
        if (!exists(*native)) {
            return nullptr;
        }
        return std::make_unique<SingleEntry>(std::move(folder), std::move(last));
    }
    // An empty folder stands for the current folder.
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) {
        return nullptr;
    }
    return std::make_unique<DirectoryListing>(directory, std::move(folder), last, order);
}

} // namespace dedidore::platform
