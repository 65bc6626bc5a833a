// Generation parameters read from PNG and JPEG bytes the tests build
// themselves: PNG chunks with their checksums, JPEGs with an EXIF segment.
// The layouts of InvokeAI and TensorArt, and what lies after a PNG's image
// data, in IFD0 or in a WebP, are tested in generator_layouts_test.cpp and
// picture_containers_test.cpp.
#include "pictures/generation_parameters.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

#include "support/gbk_literal.h"
#include "support/picture_bytes.h"
#include "support/png_chunks.h"
#include "support/temp_folder.h"

namespace dedidore {
namespace {

using test::bigEndian;
using test::deflated;
using test::exifSegment;
using test::exifTiff;
using test::gbk;
using test::iTXt;
using test::jpeg;
using test::png;
using test::pngChunk;
using test::pngEnd;
using test::pngStart;
using test::segment;
using test::tEXt;
using test::unicodeComment;
using test::zTXt;
using Fields = std::vector<std::pair<Text, Text>>;
using Source = GenerationParameters::Source;

// --- PNG bytes --------------------------------------------------------------

// A chunk whose length field says length, whatever follows.
std::string chunkClaiming(std::uint32_t length, std::string_view type) {
    // The body is always the four bytes "data", whatever the length field says. Claiming 1000
    // builds only 12 bytes (length, type, data), so the chunk's stated end lies far past the file.
    // The 0xFFFFFFF0 claim puts that end nearly 4 GB away.
    return bigEndian(length, 4) + std::string(type) + "data";
}

// A single zero byte for building raw chunk bodies by hand. In a zTXt it ends the keyword and,
// written again, gives compression method 0; writing "\1" in its place makes the unknown-method
// case.
const std::string kZero(1, '\0');

// --- Expectations -----------------------------------------------------------

const std::string kParameters = "1girl, long hair\nNegative prompt: lowres\n"
                                "Steps: 20, Sampler: Euler a, Seed: 7";

// Checks all four parsed parts at once. ASSERT_TRUE in a void helper returns only from the helper,
// so the calling test carries on after a missing result. The context string is streamed into every
// message so a failing table row names itself.
void expectParameters(const std::optional<GenerationParameters>& found, Source source,
                      std::string_view prompt, std::string_view negative, const Fields& fields,
                      std::string_view context = {}) {
    ASSERT_TRUE(found.has_value()) << context;
    EXPECT_EQ(found->source, source) << context;
    EXPECT_EQ(found->prompt, prompt) << context;
    EXPECT_EQ(found->negativePrompt, negative) << context;
    EXPECT_EQ(found->fields, fields) << context;
}

// Shorthand for the split of kParameters that many tests share: the first line as prompt, the
// second as negative prompt, and the last line's three pairs as fields in written order.
void expectKParameters(const std::optional<GenerationParameters>& found,
                       std::string_view context = {}) {
    expectParameters(found, Source::WebUi, "1girl, long hair", "lowres",
                     {{"Steps", "20"}, {"Sampler", "Euler a"}, {"Seed", "7"}}, context);
}

// --- The web UIs' "parameters" ----------------------------------------------

TEST(WebUiParameters, PromptNegativePromptAndFields) {
    // One table row: the raw text put into a tEXt "parameters" chunk, and the prompt, negative
    // prompt and fields it must split into.
    struct Case {
        const char* name;
        std::string text, prompt, negative;
        Fields fields;
    };
    // The rows decide when a last line counts as the fields line. "Steps: many, Sampler: none" has
    // only two pairs and stays prompt. "style: anime, mood: dark, light: soft" has three pairs but
    // no Steps and stays prompt too. In the skipped-pieces row, "x: 1" after "flag" is dropped as
    // well, as the expected fields show.
    const Case cases[] = {
        {"every usual field",
         "1girl, long hair\nNegative prompt: lowres, bad hands\nSteps: 20, Sampler: Euler a, "
         "Schedule type: Karras, CFG scale: 7, Seed: 1234567, Size: 512x768, Model hash: abc, "
         "Model: name",
         "1girl, long hair",
         "lowres, bad hands",
         {{"Steps", "20"},
          {"Sampler", "Euler a"},
          {"Schedule type", "Karras"},
          {"CFG scale", "7"},
          {"Seed", "1234567"},
          {"Size", "512x768"},
          {"Model hash", "abc"},
          {"Model", "name"}}},
        {"prompt and negative prompt over several lines",
         "a\n\nb\nNegative prompt: c\nd\nSteps: 20, Sampler: Euler, Seed: 1",
         "a\n\nb",
         "c\nd",
         {{"Steps", "20"}, {"Sampler", "Euler"}, {"Seed", "1"}}},
        {"quoted values hold commas, colons and escaped quotes",
         "cat\nSteps: 20, Lora hashes: \"a: 1, b: 2\", Note: \"say \\\"hi\\\", ok\", Seed: 5",
         "cat",
         "",
         {{"Steps", "20"},
          {"Lora hashes", "a: 1, b: 2"},
          {"Note", "say \"hi\", ok"},
          {"Seed", "5"}}},
        {"unknown fields kept in order",
         "cat\nSteps: 20, ADetailer model: face_yolov8n.pt, Hires upscaler: 4x-UltraSharp, "
         "Seed: 5, Version: f2.0",
         "cat",
         "",
         {{"Steps", "20"},
          {"ADetailer model", "face_yolov8n.pt"},
          {"Hires upscaler", "4x-UltraSharp"},
          {"Seed", "5"},
          {"Version", "f2.0"}}},
        {"pieces that are not pairs are skipped",
         "cat\nSteps: 20, flag, x: 1, Seed: 1, Size: 1x1",
         "cat",
         "",
         {{"Steps", "20"}, {"Seed", "1"}, {"Size", "1x1"}}},
        {"an unclosed quote is a plain value up to the comma",
         "cat\nSteps: 20, Note: \"a, b, Seed: 1",
         "cat",
         "",
         {{"Steps", "20"}, {"Note", "\"a"}, {"Seed", "1"}}},
        {"a closing quote not followed by a comma does not end the value",
         "cat\nSteps: 20, Note: \"a\" b, Seed: 1",
         "cat",
         "",
         {{"Steps", "20"}, {"Note", "\"a\" b"}, {"Seed", "1"}}},
        {"a last line of fewer than three pairs is prompt",
         "a staircase\nSteps: many, Sampler: none",
         "a staircase\nSteps: many, Sampler: none",
         "",
         {}},
        {"without a Steps line all is prompt",
         "just a prompt\nsecond line\nNegative prompt: bad",
         "just a prompt\nsecond line",
         "bad",
         {}},
        {"pairs without Steps are prompt too",
         "a\nstyle: anime, mood: dark, light: soft",
         "a\nstyle: anime, mood: dark, light: soft",
         "",
         {}},
        {"only the fields line",
         "Steps: 20, Sampler: Euler, Seed: 1",
         "",
         "",
         {{"Steps", "20"}, {"Sampler", "Euler"}, {"Seed", "1"}}},
        {"CR LF line ends and blanks around lines",
         "  a \r\nNegative prompt:  b\r\nSteps: 1, Sampler: x, Seed: 2\r\n",
         "a",
         "b",
         {{"Steps", "1"}, {"Sampler", "x"}, {"Seed", "2"}}},
    };
    // raw must equal the input byte for byte. CR LF endings and the blanks that parsing trims from
    // prompt and negative prompt therefore stay in raw.
    for (const Case& c : cases) {
        const auto found = readGenerationParameters(png({tEXt("parameters", c.text)}));
        expectParameters(found, Source::WebUi, c.prompt, c.negative, c.fields, c.name);
        if (found) {
            EXPECT_EQ(found->raw, c.text) << c.name;
        }
    }
}

// Whitespace alone, an empty text, or only an empty negative prompt label each give no result at
// all, not an empty WebUi record.
TEST(WebUiParameters, BlankTextIsNothing) {
    EXPECT_FALSE(readGenerationParameters(png({tEXt("parameters", " \n\t ")})));
    EXPECT_FALSE(readGenerationParameters(png({tEXt("parameters", "")})));
    EXPECT_FALSE(readGenerationParameters(png({tEXt("parameters", "Negative prompt:\n")})));
}

// --- Text chunks and their encodings ----------------------------------------

TEST(PngTextChunks, EachKindAndEncodingBecomesGbk) {
    struct Case {
        const char* name;
        std::string chunk;
        std::string prompt;
    };
    // Every expected prompt is the GBK form of the text, whatever the chunk held. tEXt bytes that
    // form UTF-8 are read as UTF-8 and others as Latin-1. iTXt may be compressed or not. For a
    // character GBK lacks, the expectation is whatever gbk() makes of it, so reader and helper
    // must agree.
    const Case cases[] = {
        {"tEXt is Latin-1", tEXt("parameters", "caf\xE9"), gbk(u8"café")},
        {"UTF-8 written into tEXt", tEXt("parameters", "\xE9\x95\xBF\xE5\x8F\x91"), gbk(u8"长发")},
        {"zTXt", zTXt("parameters", "caf\xE9, cat"), gbk(u8"café, cat")},
        {"iTXt", iTXt("parameters", "\xE9\x95\xBF\xE5\x8F\x91, 1girl", false),
         gbk(u8"长发, 1girl")},
        {"compressed iTXt", iTXt("parameters", "\xE9\x95\xBF\xE5\x8F\x91", true), gbk(u8"长发")},
        {"a character beyond GBK", iTXt("parameters", "\xF0\x9F\x98\x80", false),
         gbk(u8"\U0001F600")},
    };
    for (const Case& c : cases) {
        const auto found = readGenerationParameters(png({c.chunk}));
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->prompt, c.prompt) << c.name;
        // With no fields line the whole text is prompt, so raw and prompt are the same converted
        // string.
        EXPECT_EQ(found->raw, c.prompt) << c.name;
    }
}

TEST(PngTextChunks, UnreadableChunksGiveNothing) {
    // 2^20 = 1,048,576 bytes, the limit the rows below sit on. Exactly this many is read and one
    // more is refused, both for stored text and for text after inflating.
    const std::string oneMegabyte(std::size_t{1} << 20, 'a');
    struct Case {
        const char* name;
        std::string picture;
        bool found;
    };
    // The zip bomb inflates to 16 MB, sixteen times the limit. The cut stream keeps only the first
    // 20 compressed bytes. The signature row changes only the fourth byte. The keyword match is
    // case-sensitive, so "Parameters" is not found.
    const Case cases[] = {
        {"a text of 1 MB", png({tEXt("parameters", oneMegabyte)}), true},
        {"a text over 1 MB", png({tEXt("parameters", oneMegabyte + "a")}), false},
        {"inflating to 1 MB", png({zTXt("parameters", oneMegabyte)}), true},
        {"inflating beyond 1 MB", png({zTXt("parameters", oneMegabyte + "a")}), false},
        {"a zip bomb", png({zTXt("parameters", std::string(std::size_t{16} << 20, 'a'))}), false},
        {"a cut deflate stream",
         png({pngChunk("zTXt",
                       "parameters" + kZero + kZero + deflated(kParameters).substr(0, 20))}),
         false},
        {"an unknown compression method",
         png({pngChunk("zTXt", "parameters" + kZero + "\1" + deflated(kParameters))}), false},
        {"no zero byte after the keyword", png({pngChunk("tEXt", "parameters")}), false},
        {"an iTXt without its language fields", png({pngChunk("iTXt", "parameters" + kZero)}),
         false},
        {"after a chunk claiming 4 GB",
         pngStart() + chunkClaiming(0xFFFFFFF0u, "zzZz") + tEXt("parameters", kParameters), false},
        {"after a chunk claiming more than the file",
         pngStart() + chunkClaiming(1000, "zzZz") + tEXt("parameters", kParameters), false},
        {"not a PNG signature", "\x89PNX" + png({tEXt("parameters", kParameters)}).substr(4),
         false},
        {"the keyword in another case", png({tEXt("Parameters", kParameters)}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readGenerationParameters(c.picture).has_value(), c.found) << c.name;
    }
}

// Neither a large unrelated chunk nor a text chunk under another keyword ends the search. The
// 100,000-byte iCCP body must be stepped over by its length field.
TEST(PngTextChunks, OtherChunksBeforeTheTextAreSkipped) {
    const auto found =
        readGenerationParameters(png({pngChunk("iCCP", std::string(100000, 'x')),
                                      tEXt("Software", "x"), tEXt("parameters", kParameters)}));
    expectKParameters(found);
}

// Only the first chunk with the keyword is used. A later one, even with a valid fields line, is
// ignored. When the first cannot be inflated within the limit (2 MB here against 1 MB), the result
// is nothing, although a readable copy follows.
TEST(PngTextChunks, TheFirstChunkOfAKeywordCountsEvenWhenUnreadable) {
    expectKParameters(readGenerationParameters(
        png({tEXt("parameters", kParameters), tEXt("parameters", "other\nSteps: 1, a: 1, b: 2")})));
    EXPECT_FALSE(
        readGenerationParameters(png({zTXt("parameters", std::string(std::size_t{2} << 20, 'a')),
                                      tEXt("parameters", kParameters)})));
}

TEST(PngTextChunks, AFileCutAnywhereGivesTheTextOnlyWhenItsChunkIsWhole) {
    const std::string before = pngStart() + tEXt("Software", "x");
    const std::string text = tEXt("parameters", kParameters);
    const std::string whole = before + text + pngEnd();
    // textEnd is the end of the chunk's data, four bytes before its CRC. A cut one byte short of
    // textEnd must give nothing, and every length from textEnd on gives the full result with or
    // without CRC and IEND.
    const std::size_t textEnd = before.size() + text.size() - 4; // the CRC is not needed
    // Every length from 0 to the whole file is tried, so cuts inside the signature, a chunk header
    // and the chunk data are each covered.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        const auto found = readGenerationParameters(std::string_view(whole).substr(0, length));
        EXPECT_EQ(found.has_value(), length >= textEnd) << length;
        if (found) {
            expectKParameters(found, std::to_string(length));
        }
    }
}

// --- NovelAI ----------------------------------------------------------------

const std::string kNovelAiComment =
    R"({"prompt": "from the comment", "steps": 28, "height": 1216, "width": 832, "scale": 5.0, )"
    R"("uc": "lowres, bad anatomy", "seed": 42, "sampler": "k_euler_ancestral", "sm": false, )"
    R"("v4_prompt": {"caption": {"base_caption": "\u957f\u53d1", "char_captions": []}}, )"
    R"("controlnet_model": null})";

const Fields kNovelAiFields = {
    {"steps", "28"},
    {"height", "1216"},
    {"width", "832"},
    {"scale", "5"},
    {"seed", "42"},
    {"sampler", "k_euler_ancestral"},
    {"sm", "false"},
    {"v4_prompt", gbk(u8R"({"caption":{"base_caption":"长发","char_captions":[]}})")},
    {"controlnet_model", "null"},
};

// With a Description chunk, that text is the prompt and the comment's own prompt member is
// dropped. raw joins the description and the comment with one newline.
TEST(NovelAi, DescriptionIsThePromptAndTheCommentGivesTheRest) {
    const auto found = readGenerationParameters(png(
        {tEXt("Software", "NovelAI"), iTXt("Description", "\xE9\x95\xBF\xE5\x8F\x91, 1girl", false),
         tEXt("Comment", kNovelAiComment)}));
    expectParameters(found, Source::NovelAi, gbk(u8"长发, 1girl"), "lowres, bad anatomy",
                     kNovelAiFields);
    EXPECT_EQ(found->raw, gbk(u8"长发, 1girl") + "\n" + kNovelAiComment);
}

// Without a Description, the comment's prompt member fills the prompt and raw is the comment
// alone.
TEST(NovelAi, WithoutDescriptionThePromptComesFromTheComment) {
    const auto found = readGenerationParameters(png({tEXt("Comment", kNovelAiComment)}));
    expectParameters(found, Source::NovelAi, "from the comment", "lowres, bad anatomy",
                     kNovelAiFields);
    EXPECT_EQ(found->raw, kNovelAiComment);
}

TEST(NovelAi, CommentThatIsNotAJsonObjectIsNothing) {
    // Plain text, a cut object, an array and two objects in a row are all refused. The comment
    // must be exactly one JSON object with nothing after it, even when a Description is present.
    for (const std::string comment :
         {"a comment", R"({"steps": 28,)", "[1, 2]", R"({"a": 1} {"b": 2})"}) {
        EXPECT_FALSE(
            readGenerationParameters(png({tEXt("Description", "cat"), tEXt("Comment", comment)})))
            << comment;
    }
    // An empty object: the description is still the prompt, but alone it is nothing.
    expectParameters(
        readGenerationParameters(png({tEXt("Description", "cat"), tEXt("Comment", "{}")})),
        Source::NovelAi, "cat", "", {});
    // An empty object with no description gives nothing. The next line shows that an object whose
    // only member has an empty name gives nothing as well.
    EXPECT_FALSE(readGenerationParameters(png({tEXt("Comment", "{}")})));
    EXPECT_FALSE(readGenerationParameters(png({tEXt("Comment", R"({"": 1})")})));
}

TEST(NovelAi, DeepOrWideJsonIsBounded) {
    // A nesting of 100,000 arrays, far past the depth limit, must be refused rather than followed.
    const std::size_t depth = 100000;
    const std::string deep = "{\"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_FALSE(readGenerationParameters(png({tEXt("Comment", deep)})));
    // 64 levels are read, 65 are not.
    const std::string tooDeep = "{\"a\": " + std::string(64, '[') + std::string(64, ']') + "}";
    // The outer object counts as one level, so 64 brackets inside it make 65 levels. The 63
    // brackets on the next lines make 64.
    EXPECT_FALSE(readGenerationParameters(png({tEXt("Comment", tooDeep)})));
    const std::string nested = "{\"a\": " + std::string(63, '[') + std::string(63, ']') + "}";
    // The nested value that is read comes back as the compact text of its brackets. With no prompt
    // member, prompt and negative prompt are empty.
    expectParameters(readGenerationParameters(png({tEXt("Comment", nested)})), Source::NovelAi, "",
                     "", {{"a", std::string(63, '[') + std::string(63, ']')}});
    // Many members, each kept, none looked up again.
    std::string wide = "{";
    // Builds {"0":0,"1":1,...,"49999":49999}; the comma goes before every member but the first.
    for (int i = 0; i < 50000; ++i) {
        wide += (i > 0 ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    }
    wide += "}";
    // zTXt keeps the chunk small, and the inflated object still stays under the 1 MB limit, so it
    // is read.
    const auto found = readGenerationParameters(png({zTXt("Comment", wide)}));
    ASSERT_TRUE(found);
    // All 50,000 members survive as fields with the last one in place, so none is dropped or
    // reordered.
    ASSERT_EQ(found->fields.size(), 50000u);
    EXPECT_EQ(found->fields.back(), (std::pair<Text, Text>{"49999", "49999"}));
}

// --- ComfyUI ----------------------------------------------------------------

// Sampler "3" takes its positive prompt through a ControlNet node "10" from
// encoder "6", whose text comes from a string node "11"; its negative from
// encoder "7". A decoy encoder "20" comes first and feeds nothing.
const std::string kComfyGraph = R"({
 "20": {"class_type": "CLIPTextEncode", "inputs": {"text": "decoy", "clip": ["4", 1]}},
 "4": {"class_type": "CheckpointLoaderSimple", "inputs": {"ckpt_name": "model.safetensors"}},
 "3": {"class_type": "KSampler", "inputs": {"seed": 156680208700286, "steps": 20, "cfg": 8.5,
   "sampler_name": "euler", "scheduler": "normal", "denoise": 1, "model": ["4", 0],
   "positive": ["10", 0], "negative": ["7", 0], "latent_image": ["5", 0]}},
 "10": {"class_type": "ControlNetApply", "inputs": {"conditioning": ["6", 0], "strength": 1}},
 "6": {"class_type": "CLIPTextEncode", "inputs": {"text": ["11", 0], "clip": ["4", 1]}},
 "11": {"class_type": "String Literal", "inputs": {"string": "\u957f\u53d1, 1girl"}},
 "7": {"class_type": "CLIPTextEncode", "inputs": {"text": "lowres", "clip": ["4", 1]}}
})";

