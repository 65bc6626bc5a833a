// Importing the Danbooru tag list (140 782 rows) as a new database: the file
// read into categories with each tag's Chinese name from the translation
// list, and the database file written with one atomic write; against a bare
// CSV split of the same file and one atomic write of the names it found.
// Skipped when ../shared/dictionaries does not hold the files.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "bench_data.h"
#include "dictionary_files.h"
#include "exchange/tag_exchange.h"
#include "store/english_part.h"
#include "store/tag_database.h"
#include "text/encoding.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore::bench {

namespace {

// The translation list as the dictionaries hold it in memory before an
// import asks them: names as views into the file's bytes in an open-addressed
// table. Made once, outside the timing.
class ChineseNames {
public:
    explicit ChineseNames(std::string_view file) {
        while (!file.empty()) {
            const std::size_t end = file.find('\n');
            const std::string_view line = file.substr(0, end);
            file.remove_prefix(end == std::string_view::npos ? file.size() : end + 1);
            const std::size_t comma = line.find(',');
            if (comma != std::string_view::npos) {
                const Text chinese = utf8ToGbk(line.substr(comma + 1));
                entries_.push_back({line.substr(0, comma),
                                    static_cast<std::uint32_t>(chinese_.size()),
                                    static_cast<std::uint32_t>(chinese.size())});
                chinese_ += chinese;
            }
        }
        slots_.assign(std::size_t{1} << 18, 0);
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            const std::uint64_t hash = std::hash<std::string_view>()(entries_[index].name) >> 32;
            std::size_t slot = hash & (slots_.size() - 1);
            while (slots_[slot] != 0) {
                slot = (slot + 1) & (slots_.size() - 1);
            }
            slots_[slot] = (hash << 32) | (index + 1);
        }
    }

    Text operator()(std::string_view name) const {
        const std::uint64_t hash = std::hash<std::string_view>()(name) >> 32;
        std::size_t slot = hash & (slots_.size() - 1);
        while (slots_[slot] != 0) {
            const std::uint64_t held = slots_[slot];
            if ((held >> 32) == hash) {
                const Entry& entry = entries_[(held & 0xFFFFFFFFu) - 1];
                if (entry.name == name) {
                    return chinese_.substr(entry.chineseStart, entry.chineseLength);
                }
            }
            slot = (slot + 1) & (slots_.size() - 1);
        }
        return {};
    }

private:
    struct Entry {
        std::string_view name; // into the file's bytes
        std::uint32_t chineseStart = 0;
        std::uint32_t chineseLength = 0;
    };
    std::vector<Entry> entries_;
    Text chinese_;                     // every Chinese name, one after another
    std::vector<std::uint64_t> slots_; // hash in the upper half, index + 1 below
};

const ChineseNames& chineseNames() {
    static const ChineseNames names(dictionaryFiles().empty() ? std::string_view()
                                                              : dictionaryFiles()[1]);
    return names;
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
    const auto& chinese = chineseNames();
    ReadingControl control;
    control.chineseOf = [&](std::string_view name) {
        return chinese(name);
    };
    control.stopRequested = [] {
        return false;
    };
    const std::string path = scratchFolder() + "/imported.ini";
    std::size_t tags = 0;
    for (auto _ : state) {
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
