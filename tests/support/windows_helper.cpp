// A second program for the Windows tests, for what one process cannot show
// by itself. Arguments come as UTF-16, so any folder name reaches it whole.
//
//   windows_helper hold <file> <read|write> <event handle>
//     Opens the file as another program would and keeps it open (read: for
//     reading, other readers and writers allowed; write: for writing, other
//     readers allowed), signals the inherited event, and waits to be ended.
//   windows_helper run-directory <report file> <database file name>
//     Writes, one per line: runDirectory(), whether setCurrentDirectory of
//     it worked (1 or 0), the current folder then (UTF-8), and the categories
//     of the named database in runDirectory() (GBK, joined by ",").
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <windows.h>

#include <shellapi.h>

#include "store/tag_database.h"
#include "text/encoding.h"
#include "text/files.h"

namespace {

std::string utf8Of(const wchar_t* wide) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

int hold(const wchar_t* file, const std::wstring& mode, const wchar_t* event) {
    const bool write = mode == L"write";
    const HANDLE held = ::CreateFileW(file, write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                      write ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        return 2;
    }
    const auto ready =
        reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(event, nullptr, 10)));
    if (!::SetEvent(ready)) {
        return 3;
    }
    ::Sleep(INFINITE);
    return 0;
}

int reportRunDirectory(const wchar_t* report, const wchar_t* database) {
    const dedidore::Text folder = dedidore::runDirectory();
    const bool changed = dedidore::setCurrentDirectory(folder);
    wchar_t current[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryW(MAX_PATH + 1, current);
    const auto name = dedidore::utf8ToGbkExact(utf8Of(database));
    std::string categories;
    for (const dedidore::Text& category :
         dedidore::TagDatabase(folder, name.value_or("")).readCategories()) {
        categories += (categories.empty() ? "" : ",") + category;
    }
    std::ofstream out(std::filesystem::path(report), std::ios::binary);
    out << folder << '\n'
        << (changed ? 1 : 0) << '\n'
        << utf8Of(current) << '\n'
        << categories << '\n';
    return out ? 0 : 2;
}

} // namespace

int main() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return 1;
    }
    const std::wstring command = count > 1 ? arguments[1] : L"";
    int result = 1;
    if (command == L"hold" && count == 5) {
        result = hold(arguments[2], arguments[3], arguments[4]);
    } else if (command == L"run-directory" && count == 4) {
        result = reportRunDirectory(arguments[2], arguments[3]);
    }
    ::LocalFree(arguments);
    return result;
}
