// What takes a second process on Windows: a file another program holds
// open while the program replaces it, and the program started from the root
// of a drive. The other process is tests/support/windows_helper.cpp.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <windows.h>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {
namespace {

namespace fs = std::filesystem;

using test::fileBytes;
using test::fileSystemPath;
using test::gbk;
using test::makeFolder;
using test::putFile;
using test::TempFolder;

std::wstring wideOf(const std::string& gbkPath) {
    return fileSystemPath(gbkPath).wstring();
}

void putContent(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write fixture");
    }
}

std::size_t entryCount(const std::string& folder) {
    std::size_t count = 0;
    for (auto it = fs::directory_iterator(fileSystemPath(folder)); it != fs::directory_iterator();
         ++it) {
        ++count;
    }
    return count;
}

std::wstring ownFolder() {
    std::wstring exe(32768, L'\0');
    exe.resize(::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
    return exe.substr(0, exe.find_last_of(L"\\/"));
}

// tests/support/windows_helper.cpp, built beside this executable.
std::wstring helperProgram() {
    return ownFolder() + L"\\windows_helper.exe";
}

std::wstring quoted(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

// A child process, ended when the object goes if it is still running.
class Child {
public:
    // The child inherits the handles marked inheritable; it starts in
    // currentFolder, or in this process's current folder when that is empty.
    Child(const std::wstring& program, const std::wstring& arguments,
          const std::wstring& currentFolder = {}) {
        std::wstring commandLine = quoted(program) + L" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ =
            ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, currentFolder.empty() ? nullptr : currentFolder.c_str(),
                             &startup, &info_) != FALSE;
    }
    ~Child() {
        if (started_) {
            if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
                ::TerminateProcess(info_.hProcess, 1);
                ::WaitForSingleObject(info_.hProcess, INFINITE);
            }
            ::CloseHandle(info_.hThread);
            ::CloseHandle(info_.hProcess);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return started_; }
    HANDLE process() const { return info_.hProcess; }

    // The exit code, or STILL_ACTIVE when it has not ended within the time.
    DWORD exitCode(DWORD milliseconds) const {
        DWORD code = STILL_ACTIVE;
        if (::WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0) {
            ::GetExitCodeProcess(info_.hProcess, &code);
        }
        return code;
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION info_{};
};

// Another program that keeps the file open until the object goes.
class Holder {
public:
    Holder(const std::string& gbkPath, const std::wstring& mode) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        ready_ = ::CreateEventW(&inherited, TRUE, FALSE, nullptr);
        const auto handle = reinterpret_cast<std::uintptr_t>(ready_);
        child_ =
            std::make_unique<Child>(helperProgram(), L"hold " + quoted(wideOf(gbkPath)) + L" " +
                                                         mode + L" " + std::to_wstring(handle));
        if (child_->started()) {
            const HANDLE either[] = {ready_, child_->process()};
            holding_ = ::WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
        }
    }
    ~Holder() {
        child_.reset();
        ::CloseHandle(ready_);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool holding() const { return holding_; }

private:
    HANDLE ready_ = nullptr;
    std::unique_ptr<Child> child_;
    bool holding_ = false;
};

TEST(WindowsRunDirectory, IsTheFolderOfTheExecutableWithoutTrailingBackslash) {
    const Text folder = runDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    EXPECT_EQ(wideOf(folder), ownFolder());
}

// A drive whose root a test may write to: a free letter mapped onto a folder
// the way subst maps one, which needs no administrator. Wine accepts such a
// mapping but its file system does not follow it; there the system drive's
// root stands in, which Wine lets every user write.
class DriveRoot {
public:
    explicit DriveRoot(const std::string& gbkFolder) {
        putFile(gbkFolder + kPathSeparator + "marker", "");
        const std::wstring target = wideOf(gbkFolder);
        for (wchar_t letter = L'Y'; letter >= L'D' && root_.empty(); --letter) {
            const std::wstring drive{letter, L':'};
            if (::GetDriveTypeW((drive + L"\\").c_str()) != DRIVE_NO_ROOT_DIR ||
                !::DefineDosDeviceW(0, drive.c_str(), target.c_str())) {
                continue;
            }
            if (::GetFileAttributesW((drive + L"\\marker").c_str()) != INVALID_FILE_ATTRIBUTES) {
                root_ = drive;
                mapped_ = true;
                makeFolder(gbkFolder + kPathSeparator + "sub");
                subfolder_ = drive + L"\\sub";
            } else {
                ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
                break;
            }
        }
        if (root_.empty()) {
            wchar_t windows[MAX_PATH] = {};
            if (::GetSystemWindowsDirectoryW(windows, MAX_PATH) >= 2 && windows[1] == L':') {
                const std::wstring drive(windows, 2);
                const std::wstring probe = drive + L"\\dedidore-probe-" +
                                           std::to_wstring(::GetCurrentProcessId()) + L".tmp";
                const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr,
                                                  CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
                if (file != INVALID_HANDLE_VALUE) {
                    ::CloseHandle(file);
                    root_ = drive;
                    subfolder_ = windows;
                }
            }
        }
    }
    ~DriveRoot() {
        if (mapped_) {
            ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, root_.c_str(), nullptr);
        }
    }
    DriveRoot(const DriveRoot&) = delete;
    DriveRoot& operator=(const DriveRoot&) = delete;

    // "X:", or empty when no root can be written.
    const std::wstring& root() const { return root_; }
    // A folder on that drive below its root.
    const std::wstring& subfolder() const { return subfolder_; }

private:
    std::wstring root_;
    std::wstring subfolder_;
    bool mapped_ = false;
};

// Removes the files it is given when it goes.
struct RemovedAtEnd {
    std::vector<std::wstring> files;
    ~RemovedAtEnd() {
        for (const std::wstring& file : files) {
            ::DeleteFileW(file.c_str());
        }
    }
};

TEST(WindowsRunDirectory, AtTheRootOfADriveIsTheDriveAlone) {
    TempFolder dir;
    const DriveRoot drive(dir.path());
    if (drive.root().empty()) {
        GTEST_SKIP() << "no drive root this test may write to";
    }
    const std::wstring stem = L"dedidore-probe-" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring program = drive.root() + L"\\" + stem + L".exe";
    const std::wstring database = drive.root() + L"\\" + stem + L".ini";
    const RemovedAtEnd cleanup{{program, database}};
    ASSERT_TRUE(::CopyFileW(helperProgram().c_str(), program.c_str(), FALSE));
    putContent(database, gbk(u8"[其他]\r\n所有分类=根；\r\n"));

    const std::string report = dir.file("report.txt");
    // Started in a folder below the root: "X:" alone would name that folder.
    const Child child(program, L"run-directory " + quoted(wideOf(report)) + L" " + stem + L".ini",
                      drive.subfolder());
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.exitCode(60000), 0u);

    std::istringstream lines(fileBytes(report));
    std::string folder, changed, current, categories;
    std::getline(lines, folder);
    std::getline(lines, changed);
    std::getline(lines, current);
    std::getline(lines, categories);
    const std::string driveName(drive.root().begin(), drive.root().end()); // ASCII
    EXPECT_EQ(folder, driveName) << "the drive alone, without a backslash";
    EXPECT_EQ(changed, "1");
    EXPECT_EQ(current, driveName + "\\") << "the root, not the drive's current folder";
    EXPECT_EQ(categories, gbk(u8"根")) << "databases are found as runDirectory + \\ + name";
}

