// Moving, linking and deleting files through the wide-character Windows API.
#include <windows.h>

#include "text/platform/platform.h"
#include "text/platform/windows/wide_text.h"

namespace dedidore::platform {

// Fails before MoveFileExW is called when either path does not convert or the source is missing or
// a folder; MOVEFILE_WRITE_THROUGH makes the call return only once the move is on disk.
bool moveFile(std::string_view from, std::string_view to) {
    const auto source = widePath(from);
    const auto target = widePath(to);
    if (!source || !target) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(source->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target.
    return ::MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

// CreateHardLinkW takes the new name first and the existing file second, the reverse of this
// function's parameters.
bool linkFile(std::string_view existing, std::string_view link) {
    const auto source = widePath(existing);
    const auto target = widePath(link);
    return source && target &&
           ::CreateHardLinkW(target->c_str(), source->c_str(), nullptr) != FALSE;
}

bool deleteFile(std::string_view path) {
    const auto wide = widePath(path);
    return wide && ::DeleteFileW(wide->c_str()) != FALSE;
}

// RemoveDirectoryW refuses a folder that still holds entries.
bool deleteEmptyFolder(std::string_view path) {
    const auto wide = widePath(path);
    return wide && ::RemoveDirectoryW(wide->c_str()) != FALSE;
}

} // namespace dedidore::platform
