// Keyword-group and nested YAML, and JSON with Chinese keys, every scalar double-quoted so that no
// prompt ("1girl", "yes", "#fff", "a: b") is read back as something else.
#include <map>

#include "exchange/file_text.h"
#include "exchange/format_writers.h"
#include "store/english_part.h"

namespace dedidore {

std::string quotedScalar(std::string_view gbk) {
    const std::string utf8 = utf8Of(gbk);
    std::string out = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// Splits each name at its first "-": "人物-发型-长" gives "人物" and "发型-长". A name without a dash is
// written with an empty second name, which keywordGroups reading turns back into the first name
// alone.
std::string writeKeywordGroups(const TagCollection& categories) {
    // "一级-二级" under its first part, the first parts in the order met.
    std::vector<Text> firsts;
    // The map finds a first part's groups, while firsts keeps the order of first appearance.
    std::map<Text, std::vector<std::pair<Text, const CollectedCategory*>>> groups;
    for (const CollectedCategory& category : categories) {
        const std::size_t dash = category.name.find('-');
        Text first = category.name.substr(0, dash);
        Text second = dash == Text::npos ? Text() : category.name.substr(dash + 1);
        // try_emplace adds a first part only the first time it is met.
        auto [place, added] = groups.try_emplace(first);
        if (added) {
            firsts.push_back(first);
        }
        // Points into categories, which outlives this call.
        place->second.emplace_back(std::move(second), &category);
    }
    std::string out;
    for (const Text& first : firsts) {
        out += "- name: " + quotedScalar(first) + "\n  groups:\n";
        for (const auto& [second, category] : groups[first]) {
            out += "    - name: " + quotedScalar(second) + "\n";
            // An empty category is written as "tags: {}" so that reading it back still makes the
            // category.
            if (category->items.empty()) {
                out += "      tags: {}\n";
                continue;
            }
            out += "      tags:\n";
            for (const Text& item : category->items) {
                // Each item is written as its English side as the key and its Chinese side as the
                // value.
                const TagParts parts = tagParts(item);
                out += "        " + quotedScalar(parts.english) + ": " +
                       quotedScalar(parts.chinese) + "\n";
            }
        }
    }
    return out;
}

namespace {

// A map "label: prompt" holds a category only when each item is
// "english，中文" with its own label; any other is a list of the items.
bool labelledPrompts(const CollectedCategory& category) {
    // The map serves as a set of Chinese labels.
    std::map<Text, bool> labels;
    for (const Text& item : category.items) {
        const TagParts parts = tagParts(item);
        // A category stays a list when any item is Chinese-first, or lacks either side. The same
        // holds when joining an item's parts does not give the item back exactly, or when a label
        // repeats, since a map could not hold that item.
        if (parts.chineseFirst || parts.english.empty() || parts.chinese.empty() ||
            joinTagParts(parts) != item || !labels.emplace(parts.chinese, true).second) {
            return false;
        }
    }
    // An empty category is no map, so it is written as a list.
    return !category.items.empty();
}

} // namespace

// One object keyed by category name. A labelled category becomes {"中文": "english"}, and any other
// becomes an array of whole items. An empty category gives "[]" or "{}" with no inner line, and no
// categories at all give "{}".
std::string writeChineseKeyJson(const TagCollection& categories) {
    std::string out = "{";
    for (std::size_t index = 0; index < categories.size(); ++index) {
        const CollectedCategory& category = categories[index];
        // A comma goes before every category but the first, and the same rule holds for the items.
        out += index == 0 ? "\n  " : ",\n  ";
        out += quotedScalar(category.name) + ": ";
        const bool labelled = labelledPrompts(category);
        out += labelled ? "{" : "[";
        for (std::size_t at = 0; at < category.items.size(); ++at) {
            out += at == 0 ? "\n    " : ",\n    ";
            if (labelled) {
                const TagParts parts = tagParts(category.items[at]);
                out += quotedScalar(parts.chinese) + ": " + quotedScalar(parts.english);
            } else {
                out += quotedScalar(category.items[at]);
            }
        }
        out += category.items.empty() ? "" : "\n  ";
        out += labelled ? "}" : "]";
    }
    out += categories.empty() ? "}\n" : "\n}\n";
    return out;
}

// Each category becomes a top-level key holding its full name, dashes included. An empty one is
// written "[]", a list, which the nested reader always makes a category of. Labelled items are
// written "中文: english", the "label: prompt" leaf that reads back as "english，中文".
std::string writeNestedYaml(const TagCollection& categories) {
    std::string out;
    for (const CollectedCategory& category : categories) {
        out += quotedScalar(category.name) + ":";
        if (category.items.empty()) {
            out += " []\n";
        } else if (labelledPrompts(category)) {
            out += "\n";
            for (const Text& item : category.items) {
                const TagParts parts = tagParts(item);
                out +=
                    "  " + quotedScalar(parts.chinese) + ": " + quotedScalar(parts.english) + "\n";
            }
        } else {
            out += "\n";
            for (const Text& item : category.items) {
                out += "  - " + quotedScalar(item) + "\n";
            }
        }
    }
    return out;
}

} // namespace dedidore
