// The body of each target's libFuzzer entry point: a failed check prints what
// went wrong and aborts, which libFuzzer reports as a crash and saves the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checks.h"

namespace dedidore::fuzz {

inline int runCheck(std::string (*check)(std::string_view), const std::uint8_t* data,
                    std::size_t size) {
    const std::string failure = check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!failure.empty()) {
        std::fprintf(stderr, "check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}

} // namespace dedidore::fuzz
