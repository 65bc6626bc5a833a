#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dedidore::test {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder as a GBK text, without a trailing separator.
    const std::string& path() const { return path_; }
    // path() + the platform's separator + name, name given in GBK.
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

// Plain helpers on GBK paths for arranging fixtures.
void putFile(const std::string& gbkPath, std::string_view bytes);
std::string fileBytes(const std::string& gbkPath);
bool pathExists(const std::string& gbkPath);
void makeFolder(const std::string& gbkPath);
// The path as the file system names it, in UTF-8.
std::string nativePath(const std::string& gbkPath);
// The same as a path for std::filesystem and the file streams.
std::filesystem::path fileSystemPath(const std::string& gbkPath);

} // namespace dedidore::test
