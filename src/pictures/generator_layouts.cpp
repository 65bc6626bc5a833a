#include "pictures/generator_layouts.h"

#include <algorithm>
#include <initializer_list>

#include "pictures/json_values.h"
#include "pictures/reader_texts.h"
#include "text/encoding.h"

namespace dedidore::pictures {

namespace {

using Source = GenerationParameters::Source;

bool named(std::string_view key, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), key) != names.end();
}

// Each member but those named as a field, objects and lists as compact JSON.
void addFields(GenerationParameters& parameters, const JsonValue& object,
               std::initializer_list<std::string_view> except) {
    for (const JsonValue& member : object.children) {
        if (!named(member.key, except)) {
            addField(parameters, member.key, jsonValueText(member));
        }
    }
}

std::string stringMember(const JsonValue& object, std::string_view name) {
    const JsonValue* value = object.member(name);
    return value && value->kind == JsonValue::Kind::String ? value->text : std::string();
}

// Settings alone are not worth showing as a prompt.
std::optional<GenerationParameters> withAPrompt(GenerationParameters parameters) {
    if (parameters.prompt.empty() && parameters.negativePrompt.empty()) {
        return std::nullopt;
    }
    return parameters;
}

// InvokeAI writes the negative prompt into the prompt, in square brackets:
// "a cat [blurry] on a mat [lowres]" is "a cat on a mat" and "blurry,
// lowres". Brackets within a group belong to it; an unclosed one is text.
std::pair<std::string, std::string> promptAndNegative(std::string_view text) {
    std::string prompt, negative;
    std::size_t depth = 0, groupStart = 0;
    bool groupRemoved = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[') {
            groupStart = depth++ == 0 ? i : groupStart;
        } else if (c == ']' && depth > 0) {
            if (--depth == 0) {
                const std::string_view group =
                    trimmed(text.substr(groupStart + 1, i - groupStart - 1));
                if (!group.empty()) {
                    negative += negative.empty() ? "" : ", ";
                    negative += group;
                }
                groupRemoved = true;
            }
        } else if (depth == 0) {
            // The blank on each side of a group taken out: one is enough.
            if (!(groupRemoved && isSpace(c) && !prompt.empty() && isSpace(prompt.back()))) {
                prompt += c;
            }
            groupRemoved = false;
        }
    }
    if (depth > 0) {
        prompt += text.substr(groupStart);
    }
    return {std::string(trimmed(prompt)), negative};
}

// --- InvokeAI 3 and later: "invokeai_metadata" -----------------------------

std::optional<GenerationParameters> fromInvokeAiMetadata(std::string_view json) {
    const auto root = parseJson(json);
    if (!root || root->kind != JsonValue::Kind::Object) {
        return std::nullopt;
    }
    GenerationParameters parameters;
    parameters.source = Source::InvokeAi;
    parameters.raw = toText(json);
    parameters.prompt = toText(stringMember(*root, "positive_prompt"));
    parameters.negativePrompt = toText(stringMember(*root, "negative_prompt"));
    addFields(parameters, *root, {"positive_prompt", "negative_prompt"});
    return withAPrompt(std::move(parameters));
}

// --- InvokeAI 2: "sd-metadata" ---------------------------------------------
//
// {"model_weights": ..., "app_id": "invoke-ai/InvokeAI", "image": {"prompt":
// [{"prompt": "a cat [blurry]", "weight": 1.0}], "steps": 50, "seed": ...}}

std::optional<GenerationParameters> fromSdMetadata(std::string_view json) {
    const auto root = parseJson(json);
    const JsonValue* image = root ? root->member("image") : nullptr;
    if (!image || image->kind != JsonValue::Kind::Object) {
        return std::nullopt;
    }
    // A list holds the parts of a blended prompt, each with its weight.
    std::string written;
    if (const JsonValue* prompt = image->member("prompt")) {
        if (prompt->kind == JsonValue::Kind::String) {
            written = prompt->text;
        } else if (prompt->kind == JsonValue::Kind::Array) {
            for (const JsonValue& part : prompt->children) {
                if (const std::string text = stringMember(part, "prompt"); !text.empty()) {
                    written += written.empty() ? "" : "\n";
                    written += text;
                }
            }
        }
    }
    const auto [prompt, negative] = promptAndNegative(written);
    GenerationParameters parameters;
    parameters.source = Source::InvokeAi;
    parameters.raw = toText(json);
    parameters.prompt = toText(prompt);
    parameters.negativePrompt = toText(negative);
    addFields(parameters, *image, {"prompt"});
    addFields(parameters, *root, {"image"});
    return withAPrompt(std::move(parameters));
}

