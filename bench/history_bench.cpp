// The history's two costs the user feels: the filter of 100 000 entries at
// each keystroke in the panel's filter box, against a bare case-insensitive
// substring scan of the same texts in memory, and the recording of one entry
// (a transaction on a small file on the disk), timed alone.
//
// The tag sets are made of the real Danbooru tags when ../shared/dictionaries
// holds them (the most used more often, some written by their Chinese name),
// else of made-up words.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench_data.h"
#include "dictionary_files.h"
#include "history/history_store.h"
#include "search/tag_dictionary.h"
#include "store/danbooru_name.h"
#include "text/encoding.h"

namespace dedidore::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 100'000;
constexpr std::size_t kShown = 200; // the rows the panel asks for

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double percentile95(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() * 95 / 100];
}

double mean(const std::vector<double>& times) {
    double sum = 0;
    for (const double t : times) {
        sum += t;
    }
    return sum / static_cast<double>(times.size());
}

// The words tag sets are made of: prompt texts, and beside some of them the
// Chinese name a user may write instead.
struct Words {
    std::vector<std::string> english;
    std::vector<std::string> chinese; // empty where there is none
};

Words words() {
    Words made;
    const auto& files = dictionaryFiles();
    if (!files.empty()) {
        const TagDictionary tags = readTagDictionary(files[0]);
        const TagDictionary translations = readTagDictionary(files[1]);
        std::unordered_map<std::string_view, std::string_view> chinese;
        for (const DictionaryEntry& entry : translations.entries) {
            chinese.emplace(translations.name(entry), translations.chinese(entry));
        }
        // The file lists the most used first; 5 000 cover what people write.
        for (std::size_t i = 0; i < tags.entries.size() && made.english.size() < 5000; ++i) {
            const std::string_view name = tags.name(tags.entries[i]);
            made.english.push_back(promptTextOfDanbooruName(name));
            const auto found = chinese.find(name);
            std::string_view zh = found == chinese.end() ? std::string_view() : found->second;
            // The first of several names, as a user writes one.
            zh = zh.substr(0, zh.find(' '));
            made.chinese.emplace_back(zh);
        }
        return made;
    }
    for (int i = 0; i < 5000; ++i) {
        made.english.push_back("word" + std::to_string(i) + " thing");
        made.chinese.push_back(i % 3 == 0 ? gbk("长发") + std::to_string(i) : std::string());
    }
    return made;
}

// kEntries distinct tag sets of 10 to 40 tags, oldest first. Half begin with
// the quality tags; one in five writes a few of its tags by their Chinese name.
std::vector<std::string> makeTagSets() {
    const Words made = words();
    std::mt19937 random(26);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> length(10, 40);
    const auto pick = [&] {
        // The most used tags come up most often.
        return static_cast<std::size_t>(std::pow(unit(random), 2.5) *
                                        static_cast<double>(made.english.size() - 1));
    };
    std::unordered_set<std::string> seen;
    std::vector<std::string> sets;
    sets.reserve(kEntries);
    while (sets.size() < kEntries) {
        const bool quality = unit(random) < 0.5;
        const bool someChinese = unit(random) < 0.2;
        std::string text = quality ? "masterpiece, best quality, " : "";
        std::vector<std::size_t> used;
        for (int n = length(random); n > 0; --n) {
            const std::size_t word = pick();
            if (std::find(used.begin(), used.end(), word) != used.end()) {
                continue;
            }
            used.push_back(word);
            const bool asChinese = someChinese && !made.chinese[word].empty() && unit(random) < 0.3;
            text += asChinese ? made.chinese[word] : made.english[word];
            text += ", ";
        }
        text.resize(text.size() - 2);
        if (seen.insert(text).second) {
            sets.push_back(std::move(text));
        }
    }
    return sets;
}

const std::vector<std::string>& tagSets() {
    static const auto* sets = new std::vector<std::string>(makeTagSets());
    return *sets;
}

// Every prefix of the queries as they are typed, one character at a time.
std::vector<std::string> keystrokes() {
    const char* const queries[] = {"long hair", "1girl", "masterpiece", "blue eyes", "长发"};
    std::vector<std::string> typed;
    for (const char* query : queries) {
        const std::string text = gbk(query);
        for (std::size_t end = 1; end <= text.size(); ++end) {
            if (static_cast<unsigned char>(text[end - 1]) >= 0x80 && end % 2 == 1) {
                continue; // the middle of a character
            }
            typed.push_back(text.substr(0, end));
        }
    }
    return typed;
}

struct FilterFixture {
    std::string runDirectory;
    std::unique_ptr<HistoryStore> store;
    std::vector<std::string> newestFirst; // the baseline's texts
    std::vector<std::string> keystrokes;
    double recordSeconds = 0;
    double loadMs = 0;
};

