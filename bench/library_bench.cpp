// Library edits on a 2 MB database against one atomic write of its bytes:
// renaming a category and moving a tag each read the file, back it up and
// write it once. A merge of 20 000 tags with remarks against a rename of a
// category of the same file.
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "store/library_edits.h"
#include "text/files.h"

namespace dedidore::bench {

namespace {

// About 2 MB: two categories with many tags and a remark for each.
struct LibraryFolder {
    std::string runDirectory;
    std::string db = gbk("库.ini");
    LibraryEditor editor;
    bool flipped = false; // the file's state outlives each run of a benchmark
    explicit LibraryFolder(const std::string& name)
        : runDirectory(makeFolder(name)), editor(runDirectory) {
        std::string database = gbk("[其他]\r\n所有分类=a；b；\r\n[tag集]\r\na=") +
                               tagListValue(20000) + gbk("\r\nb=x，甲；\r\n[备注]\r\n");
        for (int i = 0; database.size() < 2 * 1024 * 1024; ++i) {
            database += "tag" + std::to_string(i) + gbk("，标签=一段不短的备注文字") + "\r\n";
        }
        writeBytes(runDirectory + "/" + db, database);
    }
};

// One folder a benchmark, so that neither finds the other's state.
LibraryFolder& renameFolder() {
    static auto* folder = new LibraryFolder("library-rename");
    return *folder;
}

LibraryFolder& moveFolder() {
    static auto* folder = new LibraryFolder("library-move");
    return *folder;
}

void renameCategoryOurs(benchmark::State& state) {
    LibraryFolder& folder = renameFolder();
    bool& renamed = folder.flipped;
    for (auto _ : state) {
        if (folder.editor.renameCategory(folder.db, renamed ? "b2" : "b", renamed ? "b" : "b2") !=
            EditOutcome::Done) {
            state.SkipWithError("the rename failed");
            break;
        }
        renamed = !renamed;
    }
}

void moveTagOurs(benchmark::State& state) {
    LibraryFolder& folder = moveFolder();
    const std::string item = gbk("x，甲");
    bool& moved = folder.flipped;
    for (auto _ : state) {
        // Back and forth between the small category and the large one.
        if (folder.editor.moveTag(folder.db, moved ? "a" : "b", item, moved ? "b" : "a") !=
            EditOutcome::Done) {
            state.SkipWithError("the move failed");
            break;
        }
        moved = !moved;
    }
}

// A database of 20 000 tags, each with a remark, merged into an empty one:
// the source's lists and remarks read once, the target written once.
struct MergeFolder {
    std::string runDirectory = makeFolder("library-merge");
    std::string source = gbk("来源.ini");
    std::string target = gbk("目标.ini");
    LibraryEditor editor{runDirectory};
    bool renamed = false;
    MergeFolder() {
        std::string database = gbk("[其他]\r\n所有分类=a；b；\r\n[tag集]\r\na=") +
                               tagListValue(20000) + gbk("\r\nb=x，甲；\r\n[备注]\r\n");
        for (int i = 0; i < 20000; ++i) {
            const std::string number = std::to_string(i);
            database += "tag" + number + gbk("，标签") + number + gbk("=一段不短的备注文字") +
                        number + "\r\n";
        }
        writeBytes(runDirectory + "/" + source, database);
    }
};

MergeFolder& mergeFolder() {
    static auto* folder = new MergeFolder;
    return *folder;
}

void mergeDatabaseOurs(benchmark::State& state) {
    MergeFolder& folder = mergeFolder();
    for (auto _ : state) {
        state.PauseTiming();
        writeBytes(folder.runDirectory + "/" + folder.target, "");
        state.ResumeTiming();
        if (folder.editor.mergeDatabase(folder.source, folder.target) != EditOutcome::Done) {
            state.SkipWithError("the merge failed");
            break;
        }
    }
}

// One rename of a category of the source: the same file read, backed up and
// written once.
void mergeDatabaseBaseline(benchmark::State& state) {
    MergeFolder& folder = mergeFolder();
    for (auto _ : state) {
        if (folder.editor.renameCategory(folder.source, folder.renamed ? "b2" : "b",
                                         folder.renamed ? "b" : "b2") != EditOutcome::Done) {
            state.SkipWithError("the rename failed");
            break;
        }
        folder.renamed = !folder.renamed;
    }
}

void atomicWriteBaseline(benchmark::State& state) {
    LibraryFolder& folder = renameFolder();
    const std::string path = folder.runDirectory + "/" + folder.db;
    const std::string bytes = readBytes(path);
    const std::string copy = folder.runDirectory + "/copy.bin";
    for (auto _ : state) {
        writeFile(copy, bytes);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("renameCategory/ours", renameCategoryOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("renameCategory/baseline", atomicWriteBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("moveTag/ours", moveTagOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("moveTag/baseline", atomicWriteBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("mergeDatabase/ours", mergeDatabaseOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("mergeDatabase/baseline", mergeDatabaseBaseline)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace

} // namespace dedidore::bench
