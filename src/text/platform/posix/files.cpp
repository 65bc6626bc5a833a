// Files and folders through POSIX calls; native names are UTF-8.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/encoding.h"
#include "text/platform/platform.h"

namespace dedidore::platform {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// "Read-only" as a user means it: a file or folder without any write
// permission is not written, even by a process that could override that.
bool writePermitted(const std::string& nativePath, const struct stat& info) {
    if (::access(nativePath.c_str(), W_OK) != 0) {
        return false;
    }
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

mode_t defaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666) & ~mask;
}

std::string parentFolder(const std::string& nativePath) {
    const auto slash = nativePath.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return nativePath.substr(0, slash);
}

} // namespace

Text executableFolder() {
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) {
        return {};
    }
    std::string exe(buffer, static_cast<std::size_t>(length));
    const auto slash = exe.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : exe.substr(0, slash);
    return utf8ToGbkExact(folder).value_or(utf8ToGbk(folder));
}

bool changeCurrentFolder(std::string_view path) {
    const auto native = fileSystemName(path);
    return native && ::chdir(native->empty() ? "/" : native->c_str()) == 0;
}

bool readWholeFile(std::string_view path, Bytes& bytes, bool& absent) {
    bytes.clear();
    const auto native = fileSystemName(path);
    if (!native) {
        return false;
    }
    // Only a regular file is opened: opening a named pipe waits for a writer,
    // and opening a device may do something (rewind a tape, take a terminal).
    struct stat info {};
    if (::stat(native->c_str(), &info) != 0) {
        absent = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        return false;
    }
    // Without waiting still, as the entry may have been replaced since stat.
    FileDescriptor fd(::open(native->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        absent = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // The flag was for the open only: reads wait as usual, also on a file
    // system that passes the flag on (FUSE does).
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t used = 0;
    for (;;) {
        // The file may have grown since fstat: probe with a small buffer
        // first, so a file of the expected size is never copied to grow it.
        char probe[4096];
        const bool full = used == bytes.size();
        char* target = full ? probe : bytes.data() + used;
        const std::size_t room = full ? sizeof probe : bytes.size() - used;
        const ssize_t got = ::read(fd.get(), target, room);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            bytes.clear();
            return false;
        }
        if (got == 0) {
            break;
        }
        if (full) {
            bytes.append(probe, static_cast<std::size_t>(got));
        }
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    return true;
}

bool replaceFile(std::string_view path, std::initializer_list<std::string_view> parts) {
    const auto native = fileSystemName(path);
    if (!native) {
        return false;
    }
    // Write through a symbolic link to the file it names, so the link stays.
    std::string target = *native;
    if (char* resolved = ::realpath(native->c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }

    mode_t mode = defaultFileMode();
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode) || !writePermitted(target, existing)) {
            return false;
        }
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    const std::string folder = parentFolder(target);
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode) ||
        !writePermitted(folder, folderInfo)) {
        return false;
    }

    // A hidden name ending in ".tmp": one left behind by a killed process is
    // never listed as a database or a picture, and is plainly not one.
    const std::string folderPart = target.substr(0, target.find_last_of('/') + 1);
    const std::string namePart = target.substr(folderPart.size());
    std::string temporary = folderPart + "." + namePart + ".XXXXXX.tmp";
    FileDescriptor fd(::mkstemps(temporary.data(), 4));
    if (fd.get() < 0) {
        return false;
    }
    bool written = true;
    for (const std::string_view part : parts) {
        written = written && writeAll(fd.get(), part);
    }
    written = written && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0 &&
              ::close(fd.release()) == 0;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool makeFolder(std::string_view path) {
    const auto native = fileSystemName(path);
    if (!native) {
        return false;
    }
    return ::mkdir(native->c_str(), 0777) == 0;
}

EntryKind entryKind(std::string_view path) {
    const auto native = fileSystemName(path);
    struct stat info {};
    if (!native || ::stat(native->c_str(), &info) != 0) {
        return EntryKind::Missing;
    }
    return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::File;
}

} // namespace dedidore::platform