// Only the sampler's literal settings become fields. Its linked inputs (model, positive, negative,
// latent_image) are left out, and raw is the graph text unchanged. The decoy encoder's text
// appears nowhere, since prompts are found by following links back from the sampler.
TEST(ComfyUi, PromptsFollowTheSamplersLinks) {
    const auto found = readGenerationParameters(png({tEXt("prompt", kComfyGraph)}));
    expectParameters(found, Source::ComfyUi, gbk(u8"长发, 1girl"), "lowres",
                     {{"seed", "156680208700286"},
                      {"steps", "20"},
                      {"cfg", "8.5"},
                      {"sampler_name", "euler"},
                      {"scheduler", "normal"},
                      {"denoise", "1"}});
    EXPECT_EQ(found->raw, kComfyGraph);
}

TEST(ComfyUi, GraphsOfOtherShapes) {
    struct Case {
        const char* name;
        std::string graph;
        std::string prompt, negative;
        Fields fields;
    };
    // Links may use numeric node ids. The advanced sampler takes an SDXL encoder's text_g, not its
    // text_l. With no sampler, the first encoder with literal text is used: node 2's text links to
    // the missing node 9, so node 3's "cat" wins. With broken or circular links the prompts stay
    // empty, but the sampler's steps still make a result.
    const Case cases[] = {
        {"an advanced sampler with numeric node ids",
         R"({"1": {"class_type": "KSamplerAdvanced", "inputs": {"add_noise": "enable",
           "noise_seed": 9, "positive": [2, 0], "negative": [3, 0]}},
           "2": {"class_type": "CLIPTextEncodeSDXL", "inputs": {"text_g": "cat", "text_l": "x"}},
           "3": {"class_type": "CLIPTextEncode", "inputs": {"text": "dog"}}})",
         "cat",
         "dog",
         {{"add_noise", "enable"}, {"noise_seed", "9"}}},
        {"no sampler: the first encoded text",
         R"({"1": {"class_type": "VAELoader", "inputs": {"vae_name": "v"}},
           "2": {"class_type": "CLIPTextEncode", "inputs": {"text": ["9", 0]}},
           "3": {"class_type": "CLIPTextEncode", "inputs": {"text": "cat"}}})",
         "cat",
         "",
         {}},
        {"links that lead nowhere or round in a circle",
         R"({"1": {"class_type": "KSampler", "inputs": {"steps": 4, "positive": ["2", 0],
           "negative": ["9", 0]}},
           "2": {"class_type": "ConditioningCombine", "inputs": {"conditioning_1": ["3", 0]}},
           "3": {"class_type": "ConditioningCombine", "inputs": {"conditioning_1": ["2", 0]}}})",
         "",
         "",
         {{"steps", "4"}}},
    };
    for (const Case& c : cases) {
        expectParameters(readGenerationParameters(png({tEXt("prompt", c.graph)})), Source::ComfyUi,
                         c.prompt, c.negative, c.fields, c.name);
    }
}

