// Parameters hidden in the lowest bits of a PNG's alpha values, column by
// column, in pictures the tests build: the bits placed as the web UI's
// stealth extension places them, around pixels whose other bits vary.
#include <gtest/gtest.h>
#include <string>

#include "pictures/generation_parameters.h"
#include "pictures/stealth_parameters.h"
#include "support/gbk_literal.h"
#include "support/png_chunks.h"
#include "support/temp_folder.h"

namespace dedidore {
namespace {

using test::bigEndian;
using test::gbk;
using test::gzipped;
using test::pngOfPixels;
using test::tEXt;
using Source = GenerationParameters::Source;

constexpr int kRgb = 2, kGreyAlpha = 4, kRgba = 6;

struct Shape {
    std::uint32_t width = 40, height = 64;
    int colourType = kRgba;
    int bitDepth = 8;
};

// The signature, the data's length in bits and the data, as a writer hides them.
std::string hidden(std::string_view signature, std::string_view data) {
    return std::string(signature) + bigEndian(static_cast<std::uint32_t>(data.size() * 8), 4) +
           std::string(data);
}

// A picture whose last channel's lowest bits (the alpha's, where there is
// one) spell bits column by column, zeros after them. Every other bit of
// every sample varies, and a 16-bit sample's low byte holds the opposite bit:
// only the right bit of the right byte says the text.
std::string pictureHiding(const Shape& shape, std::string_view bits,
                          std::initializer_list<std::string> chunks = {}) {
    const int channels = shape.colourType == kRgba ? 4 : shape.colourType == kRgb ? 3 : 2;
    const int sampleBytes = shape.bitDepth / 8;
    std::string samples;
    samples.reserve(std::size_t{shape.width} * shape.height * channels * sampleBytes);
    for (std::uint32_t y = 0; y < shape.height; ++y) {
        for (std::uint32_t x = 0; x < shape.width; ++x) {
            const std::uint64_t i = std::uint64_t{x} * shape.height + y;
            const int bit = i < bits.size() * 8 ? (bits[i / 8] >> (7 - i % 8)) & 1 : 0;
            for (int c = 0; c < channels; ++c) {
                const auto noise = static_cast<int>((x * 7 + y * 13 + c * 31) & 0xFE);
                if (c + 1 < channels) {
                    samples.append(sampleBytes, static_cast<char>(noise | (x & 1)));
                } else {
                    samples += static_cast<char>(0xE0 | noise | bit);
                    if (sampleBytes == 2) {
                        samples += static_cast<char>(noise | (bit ^ 1));
                    }
                }
            }
        }
    }
    return pngOfPixels(shape.width, shape.height, shape.colourType, shape.bitDepth, samples,
                       chunks);
}

const std::string kInfotext = std::string("a circle, \xE7\x8C\xAB") /* 猫 */ +
                              "\nNegative prompt: a square\nSteps: 20, Sampler: Euler, Seed: 7";
const std::string kPlain = hidden("stealth_pnginfo", kInfotext);
const std::string kGzip = hidden("stealth_pngcomp", gzipped(kInfotext));

void expectInfotext(const std::optional<GenerationParameters>& found, std::string_view context) {
    ASSERT_TRUE(found.has_value()) << context;
    EXPECT_EQ(found->source, Source::WebUi) << context;
    EXPECT_EQ(found->prompt, "a circle, " + gbk(u8"猫")) << context;
    EXPECT_EQ(found->negativePrompt, "a square") << context;
    EXPECT_EQ(found->fields.size(), 3u) << context;
}

TEST(StealthParameters, ReadFromTheAlphaChannelsLowestBits) {
    // The header's 152 bits and the 13 bytes of data fill four columns of 64.
    const std::string fourColumns = hidden("stealth_pnginfo", "a cat, a dog\n");
    ASSERT_EQ(fourColumns.size() * 8, 4u * 64);
    struct Case {
        const char* name;
        Shape shape;
        std::string bits;
        std::string prompt;
    };
    const Case cases[] = {
        {"plain text in RGBA", {}, kPlain, "a circle, " + gbk(u8"猫")},
        {"gzip in RGBA", {}, kGzip, "a circle, " + gbk(u8"猫")},
        {"grey and alpha", {40, 64, kGreyAlpha, 8}, kPlain, "a circle, " + gbk(u8"猫")},
        {"16 bits: the high byte's bit", {40, 64, kRgba, 16}, kGzip, "a circle, " + gbk(u8"猫")},
        {"columns shorter than the signature",
         {600, 5, kRgba, 8},
         kPlain,
         "a circle, " + gbk(u8"猫")},
        {"one column holds all", {3, 700, kRgba, 8}, kPlain, "a circle, " + gbk(u8"猫")},
        {"the data ends with a column", {4, 64, kRgba, 8}, fourColumns, "a cat, a dog"},
        {"Latin-1 bytes", {}, hidden("stealth_pnginfo", "caf\xE9"), gbk(u8"café")},
    };
    for (const Case& c : cases) {
        const auto found = readGenerationParameters(pictureHiding(c.shape, c.bits));
        ASSERT_TRUE(found.has_value()) << c.name;
        EXPECT_EQ(found->source, Source::WebUi) << c.name;
        EXPECT_EQ(found->prompt, c.prompt) << c.name;
    }
    expectInfotext(readGenerationParameters(pictureHiding({}, kGzip)), "fields");
}

TEST(StealthParameters, WhatIsNotTheExtensionsLayoutIsNothing) {
    const std::string header = "stealth_pnginfo";
    struct Case {
        const char* name;
        Shape shape;
        std::string bits;
    };
    const Case cases[] = {
        {"no bits at all", {}, ""},
        {"a signature one letter off", {}, hidden("stealth_pnginfx", kInfotext)},
        {"the signature of the colour channels", {}, hidden("stealth_rgbinfo", kInfotext)},
        {"a picture without alpha", {40, 64, kRgb, 8}, kPlain},
        {"a length of zero", {}, header + bigEndian(0, 4) + kInfotext},
        {"a length that is not whole bytes", {}, header + bigEndian(8 * 20 + 3, 4) + kInfotext},
        // Whole bytes, one past what the 40 × 64 bits hold.
        {"a length past the picture",
         {},
         header + bigEndian(8 * ((40 * 64 - 152) / 8 + 1), 4) + kInfotext},
        {"the longest length there is", {}, header + bigEndian(0xFFFFFFFF, 4) + kInfotext},
        {"gzip that is not gzip", {}, hidden("stealth_pngcomp", kInfotext)},
        {"gzip cut short", {}, hidden("stealth_pngcomp", gzipped(kInfotext).substr(0, 40))},
        // 2 MB of one letter, a few kilobytes gzipped.
        {"gzip beyond the longest text",
         {128, 160, kRgba, 8},
         hidden("stealth_pngcomp", gzipped(std::string(2 << 20, 'a')))},
        {"too few pixels for the signature", {10, 10, kRgba, 8}, kPlain},
        {"a text of no parameters", {}, hidden("stealth_pnginfo", "   \n")},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(readGenerationParameters(pictureHiding(c.shape, c.bits))) << c.name;
    }
}

TEST(StealthParameters, OnlyWhenTheTextsSayNothing) {
    const std::string otherText = "from a chunk\nSteps: 1, Sampler: x, Seed: 2";
    // Both: the chunk's text, the same as the hidden one in the pictures the
    // extension writes.
    const auto both =
        readGenerationParameters(pictureHiding({}, kPlain, {tEXt("parameters", otherText)}));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->prompt, "from a chunk");
    // Texts that say nothing of a prompt leave the hidden one to be read.
    expectInfotext(readGenerationParameters(pictureHiding(
                       {}, kPlain, {tEXt("Software", "x"), tEXt("parameters", R"({"a": 1})")})),
                   "texts that say nothing");
}

TEST(StealthParameters, NovelAisChunksAsOneJsonObject) {
    const std::string chunks =
        std::string(R"({"Title": "AI generated image", "Description": "1girl, )") +
        "\xE5\x88\x9D\xE9\x9F\xB3\xE3\x83\x9F\xE3\x82\xAF" /* 初音ミク */ +
        R"(", "Software": "NovelAI", "Comment": "{\"uc\": \"lowres\", \"steps\": 28}"})";
    const auto found = readGenerationParameters(
        pictureHiding({200, 64, kRgba, 8}, hidden("stealth_pngcomp", gzipped(chunks))));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, Source::NovelAi);
    EXPECT_EQ(found->prompt, "1girl, " + gbk(u8"初音ミク"));
    EXPECT_EQ(found->negativePrompt, "lowres");
    EXPECT_EQ(found->fields, (std::vector<std::pair<Text, Text>>{{"steps", "28"}}));
}

