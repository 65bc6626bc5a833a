// The tag dictionaries: reading the real Danbooru tag list and its Chinese
// translation list (when ../shared/dictionaries holds them, or the folder
// DEDIDORE_DICTIONARIES names) against a bare CSV split of the same bytes,
// and the memory the read dictionaries hold against the files' size.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench_pairs.h"
#include "dictionary_files.h"
#include "search/tag_catalog.h"
#include "search/tag_dictionary.h"

namespace dedidore::bench {

namespace {

// The order is relied on: dictionaryFiles()[0] is the tag list and [1] its translations.
const char* const kDictionaryFiles[] = {"danbooru.csv", "danbooru.zh_CN.csv"};

} // namespace

// An empty variable counts as unset and falls back to DEDIDORE_DICTIONARY_DIR.
std::string dictionaryFolder() {
    const char* folder = std::getenv("DEDIDORE_DICTIONARIES");
    return folder && *folder ? folder : DEDIDORE_DICTIONARY_DIR;
}

// The files' bytes, or nothing when one is missing.
const std::vector<std::string>& dictionaryFiles() {
    // Read once per process; if either file cannot be opened, the lambda returns an empty vector
    // and discards anything already read, so callers only need to test empty().
    static const std::vector<std::string> files = [] {
        std::vector<std::string> contents;
        for (const char* name : kDictionaryFiles) {
            std::ifstream file(dictionaryFolder() + "/" + name, std::ios::binary);
            if (!file) {
                return std::vector<std::string>();
            }
            std::ostringstream bytes;
            bytes << file.rdbuf();
            contents.push_back(std::move(bytes).str());
        }
        return contents;
    }();
    return files;
}

namespace {

void readOurs(benchmark::State& state) {
    const auto& files = dictionaryFiles();
    if (files.empty()) {
        state.SkipWithError("no dictionary files");
        return;
    }
    // Both files are parsed in each iteration, and each result goes to DoNotOptimize so the
    // reading is not optimized away.
    for (auto _ : state) {
        for (const std::string& bytes : files) {
            benchmark::DoNotOptimize(readTagDictionary(bytes));
        }
    }
}

// Lines and fields as views into the bytes, quotes only deciding where a
// field ends: no conversion, no unquoting, nothing kept.
void readBaseline(benchmark::State& state) {
    const auto& files = dictionaryFiles();
    if (files.empty()) {
        state.SkipWithError("no dictionary files");
        return;
    }
    // Declared outside the loops so its capacity survives, and the baseline does not allocate for
    // each line after the first few.
    std::vector<std::string_view> fields;
    for (auto _ : state) {
        std::size_t fieldCount = 0;
        for (const std::string& bytes : files) {
            const std::string_view data = bytes;
            // at = end + 1 steps past the newline; a last line without a newline ends at the
            // data's size, and a trailing newline adds no empty line because at then equals the
            // size. A '\r' before the newline stays in the last field.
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
                // Each quote toggles the state, so a,"b,c",d gives three fields, the middle one
                // with its quotes; a doubled quote toggles twice and leaves the state unchanged.
                for (std::size_t i = 0; i < line.size(); ++i) {
                    if (line[i] == '"') {
                        quoted = !quoted;
                    } else if (line[i] == ',' && !quoted) {
                        fields.push_back(line.substr(start, i - start));
                        start = i + 1;
                    }
                }
                // The text after the last unquoted comma is a field too, so a line with k such
                // commas yields k + 1 fields, and an empty line yields one empty field.
                fields.push_back(line.substr(start));
                fieldCount += fields.size();
            }
        }
        benchmark::DoNotOptimize(fieldCount);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("dictionaryRead/ours", readOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("dictionaryRead/baseline", readBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

// The second number in statm is resident pages; multiplying by the page size in kilobytes gives
// kB, e.g. 4096-byte pages × 4.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int measureDictionaryMemory() {
    // Taken before dictionaryFiles() first loads the files, so the growth reported below includes
    // the cached file bytes, as the message says.
    const long before = residentKilobytes();
    std::vector<TagDictionary> dictionaries;
    double fileBytes = 0;
    std::size_t entries = 0;
    std::size_t skipped = 0;
    {
        const std::vector<std::string>& files = dictionaryFiles();
        if (files.empty()) {
            std::printf("No dictionary files in %s: nothing measured\n",
                        dictionaryFolder().c_str());
            return 0;
        }
        for (const std::string& bytes : files) {
            fileBytes += static_cast<double>(bytes.size());
            dictionaries.push_back(readTagDictionary(bytes));
            entries += dictionaries.back().entries.size();
            skipped += dictionaries.back().skippedRows;
        }
    }
    // ru_maxrss is the process's peak in kilobytes on Linux, so subtracting the earlier resident
    // figure gives the growth while reading.
    rusage peak{};
    ::getrusage(RUSAGE_SELF, &peak);
    double held = 0;
    for (const TagDictionary& dictionary : dictionaries) {
        // Counts only the capacity of each dictionary's texts and entries vectors, not other
        // allocations.
        held += static_cast<double>(dictionary.texts.capacity() +
                                    dictionary.entries.capacity() * sizeof(DictionaryEntry));
    }
    const double mb = 1024.0 * 1024.0;
    const double files = fileBytes / mb;
    const double grown = static_cast<double>(peak.ru_maxrss - before) / 1024.0;
    std::printf(
        "Dictionaries of %zu entries (%zu rows skipped) from %.1f MB of files: %.1f MB held "
        "(%.2f×); peak resident growth %.1f MB while reading, the files' bytes included "
        "(%.2f×)\n",
        entries, skipped, files, held / mb, held / mb / files, grown, grown / files);

    // The catalog the window makes of them, without databases.
    std::vector<LoadedDictionary> loaded;
    // Moves each dictionary into shared ownership; the elements left in dictionaries are
    // moved-from, which is why held was summed before this loop.
    for (TagDictionary& dictionary : dictionaries) {
        loaded.push_back(
            {"d.csv", std::nullopt, std::make_shared<TagDictionary>(std::move(dictionary))});
    }
    // Built with no databases, only from the loaded dictionaries.
    const auto catalog = TagCatalog::build(nullptr, std::move(loaded));
    const double catalogBytes = static_cast<double>(catalog->heldBytes());
    std::printf("Their catalog of %zu entries: %.1f MB more; dictionaries and catalog %.1f MB "
                "(%.2f× the files)\n",
                catalog->entryCount(), catalogBytes / mb, (held + catalogBytes) / mb,
                (held + catalogBytes) / mb / files);
    return 0;
}

} // namespace dedidore::bench
