/*
 * Turns the tests' UTF-8 literals into the program's GBK texts, throwing std::invalid_argument
 * when utf8ToGbkExact refuses one, and reports whether the platform lacks GB18030.
 */
#include "support/gbk_literal.h"

#include <stdexcept>
#ifdef _WIN32
#include <windows.h>
#endif

#include "text/encoding.h"

namespace dedidore::test {

std::string gbk(std::string_view utf8) {
    auto converted = utf8ToGbkExact(utf8);
    if (!converted) {
        throw std::invalid_argument("not convertible to GBK");
    }
    return *converted;
}

std::string gbk(std::u8string_view utf8) {
    return gbk(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

const char* gb18030Missing() {
#ifdef _WIN32
    // Wine's ntdll names itself through wine_get_version; Windows' has no such export.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // On Windows this stays false, so nullptr comes back whatever code pages it has.
    const bool wine = ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    if (wine && !::IsValidCodePage(54936)) {
        return "Wine has no code page 54936 (GB18030); GBK (936) stands in for it there";
    }
#endif
    return nullptr;
}

} // namespace dedidore::test
