// The exchange fuzz target's check, run by the plain build over its seed
// files and over every input that once failed it.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "checks.h"

namespace dedidore {
namespace {

namespace fs = std::filesystem;

TEST(ExchangeFuzzInputs, PassTheirTargetsCheck) {
    int inputs = 0;
    for (const fs::path& folder : {fs::path(DEDIDORE_FUZZ_REGRESSIONS_DIR) / "exchange",
                                   fs::path(DEDIDORE_FUZZ_CORPUS_DIR) / "exchange"}) {
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            ++inputs;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            EXPECT_EQ(fuzz::checkExchange(bytes), "") << entry.path();
        }
    }
    EXPECT_GT(inputs, 0) << "the seed inputs are missing";
}

} // namespace
} // namespace dedidore
