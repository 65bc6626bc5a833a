// A file's stamp through the wide-character Windows API.
#include <windows.h>

#include "text/platform/platform.h"
#include "text/platform/windows/wide_text.h"

namespace dedidore::platform {

std::optional<FileStamp> readFileStamp(std::string_view path) {
    // The attributes of the one name, without opening it: a file another
    // program holds open for writing still has a stamp.
    const auto wide = widePath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!wide || ::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data) == FALSE ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // 100-nanosecond units since 1601.
    stamp.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

} // namespace dedidore::platform
