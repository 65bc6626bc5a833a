// The tag index: one keystroke's search over 1 000 000 items against a bare
// case-insensitive scan of the same bytes, building the index against
// reading the same files with the store's own functions, and the index's
// peak memory against the size of the files.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_data.h"
#include "bench_pairs.h"
#include "search/tag_index.h"
#include "store/english_part.h"
#include "store/tag_database.h"
#include "text/file_search.h"
#include "text/files.h"

namespace dedidore::bench {

namespace {

// Fifty databases of twenty categories of 1 000 items make 1 000 000 items.
constexpr int kDatabases = 50;
constexpr int kCategories = 20;
constexpr int kItemsPerCategory = 1000; // 20 000 a database

// Words of prompts and of their Chinese names, to make items that look like
// the ones users keep: English phrases, Chinese names, now and then a remark.
const char* const kEnglish[] = {
    "long",        "short",   "hair",    "blue",     "eyes",       "red",      "black",   "white",
    "school",      "uniform", "dress",   "skirt",    "smile",      "looking",  "at",      "viewer",
    "solo",        "1girl",   "1boy",    "outdoors", "indoors",    "sky",      "cloud",   "tree",
    "flower",      "rain",    "night",   "day",      "light",      "shadow",   "holding", "sword",
    "cat",         "ears",    "tail",    "hat",      "ribbon",     "bow",      "glasses", "jacket",
    "shirt",       "pants",   "boots",   "gloves",   "sitting",    "standing", "lying",   "running",
    "masterpiece", "best",    "quality", "detailed", "background", "simple",   "upper",   "body",
};
const char* const kChinese[] = {
    "长", "短", "发", "蓝", "眼", "红", "黑", "白", "学", "校", "制", "服", "连", "衣", "裙",
    "微", "笑", "看", "向", "观", "众", "单", "人", "女", "孩", "男", "户", "外", "室", "内",
    "天", "空", "云", "树", "花", "雨", "夜", "晚", "光", "影", "手", "持", "剑", "猫", "耳",
    "尾", "巴", "帽", "子", "丝", "带", "蝴", "蝶", "结", "眼", "镜", "夹", "克", "衬", "衫",
    "裤", "靴", "套", "坐", "站", "躺", "跑", "杰", "作", "最", "佳", "质", "量", "细", "节",
    "背", "景", "简", "单", "上", "半", "身", "行", "重", "乐", "绿", "色", "头", "饰", "风",
};
const char* const kRemarks[] = {"常用",     "效果好", "慎用", "和",   "一起用", "权重",
                                "不要太高", "适合",   "画风", "推荐", "用于",   "场景"};

// The draw is random() % count, so each call consumes one value of the generator and returns a
// copy of the chosen word.
std::string pick(std::mt19937& random, const char* const* words, std::size_t count) {
    return words[random() % count];
}

// One to three words. Each join is "_" one time in four and a space otherwise, e.g. "blue_eyes" or
// "long hair".
std::string english(std::mt19937& random) {
    const int words = 1 + static_cast<int>(random() % 3);
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i > 0) {
            text += random() % 4 == 0 ? "_" : " ";
        }
        text += pick(random, kEnglish, std::size(kEnglish));
    }
    return text;
}

// Two to five characters, drawn independently, so repeats are possible.
std::string chinese(std::mt19937& random) {
    const int characters = 2 + static_cast<int>(random() % 4);
    std::string text;
    for (int i = 0; i < characters; ++i) {
        text += pick(random, kChinese, std::size(kChinese));
    }
    return text;
}

