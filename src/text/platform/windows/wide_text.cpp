/*
 * Converts byte texts in a Windows code page to UTF-16 and back, and turns GBK paths into the
 * absolute, prefixed form the wide file functions take. toWide and narrow both ask the API for the
 * size first and then convert into a buffer of exactly that size, giving nullopt when either call
 * fails. gbkCodePage probes once whether GB18030 exists and keeps the answer, which wideName and
 * widePath then use.
 */
#include "text/platform/windows/wide_text.h"

#include <climits>
#include <windows.h>

namespace dedidore::platform {

namespace {

constexpr unsigned kGb18030CodePage = 54936;
constexpr unsigned kGbkCodePage = 936;

} // namespace

unsigned gbkCodePage() {
    // One ASCII byte is converted as a probe: where code page 54936 is missing the call returns 0
    // and GBK is used; the static makes the probe run once.
    static const unsigned codePage = [] {
        wchar_t converted = 0;
        return ::MultiByteToWideChar(kGb18030CodePage, 0, "a", 1, &converted, 1) == 1
                   ? kGb18030CodePage
                   : kGbkCodePage;
    }();
    return codePage;
}

std::optional<std::wstring> toWide(unsigned codePage, std::string_view bytes) {
    if (bytes.empty()) {
        return std::wstring();
    }
    // The API takes the length as an int, so a longer input is refused rather than cut short.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    const int length = static_cast<int>(bytes.size());
    const int needed =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    // With MB_ERR_INVALID_CHARS a sequence that does not convert makes the size call return 0.
    if (needed <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(),
                              needed) != needed) {
        return std::nullopt;
    }
    return wide;
}

namespace {

// exact: fail on a character the code page lacks. WC_ERR_INVALID_CHARS exists
// for UTF-8 and GB18030 only; other code pages report a default character.
std::optional<std::string> narrow(unsigned codePage, bool exact, std::wstring_view wide) {
    if (wide.empty()) {
        return std::string();
    }
    if (wide.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    const bool flagged = codePage == kUtf8CodePage || codePage == kGb18030CodePage;
    // Exact UTF-8 or GB18030 fails on a lone surrogate; exact GBK turns off best-fit mappings and
    // learns of a default character through defaulted; non-exact passes no flags at all.
    const DWORD flags = !exact ? 0 : flagged ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    // Only asked for where WC_ERR_INVALID_CHARS is not used, since it is then the one sign of a
    // character that did not convert.
    BOOL* usedDefault = exact && !flagged ? &defaulted : nullptr;
    const int length = static_cast<int>(wide.size());
    const int needed = ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0,
                                             nullptr, usedDefault);
    if (needed <= 0 || defaulted) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    if (::WideCharToMultiByte(codePage, flags, wide.data(), length, bytes.data(), needed, nullptr,
                              usedDefault) != needed ||
        defaulted) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<std::string> fromWide(unsigned codePage, std::wstring_view wide) {
    return narrow(codePage, true, wide);
}

std::optional<std::wstring> wideName(std::string_view gbkPath) {
    return toWide(gbkCodePage(), gbkPath);
}

std::optional<std::wstring> widePath(std::string_view gbkPath) {
    auto name = wideName(gbkPath);
    if (!name || name->empty() || name->starts_with(LR"(\\?\)") || name->starts_with(LR"(\\.\)")) {
        return name;
    }
    // Without the prefix Windows refuses a path of MAX_PATH characters or
    // more (a folder already at 248), unless the machine and the executable
    // both opt in to long paths. The prefix also turns off the normalising,
    // which GetFullPathNameW does here instead, the way Windows does it.
    const DWORD needed = ::GetFullPathNameW(name->c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return name;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(name->c_str(), needed, full.data(), nullptr);
    // On failure, or when the path changed between the two calls, the plain name is used, which
    // still works while it stays short.
    if (length == 0 || length >= needed) {
        return name;
    }
    full.resize(length);
    // For example "C:\db\a.ini" becomes "\\?\C:\db\a.ini", and "\\server\share\a.ini" becomes
    // "\\?\UNC\server\share\a.ini" below.
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') {
        return LR"(\\?\)" + full;
    }
    if (full.starts_with(LR"(\\)") && !full.starts_with(LR"(\\.\)") &&
        !full.starts_with(LR"(\\?\)")) {
        return LR"(\\?\UNC\)" + full.substr(2);
    }
    return full;
}

// Never fails: a failed conversion gives the empty string.
std::string utf8ForDisplay(std::wstring_view wide) {
    return narrow(kUtf8CodePage, false, wide).value_or(std::string());
}

} // namespace dedidore::platform