// Records every set with record(), one transaction each, into a file on a
// memory file system where there is one (100 000 flushes to the disk would
// take many minutes), then puts the file in the program folder on the disk.
const FilterFixture& filterFixture() {
    static const auto* made = [] {
        auto* fixture = new FilterFixture;
        std::vector<std::string> sets = tagSets();
        fixture->runDirectory = makeFolder("history");
        std::string building = fixture->runDirectory;
        std::error_code error;
        if (fs::is_directory("/dev/shm", error)) {
            building = "/dev/shm/" + fs::path(scratchFolder()).filename().string() + "-history";
            fs::create_directories(building, error);
        }
        const auto start = std::chrono::steady_clock::now();
        {
            const auto store = HistoryStore::open(building);
            HistoryTime when = 1'700'000'000;
            for (const std::string& text : sets) {
                if (!store->record(text, when++)) {
                    std::fprintf(stderr, "history: could not record\n");
                    std::abort();
                }
            }
        }
        fixture->recordSeconds = msSince(start) / 1000;
        if (building != fixture->runDirectory) {
            const std::string name = *fileSystemName(HistoryStore::fileName());
            fs::copy_file(fs::path(building) / name, fs::path(fixture->runDirectory) / name);
            fs::remove_all(building, error);
        }
        fixture->store = HistoryStore::open(fixture->runDirectory);
        // The first filter reads every folded text into memory.
        const auto load = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fixture->store->filterHistory("x", kShown).size());
        fixture->loadMs = msSince(load);
        std::reverse(sets.begin(), sets.end());
        fixture->newestFirst = std::move(sets);
        fixture->keystrokes = keystrokes();
        return fixture;
    }();
    return *made;
}

void filterOurs(benchmark::State& state) {
    const FilterFixture& data = filterFixture();
    std::vector<double> keystroke;
    for (auto _ : state) {
        for (const std::string& typed : data.keystrokes) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(data.store->filterHistory(typed, kShown).size());
            keystroke.push_back(msSince(start));
        }
    }
    state.counters["load_ms"] = data.loadMs;
    state.counters["record_100k_s"] = data.recordSeconds;
    state.counters["p95_ms"] = percentile95(keystroke);
    state.counters["max_ms"] = *std::max_element(keystroke.begin(), keystroke.end());
    state.counters["keystrokes"] = static_cast<double>(data.keystrokes.size());
    std::size_t bytes = 0;
    for (const std::string& text : data.newestFirst) {
        bytes += text.size();
    }
    state.counters["texts_mb"] = static_cast<double>(bytes) / 1e6;
}

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c == '_' ? ' ' : c;
}

// Up to limit of the newest texts holding the query, case and "_" folded as
// they are compared.
std::size_t bareScan(const std::vector<std::string>& texts, const std::string& query,
                     std::size_t limit) {
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < texts.size() && hits.size() < limit; ++i) {
        if (std::search(texts[i].begin(), texts[i].end(), query.begin(), query.end(),
                        [](char a, char b) { return fold(a) == fold(b); }) != texts[i].end()) {
            hits.push_back(i);
        }
    }
    return hits.size();
}

void filterBaseline(benchmark::State& state) {
    const FilterFixture& data = filterFixture();
    for (auto _ : state) {
        for (const std::string& typed : data.keystrokes) {
            benchmark::DoNotOptimize(bareScan(data.newestFirst, typed, kShown));
        }
    }
    // The same scan without stopping at the rows shown: what a filter that
    // must look at every text costs.
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& typed : data.keystrokes) {
        benchmark::DoNotOptimize(bareScan(data.newestFirst, typed, data.newestFirst.size()));
    }
    state.counters["every_text_ms"] = msSince(start);
}

// A small file, a few hundred entries, on the disk, made anew for each
// repetition; each iteration records a new text, then the same text again.
void recordHistory(benchmark::State& state) {
    static int made = 0;
    const std::string runDirectory = makeFolder("record" + std::to_string(made++));
    const auto store = HistoryStore::open(runDirectory);
    std::mt19937 random(made);
    const std::vector<std::string> sets = [&] {
        std::vector<std::string> all = tagSets();
        std::shuffle(all.begin(), all.end(), random);
        all.resize(300 + 1000);
        return all;
    }();
    HistoryTime when = 1'700'000'000;
    std::size_t next = 0;
    for (; next < 300; ++next) {
        store->record(sets[next], when++);
    }
    std::vector<double> added;
    std::vector<double> again;
    for (auto _ : state) {
        const std::string& text = sets[next++ % sets.size()];
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store->record(text, when++));
        added.push_back(msSince(start));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store->record(text, when++));
        again.push_back(msSince(start));
    }
    state.counters["new_mean_ms"] = mean(added);
    state.counters["new_p95_ms"] = percentile95(added);
    state.counters["again_mean_ms"] = mean(again);
    state.counters["again_p95_ms"] = percentile95(again);
    state.counters["entries"] = static_cast<double>(store->historyCount());
    // What the disk gives: one small write flushed, of which a transaction
    // with a rollback journal makes about three.
    std::vector<double> flushes;
    const std::string probe = *fileSystemName(runDirectory + "/flush.bin");
    const std::string block(4096, 'x');
    for (int i = 0; i < 50; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int file = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(file, block.data(), block.size()));
        ::fsync(file);
        ::close(file);
        flushes.push_back(msSince(start));
    }
    state.counters["flush_mean_ms"] = mean(flushes);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("filterHistory/ours", filterOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("filterHistory/baseline", filterBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("recordHistory", recordHistory)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(200);
    return true;
}();

} // namespace

} // namespace dedidore::bench