// Wraps a graph as the "prompt" keyword of a PNG, the chunk these tests read ComfyUI graphs from.
std::optional<GenerationParameters> readGraph(std::string_view graph) {
    return readGenerationParameters(png({tEXt("prompt", graph)}));
}

// Graphs in the shapes people build: each names what it must find; the
// prompts of several encoders come one to a line, in the order the graph's
// inputs reach them.
TEST(ComfyUi, EveryPromptBehindEverySampler) {
    struct Case {
        const char* name;
        std::string graph;
        std::string prompt, negative;
    };
    // In the first row node 14 is also linked from combine 22, which feeds nothing, and its text
    // appears once. "night sky\n" and "  day  " are trimmed, and the SolidMask on the mask input
    // adds nothing. In the hires row "blurry\n" equals "blurry" once trimmed, so it is listed
    // once. The Flux encoder gives t5xxl, not clip_l. An advanced ControlNet's outputs 0 and 1
    // carry positive and negative. A loader's outputs 1 and 2 carry its literal texts.
    const Case cases[] = {
        {"area composition: six prompts through combine, concat, average and area nodes, a "
         "shared one taken once",
         R"({"3": {"class_type": "KSampler", "inputs": {"positive": ["19", 0],
               "negative": ["7", 0]}},
             "19": {"class_type": "ConditioningCombine", "inputs": {"conditioning_1": ["12", 0],
               "conditioning_2": ["10", 0]}},
             "12": {"class_type": "ConditioningCombine", "inputs": {"conditioning_1": ["34", 0],
               "conditioning_2": ["11", 0]}},
             "34": {"class_type": "ConditioningSetArea", "inputs": {"y": 0, "conditioning": ["14", 0]}},
             "11": {"class_type": "ConditioningSetArea", "inputs": {"y": 512, "conditioning": ["13", 0]}},
             "10": {"class_type": "ConditioningConcat", "inputs": {"conditioning_to": ["20", 0],
               "conditioning_from": ["21", 0]}},
             "20": {"class_type": "ConditioningAverage", "inputs": {"conditioning_to": ["15", 0],
               "conditioning_from": ["16", 0], "conditioning_to_strength": 0.5}},
             "21": {"class_type": "ConditioningSetMask", "inputs": {"conditioning": ["17", 0],
               "mask": ["30", 0]}},
             "22": {"class_type": "ConditioningCombine", "inputs": {"conditioning_1": ["14", 0]}},
             "14": {"class_type": "CLIPTextEncode", "inputs": {"text": "night sky\n"}},
             "13": {"class_type": "CLIPTextEncode", "inputs": {"text": "evening"}},
             "15": {"class_type": "CLIPTextEncode", "inputs": {"text": "  day  "}},
             "16": {"class_type": "CLIPTextEncode", "inputs": {"text": "morning"}},
             "17": {"class_type": "CLIPTextEncode", "inputs": {"text": ["18", 0]}},
             "18": {"class_type": "PrimitiveString", "inputs": {"value": "landscape"}},
             "30": {"class_type": "SolidMask", "inputs": {"value": 1.0}},
             "7": {"class_type": "CLIPTextEncode", "inputs": {"text": "lowres"}}})",
         "night sky\nevening\nday\nmorning\nlandscape", "lowres"},
        {"two samplers: a hires pass adds its prompt, its negative said again is taken once",
         R"({"3": {"class_type": "KSampler", "inputs": {"positive": ["6", 0], "negative": ["7", 0]}},
             "24": {"class_type": "KSampler", "inputs": {"positive": ["26", 0],
               "negative": ["27", 0], "latent_image": ["22", 0]}},
             "22": {"class_type": "LatentUpscale", "inputs": {"samples": ["3", 0]}},
             "6": {"class_type": "CLIPTextEncode", "inputs": {"text": "cat"}},
             "7": {"class_type": "CLIPTextEncode", "inputs": {"text": "blurry"}},
             "26": {"class_type": "CLIPTextEncode", "inputs": {"text": "cat, detailed fur"}},
             "27": {"class_type": "CLIPTextEncode", "inputs": {"text": "blurry\n"}}})",
         "cat\ncat, detailed fur", "blurry"},
        {"a custom sampler through its CFG guider",
         R"({"452": {"class_type": "SamplerCustomAdvanced", "inputs": {"noise": ["453", 0],
               "guider": ["455", 0], "sampler": ["418", 0], "sigmas": ["441", 0]}},
             "455": {"class_type": "CFGGuider", "inputs": {"cfg": 5.0, "model": ["1", 0],
               "positive": ["513", 0], "negative": ["514", 0]}},
             "513": {"class_type": "CLIPTextEncode", "inputs": {"text": "miku"}},
             "514": {"class_type": "CLIPTextEncode", "inputs": {"text": "bad quality"}}})",
         "miku", "bad quality"},
        {"a basic guider has no negative prompt",
         R"({"1": {"class_type": "SamplerCustomAdvanced", "inputs": {"guider": ["2", 0]}},
             "2": {"class_type": "BasicGuider", "inputs": {"model": ["9", 0],
               "conditioning": ["3", 0]}},
             "3": {"class_type": "FluxGuidance", "inputs": {"guidance": 3.5,
               "conditioning": ["4", 0]}},
             "4": {"class_type": "CLIPTextEncodeFlux", "inputs": {"clip_l": "fox",
               "t5xxl": "a red fox in snow", "guidance": 3.5}}})",
         "a red fox in snow", ""},
        {"a dual guider's two conditionings and its negative",
         R"({"1": {"class_type": "SamplerCustomAdvanced", "inputs": {"guider": ["2", 0]}},
             "2": {"class_type": "DualCFGGuider", "inputs": {"cond1": ["3", 0], "cond2": ["4", 0],
               "negative": ["5", 0], "cfg_conds": 8}},
             "3": {"class_type": "CLIPTextEncode", "inputs": {"text": "a"}},
             "4": {"class_type": "CLIPTextEncode", "inputs": {"text": "b"}},
             "5": {"class_type": "CLIPTextEncode", "inputs": {"text": "c"}}})",
         "a\nb", "c"},
        {"a custom sampler's own positive and negative",
         R"({"1": {"class_type": "SamplerCustom", "inputs": {"cfg": 8, "positive": ["3", 0],
               "negative": ["4", 0], "sampler": ["9", 0]}},
             "3": {"class_type": "CLIPTextEncode", "inputs": {"text": "a"}},
             "4": {"class_type": "CLIPTextEncode", "inputs": {"text": "b"}}})",
         "a", "b"},
        {"a ControlNet that carries both sides keeps them apart; its picture's text is no prompt",
         R"({"1": {"class_type": "KSampler", "inputs": {"positive": ["2", 0], "negative": ["2", 1]}},
             "2": {"class_type": "ControlNetApplyAdvanced", "inputs": {"positive": ["3", 0],
               "negative": ["4", 0], "control_net": ["8", 0], "image": ["9", 0]}},
             "9": {"class_type": "Text Overlay", "inputs": {"text": "watermark", "image": ["10", 0]}},
             "3": {"class_type": "CLIPTextEncode", "inputs": {"text": "a"}},
             "4": {"class_type": "CLIPTextEncode", "inputs": {"text": "b"}}})",
         "a", "b"},
        {"a loader that takes the prompts as texts",
         R"g({"1": {"class_type": "KSampler (Efficient)", "inputs": {"positive": ["2", 1],
               "negative": ["2", 2]}},
             "2": {"class_type": "Efficient Loader", "inputs": {"positive": "cat",
               "negative": "dog", "ckpt_name": "m"}}})g",
         "cat", "dog"},
        {"conditioning zeroed out is no negative prompt",
         R"({"1": {"class_type": "KSampler", "inputs": {"positive": ["2", 0], "negative": ["3", 0]}},
             "2": {"class_type": "CLIPTextEncode", "inputs": {"text": "a"}},
             "3": {"class_type": "ConditioningZeroOut", "inputs": {"conditioning": ["2", 0]}}})",
         "a", ""},
        {"a node of an unknown pack passes its conditioning on",
         R"({"1": {"class_type": "KSampler", "inputs": {"positive": ["2", 0], "negative": ["5", 0]}},
             "2": {"class_type": "Some Pack Regional Prompter", "inputs": {"strength": 1,
               "base": ["3", 0], "region": ["4", 0], "model": ["1", 0]}},
             "3": {"class_type": "CLIPTextEncode", "inputs": {"text": "a"}},
             "4": {"class_type": "BNK_CLIPTextEncodeAdvanced", "inputs": {"text": "b"}},
             "5": {"class_type": "CLIPTextEncode", "inputs": {"text": "c"}}})",
         "a\nb", "c"},
        {"a prompt in several lines stays whole; blank lines between prompts are left out",
         R"({"1": {"class_type": "KSampler", "inputs": {"positive": ["2", 0], "negative": ["3", 0]}},
             "2": {"class_type": "ConditioningCombine", "inputs": {"conditioning_1": ["4", 0],
               "conditioning_2": ["5", 0]}},
             "4": {"class_type": "CLIPTextEncode", "inputs": {"text": "\nfirst\nline\n\n"}},
             "5": {"class_type": "CLIPTextEncode", "inputs": {"text": "\n\nsecond\n"}},
             "3": {"class_type": "CLIPTextEncode", "inputs": {"text": " "}}})",
         "\nfirst\nline\nsecond\n", ""},
    };
    // Only source and the prompts are checked here; the fields are checked in
    // SettingsOfTheFirstSampler.
    for (const Case& c : cases) {
        const auto found = readGraph(c.graph);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->source, Source::ComfyUi) << c.name;
        EXPECT_EQ(found->prompt, c.prompt) << c.name;
        EXPECT_EQ(found->negativePrompt, c.negative) << c.name;
    }
}

