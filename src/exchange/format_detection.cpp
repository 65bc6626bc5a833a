// Which layout a file has, told by its content: the extension only settles
// what the content leaves open (a list of "a, b" lines is a wildcard file
// in a .txt and a translation list in a .csv).
#include <charconv>

#include "exchange/csv_reader.h"
#include "exchange/file_text.h"
#include "exchange/format_readers.h"
#include "exchange/tag_exchange.h"

namespace dedidore {

namespace {

constexpr std::size_t kSampledRows = 20;

std::string extensionOf(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    std::string extension(fileName.substr(dot + 1));
    for (char& c : extension) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return extension;
}

// The first line that is neither blank nor a comment.
std::string_view firstSignificantLine(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        const std::size_t start = line.find_first_not_of(" \t");
        if (start != std::string_view::npos && line[start] != '#') {
            return line;
        }
    }
    return {};
}

// "key:" or "key: value" with a key that holds no comma, or "- name:".
bool looksLikeYaml(std::string_view line) {
    if (line.substr(0, 2) == "- ") {
        return line.find(':') != std::string_view::npos;
    }
    const std::size_t colon = line.find(": ");
    const std::size_t key = colon != std::string_view::npos         ? colon
                            : (!line.empty() && line.back() == ':') ? line.size() - 1
                                                                    : std::string_view::npos;
    return key != std::string_view::npos && key > 0 &&
           line.substr(0, key).find_first_of(",\t") == std::string_view::npos;
}

bool isSmallNumber(std::string_view text) {
    int number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && number >= 0 &&
           number < 100;
}

// The shape of the first rows: whether most have a type in their second
// field (a tag list), or exactly two fields (a translation list). Most, not
// all: a damaged row is skipped by the reader and counted in the preview.
void sampleRows(std::string_view text, bool& tagList, bool& pairs) {
    CsvReader reader(text, guessDelimiter(text));
    std::vector<std::string> fields;
    std::size_t rows = 0;
    std::size_t typed = 0;
    std::size_t twoFields = 0;
    while (rows < kSampledRows && reader.next(fields)) {
        if (fields.size() == 1 && fields[0].empty()) {
            continue;
        }
        ++rows;
        typed += fields.size() >= 3 && isSmallNumber(fields[1]) ? 1 : 0;
        twoFields += fields.size() == 2 ? 1 : 0;
    }
    tagList = rows > 0 && typed * 4 >= rows * 3;
    pairs = rows > 0 && twoFields * 4 >= rows * 3;
}

} // namespace

CollectionFormat detectFormat(std::string_view utf8, std::string_view fileName) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") {
        utf8.remove_prefix(3);
    }
    const std::string extension = extensionOf(fileName);
    const std::size_t start = utf8.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        return CollectionFormat::Wildcards;
    }
    if (extension == "json" || utf8[start] == '{' ||
        (utf8[start] == '[' && extension != "yaml" && extension != "yml")) {
        return CollectionFormat::ChineseKeyJson;
    }
    const std::string_view first = utf8.substr(0, utf8.find_first_of("\r\n"));
    if (first == kDedidoreCsvHeader) {
        return CollectionFormat::DedidoreCsv;
    }
    const std::string_view line = firstSignificantLine(utf8);
    if (extension == "yaml" || extension == "yml" || looksLikeYaml(line)) {
        return line.substr(0, 2) == "- " ? CollectionFormat::KeywordGroups
                                         : CollectionFormat::NestedYaml;
    }
    bool tagList = false;
    bool pairs = false;
    sampleRows(utf8, tagList, pairs);
    if (tagList) {
        return CollectionFormat::TagList;
    }
    if (pairs && extension != "txt") {
        return CollectionFormat::Translations;
    }
    return CollectionFormat::Wildcards;
}

} // namespace dedidore
