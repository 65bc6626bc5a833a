// Importing the Danbooru tag list (140 782 rows) as a new database: the file
// read into categories with each tag's Chinese name from the translation
// list, and the database file written with one atomic write; against a bare
// CSV split of the same file and one atomic write of the names it found.
// Skipped when ../shared/dictionaries does not hold the files.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "bench_data.h"
#include "dictionary_files.h"
#include "exchange/tag_exchange.h"
#include "search/dictionary_names.h"
#include "search/tag_dictionaries.h"
#include "store/english_part.h"
#include "store/tag_database.h"
#include "text/encoding.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore::bench {

namespace {

// A program folder whose 词典 holds the two dictionaries.
const std::string& runFolder() {
    static const std::string folder = [] {
        const std::string run = makeFolder("import-run");
        const std::string dictionaries = makeFolder(std::string("import-run/") + kDictionaryFolder);
        writeFile(dictionaries + "/danbooru.csv", dictionaryFiles()[0]);
        writeFile(dictionaries + "/danbooru.zh_CN.csv", dictionaryFiles()[1]);
        return run;
    }();
    return folder;
}

// The two dictionaries as the program holds them once loaded (at start-up,
// before any import); each import makes its table of their Chinese names
// again, at the first name it asks, and that is timed with it.
const std::vector<LoadedDictionary>& loadedDictionaries() {
    static const std::vector<LoadedDictionary> loaded =
        loadDictionaries(runFolder(), {}).value_or(std::vector<LoadedDictionary>());
    return loaded;
}

// The database file's text as the library's writer lays it out: the
// category list, then each category's tag list.
Bytes databaseText(const TagCollection& categories) {
    Text names;
    std::vector<Text> lists;
    std::vector<ProfileAssignment> values;
    for (const CollectedCategory& category : categories) {
        names += category.name + kListSeparator;
        Text list;
        for (const Text& item : category.items) {
            list += item;
            list += kListSeparator;
        }
        lists.push_back(std::move(list));
    }
    values.push_back({kOtherSection, kCategoriesKey, names});
    for (std::size_t at = 0; at < categories.size(); ++at) {
        values.push_back({kTagsSection, categories[at].name, lists[at]});
    }
    return withProfileValues("", values).value_or(Bytes());
}

void importOurs(benchmark::State& state) {
    const auto& files = dictionaryFiles();
    if (files.empty()) {
        state.SkipWithError("no dictionary files");
        return;
    }
    std::unique_ptr<DictionaryNames> names;
    const auto chinese = [&](std::string_view name) {
        return names->chineseOf(name, {});
    };
    ReadingControl control;
    control.chineseOf = chinese;
    const auto newNames = [&] {
        names = std::make_unique<DictionaryNames>(runFolder(), loadedDictionaries());
    };
    control.stopRequested = [] {
        return false;
    };
    const std::string path = scratchFolder() + "/imported.ini";
    std::size_t tags = 0;
    for (auto _ : state) {
        newNames();
        const CollectionReading reading = readCollection(files[0], "danbooru.csv", control);
        writeFile(path, databaseText(reading.categories));
        tags = reading.tags;
    }
    state.counters["tags"] = static_cast<double>(tags);
    // Where the time goes, once each: the reading with and without the
    // Chinese names (a look-up in a table far larger than the caches for
    // each tag), and the file's text with its write.
    const auto msSince = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    auto start = std::chrono::steady_clock::now();
    newNames();
    chinese("1girl");
    state.counters["names_table_ms"] = msSince(start);
    start = std::chrono::steady_clock::now();
    const CollectionReading reading = readCollection(files[0], "danbooru.csv", control);
    state.counters["read_ms"] = msSince(start);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(readCollection(files[0], "danbooru.csv"));
    state.counters["read_no_chinese_ms"] = msSince(start);
    start = std::chrono::steady_clock::now();
    writeFile(path, databaseText(reading.categories));
    state.counters["write_ms"] = msSince(start);
    // The look-ups alone, every name of the list asked once.
    start = std::chrono::steady_clock::now();
    std::size_t found = 0;
    for (std::string_view rows = files[0]; !rows.empty();) {
        const std::size_t end = rows.find('\n');
        const std::string_view row = rows.substr(0, end);
        rows.remove_prefix(end == std::string_view::npos ? rows.size() : end + 1);
        found += chinese(row.substr(0, row.find(','))).empty() ? 0 : 1;
    }
    state.counters["lookups_ms"] = msSince(start);
    state.counters["chinese_found"] = static_cast<double>(found);
}

// Lines and fields as views into the bytes, quotes only deciding where a
// field ends; the first fields joined and written.
void importBaseline(benchmark::State& state) {
    const auto& files = dictionaryFiles();
    if (files.empty()) {
        state.SkipWithError("no dictionary files");
        return;
    }
    const std::string path = scratchFolder() + "/split.ini";
    std::vector<std::string_view> fields;
    for (auto _ : state) {
        const std::string_view data = files[0];
        std::string names;
        for (std::size_t at = 0; at < data.size();) {
            const void* found = std::memchr(data.data() + at, '\n', data.size() - at);
            const std::size_t end =
                found ? static_cast<std::size_t>(static_cast<const char*>(found) - data.data())
                      : data.size();
            const std::string_view line = data.substr(at, end - at);
            at = end + 1;
            fields.clear();
            std::size_t start = 0;
            bool quoted = false;
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '"') {
                    quoted = !quoted;
                } else if (line[i] == ',' && !quoted) {
                    fields.push_back(line.substr(start, i - start));
                    start = i + 1;
                }
            }
            fields.push_back(line.substr(start));
            names += fields[0];
            names += kListSeparator;
        }
        writeFile(path, names);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("importTagList/ours", importOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("importTagList/baseline", importBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace

} // namespace dedidore::bench
