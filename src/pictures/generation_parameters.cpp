#include "pictures/generation_parameters.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "pictures/embedded_texts.h"
#include "pictures/json_values.h"
#include "pictures/stealth_parameters.h"
#include "text/encoding.h"

namespace dedidore {

namespace {

using pictures::JsonValue;

// Everything is parsed in UTF-8 (JSON strings must be) and converted once.
// The conversion of valid UTF-8 to GB18030 never fails; zero characters,
// which JSON can write as \u0000, are dropped.
Text toText(std::string_view utf8) {
    Text text = utf8ToGbk(utf8);
    std::erase(text, '\0');
    return text;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A text without a prompt or a field is no help in a tooltip or a search.
bool saysNothing(const GenerationParameters& parameters) {
    return parameters.prompt.empty() && parameters.negativePrompt.empty() &&
           parameters.fields.empty();
}

// --- AUTOMATIC1111-style "parameters" -------------------------------------
//
// The text is the prompt, an optional "Negative prompt:" line (the negative
// prompt runs on to the last line), and a last line of "Key: value" pairs.
// The pairs are read as the web UI itself reads them, with the pattern
//   \s*(\w[\w \-/]+):\s*("(?:\\.|[^\\"])+"|[^,]*)(?:,|$)
// matched again and again along the line, skipping what does not match.

using Fields = std::vector<std::pair<std::string, std::string>>;

// Python's \w also takes letters beyond ASCII; any byte of a UTF-8 sequence
// stands for one here.
bool isWordByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           byte >= 0x80;
}

bool isKeyByte(char c) {
    return isWordByte(c) || c == ' ' || c == '-' || c == '/';
}

// The end (after the closing quote) of the quoted value that starts at open,
// or npos when there is no closing quote or it encloses nothing.
std::size_t quotedEnd(std::string_view line, std::size_t open) {
    for (std::size_t i = open + 1; i < line.size();) {
        if (line[i] == '\\') {
            i += 2;
        } else if (line[i] == '"') {
            return i > open + 1 ? i + 1 : std::string_view::npos;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

// The web UI writes a value holding a comma, a colon or a line break as a
// JSON string ("Lora hashes: \"a: 1, b: 2\""), and reads it back as one.
std::string unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        if (auto parsed = pictures::parseJson(value);
            parsed && parsed->kind == JsonValue::Kind::String) {
            return std::move(parsed->text);
        }
    }
    return std::string(value);
}

// Linear: a failed match at i fails the same way at every position up to
// where it failed, so the search goes on from there; and a quoted value's
// scan ends at the next value that starts with a quote.
Fields parseFieldLine(std::string_view line) {
    Fields fields;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t keyStart = i;
        while (keyStart < line.size() && isSpace(line[keyStart])) {
            ++keyStart;
        }
        if (keyStart == line.size() || !isWordByte(line[keyStart])) {
            i = keyStart + 1;
            continue;
        }
        std::size_t keyEnd = keyStart + 1;
        while (keyEnd < line.size() && isKeyByte(line[keyEnd])) {
            ++keyEnd;
        }
        if (keyEnd == line.size() || line[keyEnd] != ':' || keyEnd - keyStart < 2) {
            i = keyEnd;
            continue;
        }
        std::size_t valueStart = keyEnd + 1;
        while (valueStart < line.size() && isSpace(line[valueStart])) {
            ++valueStart;
        }
        std::size_t valueEnd = std::string_view::npos;
        if (valueStart < line.size() && line[valueStart] == '"') {
            const std::size_t end = quotedEnd(line, valueStart);
            if (end != std::string_view::npos && (end == line.size() || line[end] == ',')) {
                valueEnd = end;
            }
        }
        if (valueEnd == std::string_view::npos) {
            valueEnd = std::min(line.find(',', valueStart), line.size());
        }
        const std::string_view key = trimmed(line.substr(keyStart, keyEnd - keyStart));
        const std::string_view value = trimmed(line.substr(valueStart, valueEnd - valueStart));
        fields.emplace_back(std::string(key), unquoted(value));
        i = valueEnd + 1;
    }
    return fields;
}

// The web UI takes a last line of at least three pairs for the settings; a
// prompt whose last line happens to read "style: a, mood: b, light: c" is
// told apart by the "Steps" every generator of this format writes.
bool isFieldLine(const Fields& fields) {
    return fields.size() >= 3 && std::any_of(fields.begin(), fields.end(),
                                             [](const auto& f) { return f.first == "Steps"; });
}

// nullopt for a blank text, and when fieldsRequired (a text found where any
// program may have left a comment) for a text without the settings line.
std::optional<GenerationParameters> fromWebUi(std::string_view utf8, bool fieldsRequired) {
    const std::string_view whole = trimmed(utf8);
    if (whole.empty()) {
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = whole.find('\n', start);
        lines.push_back(whole.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    Fields fields = parseFieldLine(lines.back());
    if (isFieldLine(fields)) {
        lines.pop_back();
    } else if (fieldsRequired) {
        return std::nullopt;
    } else {
        fields.clear();
    }
    std::string prompt, negative;
    bool negativeStarted = false;
    constexpr std::string_view kNegative = "Negative prompt:";
    for (std::string_view line : lines) {
        line = trimmed(line);
        if (line.starts_with(kNegative)) {
            negativeStarted = true;
            line = trimmed(line.substr(kNegative.size()));
        }
        std::string& target = negativeStarted ? negative : prompt;
        if (!target.empty()) {
            target += '\n';
        }
        target += line;
    }
    GenerationParameters parameters;
    parameters.source = GenerationParameters::Source::WebUi;
    parameters.raw = toText(utf8);
    parameters.prompt = toText(prompt);
    parameters.negativePrompt = toText(negative);
    for (const auto& [key, value] : fields) {
        parameters.fields.emplace_back(toText(key), toText(value));
    }
    if (saysNothing(parameters)) {
        return std::nullopt; // "Negative prompt:" and nothing else
    }
    return parameters;
}

// A JSON member or node input as a field; one without a name (JSON allows
// "") says nothing.
void addField(GenerationParameters& parameters, std::string_view key, std::string_view value) {
    Text name = toText(key);
    if (!name.empty()) {
        parameters.fields.emplace_back(std::move(name), toText(value));
    }
}

// --- NovelAI: "Description" is the prompt, "Comment" the settings as JSON ----

std::optional<GenerationParameters> fromNovelAi(const std::optional<std::string>& description,
                                                std::string_view comment) {
    const auto settings = pictures::parseJson(comment);
    if (!settings || settings->kind != JsonValue::Kind::Object) {
        return std::nullopt;
    }
    GenerationParameters parameters;
    parameters.source = GenerationParameters::Source::NovelAi;
    // Both texts, so nothing the generator wrote is lost.
    parameters.raw =
        toText(description ? *description + "\n" + std::string(comment) : std::string(comment));
    if (description) {
        parameters.prompt = toText(*description);
    } else if (const JsonValue* prompt = settings->member("prompt");
               prompt && prompt->kind == JsonValue::Kind::String) {
        parameters.prompt = toText(prompt->text);
    }
    if (const JsonValue* uc = settings->member("uc"); uc && uc->kind == JsonValue::Kind::String) {
        parameters.negativePrompt = toText(uc->text);
    }
    for (const JsonValue& member : settings->children) {
        if (member.key != "prompt" && member.key != "uc") {
            addField(parameters, member.key, pictures::jsonValueText(member));
        }
    }
    if (saysNothing(parameters)) {
        return std::nullopt;
    }
    return parameters;
}

// --- ComfyUI: "prompt" is the node graph the server ran -------------------
//
// {"3": {"class_type": "KSampler", "inputs": {"seed": 5, "positive": ["6", 0],
// ...}}, "6": {"class_type": "CLIPTextEncode", "inputs": {"text": "..."}}}
// An input is either a literal or a link [node id, output index].

// The node id a link names, or nullopt for a literal (or no input).
std::optional<std::string_view> linkTarget(const JsonValue* value) {
    if (!value || value->kind != JsonValue::Kind::Array || value->children.size() != 2) {
        return std::nullopt;
    }
    const JsonValue& id = value->children[0];
    if (id.kind != JsonValue::Kind::String && id.kind != JsonValue::Kind::Number) {
        return std::nullopt;
    }
    return id.text;
}

// Each node's class and the inputs the prompts are traced through, found in
// one pass over the graph: tracing then costs the same for every step, so a
// graph of many nodes, or of one node with thousands of inputs that many
// nodes link to, is still read in linear time.
class ComfyGraph {
public:
    struct Node {
        const JsonValue* value = nullptr;
        std::string_view classType;
        const JsonValue* inputs = nullptr;
        const JsonValue* positive = nullptr;
        const JsonValue* negative = nullptr;
        const JsonValue* conditioning = nullptr; // the first "conditioning..." link
        // The inputs a node may hold its text in, in the order they are tried.
        static constexpr std::string_view kTextNames[] = {"text", "text_g", "string", "value",
                                                          "prompt"};
        const JsonValue* text[std::size(kTextNames)] = {};

        bool classContains(std::string_view part) const {
            return classType.find(part) != std::string_view::npos;
        }
    };

    explicit ComfyGraph(const JsonValue& root) {
        for (const JsonValue& value : root.children) {
            const JsonValue* type = value.member("class_type");
            if (!type || type->kind != JsonValue::Kind::String) {
                continue;
            }
            Node node;
            node.value = &value;
            node.classType = type->text;
            node.inputs = value.member("inputs");
            if (node.inputs && node.inputs->kind == JsonValue::Kind::Object) {
                for (const JsonValue& input : node.inputs->children) {
                    remember(node, input);
                }
            }
            if (byId_.emplace(value.key, nodes_.size()).second) {
                nodes_.push_back(node);
            }
        }
    }

    const std::vector<Node>& nodes() const { return nodes_; }

    // The prompt text behind a sampler's "positive" or "negative" input:
    // through nodes that pass the conditioning on (ControlNet, combining) to
    // a text-encoding node, and from it through nodes that pass a string.
    std::optional<std::string> textBehind(const Node& sampler, bool positive) const {
        std::optional<std::string_view> next =
            linkTarget(positive ? sampler.positive : sampler.negative);
        // A cycle ends with the steps.
        for (int step = 0; next && step < kMaxSteps; ++step) {
            const Node* current = node(*next);
            if (!current) {
                return std::nullopt;
            }
            if (current->classContains("TextEncode")) {
                return textOf(*current, kMaxSteps - step);
            }
            next = linkTarget(positive ? current->positive : current->negative);
            if (!next) {
                next = linkTarget(current->conditioning);
            }
        }
        return std::nullopt;
    }

    // The text of a node: a literal text input, or one reached by links.
    std::optional<std::string> textOf(const Node& start, int steps = kMaxSteps) const {
        const Node* current = &start;
        for (int step = 0; current && step < steps; ++step) {
            std::optional<std::string_view> next;
            for (const JsonValue* value : current->text) {
                if (value && value->kind == JsonValue::Kind::String) {
                    return value->text;
                }
                if (!next) {
                    next = linkTarget(value);
                }
            }
            current = next ? node(*next) : nullptr;
        }
        return std::nullopt;
    }

private:
    static constexpr int kMaxSteps = 32;

    static void remember(Node& node, const JsonValue& input) {
        const auto keep = [&input](const JsonValue*& slot) {
            if (!slot) {
                slot = &input;
            }
        };
        if (input.key == "positive") {
            keep(node.positive);
        } else if (input.key == "negative") {
            keep(node.negative);
        } else if (input.key.starts_with("conditioning") && linkTarget(&input)) {
            keep(node.conditioning);
        }
        for (std::size_t i = 0; i < std::size(Node::kTextNames); ++i) {
            if (input.key == Node::kTextNames[i]) {
                keep(node.text[i]);
            }
        }
    }

    const Node* node(std::string_view id) const {
        const auto found = byId_.find(id);
        return found == byId_.end() ? nullptr : &nodes_[found->second];
    }

    std::vector<Node> nodes_;
    std::unordered_map<std::string_view, std::size_t> byId_; // the first node of each id
};

std::optional<GenerationParameters> fromComfyUi(std::string_view json) {
    const auto root = pictures::parseJson(json);
    if (!root || root->kind != JsonValue::Kind::Object) {
        return std::nullopt;
    }
    const ComfyGraph graph(*root);
    GenerationParameters parameters;
    parameters.source = GenerationParameters::Source::ComfyUi;
    parameters.raw = toText(json);
    const auto& nodes = graph.nodes();
    const auto sampler = std::find_if(nodes.begin(), nodes.end(), [](const auto& node) {
        return node.classContains("Sampler") &&
               (linkTarget(node.positive) || linkTarget(node.negative));
    });
    if (sampler != nodes.end()) {
        parameters.prompt = toText(graph.textBehind(*sampler, true).value_or(""));
        parameters.negativePrompt = toText(graph.textBehind(*sampler, false).value_or(""));
        for (const JsonValue& value : sampler->inputs->children) {
            if (value.isLiteral()) {
                addField(parameters, value.key, value.text);
            }
        }
    } else {
        // No sampler to follow (an encode-only graph, or an unknown sampler):
        // the first text that is encoded is the prompt.
        for (const auto& node : nodes) {
            if (node.classContains("TextEncode")) {
                if (auto text = graph.textOf(node)) {
                    parameters.prompt = toText(*text);
                    break;
                }
            }
        }
    }
    if (saysNothing(parameters)) {
        return std::nullopt;
    }
    return parameters;
}

// --- JSON in a web UI's place: Fooocus, SwarmUI, Civitai ----------------
//
// Fooocus: {"metadata_scheme": "fooocus", "prompt": ..., "negative_prompt":
// ...} (older ones: "full_prompt" and "full_negative_prompt", arrays).
// SwarmUI: {"sui_image_params": {"prompt": ..., "negativeprompt": ...}}.
// Civitai: a ComfyUI graph with "extraMetadata", a JSON text holding
// "prompt" and "negativePrompt".

// A string member's text, or an array of strings joined by line breaks.
std::string promptText(const JsonValue* value) {
    if (value == nullptr) {
        return {};
    }
    if (value->kind == JsonValue::Kind::String) {
        return value->text;
    }
    std::string joined;
    if (value->kind == JsonValue::Kind::Array) {
        for (const JsonValue& item : value->children) {
            if (item.kind == JsonValue::Kind::String && !item.text.empty()) {
                joined += joined.empty() ? "" : "\n";
                joined += item.text;
            }
        }
    }
    return joined;
}

// The prompt from the first of the names that has one, the negative prompt
// likewise, every other member as a field.
std::optional<GenerationParameters>
fromJsonObject(GenerationParameters::Source source, std::string_view raw, const JsonValue& object,
               std::initializer_list<std::string_view> promptNames,
               std::initializer_list<std::string_view> negativeNames) {
    GenerationParameters parameters;
    parameters.source = source;
    parameters.raw = toText(raw);
    const auto firstOf = [&](std::initializer_list<std::string_view> names) {
        for (const std::string_view name : names) {
            if (std::string text = promptText(object.member(name)); !text.empty()) {
                return text;
            }
        }
        return std::string();
    };
    parameters.prompt = toText(firstOf(promptNames));
    parameters.negativePrompt = toText(firstOf(negativeNames));
    for (const JsonValue& member : object.children) {
        const auto named = [&](std::initializer_list<std::string_view> names) {
            return std::find(names.begin(), names.end(), member.key) != names.end();
        };
        if (!named(promptNames) && !named(negativeNames)) {
            addField(parameters, member.key, pictures::jsonValueText(member));
        }
    }
    if (parameters.prompt.empty() && parameters.negativePrompt.empty()) {
        return std::nullopt; // settings alone are not worth showing as a prompt
    }
    return parameters;
}

// A text that is one JSON value: read by its layout, nothing when none is
// known. The bool says whether the text was JSON at all.
std::pair<bool, std::optional<GenerationParameters>> fromJsonLayouts(std::string_view utf8) {
    const std::string_view text = trimmed(utf8);
    if (text.empty() || (text.front() != '{' && text.front() != '[')) {
        return {false, std::nullopt}; // "{a|b}" wildcards start a prompt too, but do not parse
    }
    const auto root = pictures::parseJson(text);
    if (!root) {
        return {false, std::nullopt};
    }
    if (root->kind != JsonValue::Kind::Object) {
        return {true, std::nullopt};
    }
    using Source = GenerationParameters::Source;
    if (const JsonValue* swarm = root->member("sui_image_params");
        swarm && swarm->kind == JsonValue::Kind::Object) {
        return {true, fromJsonObject(Source::SwarmUi, utf8, *swarm, {"prompt"},
                                     {"negativeprompt", "negative_prompt"})};
    }
    if (const JsonValue* extra = root->member("extraMetadata");
        extra && extra->kind == JsonValue::Kind::String) {
        if (const auto metadata = pictures::parseJson(extra->text);
            metadata && metadata->kind == JsonValue::Kind::Object) {
            if (auto found = fromJsonObject(Source::Civitai, utf8, *metadata, {"prompt"},
                                            {"negativePrompt", "negative_prompt"})) {
                return {true, found};
            }
        }
        auto graph = fromComfyUi(text); // the graph Civitai ran
        if (graph) {
            graph->source = Source::Civitai;
        }
        return {true, graph};
    }
    const JsonValue* scheme = root->member("metadata_scheme");
    if ((scheme && scheme->text == "fooocus") ||
        (root->member("negative_prompt") &&
         (root->member("prompt") || root->member("full_prompt")))) {
        return {true, fromJsonObject(Source::Fooocus, utf8, *root, {"prompt", "full_prompt"},
                                     {"negative_prompt", "full_negative_prompt"})};
    }
    return {true, std::nullopt};
}

// A web UI's text, unless it is JSON: then its layout's, or nothing.
std::optional<GenerationParameters> fromWebUiOrJson(std::string_view utf8, bool fieldsRequired) {
    auto [isJson, found] = fromJsonLayouts(utf8);
    if (isJson) {
        return found;
    }
    return fromWebUi(utf8, fieldsRequired);
}

// The web UIs' own text first: a picture made by one and then passed through
// another program keeps it, and it is the most complete. A JPEG carries only
// that format.
std::optional<GenerationParameters> fromTexts(const pictures::EmbeddedTexts& texts) {
    std::optional<GenerationParameters> found;
    if (texts.parameters) {
        found = fromWebUiOrJson(*texts.parameters, false);
    }
    if (!found && texts.comment) {
        found = fromNovelAi(texts.description, *texts.comment);
    }
    if (!found && texts.prompt) {
        found = fromComfyUi(*texts.prompt);
    }
    if (!found && texts.userComment) {
        found = fromWebUiOrJson(*texts.userComment, false);
    }
    // A comment segment is where any program may say anything ("CREATOR:
    // gd-jpeg"), so only a text with the settings line is taken from it.
    if (!found && texts.jpegComment) {
        found = fromWebUiOrJson(*texts.jpegComment, true);
    }
    return found;
}

// The web UI's stealth extension hides its own text in the alpha channel;
// NovelAI hides its chunks there as one JSON object of them.
std::optional<GenerationParameters> fromHiddenText(std::string_view utf8) {
    if (trimmed(utf8).starts_with('{')) {
        const auto chunks = pictures::parseJson(trimmed(utf8));
        const JsonValue* comment = chunks ? chunks->member("Comment") : nullptr;
        if (comment && comment->kind == JsonValue::Kind::String) {
            const JsonValue* description = chunks->member("Description");
            return fromNovelAi(description && description->kind == JsonValue::Kind::String
                                   ? std::optional<std::string>(description->text)
                                   : std::nullopt,
                               comment->text);
        }
    }
    return fromWebUiOrJson(utf8, false);
}

// Hidden bits are looked for only when the texts say nothing: they need the
// picture decoded, and a picture saved with both carries the same text twice.
std::optional<GenerationParameters> fromTextsOrHidden(const pictures::EmbeddedTexts& texts,
                                                      pictures::ByteSource& source) {
    std::optional<GenerationParameters> found = fromTexts(texts);
    if (!found) {
        if (const std::optional<std::string> hidden = pictures::readStealthText(source)) {
            found = fromHiddenText(*hidden);
        }
    }
    return found;
}

// The file read in windows of 64 KB, moved as the walk asks for bytes
// elsewhere: the chunks it skips (the colour profile, private chunks) are
// never read. The first window usually holds every text: one read a file.
class FileSource final : public pictures::ByteSource {
public:
    explicit FileSource(OpenedFile& file) : file_(file) {}

    bool read(std::uint64_t offset, std::size_t length, std::string& out) override {
        if (!within(offset, length)) {
            if (length >= kWindow) {
                return readAt(offset, length, out);
            }
            // Near the end of the file, fewer.
            windowLength_ = file_.readAt(offset, window_, kWindow).value_or(0);
            windowStart_ = offset;
            if (!within(offset, length)) {
                return false;
            }
        }
        out.assign(window_ + (offset - windowStart_), length);
        return true;
    }

private:
    static constexpr std::size_t kWindow = 64 * 1024;

    bool within(std::uint64_t offset, std::size_t length) const {
        return offset >= windowStart_ && offset - windowStart_ <= windowLength_ &&
               length <= windowLength_ - (offset - windowStart_);
    }

    // Up to length bytes at offset into out; true when all of them were there.
    bool readAt(std::uint64_t offset, std::size_t length, std::string& out) {
        out.resize(length);
        const std::optional<std::size_t> got = file_.readAt(offset, out.data(), length);
        out.resize(got.value_or(0));
        return got == length;
    }

    // One window a thread, never cleared: a fresh (or zeroed) 64 KB for each
    // of many small files costs more than reading them. Sources are never
    // nested, so one thread's sources take turns with it.
    static char* threadWindow() {
        thread_local const std::unique_ptr<char[]> window =
            std::make_unique_for_overwrite<char[]>(kWindow);
        return window.get();
    }

    OpenedFile& file_;
    char* const window_ = threadWindow();
    std::size_t windowLength_ = 0;
    std::uint64_t windowStart_ = 0;
};

} // namespace

std::optional<GenerationParameters> readGenerationParameters(std::string_view bytes) {
    pictures::MemorySource source(bytes);
    return fromTextsOrHidden(pictures::readEmbeddedTexts(source), source);
}

std::optional<GenerationParameters> readGenerationParameters(OpenedFile& file) {
    FileSource source(file);
    std::string start;
    // Shorter than a PNG signature: a JPEG of a few bytes holds nothing either.
    if (!source.read(0, 8, start) || pictures::containerOf(start) == pictures::Container::None) {
        return std::nullopt;
    }
    return fromTextsOrHidden(pictures::readEmbeddedTexts(source), source);
}

std::optional<GenerationParameters> readGenerationParametersOfFile(std::string_view path) {
    const std::unique_ptr<OpenedFile> file = openFile(path);
    return file ? readGenerationParameters(*file) : std::nullopt;
}

Text describeParameters(const GenerationParameters& parameters) {
    Text text;
    const auto addLine = [&text](std::string_view a, std::string_view b = {}) {
        if (!text.empty()) {
            text += '\n';
        }
        text.append(a).append(b);
    };
    if (!parameters.prompt.empty()) {
        addLine(parameters.prompt);
    }
    if (!parameters.negativePrompt.empty()) {
        addLine("Negative prompt: ", parameters.negativePrompt);
    }
    for (const auto& [key, value] : parameters.fields) {
        addLine(key, ": " + value);
    }
    return text;
}

} // namespace dedidore
