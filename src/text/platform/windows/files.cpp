// Files and folders through the wide-character Windows API.
#include <atomic>
#include <string>
#include <windows.h>

#include "text/encoding.h"
#include "text/platform/platform.h"
#include "text/platform/windows/wide_text.h"

namespace dedidore::platform {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle) {
        close();
        handle_ = handle;
    }
    bool close() {
        if (!valid()) {
            return true;
        }
        const bool closed = ::CloseHandle(handle_) != FALSE;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

bool writeAll(HANDLE file, std::string_view bytes) {
    constexpr std::size_t kChunk = 1u << 20;
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(bytes.size() < kChunk ? bytes.size() : kChunk);
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// A name next to target that no other writer uses at the same time.
std::wstring temporaryNameFor(const std::wstring& target, unsigned attempt) {
    // Atomic: the tag index reads on a worker thread while the window writes.
    static std::atomic<unsigned> counter = 0;
    return target + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter) + L"-" + std::to_wstring(attempt) + L".tmp";
}

} // namespace

Text executableFolder() {
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (length == 0) {
            return {};
        }
        if (length < exe.size()) {
            exe.resize(length);
            break;
        }
        if (exe.size() >= 32768) {
            return {};
        }
        exe.resize(exe.size() * 2);
    }
    // For an executable at the root of a drive this leaves "C:", without the
    // backslash, so that every path can be built as folder + "\" + name.
    const auto separator = exe.find_last_of(L"\\/");
    const std::string folder = utf8ForDisplay(separator == std::wstring::npos
                                                  ? std::wstring_view()
                                                  : std::wstring_view(exe).substr(0, separator));
    return utf8ToGbkExact(folder).value_or(utf8ToGbk(folder));
}

bool changeCurrentFolder(std::string_view path) {
    // The plain name: the current folder is held under MAX_PATH in any form.
    auto wide = wideName(path);
    if (!wide || wide->empty()) {
        return false;
    }
    // "C:" alone would mean the current folder of drive C, not its root.
    if (wide->back() == L':') {
        wide->push_back(L'\\');
    }
    return ::SetCurrentDirectoryW(wide->c_str()) != FALSE;
}

bool readWholeFile(std::string_view path, Bytes& bytes, bool& absent) {
    bytes.clear();
    const auto wide = widePath(path);
    if (!wide) {
        return false;
    }
    // Other readers are allowed, writers are shut out while the file is read.
    Handle file(::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return false;
    }
    // A device name such as CON, or a pipe, is no disk file: reading it could
    // wait for input for ever, so it reads as nothing.
    LARGE_INTEGER size{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size)) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            bytes.resize(bytes.size() + 4096);
        }
        const std::size_t room = bytes.size() - used;
        const auto chunk = static_cast<DWORD>(room < (1u << 20) ? room : (1u << 20));
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes.data() + used, chunk, &got, nullptr)) {
            bytes.clear();
            return false;
        }
        if (got == 0) {
            break;
        }
        used += got;
    }
    bytes.resize(used);
    return true;
}

bool replaceFile(std::string_view path, std::initializer_list<std::string_view> parts) {
    const auto target = widePath(path);
    if (!target) {
        return false;
    }
    // A read-only file is not written: that attribute is how users protect a database.
    DWORD keptAttributes = FILE_ATTRIBUTE_NORMAL;
    const DWORD attributes = ::GetFileAttributesW(target->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0) {
            return false;
        }
        keptAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (keptAttributes == 0) {
            keptAttributes = FILE_ATTRIBUTE_NORMAL;
        }
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }

    // The temporary file sits in the same folder, so the final move is a
    // rename on one volume: readers see the old file or the new one, never a part.
    std::wstring temporary;
    Handle file(INVALID_HANDLE_VALUE);
    for (unsigned attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = temporaryNameFor(*target, attempt);
        file.reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 keptAttributes, nullptr));
        if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    if (!file.valid()) {
        return false;
    }
    bool written = true;
    for (const std::string_view part : parts) {
        written = written && writeAll(file.get(), part);
    }
    written = written && ::FlushFileBuffers(file.get()) != FALSE;
    const bool closed = file.close();
    // A symbolic link is replaced by the file, unlike on POSIX systems; links
    // to databases are rare on Windows and following them needs privileges.
    if (!written || !closed ||
        !::MoveFileExW(temporary.c_str(), target->c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool makeFolder(std::string_view path) {
    const auto wide = widePath(path);
    return wide && ::CreateDirectoryW(wide->c_str(), nullptr) != FALSE;
}

EntryKind entryKind(std::string_view path) {
    // The attributes of the one name, where FindFirstFileW would match a pattern.
    const auto wide = widePath(path);
    const DWORD attributes = wide ? ::GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return EntryKind::Missing;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
}

} // namespace dedidore::platform
