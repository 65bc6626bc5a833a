// The generation parameters image generators write into their pictures: the
// prompt, the negative prompt and fields such as steps, sampler, seed, size
// and model, read from the file's bytes (PNG text chunks, also after the
// image data; the EXIF UserComment of a JPEG or a WebP, in the Exif IFD or
// IFD0; a WebP's XMP) in the formats of the AUTOMATIC1111-style web UIs
// ("parameters"), NovelAI ("Description" + "Comment"), ComfyUI ("prompt", or
// "prompt:" and the graph in an EXIF text of IFD0), InvokeAI
// ("invokeai_metadata", "sd-metadata", "Dream"), TensorArt
// ("generation_data", over its rewritten graph), and the JSON that Fooocus
// ("parameters"), SwarmUI and Civitai (the JPEG's UserComment) write; JSON of
// no known layout is never taken as a prompt. A PNG with an alpha channel and
// no text may hide the web UI's text (or NovelAI's) in the alpha values'
// lowest bits. Texts are GBK (GB18030), as everywhere in the program.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/files.h"
#include "text/text.h"

namespace dedidore {

// raw is the text the rest was read from; for NovelAI, which writes the
// prompt and the settings into two chunks, the Description, a line break and
// the Comment.
struct GenerationParameters {
    // Stored in the picture index by number: new ones go at the end.
    enum class Source { WebUi, NovelAi, ComfyUi, Fooocus, SwarmUi, Civitai, InvokeAi, TensorArt };
    Source source = Source::WebUi;
    Text raw;            // the whole text as the generator wrote it
    Text prompt;         // the positive prompt; may be empty
    Text negativePrompt; // may be empty
    // The other fields in the order written, unknown ones included:
    // {"Steps", "20"}, {"Sampler", "Euler a"}, {"Seed", "1234567"} ...
    std::vector<std::pair<Text, Text>> fields;
};

// From a whole picture file's bytes, recognised by content (PNG, JPEG or
// WebP); nullopt when it carries none or they cannot be read. Bounded: a
// text over 1 MB, a compressed chunk that inflates beyond that, broken JSON,
// a cut file or a chunk walk beyond its limits give nullopt, never a crash
// or a long stall.
std::optional<GenerationParameters> readGenerationParameters(std::string_view bytes);

// The same from a file, reading only what precedes the image data (a PNG up
// to its first IDAT chunk, a JPEG up to its first SOS marker), and the chunk
// headers beyond it: a PNG's after its image data when nothing was found
// before, a WebP's up to its EXIF and XMP chunks; and when a PNG with an
// alpha channel carries no text, its image data as far as the text the web
// UI's stealth extension hides in the alpha channel needs.
std::optional<GenerationParameters> readGenerationParametersOfFile(std::string_view path);
std::optional<GenerationParameters> readGenerationParameters(OpenedFile& file);

// The text a tooltip shows: the prompt, "Negative prompt: ..." and each
// other field on a line of its own ("Steps: 20").
Text describeParameters(const GenerationParameters& parameters);

} // namespace dedidore
