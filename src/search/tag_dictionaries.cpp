/*
 * Loads the tag dictionaries, the CSV files of the run directory's dictionary folder, and tells
 * whether a loaded set still matches that folder. Both functions list the folder the same way and
 * skip any file with no stamp or over kMaxDictionaryFileBytes. A file whose name and stamp equal
 * an earlier load's keeps its earlier entry instead of being read again. dictionariesUnchanged
 * relies on loadDictionaries keeping the listing's order.
 */
#include "search/tag_dictionaries.h"

#include <algorithm>

#include "text/file_search.h"

namespace dedidore {

namespace {

struct Listed {
    Text name;
    std::optional<FileStamp> stamp;
};

// Lists every "*.csv" file in folder, in the order findFile yields them, each with its stamp.
std::vector<Listed> listDictionaries(std::string_view folder) {
    std::vector<Listed> listed;
    FileSearch search;
    for (Text name =
             findFile(joinTexts(folder, kPathSeparator, "*.csv"), SearchFilter::Files, search);
         !name.empty(); name = findFile({}, SearchFilter::Files, search)) {
        listed.push_back({name, fileStamp(joinTexts(folder, kPathSeparator, name))});
    }
    closeSearch(search);
    return listed;
}

} // namespace

std::optional<std::vector<LoadedDictionary>>
loadDictionaries(std::string_view runDirectory, const std::vector<LoadedDictionary>& previous,
                 const std::function<bool()>& stopRequested) {
    std::vector<LoadedDictionary> loaded;
    // An empty run directory gives an empty list, not a failure.
    if (runDirectory.empty()) {
        return loaded;
    }
    const Text folder = joinTexts(runDirectory, kPathSeparator, kDictionaryFolder);
    for (Listed& file : listDictionaries(folder)) {
        if (stopRequested && stopRequested()) {
            return std::nullopt;
        }
        // A file that vanished between the listing and now has no stamp.
        if (!file.stamp) {
            continue;
        }
        // A file whose name and stamp match an entry of previous keeps that entry, parsed
        // dictionary included, without being read.
        const auto old = std::find_if(previous.begin(), previous.end(), [&](const auto& d) {
            return d.fileName == file.name && d.stamp == file.stamp;
        });
        if (old != previous.end()) {
            loaded.push_back(*old);
            continue;
        }
        if (file.stamp->size > kMaxDictionaryFileBytes) {
            continue;
        }
        auto dictionary = std::make_shared<TagDictionary>(
            readTagDictionary(readFile(joinTexts(folder, kPathSeparator, file.name))));
        loaded.push_back({std::move(file.name), file.stamp, std::move(dictionary)});
    }
    return loaded;
}

bool dictionariesUnchanged(std::string_view runDirectory,
                           const std::vector<LoadedDictionary>& loaded) {
    const std::vector<Listed> listed =
        listDictionaries(joinTexts(runDirectory, kPathSeparator, kDictionaryFolder));
    // Files too large to read, or gone since listed, are not loaded.
    std::size_t next = 0;
    // Walks the listing in step with loaded: for a.csv, big.csv (too large) and b.csv against
    // loaded a, b, big.csv is skipped and both match.
    for (const Listed& file : listed) {
        if (!file.stamp || file.stamp->size > kMaxDictionaryFileBytes) {
            continue;
        }
        if (next == loaded.size() || loaded[next].fileName != file.name ||
            loaded[next].stamp != file.stamp) {
            return false;
        }
        ++next;
    }
    // Loaded entries left unmatched mean a file has since gone.
    return next == loaded.size();
}

} // namespace dedidore
