/*
 * libFuzzer entry point that aborts when checkExchange reports a failure.
 */
#include "fuzz_main.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return dedidore::fuzz::runCheck(dedidore::fuzz::checkExchange, data, size);
}
