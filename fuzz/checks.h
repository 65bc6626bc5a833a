// The properties each fuzz target checks on one input. Each gives the empty
// string when the input is handled correctly, otherwise what went wrong. The
// fuzz targets abort on a failure; the regression tests run the same checks
// over the committed inputs with the plain build.
#pragma once

#include <string>
#include <string_view>

namespace dedidore::fuzz {

// "section\0key\0value\0file content": the value written into the content
// must read back as written (trimmed of blanks and one pair of quotes) and
// every other entry must read as before. A refused write must have a reason.
std::string checkProfile(std::string_view data);

// "text\0pattern\0replacement": findText, replaceAll, splitText (and the
// rules built on them) against plain reference versions.
std::string checkText(std::string_view data);

// "query\0item TAB remark LF item TAB remark...": the tag index's search of a
// database holding those items finds, ranks and counts what plain reference
// versions of the matching rules find, rank and count.
std::string checkSearch(std::string_view data);

// A tag set: the emphasis conversions and tidying settle after one pass, keep
// the tags and commute with tidying; a weight step is undone by the opposite
// one; clean nests come back from the numeric form. As a prompt, its tags for
// matching are normalised and read back as themselves.
std::string checkTagSet(std::string_view data);

// A picture file's bytes: decoding gives a null image or one within the pixel
// budget, never a crash, whatever the format claims; the generation
// parameters read from them are well-formed texts, and the same when read
// again or from a file.
std::string checkPicture(std::string_view data);

// A favourites file to import: refused with a reason and nothing read, or
// read to records with texts and names that its own export gives back.
std::string checkFavourites(std::string_view data);

// A collection file to import, its first byte choosing the file's extension:
// refused with a reason and nothing read, or read to categories and items
// that can be stored, which Dedidore's own CSV gives back unchanged.
std::string checkExchange(std::string_view data);

} // namespace dedidore::fuzz
