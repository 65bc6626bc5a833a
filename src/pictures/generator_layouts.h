// The layouts of generators that write chunks of their own beside (or
// instead of) the web UIs' "parameters": InvokeAI, in the three layouts it
// has written over the years, and TensorArt, whose ComfyUI graph was
// rewritten on the way and whose "generation_data" keeps the prompt as the
// user typed it.
#pragma once

#include <optional>

#include "pictures/embedded_texts.h"
#include "pictures/generation_parameters.h"

namespace dedidore::pictures {

// From the first of these chunks that says something: "invokeai_metadata"
// (JSON: positive_prompt, negative_prompt and the settings), "sd-metadata"
// (older JSON: image.prompt, a text or a list of {prompt, weight}),
// "Dream" (the oldest: "a prompt [negative]" -s 50 -S 1234 -W 512 ...),
// "generation_data" (TensorArt's JSON: prompt, negativePrompt, ...). InvokeAI
// writes a negative prompt within the prompt, in square brackets: it is read
// out of there.
std::optional<GenerationParameters> fromGeneratorChunks(const EmbeddedTexts& texts);

} // namespace dedidore::pictures
