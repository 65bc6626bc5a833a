// A pipe, a socket, a device or a link to one where a file is read: it reads
// as nothing without waiting, and no write replaces it.
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

#include "special_files.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {
namespace {

using test::gbk;
using test::nativePath;
using test::TempFolder;

std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nativePath(folder))) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct SpecialEntry {
    const char* name;
    // Makes the entry at path; returns the pipe a reader could wait on, if any.
    std::string (*make)(const std::string& path);
};

void PrintTo(const SpecialEntry& entry, std::ostream* out) {
    *out << entry.name;
}

const SpecialEntry kEntries[] = {
    {"Fifo",
     [](const std::string& path) {
         test::makeFifo(path);
         return path;
     }},
    {"LinkToFifo",
     [](const std::string& path) {
         const std::string pipe = path + ".pipe";
         test::makeFifo(pipe);
         test::makeSymlink(nativePath(pipe), path);
         return pipe;
     }},
    // Read to its end, this one would never end.
    {"LinkToDevice",
     [](const std::string& path) {
         test::makeSymlink("/dev/zero", path);
         return std::string();
     }},
    {"Socket",
     [](const std::string& path) {
         test::makeSocket(path);
         return std::string();
     }},
};

class SpecialFile : public ::testing::TestWithParam<SpecialEntry> {};

TEST_P(SpecialFile, ReadsAsNothingAtOnceAndIsNeverReplaced) {
    TempFolder dir;
    const std::string path = dir.file(gbk(u8"库.ini"));
    const std::string pipe = GetParam().make(path);
    const unsigned type = test::entryType(path);
    const std::set<std::string> entries = entriesOf(dir.path());
    {
        const test::FifoWatchdog watchdog(pipe.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{pipe},
                                          std::chrono::seconds(5));
        EXPECT_EQ(readFile(path), "");
        // It exists but cannot be read: never taken for an empty file.
        EXPECT_EQ(readFileForRewrite(path), std::nullopt);
        EXPECT_EQ(readProfile(path, gbk(u8"其他"), gbk(u8"所有分类"), "-"), "-");
        EXPECT_FALSE(writeProfile(path, gbk(u8"其他"), gbk(u8"所有分类"), gbk(u8"猫；")));
        EXPECT_FALSE(writeFile(path, "x"));
        EXPECT_FALSE(watchdog.fired()) << "a read waited on the pipe";
    }
    EXPECT_EQ(test::entryType(path), type);
    if (!pipe.empty()) {
        EXPECT_EQ(test::entryType(pipe), static_cast<unsigned>(S_IFIFO));
    }
    EXPECT_EQ(entriesOf(dir.path()), entries) << "no file is added or left behind";
}

INSTANTIATE_TEST_SUITE_P(Entries, SpecialFile, ::testing::ValuesIn(kEntries),
                         [](const auto& entry) { return std::string(entry.param.name); });

} // namespace
} // namespace dedidore
