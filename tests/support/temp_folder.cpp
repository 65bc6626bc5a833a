#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#ifdef _WIN32
#include <windows.h>
#endif

#include "text/encoding.h"
#include "text/files.h"

namespace dedidore::test {

namespace fs = std::filesystem;

std::string nativePath(const std::string& gbkPath) {
    auto native = fileSystemName(gbkPath);
    if (!native) {
        throw std::invalid_argument("path not convertible");
    }
    return *native;
}

fs::path fileSystemPath(const std::string& gbkPath) {
    // From UTF-8 explicitly: on Windows a narrow string would be read in the
    // ANSI code page, which cannot hold every name.
    const std::string utf8 = nativePath(gbkPath);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

TempFolder::TempFolder() {
    // Made with create_directory, which fails on an existing folder, so two
    // suites running side by side never share one (mkdtemp is POSIX only).
    std::random_device seed;
    std::mt19937_64 pick(seed());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("dedidore-test-" + std::to_string(pick() % 1000000000));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            const std::u8string utf8 = candidate.u8string();
            path_ = *utf8ToGbkExact(std::string(utf8.begin(), utf8.end()));
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

#ifdef _WIN32
namespace {

// Deletes the folder with all it holds through the \\?\ form, which reaches
// past MAX_PATH where std::filesystem does not; read-only entries too.
void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            const DWORD kind = data.dwFileAttributes;
            if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (kind & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                removeTree(path);
            } else if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                ::RemoveDirectoryW(path.c_str());
            } else {
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(folder.c_str());
}

} // namespace
#endif

TempFolder::~TempFolder() {
    const fs::path root = fileSystemPath(path_);
#ifdef _WIN32
    removeTree(L"\\\\?\\" + root.wstring());
#else
    std::error_code error;
    // Give back write permission that tests took away, so everything can go.
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(root, error);
#endif
}

std::string TempFolder::file(std::string_view name) const {
    return path_ + kPathSeparator + std::string(name);
}

void putFile(const std::string& gbkPath, std::string_view bytes) {
    std::ofstream out(fileSystemPath(gbkPath), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write fixture " + gbkPath);
    }
}

std::string fileBytes(const std::string& gbkPath) {
    std::ifstream in(fileSystemPath(gbkPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool pathExists(const std::string& gbkPath) {
    std::error_code error;
    return fs::exists(fs::symlink_status(fileSystemPath(gbkPath), error));
}

void makeFolder(const std::string& gbkPath) {
    fs::create_directories(fileSystemPath(gbkPath));
}

} // namespace dedidore::test
