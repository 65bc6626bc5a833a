/*
 * Forwards whole-file reads and writes, folder changes, moves, links, deletions, stamps and opened
 * files to the platform layer. Each call that takes a path answers an empty one itself, with
 * false, empty bytes, nullopt or nullptr, and only a non-empty path reaches the platform. readFile
 * and both readFileForRewrite forms share readBytes, whose absent flag tells a missing file from
 * one that cannot be read.
 */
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

// False when the file cannot be read; absent tells whether it does not exist.
bool readBytes(std::string_view path, Bytes& bytes, bool& absent) {
    // Cleared first, so an empty path counts as unreadable rather than missing, and
    // readFileForRewrite then returns false for it.
    absent = false;
    if (path.empty()) {
        bytes.clear();
        return false;
    }
    return platform::readWholeFile(path, bytes, absent);
}

} // namespace

Bytes readFile(std::string_view path) {
    Bytes bytes;
    bool absent = false;
    // The result is dropped: a missing file and an unreadable one both give empty bytes here.
    readBytes(path, bytes, absent);
    return bytes;
}

std::optional<Bytes> readFileForRewrite(std::string_view path) {
    Bytes bytes;
    // nullopt only when the overload below fails, that is, when the file exists but cannot be
    // read.
    if (!readFileForRewrite(path, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

bool readFileForRewrite(std::string_view path, Bytes& bytes) {
    bool absent = false;
    // True either when the read succeeds or when the platform reports the file absent; false only
    // for an existing file that cannot be read.
    return readBytes(path, bytes, absent) || absent;
}

bool writeFile(std::string_view path, std::string_view bytes) {
    // A single part.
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

bool removeEmptyFolder(std::string_view path) {
    return !path.empty() && platform::deleteEmptyFolder(path);
}

std::optional<FileStamp> fileStamp(std::string_view path) {
    if (path.empty()) {
        return std::nullopt;
    }
    return platform::readFileStamp(path);
}

std::unique_ptr<OpenedFile> openFile(std::string_view path) {
    if (path.empty()) {
        return nullptr;
    }
    return platform::openRegularFile(path);
}

std::unique_ptr<OpenedFolder> openFolder(std::string_view path) {
    if (path.empty()) {
        return nullptr;
    }
    return platform::openFolderForReading(path);
}

} // namespace dedidore
