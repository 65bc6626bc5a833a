// The picture fuzz target's check, run by the plain build over its seed
// pictures, which must also decode, and over every input that once failed it.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "checks.h"
#include "ui/picture/picture_decode.h"

namespace dedidore {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PictureFuzzInputs, SeedsDecodeAndEveryInputPassesTheCheck) {
    int seeds = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(DEDIDORE_FUZZ_CORPUS_DIR) / "picture")) {
        ++seeds;
        const std::string bytes = contentOf(entry.path());
        EXPECT_FALSE(decodePicture(bytes, Qt::white).isNull()) << entry.path();
        EXPECT_EQ(fuzz::checkPicture(bytes), "") << entry.path();
    }
    EXPECT_GT(seeds, 0);
    const fs::path regressions = fs::path(DEDIDORE_FUZZ_REGRESSIONS_DIR) / "picture";
    if (fs::is_directory(regressions)) {
        for (const auto& entry : fs::directory_iterator(regressions)) {
            EXPECT_EQ(fuzz::checkPicture(contentOf(entry.path())), "") << entry.path();
        }
    }
}

} // namespace
} // namespace dedidore
