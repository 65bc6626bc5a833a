#include "store/image_listing.h"

#include <utility>
#include <vector>

#include "store/settings_file.h"
#include "text/files.h"

namespace dedidore {

namespace {

constexpr char kReferenceFolderName[] = "\xB2\xCE\xBF\xBC\xCD\xBC"; // 参考图
constexpr char kSeedMarker[] = " s-";
constexpr char kPngPattern[] = "*.png";
constexpr char kPngJpegWebpPattern[] = "*.png;*.jpg;*.jpeg;*.webp";

} // namespace

Text filePrompt(std::string_view name) {
    return leftText(name, findText(name, ".") - 1);
}

Text shownPrompt(std::string_view name) {
    Text prompt = filePrompt(name);
    const int seed = findText(prompt, kSeedMarker);
    if (seed != -1) {
        prompt = leftText(prompt, seed - 1);
    }
    return prompt;
}

bool nameMatches(std::string_view name, std::string_view key) {
    return findText(name, key) != -1 || findText(key, filePrompt(name)) != -1;
}

EmbeddedPrompts tagsOfPrompts(const std::unordered_map<Text, Text>& prompts) {
    // The tags first, the table after: its entries then lie together in
    // memory, in the order the prompts came, which keeps a listing's look-ups
    // as quick as they were over the prompts themselves.
    std::vector<std::pair<const Text*, SortedTags>> cut;
    cut.reserve(prompts.size());
    for (const auto& [name, prompt] : prompts) {
        SortedTags pictureTags = SortedTags::of(prompt);
        if (!pictureTags.empty()) {
            cut.emplace_back(&name, std::move(pictureTags));
        }
    }
    EmbeddedPrompts tags;
    tags.reserve(cut.size());
    for (auto& [name, pictureTags] : cut) {
        tags.emplace(*name, std::move(pictureTags));
    }
    return tags;
}

bool pictureMatches(const Text& name, std::string_view key, const SortedTags& keyTags,
                    const EmbeddedPrompts* prompts) {
    if (nameMatches(name, key)) {
        return true;
    }
    if (prompts == nullptr) {
        return false;
    }
    // Whole tags: "cat" is no part of "intricate".
    const auto found = prompts->find(name);
    return found != prompts->end() && found->second.holdsEvery(keyTags);
}

std::string_view picturePattern(ListedPictures kinds) {
    return kinds == ListedPictures::PngJpegWebp ? kPngJpegWebpPattern : kPngPattern;
}

Text referenceFolder(std::string_view runDirectory) {
    return joinTexts(runDirectory, kPathSeparator, kReferenceFolderName);
}

void folderPass(std::string_view folderPattern, std::string_view key, FileSearch& search,
                TextArray& names, const EmbeddedPrompts* prompts) {
    const SortedTags keyTags = prompts != nullptr ? SortedTags::of(key) : SortedTags();
    if (keyTags.empty()) {
        prompts = nullptr; // no prompt holds an empty list of tags: names only
    }
    for (Text foundName = findFile(folderPattern, SearchFilter::Files, search); !foundName.empty();
         foundName = findFile({}, SearchFilter::Files, search)) {
        if (pictureMatches(foundName, key, keyTags, prompts)) {
            names.push_back(foundName);
        }
    }
}

bool secondFolderInUse(std::string_view caption) {
    // The path itself, not a pattern: a caption ending in "what?" must not be
    // taken as existing because a folder "whatX" does.
    return compareText(caption, kNoSecondFolder) != 0 && isFolder(caption);
}

TextArray listReferenceImages(std::string_view runDirectory, std::string_view secondFolder,
                              std::string_view key, const EmbeddedPrompts* referencePrompts,
                              const EmbeddedPrompts* secondPrompts, ListedPictures kinds) {
    TextArray names;
    FileSearch search;
    const std::string_view pattern = picturePattern(kinds);
    folderPass(joinTexts(referenceFolder(runDirectory), kPathSeparator, pattern), key, search,
               names, referencePrompts);
    if (secondFolderInUse(secondFolder)) {
        folderPass(joinTexts(secondFolder, kPathSeparator, pattern), key, search, names,
                   secondPrompts);
    }
    closeSearch(search);
    return names;
}

Text imagePath(std::string_view runDirectory, std::string_view secondFolder,
               std::string_view name) {
    // The exact name: "what? s-1.png" from the second folder is not the
    // reference folder's "whatX s-1.png".
    const Text inReferenceFolder = joinTexts(referenceFolder(runDirectory), kPathSeparator, name);
    if (isFile(inReferenceFolder)) {
        return inReferenceFolder;
    }
    return joinTexts(secondFolder, kPathSeparator, name);
}

} // namespace dedidore
