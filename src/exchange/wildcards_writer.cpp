// Wildcard files: a category's prompts one per line (the English side of
// each tag), in a file named after the category.
#include <set>

#include "exchange/file_text.h"
#include "exchange/tag_exchange.h"
#include "store/database_name.h"
#include "store/english_part.h"

namespace dedidore {

namespace {

// A name that no file system takes as a path or refuses: separators and the
// characters Windows forbids become "_", and the backup folders' mapping
// takes care of "..", trailing dots and device names.
Text safeFileTitle(std::string_view name) {
    Text title;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = characterLength(name, at);
        const char c = name[at];
        if (length == 1 && (static_cast<unsigned char>(c) < 0x20 ||
                            std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos)) {
            title += '_';
        } else {
            title.append(name.substr(at, length));
        }
        at += length;
    }
    return backupFolderName(title);
}

Text foldedCase(std::string_view name) {
    Text folded(name);
    for (std::size_t at = 0; at < folded.size(); at += characterLength(folded, at)) {
        const char c = folded[at];
        if (c >= 'A' && c <= 'Z') {
            folded[at] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

} // namespace

std::vector<WildcardFile> writeWildcards(const TagCollection& categories) {
    std::vector<WildcardFile> files;
    std::set<Text> taken; // names without regard to case, as Windows compares them
    for (const CollectedCategory& category : categories) {
        const Text title = safeFileTitle(category.name);
        Text name = title + ".txt";
        for (int number = 2; !taken.insert(foldedCase(name)).second; ++number) {
            name = joinTexts(title, " (", std::to_string(number), ").txt");
        }
        std::string bytes;
        for (const Text& item : category.items) {
            bytes += utf8Of(englishPart(item));
            bytes += '\n';
        }
        files.push_back({std::move(name), std::move(bytes)});
    }
    return files;
}

} // namespace dedidore