// --- InvokeAI 1: "Dream" ---------------------------------------------------
//
// The command line that made the picture: the prompt in double quotes, then
// switches, some of them with more than one value ("-U 4 0.95").

// A switch is a word that starts with "-" and a letter, or with "--"; "-1"
// is a value.
bool isSwitch(std::string_view word) {
    const auto letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    return word.size() >= 2 && word[0] == '-' && (letter(word[1]) || word[1] == '-');
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && isSpace(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) {
            ++i;
        }
        if (i > start) {
            out.push_back(text.substr(start, i - start));
        }
    }
    return out;
}

constexpr std::string_view kBlanks = " \t\r\n\v\f";

// Whether the switches follow a closing quote at `from`: nothing but
// blanks, or blanks and a switch. Reads only the blanks and two characters.
bool switchesFollow(std::string_view text, std::size_t from) {
    const std::size_t next = text.find_first_not_of(kBlanks, from);
    return next == std::string_view::npos || (next > from && isSwitch(text.substr(next, 2)));
}

std::optional<GenerationParameters> fromDream(std::string_view utf8) {
    const std::string_view text = trimmed(utf8);
    std::string_view written, switches;
    if (text.starts_with('"')) {
        // The closing quote is the one the switches follow: the prompt may
        // hold quotes of its own.
        std::size_t close = text.find('"', 1);
        while (close != std::string_view::npos && !switchesFollow(text, close + 1)) {
            close = text.find('"', close + 1);
        }
        written = close == std::string_view::npos ? text.substr(1) : text.substr(1, close - 1);
        switches = close == std::string_view::npos ? std::string_view() : text.substr(close + 1);
    } else {
        // Unquoted: the prompt runs up to the first switch.
        const auto all = words(text);
        const auto first = std::find_if(all.begin(), all.end(), isSwitch);
        const std::size_t at = first == all.end()
                                   ? text.size()
                                   : static_cast<std::size_t>(first->data() - text.data());
        written = text.substr(0, at);
        switches = text.substr(at);
    }
    const auto [prompt, negative] = promptAndNegative(written);
    GenerationParameters parameters;
    parameters.source = Source::InvokeAi;
    parameters.raw = toText(utf8);
    parameters.prompt = toText(prompt);
    parameters.negativePrompt = toText(negative);
    // The switches' names as InvokeAI's later layouts call them.
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"s", "steps"},  {"S", "seed"},      {"W", "width"},
        {"H", "height"}, {"C", "cfg_scale"}, {"A", "sampler"}};
    std::string key, value;
    bool inSwitch = false;
    const auto flush = [&] {
        if (inSwitch) {
            addField(parameters, key, value);
        }
    };
    for (const std::string_view word : words(switches)) {
        if (isSwitch(word)) {
            flush();
            // "--" alone gives no name, and no field.
            const std::string_view name =
                word.substr(std::min(word.find_first_not_of('-'), word.size()));
            const auto known = std::find_if(std::begin(kNames), std::end(kNames),
                                            [&](const auto& pair) { return pair.first == name; });
            key = known == std::end(kNames) ? name : known->second;
            value.clear();
            inSwitch = true;
        } else if (inSwitch) {
            value += value.empty() ? "" : " ";
            value += word;
        }
    }
    flush();
    if (parameters.prompt.empty() && parameters.negativePrompt.empty() &&
        parameters.fields.empty()) {
        return std::nullopt;
    }
    return parameters;
}

// --- TensorArt: "generation_data" ------------------------------------------

std::optional<GenerationParameters> fromTensorArt(std::string_view json) {
    const auto root = parseJson(json);
    if (!root || root->kind != JsonValue::Kind::Object) {
        return std::nullopt;
    }
    GenerationParameters parameters;
    parameters.source = Source::TensorArt;
    parameters.raw = toText(json);
    parameters.prompt = toText(stringMember(*root, "prompt"));
    parameters.negativePrompt = toText(stringMember(*root, "negativePrompt"));
    addFields(parameters, *root, {"prompt", "negativePrompt"});
    return withAPrompt(std::move(parameters));
}

} // namespace

std::optional<GenerationParameters> fromGeneratorChunks(const EmbeddedTexts& texts) {
    // InvokeAI's newest layout first: a picture may carry an older one too.
    std::optional<GenerationParameters> found;
    if (texts.invokeAiMetadata) {
        found = fromInvokeAiMetadata(*texts.invokeAiMetadata);
    }
    if (!found && texts.sdMetadata) {
        found = fromSdMetadata(*texts.sdMetadata);
    }
    if (!found && texts.dream) {
        found = fromDream(*texts.dream);
    }
    if (!found && texts.generationData) {
        found = fromTensorArt(*texts.generationData);
    }
    return found;
}

} // namespace dedidore::pictures