TEST(WindowsSharing, AReplaceOfAFileAnotherProgramHoldsOpenFailsAndKeepsIt) {
    // read: a reader that lets others read and write, but not delete or
    // rename over the file; write: a writer that lets others only read.
    for (const std::wstring mode : {L"read", L"write"}) {
        SCOPED_TRACE(std::string(mode.begin(), mode.end()));
        TempFolder dir;
        const std::string file = dir.file(gbk(u8"动物.ini"));
        const std::string original = gbk(u8"[其他]\r\n所有分类=猫；\r\n");
        putFile(file, original);
        {
            const Holder holder(file, mode);
            ASSERT_TRUE(holder.holding());
            EXPECT_FALSE(writeFile(file, "new"));
            EXPECT_FALSE(writeProfile(file, gbk(u8"其他"), gbk(u8"所有分类"), gbk(u8"狗；")));
            EXPECT_EQ(fileBytes(file), original);
            EXPECT_EQ(entryCount(dir.path()), 1u) << "no temporary file stays";
        }
        // Once the other program lets go, the same write goes through.
        EXPECT_TRUE(writeProfile(file, gbk(u8"其他"), gbk(u8"所有分类"), gbk(u8"狗；")));
        EXPECT_EQ(fileBytes(file), gbk(u8"[其他]\r\n所有分类=狗；\r\n"));
    }
}

} // namespace
} // namespace dedidore