// An encoder's text reached through the nodes that hold, pass, choose and
// join strings.
TEST(ComfyUi, TextsThroughStringNodes) {
    // Builds a graph in which sampler 1 takes encoder 2, whose text input is the given JSON value,
    // followed by the extra nodes. Every row passes a link such as ["5", 0] and supplies node 5
    // onward.
    const auto encoding = [](std::string_view textInput, std::string_view nodes) {
        return R"({"1": {"class_type": "KSampler", "inputs": {"positive": ["2", 0]}},
                   "2": {"class_type": "CLIPTextEncode", "inputs": {"text": )" +
               std::string(textInput) + "}}, " + std::string(nodes) + "}";
    };
    struct Case {
        const char* name;
        std::string graph;
        std::string prompt;
    };
    // Join row: node 6 joins "1girl" and "solo" with a space, skipping the empty text_b. Node 5
    // then joins that with "smile" using ", ", giving "1girl solo, smile". The written number 2
    // picks text2. A switch whose true branch ends in TextGenerate takes the typed on_false text
    // instead. The styler's output index picks positive (0) or negative (1). In the circle row,
    // node 5 reroutes to 6, which links back to 5. The circular part yields nothing, so only
    // "tail" is left, with no "+" before it.
    const Case cases[] = {
        {"reroutes to a multiline primitive",
         encoding(R"(["5", 0])", R"("5": {"class_type": "Reroute", "inputs": {"": ["6", 0]}},
             "6": {"class_type": "Reroute", "inputs": {"": ["7", 0]}},
             "7": {"class_type": "PrimitiveStringMultiline", "inputs": {"value": "cat\nsolo"}})"),
         "cat\nsolo"},
        {"the string nodes of common packs",
         encoding(R"(["5", 0])",
                  R"("5": {"class_type": "ShowText|pysssss", "inputs": {"text": ["6", 0]}},
             "6": {"class_type": "PreviewAny", "inputs": {"source": ["7", 0]}},
             "7": {"class_type": "Text Multiline", "inputs": {"text": ["8", 0]}},
             "8": {"class_type": "String Literal", "inputs": {"string": "\u957f\u53d1"}})"),
         gbk(u8"长发")},
        {"a join of texts with its delimiter, empty parts left out",
         encoding(R"(["5", 0])",
                  R"("5": {"class_type": "StringConcatenate", "inputs": {"string_a": ["6", 0],
               "string_b": ["7", 0], "delimiter": ", "}},
             "6": {"class_type": "Text Concatenate", "inputs": {"delimiter": " ",
               "clean_whitespace": "true", "text_a": "1girl", "text_b": "", "text_c": "solo"}},
             "7": {"class_type": "CR Text", "inputs": {"text": "smile"}})"),
         "1girl solo, smile"},
        {"a switch set by a boolean primitive",
         encoding(R"(["5", 0])",
                  R"("5": {"class_type": "ComfySwitchNode", "inputs": {"switch": ["8", 0],
               "on_false": ["6", 0], "on_true": ["7", 0]}},
             "6": {"class_type": "PrimitiveString", "inputs": {"value": "off"}},
             "7": {"class_type": "PrimitiveString", "inputs": {"value": "on"}},
             "8": {"class_type": "PrimitiveBoolean", "inputs": {"value": true}})"),
         "on"},
        {"a switch set by a written number",
         encoding(R"(["5", 0])",
                  R"("5": {"class_type": "CR Text Input Switch", "inputs": {"Input": 2,
               "text1": "first", "text2": "second"}})"),
         "second"},
        {"a switch whose choice is a language model's text takes the typed one",
         encoding(R"(["5", 0])", R"("5": {"class_type": "ComfySwitchNode", "inputs": {
               "switch": true, "on_false": ["6", 0], "on_true": ["7", 0]}},
             "6": {"class_type": "PrimitiveStringMultiline", "inputs": {"value": "a portrait"}},
             "7": {"class_type": "TextGenerate", "inputs": {"prompt": ["8", 0]}},
             "8": {"class_type": "StringConcatenate", "inputs": {
               "string_a": "You are a prompt engineer.", "string_b": ["6", 0]}})"),
         "a portrait"},
        {"a node holding the positive text alone",
         encoding(R"(["5", 0])", R"("5": {"class_type": "easy positive", "inputs": {
               "positive": "castle"}})"),
         "castle"},
        {"a join of prompts with its separator",
         encoding(R"(["5", 0])", R"("5": {"class_type": "easy promptConcat", "inputs": {
               "prompt1": "a", "prompt2": "b", "separator": "; "}})"),
         "a; b"},
        {"a styler's positive text on its first output",
         encoding(R"(["5", 0])", R"("5": {"class_type": "SDXLPromptStyler", "inputs": {
               "text_positive": "castle", "text_negative": "ugly", "style": "base"}})"),
         "castle"},
        {"and its negative text on its second",
         encoding(R"(["5", 1])", R"("5": {"class_type": "SDXLPromptStyler", "inputs": {
               "text_positive": "castle", "text_negative": "ugly", "style": "base"}})"),
         "ugly"},
        {"texts that link round in a circle",
         encoding(R"(["5", 0])", R"("5": {"class_type": "Reroute", "inputs": {"": ["6", 0]}},
             "6": {"class_type": "StringConcatenate", "inputs": {"string_a": ["5", 0],
               "string_b": "tail", "delimiter": "+"}})"),
         "tail"},
    };
    for (const Case& c : cases) {
        const auto found = readGraph(c.graph);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->prompt, c.prompt) << c.name;
    }
}

