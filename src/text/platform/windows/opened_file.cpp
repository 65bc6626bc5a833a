// A regular file opened for reading parts of it, through the wide-character
// Windows API.
#include <windows.h>

#include "text/platform/platform.h"
#include "text/platform/windows/wide_text.h"
#include "text/text.h"

namespace dedidore::platform {

namespace {

class WindowsOpenedFile final : public OpenedFile {
public:
    WindowsOpenedFile(HANDLE handle, FileStamp stamp) : handle_(handle), stamp_(stamp) {}
    ~WindowsOpenedFile() override { ::CloseHandle(handle_); }
    WindowsOpenedFile(const WindowsOpenedFile&) = delete;
    WindowsOpenedFile& operator=(const WindowsOpenedFile&) = delete;

    FileStamp stamp() const override { return stamp_; }

    std::optional<std::size_t> readAt(std::uint64_t offset, char* out,
                                      std::size_t length) override {
        constexpr std::size_t kChunk = 1u << 20;
        // No more than the file held when opened: a read that finds the end
        // costs a call of its own, and most reads here reach the end.
        const std::uint64_t left = offset < stamp_.size ? stamp_.size - offset : 0;
        const std::size_t wanted = left < length ? static_cast<std::size_t>(left) : length;
        std::size_t used = 0;
        while (used < wanted) {
            const std::uint64_t at = offset + used;
            OVERLAPPED position{};
            position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFU);
            position.OffsetHigh = static_cast<DWORD>(at >> 32);
            const auto chunk = static_cast<DWORD>(wanted - used < kChunk ? wanted - used : kChunk);
            DWORD got = 0;
            if (::ReadFile(handle_, out + used, chunk, &got, &position) == FALSE) {
                if (::GetLastError() == ERROR_HANDLE_EOF) {
                    break;
                }
                return std::nullopt;
            }
            if (got == 0) {
                break;
            }
            used += got;
        }
        return used;
    }

private:
    HANDLE handle_;
    FileStamp stamp_;
};

} // namespace

std::unique_ptr<OpenedFile> openRegularFile(std::string_view path) {
    const auto wide = widePath(path);
    if (!wide) {
        return nullptr;
    }
    // Shared every way, so a picture another program is writing or moving is
    // read as it stands, never held up. A folder does not open this way.
    const HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(handle) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(handle, &information) == FALSE ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    // In the units fileStamp gives: bytes, and 100-nanosecond steps since 1601.
    FileStamp stamp;
    stamp.size =
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    stamp.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
        information.ftLastWriteTime.dwLowDateTime);
    return std::make_unique<WindowsOpenedFile>(handle, stamp);
}

namespace {

// By joined paths: Windows has no call that opens a name relative to an open
// folder short of the native API, and its path look-up is not the cost here.
class WindowsOpenedFolder final : public OpenedFolder {
public:
    explicit WindowsOpenedFolder(std::string_view path) : path_(path) {}

    std::unique_ptr<OpenedFile> openFile(std::string_view name) override {
        return isBareName(name) ? openRegularFile(pathOf(name)) : nullptr;
    }

    std::optional<FileStamp> fileStamp(std::string_view name) override {
        return isBareName(name) ? readFileStamp(pathOf(name)) : std::nullopt;
    }

private:
    // One that holds a separator would reach elsewhere. Character by
    // character: the second byte of a GBK character may be "\".
    static bool isBareName(std::string_view name) {
        if (name.empty()) {
            return false;
        }
        for (std::size_t i = 0; i < name.size(); i += characterLength(name, i)) {
            if (name[i] == '\\' || name[i] == '/' || name[i] == ':') {
                return false;
            }
        }
        return true;
    }

    std::string pathOf(std::string_view name) const {
        std::string path = path_;
        path += '\\';
        path += name;
        return path;
    }

    std::string path_;
};

} // namespace

std::unique_ptr<OpenedFolder> openFolderForReading(std::string_view path) {
    const auto wide = widePath(path);
    if (!wide) {
        return nullptr;
    }
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return nullptr;
    }
    return std::make_unique<WindowsOpenedFolder>(path);
}

} // namespace dedidore::platform
