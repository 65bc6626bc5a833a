// Reference images: files whose names are the prompts that made them, listed
// for a key (a tag or the whole tag set) from the reference folder and the
// optional second folder. Plain C++, so listing can be measured without widgets.
#pragma once

#include <string_view>
#include <unordered_map>

#include "text/file_search.h"
#include "text/text.h"

namespace dedidore {

// The bytes of the name before its first ".".
Text filePrompt(std::string_view name);
// filePrompt cut before the first " s-", as the prompt box shows it.
Text shownPrompt(std::string_view name);
// The name contains the key, or else the key contains the name's prompt.
bool nameMatches(std::string_view name, std::string_view key);

// The positive prompts image generators wrote into one folder's pictures, by
// file name; pictures without one are absent.
using EmbeddedPrompts = std::unordered_map<Text, Text>;

// nameMatches, or else the picture's embedded prompt (when it has one)
// contains the key or the key contains that prompt.
bool pictureMatches(std::string_view name, std::string_view key, const Text* embeddedPrompt);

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