TEST(StealthParameters, ACutOrBrokenPictureGivesTheTextOrNothing) {
    const std::string whole = pictureHiding({}, kPlain);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const auto found = readGenerationParameters(whole.substr(0, length));
        if (found) {
            expectInfotext(found, "cut at " + std::to_string(length));
        }
    }
    // Cut within the rows the text needs: the header and a few bytes of data.
    EXPECT_FALSE(readGenerationParameters(whole.substr(0, 33 + 12 + 40)));
    // A header whose checksum fails, image data that is not zlib's.
    std::string brokenHeader = whole, brokenData = whole;
    brokenHeader[20] ^= 1;
    brokenData[33 + 8] = 0;
    EXPECT_FALSE(readGenerationParameters(brokenHeader));
    EXPECT_FALSE(readGenerationParameters(brokenData));
}

TEST(StealthParameters, FromAFileAsFromItsBytes) {
    test::TempFolder dir;
    const std::string path = dir.file(gbk(u8"隐藏.png"));
    // Image data past the file's first 64 KB, behind a chunk that is skipped.
    const std::string skipped = test::pngChunk("zzZz", std::string(100000, 'x'));
    for (const std::string& bits : {kPlain, kGzip}) {
        const std::string picture = pictureHiding({}, bits, {skipped});
        test::putFile(path, picture);
        expectInfotext(readGenerationParametersOfFile(path), "from the file");
        expectInfotext(readGenerationParameters(picture), "from the bytes");
    }
}

TEST(StealthParameters, OnlyPicturesThatMayHideOne) {
    struct Case {
        const char* name;
        Shape shape;
        bool may;
    };
    const Case cases[] = {
        {"RGBA", {}, true},
        {"grey and alpha", {40, 64, kGreyAlpha, 8}, true},
        {"16-bit RGBA", {40, 64, kRgba, 16}, true},
        {"RGB", {40, 64, kRgb, 8}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictures::mayHideStealthText(pictureHiding(c.shape, "")), c.may) << c.name;
    }
    std::string interlaced = pictureHiding({}, kPlain);
    interlaced[28] = 1;
    EXPECT_FALSE(pictures::mayHideStealthText(interlaced));
    EXPECT_FALSE(pictures::mayHideStealthText(pictureHiding({}, "").substr(0, 32)));
    EXPECT_FALSE(pictures::mayHideStealthText("\xFF\xD8\xFF\xE0"));
}

} // namespace
} // namespace dedidore
