// Writes that the system turns down: a read-only database, a read-only
// program folder, a full disk. Every store operation fails and leaves every
// file as it was, with no temporary file behind.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/library_edits.h"
#include "store/settings_file.h"
#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::nativePath;
using test::putFile;
using test::TempFolder;

// Runs five library edits and one settings write under one of three faults, and checks that each
// reports failure and leaves the folder as it was. The read-only faults are set with chmod before
// a fork. The full disk is a 4096-byte file size limit set only in the child, so the parent can
// still read and compare the files afterwards. The child returns the successes as bits of its exit
// status. The parent then checks that status is 0, compares both files' bytes and the folder's
// names, and, outside the full disk, checks that a new database can be made only beside a
// read-only file.
enum class Fault { ReadOnlyFile, ReadOnlyFolder, FullDisk };

struct FaultCase {
    const char* name;
    Fault fault;
};

// Lets gtest print a case by its name instead of the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

// Names only, in a set, so the order directory_iterator gives does not matter, while a leftover
// temporary file shows up as an extra name.
std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nativePath(folder))) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class WriteFailure : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriteFailure, EveryStoreWriteFailsAndChangesNothing) {
    TempFolder dir;
    const std::string name = gbk(u8"库.ini");
    // db is used only for path(), the location of the database named name in dir.
    const TagDatabase db(dir.path(), name);
    // Larger than the file size limit that stands in for the full disk.
    const std::string original = gbk(u8"[其他]\r\n所有分类=猫；\r\n[tag集]\r\n猫=a，甲；b，乙；\r\n"
                                     u8"[备注]\r\na，甲=旧备注\r\nfill=") +
                                 std::string(8000, 'f') + "\r\n";
    putFile(db.path(), original);
    // 5000 bytes, also above the 4096-byte limit, and made read-only together with the database in
    // the ReadOnlyFile case.
    putFile(dir.file(gbk(u8"存档.ini")), std::string(5000, ';'));
    // Taken before any fault is applied, so the check at the end sees any entry added by a write.
    const std::set<std::string> entries = entriesOf(dir.path());

    const Fault fault = GetParam().fault;
    // FullDisk needs nothing here; its limit is set in the child alone.
    if (fault == Fault::ReadOnlyFile) {
        ASSERT_EQ(::chmod(nativePath(db.path()).c_str(), 0444), 0);
        ASSERT_EQ(::chmod(nativePath(dir.file(gbk(u8"存档.ini"))).c_str(), 0444), 0);
    } else if (fault == Fault::ReadOnlyFolder) {
        ASSERT_EQ(::chmod(nativePath(dir.path()).c_str(), 0555), 0);
    }

    // In a child, whose file size limit cannot reach the test's own files.
    const pid_t child = ::fork();
    // A failed fork stops the test before any child code runs.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGXFSZ is ignored, so a write past the limit fails with an error instead of killing the
        // child, and the child can still report through its exit status.
        if (fault == Fault::FullDisk) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        LibraryEditor editor(dir.path());
        // Each entry is true when that operation reported success; all six are expected false.
        const bool written[] = {
            editor.writeRemark(name, gbk(u8"a，甲"), gbk(u8"新备注")) == EditOutcome::Done,
            editor.appendTags(name, gbk(u8"猫"), gbk(u8"c，丙")) == EditOutcome::Done,
            editor.removeTag(name, gbk(u8"猫"), gbk(u8"a，甲")) == EditOutcome::Done,
            editor.appendCategories(name, gbk(u8"狗")) == EditOutcome::Done,
            editor.renameCategory(name, gbk(u8"猫"), gbk(u8"猫咪")) == EditOutcome::Done,
            SettingsFile(dir.path()).writeSecondFolder("/pictures"),
        };
        // Bit i stands for entry i. For example, appendTags (index 1) alone succeeding gives 2,
        // and removeTag with the settings write gives 4 | 32 = 36. Six bits fit in the exit
        // status.
        int mask = 0;
        for (std::size_t i = 0; i < std::size(written); ++i) {
            mask |= written[i] ? 1 << i : 0;
        }
        ::_exit(mask);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal fails here, so no status is read from it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a write that succeeded, as a bit mask";

    // The parent has no file size limit, so these reads see the whole file.
    EXPECT_EQ(fileBytes(db.path()), original);
    EXPECT_EQ(fileBytes(dir.file(gbk(u8"存档.ini"))), std::string(5000, ';'));
    EXPECT_EQ(entriesOf(dir.path()), entries) << "no file is added or left behind";
    // The full disk limit exists only in the child, so a create made here would not be under the
    // fault.
    if (fault != Fault::FullDisk) {
        // A new database cannot be made in a read-only folder; beside a
        // read-only database it can.
        EXPECT_EQ(LibraryEditor(dir.path()).createDatabase(gbk(u8"新")) == EditOutcome::Done,
                  fault == Fault::ReadOnlyFile);
    }
}

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Faults, WriteFailure,
                         ::testing::Values(FaultCase{"ReadOnlyFile", Fault::ReadOnlyFile},
                                           FaultCase{"ReadOnlyFolder", Fault::ReadOnlyFolder},
                                           FaultCase{"FullDisk", Fault::FullDisk}),
                         [](const auto& entry) { return std::string(entry.param.name); });

} // namespace
} // namespace dedidore
