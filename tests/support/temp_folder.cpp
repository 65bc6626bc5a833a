#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "text/encoding.h"

namespace dedidore::test {

namespace fs = std::filesystem;

std::string nativePath(const std::string& gbkPath) {
    auto native = fileSystemName(gbkPath);
    if (!native) {
        throw std::invalid_argument("path not convertible");
    }
    return *native;
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "dedidore-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = *utf8ToGbkExact(pattern);
}

TempFolder::~TempFolder() {
    std::error_code error;
    const fs::path root(nativePath(path_));
    // Give back write permission that tests took away, so everything can go.
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(root, error);
}

std::string TempFolder::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void putFile(const std::string& gbkPath, std::string_view bytes) {
    std::ofstream out(nativePath(gbkPath), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write fixture " + gbkPath);
    }
}

std::string fileBytes(const std::string& gbkPath) {
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool pathExists(const std::string& gbkPath) {
    std::error_code error;
    return fs::exists(fs::symlink_status(nativePath(gbkPath), error));
}

void makeFolder(const std::string& gbkPath) {
    fs::create_directories(nativePath(gbkPath));
}

} // namespace dedidore::test
