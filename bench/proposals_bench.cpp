// Proposals as the user types: one keystroke's best ten over the real tag
// dictionaries (140 782 tags and their Chinese translations, when
// ../shared/dictionaries holds them) and 100 000 database items, against a
// bare case-insensitive prefix scan of the same names. Each keystroke is a
// prefix of a tag, its pinyin or its Chinese name, as typed one character
// after another; the 95th percentile of one keystroke is reported too.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "bench_data.h"
#include "dictionary_files.h"
#include "search/indexed_database.h"
#include "search/tag_catalog.h"
#include "store/danbooru_name.h"
#include "store/english_part.h"

namespace dedidore::bench {

namespace {

// Five databases of twenty categories of 1 000 items make 100 000 items, but the item loop in
// databasesOf also stops when the tag dictionary runs out, so a smaller dictionary gives fewer.
constexpr int kDatabases = 5;
constexpr int kCategories = 20;
constexpr int kItemsPerCategory = 1000; // 100 000 items in all

// Built once and shared by both benchmarks. The views in nameViews point into names, so names must
// not change after they are taken, or the views could dangle.
struct Fixture {
    std::shared_ptr<const TagCatalog> catalog;
    std::string names; // every name the bare scan looks at, back to back
    // One view per name in names, without its '\0' terminator.
    std::vector<std::string_view> nameViews;
    std::vector<std::string> keystrokes;
};

// The databases hold the most used tags as users keep them: the prompt
// text, "，" and the Chinese name.
std::vector<std::pair<Text, Bytes>> databasesOf(const TagDictionary& tags,
                                                const TagDictionary& translations) {
    // Maps each tag name to its Chinese text so that each item can look up its translation.
    // emplace keeps the first translation when a name appears twice.
    std::map<std::string_view, std::string_view> chinese;
    for (const DictionaryEntry& entry : translations.entries) {
        chinese.emplace(translations.name(entry), translations.chinese(entry));
    }
    std::vector<std::pair<Text, Bytes>> databases;
    // A single cursor over the dictionary runs across every database and category, so tags are
    // taken in dictionary order and each goes into at most one item.
    std::size_t next = 0;
    for (int d = 0; d < kDatabases; ++d) {
        std::string names;
        std::string lists;
        for (int c = 0; c < kCategories; ++c) {
            // The category names c0 to c19 repeat in every database.
            const std::string category = "c" + std::to_string(c);
            names.append(category).append(gbk("；"));
            lists.append(category).append("=");
            // When the dictionary runs out, the remaining categories of this and later databases
            // get no items, but they still get their name and line.
            for (int i = 0; i < kItemsPerCategory && next < tags.entries.size(); ++i, ++next) {
                const std::string_view name = tags.name(tags.entries[next]);
                lists.append(promptTextOfDanbooruName(name));
                // Only tags that have a translation get the separator and a Chinese part; the
                // others are the prompt text alone.
                if (const auto found = chinese.find(name); found != chinese.end()) {
                    lists.append(gbk("，")).append(found->second);
                }
                lists.append(gbk("；"));
            }
            lists.append("\r\n");
        }
        // The header section with the list of categories comes first, then the tag section with
        // one line per category.
        std::string content = gbk("[其他]\r\n所有分类=");
        content.append(names).append(gbk("\r\n[tag集]\r\n")).append(lists);
        databases.emplace_back("db" + std::to_string(d) + ".ini", std::move(content));
    }
    return databases;
}

// Every prefix a user types on the way to these tags that is long enough to
// be looked up: two ASCII letters, or one Chinese character.
std::vector<std::string> keystrokes() {
    // English tags, ASCII pinyin spellings and Chinese words, all typed as prefixes.
    const char* const words[] = {
        "long hair", "blue eyes",    "looking at viewer", "school uniform", "thighhighs",
        "1girl",     "hatsune miku", "changfa",           "lanyan",         "cf",
        "maoer",     "长发",         "蓝色眼睛",          "双马尾",
    };
    std::vector<std::string> typed;
    for (const char* word : words) {
        // Prefixes are cut from the converted bytes, not from the source characters.
        const std::string text = gbk(word);
        for (std::size_t end = 1; end <= text.size(); ++end) {
            // The first byte decides for the whole word. In a Chinese word, only even lengths are
            // kept, since the code counts two bytes per character, so a two-character word gives
            // prefixes of 2 and 4 bytes.
            const bool high = static_cast<unsigned char>(text[0]) >= 0x80;
            if (high && end % 2 == 1) {
                continue; // the middle of a character
            }
            // An ASCII word starts at two letters, so "cf" yields only "cf" and "long hair" yields
            // the eight prefixes "lo" to "long hair".
            if (!high && end < 2) {
                continue;
            }
            typed.push_back(text.substr(0, end));
        }
    }
    return typed;
}

// The static initializer runs once, on the first call from either benchmark. It yields null when
// no dictionary files exist, and both benchmarks then skip.
const Fixture* fixture() {
    static const std::unique_ptr<Fixture> made = []() -> std::unique_ptr<Fixture> {
        const auto& files = dictionaryFiles();
        if (files.empty()) {
            return nullptr;
        }
        auto fixture = std::make_unique<Fixture>();
        std::vector<LoadedDictionary> dictionaries;
        for (std::size_t f = 0; f < files.size(); ++f) {
            dictionaries.push_back({"d" + std::to_string(f) + ".csv", std::nullopt,
                                    std::make_shared<TagDictionary>(readTagDictionary(files[f]))});
        }
        // The first file serves as the tag dictionary and the second as its translations, so at
        // least two files are expected.
        auto index = std::make_shared<const TagIndex>(TagIndex::fromContents(
            databasesOf(*dictionaries[0].dictionary, *dictionaries[1].dictionary)));
        for (std::size_t d = 0; d < index->databaseCount(); ++d) {
            const IndexedDatabase& db = index->database(d);
            // The baseline scans the names of every indexed item and then every dictionary tag,
            // each ended by '\0'.
            for (std::size_t n = 0; n < db.itemCount(); ++n) {
                fixture->names.append(englishPart(db.item(n))).push_back('\0');
            }
        }
        const TagDictionary& tags = *dictionaries[0].dictionary;
        for (const DictionaryEntry& entry : tags.entries) {
            fixture->names.append(tags.name(entry)).push_back('\0');
        }
        // Splitting happens only after every append, so the views are taken from the final buffer.
        // A name that held '\0' itself would be split in two.
        for (std::size_t at = 0; at < fixture->names.size();) {
            const std::size_t end = fixture->names.find('\0', at);
            fixture->nameViews.push_back(std::string_view(fixture->names).substr(at, end - at));
            at = end + 1;
        }
        // The catalog takes the index and the dictionaries, which are moved in and not used here
        // afterwards.
        fixture->catalog =
            std::make_shared<const TagCatalog>(*TagCatalog::build(index, std::move(dictionaries)));
        fixture->keystrokes = keystrokes();
        return fixture;
    }();
    return made.get();
}

// Each keystroke is timed on its own with steady_clock. Samples from every iteration are pooled,
// so the 95th percentile and the maximum describe single keystrokes rather than whole iterations.
void proposeOurs(benchmark::State& state) {
    const Fixture* data = fixture();
    if (data == nullptr) {
        state.SkipWithError("no dictionary files");
        return;
    }
    std::vector<double> keystroke;
    for (auto _ : state) {
        for (const std::string& typed : data->keystrokes) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(
                data->catalog->search(typed, 10, TagCatalog::Scope::Best).best.size());
            keystroke.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    std::sort(keystroke.begin(), keystroke.end());
    // The sorted samples are indexed at size × 95 / 100. For 200 samples this is index 190, the
    // 191st smallest.
    state.counters["p95_ms"] = keystroke[keystroke.size() * 95 / 100];
    state.counters["max_ms"] = keystroke.back();
    state.counters["keystrokes"] = static_cast<double>(data->keystrokes.size());
}

// Only ASCII letters are lowered. Bytes of 0x80 and above pass unchanged, so Chinese bytes must
// match exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The baseline only counts case-insensitive prefix matches over every name: no pinyin, no Chinese
// lookup, no ranking and no top ten.
void proposeBaseline(benchmark::State& state) {
    const Fixture* data = fixture();
    if (data == nullptr) {
        state.SkipWithError("no dictionary files");
        return;
    }
    for (auto _ : state) {
        for (const std::string& typed : data->keystrokes) {
            std::size_t found = 0;
            for (const std::string_view name : data->nameViews) {
                // The size test comes first so that std::equal never reads past the end of a
                // shorter name.
                if (name.size() >= typed.size() &&
                    std::equal(typed.begin(), typed.end(), name.begin(),
                               [](char a, char b) { return lower(a) == lower(b); })) {
                    ++found;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
}

// Registration happens during static initialization, through the initializer of an otherwise
// unused flag. UseRealTime reports wall time.
const bool registered = [] {
    benchmark::RegisterBenchmark("proposals/ours", proposeOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("proposals/baseline", proposeBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace

} // namespace dedidore::bench
