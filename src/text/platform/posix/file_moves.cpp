// Moving, linking and deleting files through POSIX calls.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/encoding.h"
#include "text/platform/platform.h"

namespace dedidore::platform {

bool moveFile(std::string_view from, std::string_view to) {
    const auto source = fileSystemName(from);
    const auto target = fileSystemName(to);
    struct stat info {};
    if (!source || !target || ::lstat(source->c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return false;
    }
    // rename replaces an existing target; a move must never destroy a file.
    // A target that appears between the check and the rename is a race with
    // another program that this single-user tool accepts.
    if (::lstat(target->c_str(), &info) == 0 || errno != ENOENT) {
        return false;
    }
    return std::rename(source->c_str(), target->c_str()) == 0;
}

bool linkFile(std::string_view existing, std::string_view link) {
    const auto source = fileSystemName(existing);
    const auto target = fileSystemName(link);
    // AT_SYMLINK_FOLLOW: a database reached through a symbolic link is
    // written at the file the link names, so that file is what gets a name.
    return source && target &&
           ::linkat(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool deleteFile(std::string_view path) {
    const auto native = fileSystemName(path);
    struct stat info {};
    return native && ::lstat(native->c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
           ::unlink(native->c_str()) == 0;
}

bool deleteEmptyFolder(std::string_view path) {
    const auto native = fileSystemName(path);
    return native && ::rmdir(native->c_str()) == 0;
}

} // namespace dedidore::platform
