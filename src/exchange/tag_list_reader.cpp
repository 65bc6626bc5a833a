// Tag-autocompletion lists (name,type,postCount[,"aliases"]), Danbooru's and
// e621's: one category per type, tags by post count as the list ranks them.
#include <algorithm>
#include <charconv>
#include <map>

#include "exchange/csv_reader.h"
#include "exchange/exchange_messages.h"
#include "exchange/file_text.h"
#include "exchange/format_readers.h"
#include "store/danbooru_name.h"

namespace dedidore {

namespace {

constexpr std::size_t kProgressEvery = 4096;

struct ListedTag {
    std::uint64_t posts = 0;
    Text name;
    std::uint32_t chineseStart = 0; // in the list's Chinese names
    std::uint32_t chineseLength = 0;
    std::size_t line = 0;
};

template <typename Number> bool parsedNumber(std::string_view text, Number& number) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    return result.ec == std::errc() && result.ptr == end;
}

// e621 numbers 5 to 8 differently from Danbooru, whose lists stop at 5.
Text typeName(int type, bool e621) {
    switch (type) {
    case 0:
        return "\xCD\xA8\xD3\xC3" /* 通用 */;
    case 1:
        return "\xBB\xAD\xCA\xA6" /* 画师 */;
    case 3:
        return "\xD7\xF7\xC6\xB7" /* 作品 */;
    case 4:
        return "\xBD\xC7\xC9\xAB" /* 角色 */;
    case 5:
        return e621 ? "\xCE\xEF\xD6\xD6" /* 物种 */ : "\xD4\xAA\xCA\xFD\xBE\xDD" /* 元数据 */;
    case 6:
        return "\xCE\xDE\xD0\xA7" /* 无效 */;
    case 7:
        return "\xD4\xAA\xCA\xFD\xBE\xDD" /* 元数据 */;
    case 8:
        return "\xC9\xE8\xB6\xA8" /* 设定, as the proposals name lore */;
    default:
        return joinTexts("\xC0\xE0\xD0\xCD " /* 类型  */, std::to_string(type));
    }
}

} // namespace

void readTagList(std::string_view text, CollectionBuilder& builder, const ReadingControl& control,
                 Text& error) {
    CsvReader reader(text, guessDelimiter(text));
    std::map<int, std::vector<ListedTag>> byType;
    std::vector<std::string> fields;
    std::size_t rows = 0;
    std::vector<ListedTag>* listed = nullptr;
    Text converted;
    // Every tag's Chinese name one after another: one string, not one each.
    Text chineseNames;
    int listedType = 0;
    // The aliases, the largest field, are not wanted: not copied.
    while (reader.next(fields, 3)) {
        if (builder.stopped()) {
            return;
        }
        if (++rows % kProgressEvery == 0) {
            if (control.progress) {
                control.progress(0.9 * static_cast<double>(reader.position()) /
                                 static_cast<double>(text.size()));
            }
        }
        if (fields.size() == 1 && fields[0].empty()) {
            continue;
        }
        int type = 0;
        if (fields.size() < 2 || !parsedNumber(std::string_view(fields[1]), type) || type < 0) {
            builder.skip(kMalformedRowReason, reader.line());
            continue;
        }
        ListedTag tag;
        // A hint text in place of the count (the extra quality tags) ranks last.
        if (fields.size() > 2) {
            parsedNumber(std::string_view(fields[2]), tag.posts);
        }
        // Names are ASCII but for a few: only those are converted.
        std::string_view name = fields[0];
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            converted = gbkOf(name);
            name = converted;
        }
        if (control.chineseOf) {
            const std::string_view chinese = control.chineseOf(name);
            tag.chineseStart = static_cast<std::uint32_t>(chineseNames.size());
            tag.chineseLength = static_cast<std::uint32_t>(chinese.size());
            chineseNames += chinese;
        }
        tag.name = promptTextOfDanbooruName(name);
        tag.line = reader.line();
        // Rows of one type come together: the map is looked up on a change.
        if (listed == nullptr || type != listedType) {
            listed = &byType[type];
            listedType = type;
        }
        listed->push_back(std::move(tag));
    }
    if (reader.failed()) {
        error = unclosedQuoteMessage(reader.errorLine());
        return;
    }
    const bool e621 = byType.lower_bound(6) != byType.end() && byType.lower_bound(6)->first <= 8;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order; // posts, index
    for (auto& [type, tags] : byType) {
        // Indexes sorted rather than the tags: stable, as the list ranks ties.
        order.clear();
        for (std::size_t index = 0; index < tags.size(); ++index) {
            order.emplace_back(tags[index].posts, static_cast<std::uint32_t>(index));
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        const std::size_t category = builder.category(typeName(type, e621), 0);
        for (const auto& [posts, index] : order) {
            ListedTag& tag = tags[index];
            builder.addTag(
                category, std::move(tag.name),
                std::string_view(chineseNames).substr(tag.chineseStart, tag.chineseLength),
                tag.line);
            if (builder.stopped()) {
                return;
            }
        }
    }
    if (control.progress) {
        control.progress(1.0);
    }
}

} // namespace dedidore