// One database: 20 categories of 1 000 items, a quarter of them with a remark.
std::string databaseContent(std::mt19937& random, int number) {
    std::string names, lists, remarks;
    for (int c = 0; c < kCategories; ++c) {
        // Names look like "c3-7": database number, then category number. They differ across
        // databases.
        std::string name = "c";
        name.append(std::to_string(number)).append("-").append(std::to_string(c));
        names.append(name).append("；");
        lists.append(name).append("=");
        for (int i = 0; i < kItemsPerCategory; ++i) {
            std::string item;
            // One item in eight is Chinese then English, one in eight is Chinese alone, and the
            // other six in eight are English then Chinese.
            switch (random() % 8) {
            case 0:
                item = chinese(random) + "，" + english(random); // Chinese first
                break;
            case 1:
                item = chinese(random); // no "，"
                break;
            default:
                item = english(random) + "，" + chinese(random);
            }
            // The index suffix makes items within a category distinct. Item 42 ends in "42"
            // whatever words were drawn.
            item += std::to_string(i); // items of a category differ
            lists += item + "；";
            // One item in four gets a remark line: the item, "=", a remark word and a Chinese
            // name, and half the time a space and an English phrase.
            if (random() % 4 == 0) {
                remarks.append(item).append("=").append(
                    pick(random, kRemarks, std::size(kRemarks)));
                remarks.append(chinese(random));
                if (random() % 2 == 0) {
                    remarks.append(" ").append(english(random));
                }
                remarks.append("\r\n");
            }
        }
        lists += "\r\n";
    }
    // The whole file is assembled first and converted once at the end.
    return gbk("[其他]\r\n所有分类=" + names + "\r\n[tag集]\r\n" + lists + "[备注]\r\n" + remarks);
}

void writeDatabases(const std::string& runDirectory) {
    // The fixed seed makes every run write the same files. One generator feeds all databases in
    // turn, so each file's content depends on the ones written before it.
    std::mt19937 random(2026);
    for (int d = 0; d < kDatabases; ++d) {
        char name[32];
        // File names run from db00.ini to db49.ini.
        std::snprintf(name, sizeof name, "/db%02d.ini", d);
        writeBytes(runDirectory + name, databaseContent(random, d));
    }
}

const std::string& searchFolder() {
    // The files are written once per process, on the first call from any benchmark.
    static const std::string folder = [] {
        const std::string runDirectory = makeFolder("search");
        writeDatabases(runDirectory);
        return runDirectory;
    }();
    return folder;
}

const TagIndex& searchIndex() {
    // Built on first use, outside the timed loop of searchOurs, so building is not counted in
    // search time.
    static const TagIndex index = TagIndex::build(searchFolder());
    return index;
}

// One user typing three things, a search at each key: an English tag, its
// pinyin, and the Chinese name as an input method commits it.
std::vector<std::string> keystrokes() {
    // Every prefix of "long hair" (9) and of "changfa" (7), then the two Chinese keys: 18 searches
    // per iteration.
    std::vector<std::string> queries;
    for (const std::string typed : {"long hair", "changfa"}) {
        for (std::size_t n = 1; n <= typed.size(); ++n) {
            queries.push_back(typed.substr(0, n));
        }
    }
    queries.push_back(gbk("长"));
    queries.push_back(gbk("长发"));
    return queries;
}

void searchOurs(benchmark::State& state) {
    const TagIndex& index = searchIndex();
    const auto queries = keystrokes();
    for (auto _ : state) {
        for (const std::string& query : queries) {
            // At most 200 results are asked for each key.
            benchmark::DoNotOptimize(index.search(query, 200));
        }
    }
    state.counters["items"] = static_cast<double>(index.itemCount());
}

// The same items and remarks as read, back to back, and a plain
// case-insensitive substring test of each: no pinyin, no ranking.
struct PlainItems {
    std::string bytes;
    std::vector<std::size_t> itemStart, remarkStart; // item n, then its remark
};

