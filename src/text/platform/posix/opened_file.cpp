// A regular file opened for reading parts of it, through POSIX calls.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/encoding.h"
#include "text/platform/platform.h"

namespace dedidore::platform {

namespace {

FileStamp stampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

class PosixOpenedFile final : public OpenedFile {
public:
    PosixOpenedFile(int fd, FileStamp stamp) : fd_(fd), stamp_(stamp) {}
    ~PosixOpenedFile() override { ::close(fd_); }
    PosixOpenedFile(const PosixOpenedFile&) = delete;
    PosixOpenedFile& operator=(const PosixOpenedFile&) = delete;

    FileStamp stamp() const override { return stamp_; }

    std::optional<std::size_t> readAt(std::uint64_t offset, char* out,
                                      std::size_t length) override {
        // No more than the file held when opened: a read that finds the end
        // costs a call of its own, and most reads here reach the end.
        const std::uint64_t left = offset < stamp_.size ? stamp_.size - offset : 0;
        const std::size_t wanted = left < length ? static_cast<std::size_t>(left) : length;
        std::size_t used = 0;
        while (used < wanted) {
            const ssize_t got =
                ::pread(fd_, out + used, wanted - used, static_cast<off_t>(offset + used));
            if (got == 0) {
                break;
            }
            if (got > 0) {
                used += static_cast<std::size_t>(got);
            } else if (errno == EAGAIN && !blocking_) {
                // A file system that passes the open's flag on to reads (FUSE
                // does) is read waiting as usual.
                const int flags = ::fcntl(fd_, F_GETFL);
                if (flags == -1 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == -1) {
                    return std::nullopt;
                }
                blocking_ = true;
            } else if (errno != EINTR) {
                return std::nullopt;
            }
        }
        return used;
    }

private:
    int fd_;
    FileStamp stamp_;
    bool blocking_ = false;
};

} // namespace

namespace {

// Opens name relative to folder (a folder's descriptor, or AT_FDCWD).
std::unique_ptr<OpenedFile> openAt(int folder, const std::string& name) {
    // Opened without waiting, so a named pipe does not wait for a writer and
    // no terminal becomes the program's; then only a regular file is kept.
    // (readFile asks before opening; a reader of many small files cannot
    // afford the second look-up of every name.)
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixOpenedFile>(fd, stampOf(info));
}

class PosixOpenedFolder final : public OpenedFolder {
public:
    explicit PosixOpenedFolder(int fd) : fd_(fd) {}
    ~PosixOpenedFolder() override { ::close(fd_); }
    PosixOpenedFolder(const PosixOpenedFolder&) = delete;
    PosixOpenedFolder& operator=(const PosixOpenedFolder&) = delete;

    std::unique_ptr<OpenedFile> openFile(std::string_view name) override {
        const auto native = bareName(name);
        return native ? openAt(fd_, *native) : nullptr;
    }

    std::optional<FileStamp> fileStamp(std::string_view name) override {
        const auto native = bareName(name);
        struct stat info {};
        if (!native || ::fstatat(fd_, native->c_str(), &info, 0) != 0 || S_ISDIR(info.st_mode)) {
            return std::nullopt;
        }
        return stampOf(info);
    }

private:
    // A name of this folder: one that holds a separator would reach elsewhere.
    static std::optional<std::string> bareName(std::string_view name) {
        auto native = fileSystemName(name);
        if (!native || native->empty() || native->find('/') != std::string::npos) {
            return std::nullopt;
        }
        return native;
    }

    int fd_;
};

} // namespace

std::unique_ptr<OpenedFile> openRegularFile(std::string_view path) {
    const auto native = fileSystemName(path);
    return native ? openAt(AT_FDCWD, *native) : nullptr;
}

std::unique_ptr<OpenedFolder> openFolderForReading(std::string_view path) {
    const auto native = fileSystemName(path);
    if (!native) {
        return nullptr;
    }
    const int fd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? nullptr : std::make_unique<PosixOpenedFolder>(fd);
}

} // namespace dedidore::platform