// The conditioning switch's Input 1 picks conditioning1, so "not chosen" never enters the prompt.
TEST(ComfyUi, ASwitchOfConditioningsFollowsItsChoiceOnly) {
    const auto found = readGraph(
        R"({"1": {"class_type": "KSampler", "inputs": {"positive": ["2", 0], "negative": ["5", 0]}},
            "2": {"class_type": "CR Conditioning Input Switch", "inputs": {"Input": 1,
              "conditioning1": ["3", 0], "conditioning2": ["4", 0]}},
            "3": {"class_type": "CLIPTextEncode", "inputs": {"text": "chosen"}},
            "4": {"class_type": "CLIPTextEncode", "inputs": {"text": "not chosen"}},
            "5": {"class_type": "ComfySwitchNode", "inputs": {"switch": false,
              "on_true": ["4", 0], "on_false": ["6", 0]}},
            "6": {"class_type": "ConditioningZeroOut", "inputs": {"conditioning": ["3", 0]}}})");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->prompt, "chosen");
    // The choice leads to no text, so the other input's is taken.
    EXPECT_EQ(found->negativePrompt, "not chosen");
}

// The fields are the first sampler's settings; a custom sampler's come from
// the nodes it takes its noise, sampler, sigmas and guider from.
TEST(ComfyUi, SettingsOfTheFirstSampler) {
    // Node 452 comes first in the text, so its settings are used and KSampler 600's seed is not.
    // Fields follow the sampler's input order (noise, guider, sampler, sigmas), then each node's
    // own input order. Links such as model are skipped and the latent image's width is not taken.
    // 5.0 shows as 5, and 0.35000000000000003 as 0.35.
    const auto found = readGraph(
        R"({"452": {"class_type": "SamplerCustomAdvanced", "inputs": {"noise": ["453", 0],
              "guider": ["455", 0], "sampler": ["418", 0], "sigmas": ["441", 0],
              "latent_image": ["5", 0]}},
            "453": {"class_type": "RandomNoise", "inputs": {"noise_seed": 662066908990052}},
            "455": {"class_type": "CFGGuider", "inputs": {"cfg": 5.0, "model": ["1", 0],
              "positive": ["513", 0]}},
            "418": {"class_type": "KSamplerSelect", "inputs": {"sampler_name": "euler"}},
            "441": {"class_type": "BasicScheduler", "inputs": {"scheduler": "beta", "steps": 24,
              "denoise": 0.35000000000000003, "model": ["1", 0]}},
            "5": {"class_type": "EmptyLatentImage", "inputs": {"width": 1216}},
            "513": {"class_type": "CLIPTextEncode", "inputs": {"text": "miku"}},
            "600": {"class_type": "KSampler", "inputs": {"seed": 1, "positive": ["513", 0]}}})");
    expectParameters(found, Source::ComfyUi, "miku", "",
                     {{"noise_seed", "662066908990052"},
                      {"cfg", "5"},
                      {"sampler_name", "euler"},
                      {"scheduler", "beta"},
                      {"steps", "24"},
                      {"denoise", "0.35"}});
}

// Graphs made to stall or exhaust the reader: deep chains, joins that double
// a text at every step, many samplers on one text, links in circles.
TEST(ComfyUi, HostileGraphsAreBounded) {
    // Builds sampler s → encoder 0 → nodes 1 to length−1 of the given type → a primitive holding
    // "ab" at id length. Each middle node links both string_a and string_b to the next. For
    // chain(60, "StringConcatenate") the 59 joins double "ab" 59 times: 2 × 2^59 = 2^60 bytes.
    const auto chain = [](int length, std::string_view type) {
        std::string graph =
            R"({"s": {"class_type": "KSampler", "inputs": {"steps": 1, "positive": ["0", 0]}},)"
            R"( "0": {"class_type": "CLIPTextEncode", "inputs": {"text": ["1", 0]}})";
        for (int i = 1; i < length; ++i) {
            graph += ", \"" + std::to_string(i) + "\": {\"class_type\": \"" + std::string(type) +
                     "\", \"inputs\": {\"string_a\": [\"" + std::to_string(i + 1) +
                     "\", 0], \"string_b\": [\"" + std::to_string(i + 1) + "\", 0]}}";
        }
        return graph + ", \"" + std::to_string(length) +
               R"(": {"class_type": "PrimitiveString", "inputs": {"value": "ab"}}})";
    };
    // A chain of a hundred steps is read.
    const auto reroutes = readGraph(chain(100, "Reroute"));
    // A Reroute given these two inputs still passes "ab" along all 99 middle steps.
    ASSERT_TRUE(reroutes);
    EXPECT_EQ(reroutes->prompt, "ab");
    // Five thousand steps are cut, not followed to the end of the stack.
    const auto tooDeep = readGraph(chain(5000, "Reroute"));
    ASSERT_TRUE(tooDeep);
    // Cutting a chain that is too deep leaves the prompt empty, while the sampler's steps field
    // still gives a result.
    EXPECT_EQ(tooDeep->prompt, "");
    // Joins of the previous join twice: 2^60 bytes if not bounded.
    const auto doubled = readGraph(chain(60, "StringConcatenate"));
    ASSERT_TRUE(doubled);
    // The doubled text must end up between 1 MB and 4 MB: well past a few levels of doubling, yet
    // nowhere near 2^60.
    EXPECT_LE(doubled->prompt.size(), std::size_t{4} << 20);
    EXPECT_GE(doubled->prompt.size(), std::size_t{1} << 20);
    // Many samplers, each with its own combine node over the same encoders.
    std::string many = R"({"e": {"class_type": "CLIPTextEncode", "inputs": {"text": "cat"}})";
    // Combine c<i> links to e and to c<(i+1) mod 4000>, so c3999 links back to c0 and the 4000
    // combines form one circle reachable from every sampler. The prompt must still be "cat" once,
    // and the negative, the same encoder, is "cat" too.
    for (int i = 0; i < 4000; ++i) {
        const std::string n = std::to_string(i);
        many += ", \"s" + n + R"(": {"class_type": "KSampler", "inputs": {"positive": ["c)" + n +
                R"(", 0], "negative": ["e", 0]}}, "c)" + n +
                R"(": {"class_type": "ConditioningCombine", "inputs": {"conditioning_1": ["e", 0],)"
                R"( "conditioning_2": ["c)" +
                std::to_string((i + 1) % 4000) + "\", 0]}}";
    }
    many += "}";
    const auto found = readGraph(many);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->prompt, "cat");
    EXPECT_EQ(found->negativePrompt, "cat");
}

