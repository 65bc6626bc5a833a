// The layouts of InvokeAI ("invokeai_metadata", "sd-metadata", "Dream") and
// TensorArt ("generation_data"), read from PNG text chunks the tests write.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "pictures/generation_parameters.h"
#include "support/gbk_literal.h"
#include "support/png_chunks.h"

namespace dedidore {
namespace {

using test::gbk;
using test::png;
using test::tEXt;
using test::zTXt;
using Fields = std::vector<std::pair<Text, Text>>;
using Source = GenerationParameters::Source;

// What a read of one picture should give: only the three members that expectRead compares, while
// fields and raw are checked by each test on its own.
struct Expected {
    Source source;
    std::string prompt, negative;
};

// Checks that a result exists exactly when one is expected, then compares source, prompt and
// negative prompt; context names the case in every failure message so a table row can be told
// apart.
void expectRead(const std::optional<GenerationParameters>& found,
                const std::optional<Expected>& expected, std::string_view context) {
    // A fatal assertion in a void helper returns only from this helper, so a mismatch here still
    // lets the calling loop go on to the next case.
    ASSERT_EQ(found.has_value(), expected.has_value()) << context;
    if (found) {
        EXPECT_EQ(found->source, expected->source) << context;
        EXPECT_EQ(found->prompt, expected->prompt) << context;
        EXPECT_EQ(found->negativePrompt, expected->negative) << context;
    }
}

// --- InvokeAI 3 and later ---------------------------------------------------

const std::string kInvokeAiMetadata =
    R"({"generation_mode": "sdxl_txt2img", "positive_prompt": "oil painting, \u957f\u53d1",)"
    R"( "negative_prompt": "blurry+, photo", "width": 1024, "seed": 3293022630,)"
    R"( "cfg_scale": 8.0, "model": {"model_name": "juggernautXL", "base_model": "sdxl"},)"
    R"( "positive_style_prompt": ""})";

// The two prompt keys leave the fields, and the other keys stay in the order written; numbers are
// printed anew (8.0 becomes "8"), a nested object becomes compact JSON without spaces, and an
// empty string stays an empty field.
TEST(InvokeAi, MetadataGivesItsPromptsAndEverySettingAsAField) {
    const auto found =
        readGenerationParameters(png({tEXt("invokeai_metadata", kInvokeAiMetadata)}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, Source::InvokeAi);
    EXPECT_EQ(found->prompt, gbk(u8"oil painting, 长发"));
    EXPECT_EQ(found->negativePrompt, "blurry+, photo");
    EXPECT_EQ(found->fields,
              (Fields{{"generation_mode", "sdxl_txt2img"},
                      {"width", "1024"},
                      {"seed", "3293022630"},
                      {"cfg_scale", "8"},
                      {"model", R"({"model_name":"juggernautXL","base_model":"sdxl"})"},
                      {"positive_style_prompt", ""}}));
    // Unlike the fields, raw is the chunk's text unchanged, with its spaces after colons.
    EXPECT_EQ(found->raw, kInvokeAiMetadata);
}

// --- InvokeAI 2 -------------------------------------------------------------

TEST(InvokeAi, SdMetadataTakesTheNegativePromptOutOfTheBrackets) {
    // Splices a prompt, given as JSON, into image.prompt, next to the image's steps and seed and a
    // top-level app_id.
    const auto sdMetadata = [](const std::string& prompt) {
        return png({tEXt("sd-metadata", R"({"app_id": "invoke-ai/InvokeAI", "image": {"prompt": )" +
                                            prompt + R"(, "steps": 50, "seed": 7}})")});
    };
    struct Case {
        const char* name;
        std::string prompt; // as JSON
        std::optional<Expected> expected;
    };
    // Each outermost bracket group is cut out and the groups are joined with ", " as the negative
    // prompt; runs of blanks left behind shrink to one and the ends are trimmed. For example "a
    // cat [ugly] on a mat [blurry]" gives "a cat on a mat" and "ugly, blurry", yet the blank
    // before the comma in "a cat , tail" stays.
    const Case cases[] = {
        {"a list of one weighted prompt",
         R"([{"prompt": "photo of a woman, film grain [rendering, glowing eyes]", "weight": 1.0}])",
         Expected{Source::InvokeAi, "photo of a woman, film grain", "rendering, glowing eyes"}},
        {"a text", R"("a cat [ugly] on a mat [blurry]")",
         Expected{Source::InvokeAi, "a cat on a mat", "ugly, blurry"}},
        {"a blend: each part on a line of its own",
         R"([{"prompt": "a cat", "weight": 0.5}, {"prompt": "a dog [lowres]", "weight": 0.5}])",
         Expected{Source::InvokeAi, "a cat\na dog", "lowres"}},
        {"brackets within a group belong to it", R"("a cat [ugly [very]], tail")",
         Expected{Source::InvokeAi, "a cat , tail", "ugly [very]"}},
        {"an unclosed bracket is text", R"("a cat [ugly")",
         Expected{Source::InvokeAi, "a cat [ugly", ""}},
        {"a closing bracket alone is text", R"("a cat] [ugly]")",
         Expected{Source::InvokeAi, "a cat]", "ugly"}},
        {"only a negative prompt", R"("[ugly]")", Expected{Source::InvokeAi, "", "ugly"}},
        {"no prompt: settings alone are nothing", R"("")", std::nullopt},
        {"a prompt of another kind is no prompt", R"({"text": "a cat"})", std::nullopt},
    };
    for (const Case& c : cases) {
        expectRead(readGenerationParameters(sdMetadata(c.prompt)), c.expected, c.name);
    }
    // The image's settings first, then the rest, the prompt not again.
    const auto found = readGenerationParameters(sdMetadata(R"("a cat")"));
    ASSERT_TRUE(found);
    // Order: steps and seed from image, then app_id from the top level; image.prompt is left out.
    EXPECT_EQ(found->fields,
              (Fields{{"steps", "50"}, {"seed", "7"}, {"app_id", "invoke-ai/InvokeAI"}}));
}

// --- InvokeAI 1: the command line -------------------------------------------

TEST(InvokeAi, DreamCommandLines) {
    struct Case {
        const char* name;
        std::string dream;
        std::optional<Expected> expected;
        Fields fields;
    };
    // -s, -S, -W, -H, -C and -A take the names steps, seed, width, height, cfg_scale and sampler,
    // and -G and -U keep their letters. A switch's values run to the next switch, so -U gives "4
    // 0.95". "-1" counts as a value, not a switch, and --seamless with nothing after it gives an
    // empty value. With an unclosed quote the whole rest is prompt, and "-s 5" is then no switch.
    const Case cases[] = {
        {"the switches by their later names, others by their letters",
         R"("photo of a woman, low contrast [rendering, skinny]" -s 50 -S 2980747362 -W 512 -H 768)"
         R"( -C 5 -A k_lms -G 0.9 -U 4 0.95)",
         Expected{Source::InvokeAi, "photo of a woman, low contrast", "rendering, skinny"},
         {{"steps", "50"},
          {"seed", "2980747362"},
          {"width", "512"},
          {"height", "768"},
          {"cfg_scale", "5"},
          {"sampler", "k_lms"},
          {"G", "0.9"},
          {"U", "4 0.95"}}},
        {"quotes within the prompt",
         R"("a "quoted" cat" -s 20)",
         Expected{Source::InvokeAi, R"(a "quoted" cat)", ""},
         {{"steps", "20"}}},
        {"a negative value and a switch without one",
         R"("a cat" -S -1 --seamless -s 5)",
         Expected{Source::InvokeAi, "a cat", ""},
         {{"seed", "-1"}, {"seamless", ""}, {"steps", "5"}}},
        {"no quotes: the prompt runs to the first switch",
         "a cat [dog] -s 5",
         Expected{Source::InvokeAi, "a cat", "dog"},
         {{"steps", "5"}}},
        {"no switches", R"("a cat")", Expected{Source::InvokeAi, "a cat", ""}, {}},
        {"an unclosed quote", R"("a cat -s 5)", Expected{Source::InvokeAi, "a cat -s 5", ""}, {}},
        {"nothing at all", R"("" )", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto found = readGenerationParameters(png({tEXt("Dream", c.dream)}));
        expectRead(found, c.expected, c.name);
        if (found) {
            EXPECT_EQ(found->fields, c.fields) << c.name;
            // raw is the whole command line, prompt included.
            EXPECT_EQ(found->raw, c.dream) << c.name;
        }
    }
}

// Nothing here measures time; the inputs are long enough that a scan that is quadratic in their
// length would make the test run very slowly.
TEST(InvokeAi, ALongCommandLineIsReadInLinearTime) {
    // Blanks and quotes that are not followed by switches, many times over.
    const std::string blanks(std::size_t{1} << 19, ' ');
    std::string quotes;
    for (int i = 0; i < 100000; ++i) {
        // 100000 repeats of three characters give 300000, and no quote among them is followed by a
        // switch.
        quotes += "\" x";
    }
    // A quoted prompt with a run of blanks inside, the same without quotes, and a quoted prompt
    // holding every inner quote; each must still yield the one trailing switch.
    for (const std::string& dream :
         {"\"a" + blanks + "b\" -s 5", "a" + blanks + "b -s 5", "\"" + quotes + "\" -s 5"}) {
        // Read from zTXt, PNG's compressed text chunk, rather than tEXt.
        const auto found = readGenerationParameters(png({zTXt("Dream", dream)}));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->fields, (Fields{{"steps", "5"}}));
    }
}

// --- TensorArt --------------------------------------------------------------

// TensorArt's graph holds the prompt rewritten (here without its last
// comma); generation_data holds it as typed.
const std::string kTensorArtGraph =
    R"({"1": {"class_type": "KSampler", "inputs": {"seed": 1, "positive": ["2", 0],)"
    R"( "negative": ["3", 0]}}, "2": {"class_type": "CLIPTextEncode", "inputs":)"
    R"( {"text": "1girl, miku"}}, "3": {"class_type": "CLIPTextEncode", "inputs":)"
    R"( {"text": "bad quality"}}})";

TEST(TensorArt, ThePromptAsTypedOverItsRewrittenGraph) {
    const std::string data =
        R"({"prompt": "1girl, miku, ", "negativePrompt": "bad quality, ", "steps": 25,)"
        R"( "seed": "-1", "baseModel": {"label": "v16"}})";
    // The graph chunk is present but loses: generation_data's prompt keeps its trailing ", ".
    const auto found = readGenerationParameters(
        png({tEXt("generation_data", data), tEXt("prompt", kTensorArtGraph)}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, Source::TensorArt);
    EXPECT_EQ(found->prompt, "1girl, miku, ");
    EXPECT_EQ(found->negativePrompt, "bad quality, ");
    // The seed given as the string "-1" stays "-1", and baseModel becomes compact JSON.
    EXPECT_EQ(found->fields,
              (Fields{{"steps", "25"}, {"seed", "-1"}, {"baseModel", R"({"label":"v16"})"}}));
    EXPECT_EQ(found->raw, data);
}

// --- Which layout wins ------------------------------------------------------

TEST(GeneratorLayouts, WhichChunkWins) {
    // Its first line is the prompt and the Steps line holds the settings.
    const std::string webUi =
        tEXt("parameters", "from the web UI\nSteps: 20, Sampler: Euler, Seed: 1");
    const std::string metadata =
        tEXt("invokeai_metadata", R"({"positive_prompt": "from metadata", "steps": 1})");
    const std::string sdMetadata =
        tEXt("sd-metadata", R"({"image": {"prompt": "from sd-metadata"}})");
    const std::string dream = tEXt("Dream", R"("from dream" -s 5)");
    const std::string tensorArt = tEXt("generation_data", R"({"prompt": "from generation_data"})");
    // Comment chunk in the same JSON shape, with its own prompt and steps.
    const std::string novelAi = tEXt("Comment", R"({"prompt": "from NovelAI", "steps": 28})");
    const std::string graph = tEXt("prompt", kTensorArtGraph);
    struct Case {
        const char* name;
        std::string picture;
        std::optional<Expected> expected;
    };
    // Order within the picture never decides: in the first case the web UI chunk comes last and
    // still wins.
    const Case cases[] = {
        {"the web UI's text over all", png({graph, dream, metadata, webUi}),
         Expected{Source::WebUi, "from the web UI", ""}},
        {"InvokeAI's newest layout over its older ones", png({dream, sdMetadata, metadata}),
         Expected{Source::InvokeAi, "from metadata", ""}},
        {"sd-metadata over Dream", png({dream, sdMetadata}),
         Expected{Source::InvokeAi, "from sd-metadata", ""}},
        {"a layout that says nothing gives way to an older one",
         png({tEXt("invokeai_metadata", R"({"steps": 1})"), tEXt("sd-metadata", "{broken"), dream}),
         Expected{Source::InvokeAi, "from dream", ""}},
        {"a generator's own chunk over NovelAI's and ComfyUI's", png({graph, novelAi, tensorArt}),
         Expected{Source::TensorArt, "from generation_data", ""}},
        {"generation_data without a prompt: the graph",
         png({tEXt("generation_data", R"({"steps": 25})"), graph}),
         Expected{Source::ComfyUi, "1girl, miku", "bad quality"}},
        {"JSON that is not an object",
         png({tEXt("invokeai_metadata", "[1]"), tEXt("generation_data", R"("a cat")")}),
         std::nullopt},
        {"the keyword in another case", png({tEXt("dream", R"("a cat")")}), std::nullopt},
    };
    for (const Case& c : cases) {
        expectRead(readGenerationParameters(c.picture), c.expected, c.name);
    }
}

} // namespace
} // namespace dedidore
