/*
 * Reads a file's bytes into categories, and writes categories out in a chosen format.
 * readCollection refuses oversized input and decodes the bytes to UTF-8. It takes the layout from
 * detectFormat and hands the text to one reader per format. Every reader fills one
 * CollectionBuilder that writes into the returned CollectionReading. The CSV and TXT readers take
 * GBK text, while YAML and JSON are first parsed into a TreeNode tree. A reader's error wipes
 * everything but the format and the error, and importedDatabaseName turns a file name into a
 * database name.
 */
#include "exchange/tag_exchange.h"

#include "exchange/collection_builder.h"
#include "exchange/exchange_messages.h"
#include "exchange/file_text.h"
#include "exchange/format_readers.h"
#include "exchange/format_writers.h"
#include "exchange/tree.h"
#include "store/database_name.h"

namespace dedidore {

namespace {

// Both "/" and "\\" count as separators: "a/b\\c.csv" gives "c.csv".
std::string_view withoutFolder(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

// The file's name without its folder and extension (GBK).
Text fileTitle(std::string_view fileName) {
    const std::string_view name = withoutFolder(fileName);
    const std::size_t dot = name.rfind('.');
    // "tags.v2.csv" gives "tags.v2", and "list" is kept whole. A name like ".hidden", whose only
    // dot comes first, keeps it, so the title is never empty for a non-empty name.
    return Text(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

// Only the first item is looked at: a list whose first item is a map with a "groups" key. An empty
// list or any other root is not keyword groups.
bool holdsKeywordGroups(const TreeNode& root) {
    if (root.kind != TreeNode::Kind::Sequence || root.items.empty()) {
        return false;
    }
    const TreeNode& first = root.items.front();
    if (first.kind != TreeNode::Kind::Map) {
        return false;
    }
    for (const auto& [key, value] : first.entries) {
        if (key == "groups") {
            return true;
        }
    }
    return false;
}

} // namespace

CollectionReading readCollection(std::string_view bytes, std::string_view fileName,
                                 const ReadingControl& control) {
    CollectionReading reading;
    // Checked on the raw bytes, before any decoding.
    if (bytes.size() > kMaxCollectionBytes) {
        reading.error = kTooLargeMessage;
        return reading;
    }
    FileText text = decodeFileText(bytes);
    if (!text.error.empty()) {
        reading.error = std::move(text.error);
        return reading;
    }
    reading.format = detectFormat(text.utf8, fileName);
    const Text title = fileTitle(fileName);
    // The builder writes into reading as the readers call it.
    CollectionBuilder builder(reading, control);
    Text error;
    switch (reading.format) {
    case CollectionFormat::TagList:
        readTagList(text.utf8, builder, control, error);
        break;
    case CollectionFormat::Translations:
    case CollectionFormat::DedidoreCsv:
    case CollectionFormat::Wildcards: {
        // These three readers take GBK; the UTF-8 text is not used after this and is replaced by
        // an empty string.
        const Text gbk = gbkOf(text.utf8);
        text.utf8 = std::string();
        if (reading.format == CollectionFormat::Translations) {
            readTranslations(gbk, title, builder, control, error);
        } else if (reading.format == CollectionFormat::DedidoreCsv) {
            readDedidoreCsv(gbk, builder, error);
        } else {
            readWildcards(gbk, title, builder);
        }
        break;
    }
    case CollectionFormat::KeywordGroups:
    case CollectionFormat::NestedYaml:
    case CollectionFormat::ChineseKeyJson: {
        const bool json = reading.format == CollectionFormat::ChineseKeyJson;
        ParsedTree parsed = json
                                ? parseJsonTree(text.utf8, reading.warnings, control.stopRequested)
                                : parseYamlTree(text.utf8, reading.warnings, control.stopRequested);
        if (!parsed.error.empty()) {
            error = std::move(parsed.error);
            break;
        }
        // detectFormat calls YAML keyword groups when it starts with a list, so this decision is
        // made again from the parsed tree. JSON always stays ChineseKeyJson.
        if (!json) {
            reading.format = holdsKeywordGroups(parsed.root) ? CollectionFormat::KeywordGroups
                                                             : CollectionFormat::NestedYaml;
        }
        if (reading.format == CollectionFormat::KeywordGroups) {
            readKeywordGroups(parsed.root, builder, error);
        } else {
            readNestedTree(parsed.root, title, builder);
        }
        break;
    }
    }
    // A reader may have added categories before it failed. The reading is rebuilt so that only the
    // format and the error remain, as the header promises.
    if (!error.empty()) {
        const CollectionFormat format = reading.format;
        reading = CollectionReading();
        reading.format = format;
        reading.error = std::move(error);
        return reading;
    }
    // A layout of categories may bring empty ones; a list that brought no tag
    // brought nothing.
    builder.finish(reading.format != CollectionFormat::TagList &&
                   reading.format != CollectionFormat::Translations &&
                   reading.format != CollectionFormat::Wildcards);
    // The categories, counts, skips and warnings are as the builder left them.
    return reading;
}

std::string writeCollection(const TagCollection& categories, CollectionFormat format) {
    switch (format) {
    case CollectionFormat::DedidoreCsv:
        return writeDedidoreCsv(categories);
    case CollectionFormat::Translations:
    case CollectionFormat::TagList:
        return writeTranslations(categories);
    case CollectionFormat::KeywordGroups:
        return writeKeywordGroups(categories);
    case CollectionFormat::NestedYaml:
        return writeNestedYaml(categories);
    case CollectionFormat::ChineseKeyJson:
        return writeChineseKeyJson(categories);
    // Wildcards is the only format built from several pieces here.
    case CollectionFormat::Wildcards: {
        // All in one file, for a caller that wants one: the categories one
        // after another, each under a comment naming it.
        std::string out;
        // Each file's GBK name is converted to UTF-8 for its "# name" line, and the file's bytes
        // follow unchanged.
        for (const WildcardFile& file : writeWildcards(categories)) {
            out += "# " + utf8Of(file.name) + "\n" + file.bytes;
        }
        return out;
    }
    }
    // Reached only with a value outside the listed formats.
    return {};
}

// For example, "my:list?.csv" gives the title "my_list_" before backupFolderName maps it.
Text importedDatabaseName(std::string_view fileName) {
    Text title = fileTitle(fileName);
    // What a database file's name may not hold (on Windows) becomes "_".
    for (std::size_t at = 0; at < title.size(); at += characterLength(title, at)) {
        const char c = title[at];
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>:\"|?*").find(c) != std::string_view::npos) {
            title[at] = '_';
        }
    }
    // The title is mapped as backup folders are, so ".." or a reserved name never becomes a file
    // name.
    return backupFolderName(title);
}

} // namespace dedidore