TEST(ComfyUi, WhatIsNotANodeGraphIsNothing) {
    // Plain text, an empty object, a graph with neither sampler nor encoder, a node without
    // class_type, a cut object, and 100,000 nested arrays each give nothing.
    for (const std::string& prompt : std::initializer_list<std::string>{
             "a plain prompt", "{}", R"({"1": {"class_type": "VAELoader", "inputs": {}}})",
             R"({"1": {"inputs": {"text": "cat"}}})", R"({"1": )",
             std::string(100000, '[') + std::string(100000, ']')}) {
        // Only the first 60 characters go into a failure message, so the 200,000-byte row stays
        // readable.
        EXPECT_FALSE(readGenerationParameters(png({tEXt("prompt", prompt)})))
            << prompt.substr(0, 60);
    }
}

// --- Which format wins ------------------------------------------------------

TEST(Formats, TheWebUiTextThenNovelAiThenComfyUi) {
    // Chunk order does not decide. The "all three" row writes the graph first and the web UI text
    // last, yet WebUi wins. A format that fails to read, such as a blank parameters text or a
    // comment that is no JSON, passes the choice to the next one in line.
    const std::string parameters = tEXt("parameters", kParameters);
    const std::string novelAi = tEXt("Comment", kNovelAiComment);
    const std::string comfyUi = tEXt("prompt", kComfyGraph);
    struct Case {
        const char* name;
        std::string picture;
        Source source;
    };
    const Case cases[] = {
        {"all three", png({comfyUi, novelAi, parameters}), Source::WebUi},
        {"NovelAI and ComfyUI", png({comfyUi, novelAi}), Source::NovelAi},
        {"ComfyUI alone", png({comfyUi}), Source::ComfyUi},
        {"a blank web UI text", png({tEXt("parameters", ""), novelAi}), Source::NovelAi},
        {"a comment that is no JSON", png({tEXt("Comment", "made with care"), comfyUi}),
         Source::ComfyUi},
    };
    for (const Case& c : cases) {
        const auto found = readGenerationParameters(c.picture);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->source, c.source) << c.name;
    }
}

// Image-saver nodes write a web UI's text beside the graph, "unknown" where
// no prompt was wired to them.
TEST(Formats, AWebUiTextWithoutAPromptGivesWayToTheGraph) {
    const std::string graph = tEXt("prompt", kComfyGraph);
    // A graph whose sampler has settings but no linked prompt. It shows that the web UI text is
    // kept when the graph has no prompt to offer.
    const std::string noGraphPrompt =
        tEXt("prompt", R"({"1": {"class_type": "KSampler", "inputs": {"steps": 20}}})");
    struct Case {
        const char* name;
        std::string picture;
        Source source;
        std::string prompt;
    };
    // A prompt of "unknown", in any letter case and with blanks around it, counts as no prompt; so
    // does an empty prompt. "unknown artist" is a real prompt, because the whole prompt is
    // compared, not its start.
    const Case cases[] = {
        {"unknown prompt and negative prompt",
         png({tEXt("parameters", "unknown\nNegative prompt: unknown\nSteps: 20, Sampler: euler, "
                                 "Seed: 0, Version: ComfyUI"),
              graph}),
         Source::ComfyUi, gbk(u8"长发, 1girl")},
        {"any letter case and blanks",
         png({graph, tEXt("parameters", " Unknown \nSteps: 20, Sampler: euler, Seed: 0")}),
         Source::ComfyUi, gbk(u8"长发, 1girl")},
        {"only the settings line",
         png({tEXt("parameters", "Steps: 20, Sampler: x, Seed: 1"), graph}), Source::ComfyUi,
         gbk(u8"长发, 1girl")},
        {"a graph without a prompt leaves the web UI's text",
         png({tEXt("parameters", "unknown\nSteps: 20, Sampler: euler, Seed: 0"), noGraphPrompt}),
         Source::WebUi, "unknown"},
        {"a real prompt wins over the graph", png({tEXt("parameters", kParameters), graph}),
         Source::WebUi, "1girl, long hair"},
        {"a prompt that only starts with unknown is real",
         png({tEXt("parameters", "unknown artist\nSteps: 20, Sampler: euler, Seed: 0"), graph}),
         Source::WebUi, "unknown artist"},
    };
    for (const Case& c : cases) {
        const auto found = readGenerationParameters(c.picture);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->source, c.source) << c.name;
        EXPECT_EQ(found->prompt, c.prompt) << c.name;
    }
}

// --- JSON where a web UI's text goes ----------------------------------------

TEST(JsonLayouts, EachGeneratorsOwnPromptAndNeverJsonAsAPrompt) {
    // Wraps text in an EXIF UserComment whose 8-byte code names ASCII (the five letters and three
    // zeros). The TIFF is little-endian, since the second argument is false.
    const auto userComment = [](const std::string& text) {
        return jpeg({exifSegment(std::string("ASCII\0\0\0", 8) + text, false)});
    };
    // The member list of a small graph without its braces, so rows can embed it in larger objects.
    const std::string graph =
        R"("3": {"class_type": "KSampler", "inputs": {"seed": 1, "positive": ["6", 0],)"
        R"( "negative": ["7", 0]}}, "6": {"class_type": "CLIPTextEncode", "inputs":)"
        R"( {"text": "cat"}}, "7": {"class_type": "CLIPTextEncode", "inputs": {"text": "dog"}})";
    struct Case {
        const char* name;
        std::string picture;
        std::optional<Source> source; // none: nothing is read
        std::string prompt;
        std::string negative;
    };
    // In the older Fooocus row, prompt and negative_prompt are empty while the full lists are not;
    // the lists win, one item per line. Civitai's extraMetadata is a JSON object written as a
    // string. When it does not parse, the graph beside it gives the prompts, still marked Civitai.
    // A {red|blue} wildcard starts with a brace but is no JSON, so it is read as web UI text.
    const Case cases[] = {
        {"Fooocus",
         png({tEXt("parameters", R"({"prompt": "a goldfish", "negative_prompt": "blurry",)"
                                 R"( "steps": 30, "metadata_scheme": "fooocus"})")}),
         Source::Fooocus, "a goldfish", "blurry"},
        {"older Fooocus: the full prompts as lists",
         png({tEXt("parameters", R"({"full_prompt": ["cinematic goldfish", "4k"], "prompt": "",)"
                                 R"( "full_negative_prompt": ["ugly"], "negative_prompt": ""})")}),
         Source::Fooocus, "cinematic goldfish\n4k", "ugly"},
        {"SwarmUI",
         userComment(R"({"sui_image_params": {"prompt": "1girl, \u30c6\u30b9\u30c8",)"
                     R"( "negativeprompt": "bad", "seed": 5}, "sui_extra_data": {"date": "x"}})"),
         Source::SwarmUi, gbk(u8"1girl, テスト"), "bad"},
        {"Civitai: the prompt as typed, from extraMetadata",
         userComment("{" + graph +
                     R"(, "extraMetadata": "{\"prompt\":\"miku\",\"negativePrompt\":\"worst\"}"})"),
         Source::Civitai, "miku", "worst"},
        {"Civitai without a readable extraMetadata: its graph",
         userComment("{" + graph + R"(, "extraMetadata": "not json"})"), Source::Civitai, "cat",
         "dog"},
        {"JSON of no known layout is no prompt", png({tEXt("parameters", R"({"foo": "bar"})")}),
         std::nullopt, "", ""},
        {"nor is a JSON list", userComment(R"(["1girl", "solo"])"), std::nullopt, "", ""},
        {"unknown JSON beside a ComfyUI graph: the graph",
         png({tEXt("parameters", R"({"foo": "bar"})"), tEXt("prompt", "{" + graph + "}")}),
         Source::ComfyUi, "cat", "dog"},
        {"a ComfyUI graph as the prompt of a JSON text",
         userComment(R"({"prompt": {)" + graph + R"(}, "workflow": {"nodes": []}})"),
         Source::ComfyUi, "cat", "dog"},
        {"a prompt that starts with a wildcard is the web UI's",
         png({tEXt("parameters", "{red|blue} hair\nSteps: 20, Sampler: Euler, Seed: 1")}),
         Source::WebUi, "{red|blue} hair", ""},
    };
    for (const Case& c : cases) {
        const auto found = readGenerationParameters(c.picture);
        ASSERT_EQ(found.has_value(), c.source.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->source, *c.source) << c.name;
            EXPECT_EQ(found->prompt, c.prompt) << c.name;
            EXPECT_EQ(found->negativePrompt, c.negative) << c.name;
        }
    }
    // The settings come along as fields, the prompts not again.
    const auto fooocus = readGenerationParameters(png({tEXt(
        "parameters",
        R"({"prompt": "a", "negative_prompt": "b", "steps": 30, "metadata_scheme": "fooocus"})")}));
    ASSERT_TRUE(fooocus);
    // prompt and negative_prompt are left out of the fields, and the remaining members keep their
    // written order.
    EXPECT_EQ(fooocus->fields, (Fields{{"steps", "30"}, {"metadata_scheme", "fooocus"}}));
}

