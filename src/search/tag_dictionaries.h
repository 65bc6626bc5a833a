// The tag dictionaries of the program folder: every "*.csv" file of its
// folder 词典, read as tag_dictionary reads one file. Reading them again
// after a change reads only the files that changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "search/tag_dictionary.h"
#include "text/files.h"
#include "text/text.h"

namespace dedidore {

inline constexpr char kDictionaryFolder[] = "\xB4\xCA\xB5\xE4"; // "词典"
// A larger file is no tag list anyone keeps; it is left unread rather than
// held whole in memory.
inline constexpr std::uint64_t kMaxDictionaryFileBytes = 256ull * 1024 * 1024;

struct LoadedDictionary {
    Text fileName; // bytes as listed, "danbooru.csv"
    std::optional<FileStamp> stamp;
    std::shared_ptr<const TagDictionary> dictionary;
};

// The dictionaries of runDirectory's 词典 folder, in findFile's order (none
// when there is no such folder). A file whose stamp is the one it has in
// previous is taken over from there, shared; stopRequested is asked between
// files: nothing once it says to stop.
std::optional<std::vector<LoadedDictionary>>
loadDictionaries(std::string_view runDirectory, const std::vector<LoadedDictionary>& previous,
                 const std::function<bool()>& stopRequested = {});

// Whether the folder's files are still those of loaded (same names, same
// stamps): a cheap look that says whether loading again would change anything.
bool dictionariesUnchanged(std::string_view runDirectory,
                           const std::vector<LoadedDictionary>& loaded);

} // namespace dedidore
