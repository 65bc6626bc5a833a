// A file's stamp through stat.
#include <sys/stat.h>

#include "text/encoding.h"
#include "text/platform/platform.h"

namespace dedidore::platform {

std::optional<FileStamp> readFileStamp(std::string_view path) {
    const auto native = fileSystemName(path);
    struct stat info {};
    if (!native || ::stat(native->c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    // Nanoseconds: a file rewritten twice within one second keeps its size
    // more often than not, and must still read as changed.
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

} // namespace dedidore::platform
