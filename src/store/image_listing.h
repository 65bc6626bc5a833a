// Reference images: files whose names are the prompts that made them, listed
// for a key (a tag or the whole tag set) from the reference folder and the
// optional second folder. Plain C++, so listing can be measured without widgets.
#pragma once

#include <string_view>
#include <unordered_map>

#include "store/prompt_tags.h"
#include "text/file_search.h"
#include "text/text.h"

namespace dedidore {

// The bytes of the name before its first ".".
Text filePrompt(std::string_view name);
// filePrompt cut before the first " s-", as the prompt box shows it.
Text shownPrompt(std::string_view name);
// The name contains the key, or else the key contains the name's prompt.
bool nameMatches(std::string_view name, std::string_view key);

// The tags of the positive prompts image generators wrote into one folder's
// pictures, by file name; pictures without a tag are absent. Made once when a
// folder's prompts are read, away from the window thread, so that a listing
// only looks them up.
using EmbeddedPrompts = std::unordered_map<Text, SortedTags>;

// Each picture's prompt, by file name, as its tags.
EmbeddedPrompts tagsOfPrompts(const std::unordered_map<Text, Text>& prompts);

// nameMatches, or else the picture's embedded tags (when prompts has them)
// hold every tag of the key (keyTags, the key's promptTags).
bool pictureMatches(const Text& name, std::string_view key, const SortedTags& keyTags,
                    const EmbeddedPrompts* prompts);

// Which picture files the listings take from a folder: PNG alone, as image
// generators save them by default, or JPEG and WebP too, which they can save
// as well.
enum class ListedPictures { Png, PngJpegWebp };

// The findFile pattern of those files ("*.png", or several kinds in one
// pattern, so that a folder is enumerated once, in its own order); letter
// case is not told apart.
std::string_view picturePattern(ListedPictures kinds);

// runDirectory + "/参考图".
Text referenceFolder(std::string_view runDirectory);

// Adds the matching files of one folder pattern, in enumeration order; with
// prompts, a picture also matches by the prompt embedded in it.
void folderPass(std::string_view folderPattern, std::string_view key, FileSearch& search,
                TextArray& names, const EmbeddedPrompts* prompts = nullptr);

// The caption names a folder other than "无" that exists.
bool secondFolderInUse(std::string_view caption);

// Both passes: the reference folder's matches, then the second folder's.
TextArray listReferenceImages(std::string_view runDirectory, std::string_view secondFolder,
                              std::string_view key,
                              const EmbeddedPrompts* referencePrompts = nullptr,
                              const EmbeddedPrompts* secondPrompts = nullptr,
                              ListedPictures kinds = ListedPictures::Png);

// Where a listed name is shown from: the reference folder when the file is
// there, whichever pass listed it, else the second folder.
Text imagePath(std::string_view runDirectory, std::string_view secondFolder, std::string_view name);

} // namespace dedidore
