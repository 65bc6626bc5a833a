#include "text/files.h"

#include "text/platform/platform.h"

namespace dedidore {

Text runDirectory() {
    return platform::executableFolder();
}

bool setCurrentDirectory(std::string_view path) {
    return platform::changeCurrentFolder(path);
}

namespace {

// nullopt when the file cannot be read; absent tells whether it does not exist.
std::optional<Bytes> readBytes(std::string_view path, bool& absent) {
    absent = false;
    if (path.empty()) {
        return std::nullopt;
    }
    return platform::readWholeFile(path, absent);
}

} // namespace

Bytes readFile(std::string_view path) {
    bool absent = false;
    return readBytes(path, absent).value_or(Bytes());
}

std::optional<Bytes> readFileForRewrite(std::string_view path) {
    bool absent = false;
    auto bytes = readBytes(path, absent);
    if (!bytes && absent) {
        return Bytes();
    }
    return bytes;
}

bool writeFile(std::string_view path, std::string_view bytes) {
    return writeFileParts(path, {bytes});
}

bool writeFileParts(std::string_view path, std::initializer_list<std::string_view> parts) {
    if (path.empty()) {
        return false;
    }
    return platform::replaceFile(path, parts);
}

bool createDirectory(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    return platform::makeFolder(path);
}

bool isFile(std::string_view path) {
    return !path.empty() && platform::entryKind(path) == platform::EntryKind::File;
}

bool isFolder(std::string_view path) {
    return !path.empty() && platform::entryKind(path) == platform::EntryKind::Folder;
}

bool moveFile(std::string_view from, std::string_view to) {
    return !from.empty() && !to.empty() && platform::moveFile(from, to);
}

bool linkFile(std::string_view existing, std::string_view newPath) {
    return !existing.empty() && !newPath.empty() && platform::linkFile(existing, newPath);
}

bool removeFile(std::string_view path) {
    return !path.empty() && platform::deleteFile(path);
}

std::optional<FileStamp> fileStamp(std::string_view path) {
    if (path.empty()) {
        return std::nullopt;
    }
    return platform::readFileStamp(path);
}

} // namespace dedidore
