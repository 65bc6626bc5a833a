// Folder enumeration through FindFirstFileExW. Every entry of the folder is
// taken and matched by wildcardMatches, so a pattern selects the same names
// as on other systems; Windows' own matching would also match the short 8.3
// names ("*.ini" finding "notes.inix" through its short name NOTES~1.INI).
#include <windows.h>

#include "text/file_search.h"
#include "text/platform/platform.h"
#include "text/platform/windows/wide_text.h"

namespace dedidore::platform {

namespace {

bool hasWildcards(std::wstring_view text) {
    return text.find_first_of(L"*?") != std::wstring_view::npos;
}

bool isFolder(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE findFirst(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    return ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
}

class DirectoryListing : public EntryListing {
public:
    DirectoryListing(HANDLE find, const WIN32_FIND_DATAW& first, std::string pattern)
        : find_(find), data_(first), pattern_(std::move(pattern)) {}
    ~DirectoryListing() override { ::FindClose(find_); }
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    bool next(FolderEntry& entry) override {
        for (;;) {
            if (pending_) {
                pending_ = false;
            } else if (!::FindNextFileW(find_, &data_)) {
                return false;
            }
            const std::wstring_view name(data_.cFileName);
            if (name == L"." || name == L"..") {
                continue;
            }
            // A name with a lone surrogate has no UTF-8 form and no GBK form either.
            auto utf8 = fromWide(kUtf8CodePage, name);
            if (!utf8 || !wildcardMatches(pattern_, *utf8)) {
                continue;
            }
            entry.name = std::move(*utf8);
            entry.isFolder = isFolder(data_);
            return true;
        }
    }

private:
    HANDLE find_;
    WIN32_FIND_DATAW data_;
    bool pending_ = true; // FindFirstFileExW delivered the first entry already
    std::string pattern_; // UTF-8
};

class SingleEntry : public EntryListing {
public:
    explicit SingleEntry(FolderEntry found) : found_(std::move(found)) {}

    bool next(FolderEntry& entry) override {
        if (delivered_) {
            return false;
        }
        delivered_ = true;
        entry = found_;
        return true;
    }

private:
    FolderEntry found_;
    bool delivered_ = false;
};

} // namespace

// The file system's own order is the one asked for either way.
std::unique_ptr<EntryListing> listEntries(std::string_view pattern, ListingOrder /*order*/) {
    const auto wide = widePath(pattern);
    if (!wide) {
        return nullptr;
    }
    const auto separator = wide->find_last_of(L"\\/");
    const std::wstring folder =
        separator == std::wstring::npos ? std::wstring() : wide->substr(0, separator + 1);
    const std::wstring last = separator == std::wstring::npos ? *wide : wide->substr(separator + 1);
    if (last.empty()) {
        return nullptr;
    }
    WIN32_FIND_DATAW data{};
    if (!hasWildcards(last)) {
        // The entry under the spelling the file system keeps for it.
        const HANDLE find = findFirst(*wide, data);
        if (find == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        ::FindClose(find);
        auto utf8 = fromWide(kUtf8CodePage, data.cFileName);
        if (!utf8) {
            return nullptr;
        }
        return std::make_unique<SingleEntry>(FolderEntry{std::move(*utf8), isFolder(data)});
    }
    const auto lastUtf8 = fromWide(kUtf8CodePage, last);
    if (!lastUtf8) {
        return nullptr;
    }
    const HANDLE find = findFirst(folder + L"*", data);
    if (find == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<DirectoryListing>(find, data, *lastUtf8);
}

} // namespace dedidore::platform