// --- Numbers and escapes in JSON --------------------------------------------

// Numbers as the generator meant them: a double's binary leftovers
// (0.8700000000000001) rounded away, integers exact however large.
TEST(JsonNumbers, ShortestTextOfTheNumberMeant) {
    struct Case {
        std::string written, shown;
    };
    // The expectations match 15 significant digits in printf's %g style. 0.1234567890123456 has 16
    // digits and loses its last. 1e-7 gains a two-digit exponent, 5.0 drops its fraction and -0.0
    // keeps its sign. Integers with no fraction or exponent stay digit for digit, including
    // 18446744073709551615, -9223372036854775808 and a 30-digit number beyond 64 bits.
    const Case cases[] = {
        {"0.8700000000000001", "0.87"},
        {"0.35000000000000003", "0.35"},
        {"1.2000000000000002", "1.2"},
        {"0.5199999999999996", "0.52"},
        {"8.5", "8.5"},
        {"5.0", "5"},
        {"-0.25", "-0.25"},
        {"2.5E3", "2500"},
        {"1e-7", "1e-07"},
        {"0.1234567890123456", "0.123456789012346"},
        {"20", "20"},
        {"-3", "-3"},
        {"156680208700286", "156680208700286"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"-0.0", "-0"},
    };
    for (const Case& c : cases) {
        // Each number goes in as the only member "v" of a NovelAI comment, so it comes back as a
        // single field.
        const auto found =
            readGenerationParameters(png({tEXt("Comment", R"({"v": )" + c.written + "}")}));
        expectParameters(found, Source::NovelAi, "", "", {{"v", c.shown}}, c.written);
    }
    // Inside an array or object shown as JSON too.
    expectParameters(readGenerationParameters(
                         png({tEXt("Comment", R"({"v": [0.30000000000000004, {"w": 1.0}]})")})),
                     Source::NovelAi, "", "", {{"v", R"([0.3,{"w":1}])"}});
}

// Half a UTF-16 pair escaped alone is U+FFFD, and the rest of the JSON is
// read; broken escapes still make it no JSON.
TEST(JsonEscapes, ALoneHalfOfAPairIsAReplacementCharacter) {
    struct Case {
        std::string escaped;               // inside a JSON string
        std::optional<std::u8string> utf8; // none: the JSON is refused
    };
    const Case cases[] = {
        {R"(cat \ud83d dog)", u8"cat \uFFFD dog"},
        {R"(cat \ud83d)", u8"cat \uFFFD"},
        {R"(\ude00cat)", u8"\uFFFDcat"},
        {R"(\uD83D\uD83D\uDE00)", u8"\uFFFD\U0001F600"},
        {R"(\ud83d\ude00)", u8"\U0001F600"},
        {R"(\ud83d\n)", u8"\uFFFD\n"},
        {R"(\ud83d\u0041)", u8"\uFFFDA"},
        {R"(\\ud83d)", u8"\\ud83d"},
        {R"(\\\ud83d)", u8"\\\uFFFD"},
        {R"(\u00e9\u957f)", u8"\u00E9\u957F"},
        {R"(\ud83)", std::nullopt},
        {R"(\x41)", std::nullopt},
    };
    for (const Case& c : cases) {
        // The escape sits in the prompt member of a NovelAI comment. The steps field shows that
        // the rest of the object is still read after the replacement.
        const auto found = readGenerationParameters(
            png({tEXt("Comment", R"({"prompt": ")" + c.escaped + R"(", "steps": 28})")}));
        ASSERT_EQ(found.has_value(), c.utf8.has_value()) << c.escaped;
        if (found) {
            expectParameters(found, Source::NovelAi, gbk(*c.utf8), "", {{"steps", "28"}},
                             c.escaped);
        }
    }
    // In a member's name, and in a ComfyUI graph's text.
    expectParameters(readGenerationParameters(png({tEXt("Comment", R"({"a\udc00": 1})")})),
                     Source::NovelAi, "", "", {{gbk(u8"a\uFFFD"), "1"}});
    // The same replacement applies in a graph's encoder text, reached through the sampler's link.
    const auto graph = readGraph(R"({"1": {"class_type": "KSampler", "inputs": {
        "positive": ["2", 0]}}, "2": {"class_type": "CLIPTextEncode", "inputs": {
        "text": "smile \ud83d"}}})");
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->prompt, gbk(u8"smile \uFFFD"));
}

// --- JPEG -------------------------------------------------------------------

TEST(JpegUserComment, EachCharacterSetAndByteOrder) {
    // The UTF-16 text equals kParameters, so every row must split into the parts that
    // expectKParameters checks.
    const std::u16string text = u"1girl, long hair\nNegative prompt: lowres\n"
                                u"Steps: 20, Sampler: Euler a, Seed: 7";
    const std::string ascii(kParameters);
    struct Case {
        const char* name;
        std::string comment;
        bool bigEndianTiff;
    };
    // Each UTF-16 order is read inside either TIFF order. For text in the ASCII range every other
    // byte is zero, which shows the order. Trailing zero padding is dropped, and a comment with no
    // 8-byte code at all is still taken as text.
    const Case cases[] = {
        {"UTF-16 big-endian in a big-endian TIFF", unicodeComment(text, true), true},
        {"UTF-16 big-endian in a little-endian TIFF", unicodeComment(text, true), false},
        {"UTF-16 little-endian in a little-endian TIFF", unicodeComment(text, false), false},
        {"UTF-16 little-endian in a big-endian TIFF", unicodeComment(text, false), true},
        {"UTF-16 with zero padding", unicodeComment(text, true) + std::string(10, '\0'), false},
        {"ASCII", std::string("ASCII\0\0\0", 8) + ascii, true},
        {"undefined", std::string(8, '\0') + ascii + std::string(3, '\0'), false},
        {"no character set named", ascii, true},
    };
    for (const Case& c : cases) {
        expectKParameters(readGenerationParameters(jpeg({exifSegment(c.comment, c.bigEndianTiff)})),
                          c.name);
    }
}

TEST(JpegUserComment, TextWithoutAsciiFollowsTheTiffByteOrder) {
    // "长发" has no zero byte either way round: only the TIFF tells the order.
    for (const bool bigEndianOrder : {true, false}) {
        const auto found = readGenerationParameters(
            jpeg({exifSegment(unicodeComment(u"长发", bigEndianOrder), bigEndianOrder)}));
        ASSERT_TRUE(found) << bigEndianOrder;
        EXPECT_EQ(found->prompt, gbk(u8"长发"));
    }
    // Bytes after an undefined code read to the same prompt as the UTF-16 forms above, inside a
    // big-endian TIFF.
    const auto undefined = readGenerationParameters(
        jpeg({exifSegment(std::string(8, '\0') + "\xE9\x95\xBF\xE5\x8F\x91", true)}));
    ASSERT_TRUE(undefined);
    EXPECT_EQ(undefined->prompt, gbk(u8"长发"));
}

