// Tag collections in other prompt tools' formats, read into categories the
// library's writer stores, and a database written out in them. Files are
// UTF-8 (with or without a BOM) or GB18030; texts inside are GBK.
//
//   TagList         tag-autocompletion CSV: name,type,postCount[,"aliases"]
//   Translations    translation CSV: tag,中文
//   DedidoreCsv     ours: english,中文,分类,条目,备注 (UTF-8 with BOM)
//   KeywordGroups   YAML: - {name, groups: [{name, tags: {english: 中文}}]}
//   NestedYaml      YAML maps of maps; a leaf label: prompt, or a list of prompts
//   ChineseKeyJson  JSON: {"category": {"中文": "english"}}
//   Wildcards       TXT: one prompt per line, # comments (a folder of them on export)
//
// Added to the first version: detectFormat; writeCollection of ChineseKeyJson
// (a category of other items than "english，中文" is a list there) and of
// Wildcards (all categories in one file, each after a "# name" line).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/tag_collection.h"
#include "text/text.h"

namespace dedidore {

enum class CollectionFormat {
    TagList,
    Translations,
    DedidoreCsv,
    KeywordGroups,
    NestedYaml,
    ChineseKeyJson,
    Wildcards,
};

// What a reading passed over, and why (GBK, e.g. "名字不能作为键"), counted,
// with the first line it happened on (1-based; 0 when there is no line).
struct SkippedEntries {
    Text reason;
    std::size_t count = 0;
    std::size_t firstLine = 0;
};

struct CollectionReading {
    CollectionFormat format = CollectionFormat::Wildcards;
    TagCollection categories;
    std::size_t tags = 0;    // items in all categories
    std::size_t remarks = 0; // remarks in all categories
    std::size_t mended = 0;  // names changed to be storable ("；" → "、", …)
    std::vector<SkippedEntries> skipped;
    // Said in the preview (GBK): duplicate keys met in a YAML or JSON map, etc.
    TextArray warnings;
    // GBK, naming the line when there is one; empty when the file was read.
    // With an error nothing else is set.
    Text error;
};

struct ReadingControl {
    // The Chinese name the dictionaries give a Danbooru-style name (as the
    // file writes it); empty when none is known. May be empty. The view
    // stays valid until the next call: a tag list asks 140 000 times, and
    // the names are the dictionaries' own, not copies.
    std::function<std::string_view(std::string_view name)> chineseOf;
    // Asked often; a reading asked to stop gives an error and no categories.
    std::function<bool()> stopRequested;
    // Told how far the reading is, 0 to 1, now and then.
    std::function<void(double done)> progress;
};

// The layout a file's text (UTF-8 or GB18030, a byte order mark skipped) is
// in, told by its content; the extension of fileName only settles what the
// content leaves open. YAML is told KeywordGroups when it starts with a list;
// readCollection looks at the parsed file before it decides.
CollectionFormat detectFormat(std::string_view text, std::string_view fileName);

// Larger files are refused before they are parsed.
inline constexpr std::size_t kMaxCollectionBytes = 100u << 20;

// The collection a file's bytes hold, its layout told by its content;
// fileName (GBK, the file's own name, extension included) names the
// category of the formats that have none.
CollectionReading readCollection(std::string_view bytes, std::string_view fileName,
                                 const ReadingControl& control = {});

// The database's categories, items and remarks, from its file's bytes, as
// stored (empty categories too).
TagCollection collectionOfDatabase(std::string_view databaseBytes);

// One file's bytes for every format; TagList is written as Translations (a
// database holds no post counts or types), Wildcards as one file.
std::string writeCollection(const TagCollection& categories, CollectionFormat format);

// Wildcards: one file per category, names safe and distinct (GBK, ".txt").
struct WildcardFile {
    Text name;
    std::string bytes;
};
std::vector<WildcardFile> writeWildcards(const TagCollection& categories);

// The database an imported file becomes: its name without the extension,
// mapped as backup folders are, so ".." or a reserved name never becomes a
// file name (GBK, without ".ini").
Text importedDatabaseName(std::string_view fileName);

} // namespace dedidore
