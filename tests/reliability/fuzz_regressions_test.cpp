// The fuzz targets' checks, run by the plain build over their seed inputs and
// over every input that once failed them.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "checks.h"

namespace dedidore {
namespace {

namespace fs = std::filesystem;

// Reads the file as binary, so the check gets the input's exact bytes with no line-ending changes.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The name picks the folders under both fuzz directories and names the test instance. check
// returns an empty string for an input that passes, and anything else is its failure text.
struct Target {
    const char* name;
    std::string (*check)(std::string_view);
};

// Lets gtest print a parameter by its name instead of dumping its raw bytes.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, PassTheirTargetsChecks) {
    const Target& target = GetParam();
    int inputs = 0;
    // Both folders are optional on their own, and one that is absent is skipped.
    for (const fs::path& folder : {fs::path(DEDIDORE_FUZZ_REGRESSIONS_DIR) / target.name,
                                   fs::path(DEDIDORE_FUZZ_CORPUS_DIR) / target.name}) {
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            ++inputs;
            EXPECT_EQ(target.check(contentOf(entry.path())), "") << entry.path();
        }
    }
    // Counts inputs across both folders, so the test fails only when a target has no inputs in
    // either.
    EXPECT_GT(inputs, 0) << "the seed inputs are missing";
}

// The last argument names each instance after its target, for example "profile".
INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs,
                         ::testing::Values(Target{"profile", fuzz::checkProfile},
                                           Target{"text", fuzz::checkText},
                                           Target{"search", fuzz::checkSearch},
                                           Target{"tag_set", fuzz::checkTagSet}),
                         [](const auto& entry) { return std::string(entry.param.name); });

} // namespace
} // namespace dedidore