const PlainItems& plainItems() {
    static const PlainItems plain = [] {
        PlainItems items;
        // The first findFile call gives the pattern. Each later call passes an empty pattern to
        // continue the same search, until it returns an empty name.
        FileSearch search;
        for (Text name = findFile(searchFolder() + "/*.ini", SearchFilter::Files, search);
             !name.empty(); name = findFile({}, SearchFilter::Files, search)) {
            const TagDatabase db(searchFolder(), name);
            for (const Text& category : db.readCategories()) {
                for (const Text& item : db.readTags(category)) {
                    // Each item's bytes are followed directly by its remark's bytes. itemStart and
                    // remarkStart mark where each begins.
                    items.itemStart.push_back(items.bytes.size());
                    items.bytes += item;
                    items.remarkStart.push_back(items.bytes.size());
                    items.bytes += db.readRemark(item);
                }
            }
        }
        // This last entry is a sentinel: the remark of item n ends where item n + 1 would start,
        // including for the final item.
        items.itemStart.push_back(items.bytes.size());
        return items;
    }();
    return plain;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns true when the query occurs anywhere in [begin, end), comparing bytes with ASCII-only
// lowering.
bool containsIgnoringCase(const char* begin, const char* end, const std::string& query) {
    return std::search(begin, end, query.begin(), query.end(),
                       [](char a, char b) { return lowerAscii(a) == lowerAscii(b); }) != end;
}

void searchBaseline(benchmark::State& state) {
    const PlainItems& plain = plainItems();
    const auto queries = keystrokes();
    const char* bytes = plain.bytes.data();
    for (auto _ : state) {
        for (const std::string& query : queries) {
            std::size_t found = 0;
            // The bound is n + 1 because the last entry of itemStart is the sentinel, not an item.
            for (std::size_t n = 0; n + 1 < plain.itemStart.size(); ++n) {
                // The item and its remark are searched separately, so a match cannot span the end
                // of one and the start of the other.
                if (containsIgnoringCase(bytes + plain.itemStart[n], bytes + plain.remarkStart[n],
                                         query) ||
                    containsIgnoringCase(bytes + plain.remarkStart[n],
                                         bytes + plain.itemStart[n + 1], query)) {
                    ++found;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
}

void buildOurs(benchmark::State& state) {
    const std::string& folder = searchFolder(); // made before the clock starts
    for (auto _ : state) {
        // Each iteration builds a whole index from the files and discards it.
        benchmark::DoNotOptimize(TagIndex::build(folder));
    }
}

void buildBaseline(benchmark::State& state) {
    (void)searchFolder();
    for (auto _ : state) {
        std::size_t items = 0;
        FileSearch search;
        for (Text name = findFile(searchFolder() + "/*.ini", SearchFilter::Files, search);
             !name.empty(); name = findFile({}, SearchFilter::Files, search)) {
            const TagDatabase db(searchFolder(), name);
            for (const Text& category : db.readCategories()) {
                // Only the tag lists are read and counted. Remarks are not read here.
                items += db.readTags(category).size();
            }
        }
        benchmark::DoNotOptimize(items);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("search/ours", searchOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("search/baseline", searchBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("searchBuild/ours", buildOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("searchBuild/baseline", buildBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

// The second field of /proc/self/statm is resident pages. Multiplying by the page size in
// kilobytes gives kilobytes; with 4096-byte pages each page is 4 KB.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int measureIndexMemory() {
    const std::string runDirectory = makeFolder("search-memory");
    // The files are made in a child process, so making them does not count
    // in this process's peak.
    const pid_t child = ::fork();
    // The child exits with _Exit, skipping exit handlers and static destructors it inherited from
    // the parent.
    if (child == 0) {
        writeDatabases(runDirectory);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    double fileBytes = 0;
    FileSearch search;
    for (Text name = findFile(runDirectory + "/*.ini", SearchFilter::Files, search); !name.empty();
         name = findFile({}, SearchFilter::Files, search)) {
        // Sums the sizes of every written file, the denominator of both ratios below.
        fileBytes += static_cast<double>(fileStamp(runDirectory + "/" + name)->size);
    }
    // Resident memory before the build; both reported amounts are counted from here.
    const long before = residentKilobytes();
    const TagIndex index = TagIndex::build(runDirectory);
    rusage peak{};
    ::getrusage(RUSAGE_SELF, &peak);
    const long after = residentKilobytes();
    const double mb = 1024.0;
    const double files = fileBytes / 1024.0 / 1024.0;
    // On Linux ru_maxrss is in kilobytes. The peak of the whole process minus the resident size
    // before the build, divided by 1024, gives the growth in MB while building.
    const double grown = static_cast<double>(peak.ru_maxrss - before) / mb;
    // The two ratios divide the peak growth and the memory still held after the build by the
    // files' total size in MB.
    std::printf("Tag index of %zu items in %d databases: peak resident memory %.1f MB while "
                "building, %.1f MB held after, for %.1f MB of database files (%.2f× and %.2f×)\n",
                index.itemCount(), kDatabases, grown, static_cast<double>(after - before) / mb,
                files, grown / files, static_cast<double>(after - before) / mb / files);
    return 0;
}

} // namespace dedidore::bench