TEST(JpegUserComment, UnreadableOrEmptyGivesNothing) {
    // The TIFF here is big-endian, so the offset's most significant byte comes first. 0x7F there
    // puts the value at least 0x7F000000 bytes in, far past the segment's end.
    std::string pointingOutside = exifSegment(std::string("ASCII\0\0\0", 8) + kParameters, true);
    pointingOutside[4 + 6 + 8 + 18 + 2 + 8] = '\x7F'; // the value's offset, high byte
    struct Case {
        const char* name;
        std::string picture;
    };
    // The rows: a text that is blank once trimmed; all zeros; a JIS-coded comment; a bad offset;
    // "XX" where the TIFF byte order mark goes; an EXIF segment placed after start of scan, where
    // image data begins; and a segment cut at 40 bytes. Each gives nothing.
    const Case cases[] = {
        {"blank", jpeg({exifSegment(std::string(8, '\0') + "    ", true)})},
        {"all zero", jpeg({exifSegment(std::string(64, '\0'), false)})},
        {"JIS", jpeg({exifSegment(std::string("JIS\0\0\0\0\0", 8) + "abc", true)})},
        {"a value outside the segment", jpeg({pointingOutside})},
        {"no TIFF byte order", jpeg({segment('\xE1', std::string("Exif\0\0XX", 8) +
                                                         exifTiff(kParameters, true).substr(2))})},
        {"after the start of scan",
         "\xFF\xD8" + segment('\xDA', "\x01") + exifSegment(kParameters, true) + "\xFF\xD9"},
        {"a segment claiming more than the file",
         "\xFF\xD8" + exifSegment(kParameters, true).substr(0, 40)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(readGenerationParameters(c.picture)) << c.name;
    }
}

TEST(JpegUserComment, ExifAfterOtherSegmentsAndFillBytes) {
    // An APP1 segment with the same marker as EXIF but an XMP namespace, which must be passed over
    // rather than read as EXIF.
    const std::string xmp = segment('\xE1', "http://ns.adobe.com/xap/1.0/\0<x/>");
    // The two 0xFF fill bytes between segments are padding before a marker and must not stop the
    // walk to the EXIF segment.
    expectKParameters(readGenerationParameters(
        jpeg({segment('\xE0', "JFIF\0\1\1"), xmp, "\xFF\xFF", exifSegment(kParameters, false)})));
}

TEST(JpegComment, OnlyAWebUiTextWithItsFieldsLine) {
    // A COM segment is used only when it reads as web UI text with a fields line. The encoder
    // banner on the next line has none and gives nothing.
    expectKParameters(readGenerationParameters(jpeg({segment('\xFE', kParameters)})));
    EXPECT_FALSE(readGenerationParameters(
        jpeg({segment('\xFE', "CREATOR: gd-jpeg v1.0 (using IJG JPEG v62), quality = 90")})));
    // The EXIF text comes first.
    const auto found = readGenerationParameters(jpeg(
        {segment('\xFE', "other\nSteps: 1, Sampler: x, Seed: 2"), exifSegment(kParameters, true)}));
    expectKParameters(found);
}

TEST(JpegUserComment, AFileCutAnywhereGivesTheTextOnlyWhenItsSegmentIsWhole) {
    // before is the file up to the EXIF segment. So before.size() + exif.size() is the first cut
    // length at which the segment is whole.
    const std::string before = std::string("\xFF\xD8") + segment('\xE0', "JFIF\0\1\1");
    const std::string exif = exifSegment(unicodeComment(u"1girl, long hair\nNegative prompt: "
                                                        u"lowres\nSteps: 20, Sampler: Euler a, "
                                                        u"Seed: 7",
                                                        true),
                                         false);
    const std::string whole = jpeg({segment('\xE0', "JFIF\0\1\1"), exif});
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        const auto found = readGenerationParameters(std::string_view(whole).substr(0, length));
        // Unlike the PNG case, no trailing part of the segment may be missing: one byte short of
        // its end gives nothing.
        EXPECT_EQ(found.has_value(), length >= before.size() + exif.size()) << length;
    }
}

// --- The tooltip's text -----------------------------------------------------

TEST(DescribeParameters, OneLineForEachPart) {
    // Each part takes its own lines: the prompt as it is, then "Negative prompt: " only when one
    // exists, then one "name: value" line per field in order. There is no newline at the end.
    GenerationParameters full;
    full.prompt = "a\nb";
    full.negativePrompt = "c";
    full.fields = {{"Steps", "20"}, {"Seed", "7"}};
    EXPECT_EQ(describeParameters(full), "a\nb\nNegative prompt: c\nSteps: 20\nSeed: 7");

    GenerationParameters noNegative;
    noNegative.prompt = gbk(u8"长发");
    noNegative.fields = {{"Steps", "20"}};
    EXPECT_EQ(describeParameters(noNegative), gbk(u8"长发") + "\nSteps: 20");

    GenerationParameters onlyFields;
    onlyFields.fields = {{"steps", "28"}, {"sm", "false"}};
    // Without a prompt the text starts at the first field, with no blank line before it.
    EXPECT_EQ(describeParameters(onlyFields), "steps: 28\nsm: false");

    // An empty record describes as the empty string.
    EXPECT_EQ(describeParameters(GenerationParameters{}), "");
}

// --- Files ------------------------------------------------------------------

class ParametersOfFile : public ::testing::Test {
protected:
    // dir is declared before path, and members are built in declaration order. dir therefore
    // exists when path's initializer asks it for a file name; swapping the two would use dir
    // before it is built.
    test::TempFolder dir;
    // A GBK name with non-ASCII characters, so reading by path must work for such names.
    std::string path = dir.file(gbk(u8"参考图.png"));
};

TEST_F(ParametersOfFile, ReadsWhatTheBytesGive) {
    // A 300,000-byte chunk of an unknown type that must be skipped. It puts any text after it
    // beyond the file's first 64 KB.
    const std::string bigSkipped = pngChunk("zzZz", std::string(300000, 'x'));
    // Both a zTXt after the big chunk and a NovelAI comment before it with a graph after it must
    // come out of the file as they do from bytes. The same holds for an EXIF UserComment and a COM
    // segment in a JPEG.
    const std::string pictures[] = {
        png({tEXt("parameters", kParameters)}),
        // The text beyond the first 64 KB, after a large chunk that is skipped.
        png({bigSkipped, tEXt("Software", "x"), zTXt("parameters", kParameters)}),
        png({tEXt("Comment", kNovelAiComment), bigSkipped, tEXt("prompt", kComfyGraph)}),
        jpeg({segment('\xE0', "JFIF\0\1\1"), exifSegment(unicodeComment(u"cat", true), true)}),
        jpeg({segment('\xFE', kParameters)}),
    };
    for (const std::string& picture : pictures) {
        test::putFile(path, picture);
        const auto fromFile = readGenerationParametersOfFile(path);
        const auto fromBytes = readGenerationParameters(picture);
        ASSERT_TRUE(fromFile);
        ASSERT_TRUE(fromBytes);
        EXPECT_EQ(fromFile->source, fromBytes->source);
        EXPECT_EQ(fromFile->raw, fromBytes->raw);
        // Comparing source, raw and the description covers prompt, negative prompt and fields
        // without listing them one by one.
        EXPECT_EQ(describeParameters(*fromFile), describeParameters(*fromBytes));
    }
}

TEST_F(ParametersOfFile, CutFilesAgreeWithTheirBytes) {
    const std::string whole = png({tEXt("Software", "x"), zTXt("parameters", kParameters)});
    // Every cut of a file with a zTXt text must give the same yes or no from the file reader as
    // from the same bytes.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        const std::string cut = whole.substr(0, length);
        test::putFile(path, cut);
        EXPECT_EQ(readGenerationParametersOfFile(path).has_value(),
                  readGenerationParameters(cut).has_value())
            << length;
    }
}

TEST_F(ParametersOfFile, NothingFromOtherFilesOrNoFile) {
    // The PNG text is still in the file, but behind a GIF signature, and nothing is returned.
    test::putFile(path, "GIF89a" + png({tEXt("parameters", kParameters)}));
    EXPECT_FALSE(readGenerationParametersOfFile(path));
    // A missing file, a directory and an empty path each give nothing.
    EXPECT_FALSE(readGenerationParametersOfFile(dir.file("missing.png")));
    EXPECT_FALSE(readGenerationParametersOfFile(dir.path()));
    EXPECT_FALSE(readGenerationParametersOfFile(""));
}

} // namespace
} // namespace dedidore
