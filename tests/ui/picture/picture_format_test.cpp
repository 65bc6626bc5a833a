/*
 * Checks sniffPictureFormat against a table of leading bytes, with one parameterised test per row,
 * each named after its row. The rows mark the edges of each signature: too few bytes, wrong letter
 * case, neighbouring versions, a zero image count in an icon header, a RIFF of another kind, and
 * PCX headers whose version, encoding flag or bits per pixel fall outside what is read.
 */
#include "ui/picture/picture_format.h"

#include <gtest/gtest.h>
#include <string>

namespace dedidore {
namespace {

using namespace std::string_literals;

struct SniffCase {
    const char* name;
    std::string bytes;
    PictureFormat format;
};

// GoogleTest prints a parameter through PrintTo in failure messages, and printing the name alone
// keeps the binary byte strings out of that output.
void PrintTo(const SniffCase& c, std::ostream* out) {
    *out << c.name;
}

class SniffPictureFormat : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffPictureFormat, FollowsTheSignatureTable) {
    EXPECT_EQ(sniffPictureFormat(GetParam().bytes), GetParam().format);
}

// The s suffix makes each literal a std::string of its full length, so embedded zero bytes count;
// without it, construction from a char literal would stop at the first zero, so only rows with no
// zero bytes go without it.
const SniffCase kSniffCases[] = {
    {"Empty", "", PictureFormat::None},
    {"FiveBytesOfBmp", "BM\0\0\0"s, PictureFormat::None},
    {"FiveBytesOfPng", "\x89PNG\r"s, PictureFormat::None},
    {"Bmp", "BM\0\0\0\0"s, PictureFormat::Bmp},
    {"Jpeg", "\xFF\xD8\xFF\xE0\0\x10"s, PictureFormat::Jpeg},
    {"JpegWithoutThirdMarkerByte", "\xFF\xD8xxxx"s, PictureFormat::Jpeg},
    {"Png", "\x89PNG\r\n\x1a\n"s, PictureFormat::Png},
    {"PngWrongCase", "\x89png\r\n"s, PictureFormat::None},
    {"Ico", "\0\0\1\0\1\0"s, PictureFormat::Ico},
    {"IcoCountInHighByte", "\0\0\1\0\0\1"s, PictureFormat::Ico},
    {"IcoWithZeroCount", "\0\0\1\0\0\0"s, PictureFormat::None},
    {"Cur", "\0\0\2\0\3\0"s, PictureFormat::Cur},
    {"CurWithZeroCount", "\0\0\2\0\0\0"s, PictureFormat::None},
    {"IconTypeThree", "\0\0\3\0\1\0"s, PictureFormat::None},
    {"IconReservedNotZero", "\1\0\1\0\1\0"s, PictureFormat::None},
    {"Gif87a", "GIF87a", PictureFormat::Gif},
    {"Gif89a", "GIF89a", PictureFormat::Gif},
    {"Gif88a", "GIF88a", PictureFormat::None},
    {"Gif89b", "GIF89b", PictureFormat::None},
    {"Pcx8Version0", "\x0A\0\1\x08\0\0"s, PictureFormat::Pcx8},
    {"Pcx8Version5", "\x0A\x05\x01\x08\0\0"s, PictureFormat::Pcx8},
    {"Pcx8Version6", "\x0A\x06\x01\x08\0\0"s, PictureFormat::None},
    {"Pcx8NotRunLength", "\x0A\x05\0\x08\0\0"s, PictureFormat::None},
    {"Pcx1Version3", "\x0A\x03\x01\x01\0\0"s, PictureFormat::Pcx1},
    {"Pcx1Version5", "\x0A\x05\x01\x01\0\0"s, PictureFormat::None},
    {"Pcx4BitsPerPixel", "\x0A\x03\x01\x04\0\0"s, PictureFormat::None},
    {"WebP", "RIFF\x1a\0\0\0WEBPVP8 "s, PictureFormat::WebP},
    {"WebPHeaderAlone", "RIFF\0\0\0\0WEBP"s, PictureFormat::WebP},
    {"WebPElevenBytes", "RIFF\0\0\0\0WEB"s, PictureFormat::None},
    {"RiffOfAnotherKind", "RIFF\x24\0\0\0WAVEfmt "s, PictureFormat::None},
    {"WebPWrongCase", "riff\0\0\0\0WEBP"s, PictureFormat::None},
    {"Text", "hello world", PictureFormat::None},
};

// The last argument names each generated test after its row, so every name must be unique and made
// only of letters, digits and underscores, as all of these are.
INSTANTIATE_TEST_SUITE_P(Signatures, SniffPictureFormat, ::testing::ValuesIn(kSniffCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

} // namespace
} // namespace dedidore
