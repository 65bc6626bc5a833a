#include "pictures/generation_parameters.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "pictures/embedded_texts.h"
#include "pictures/generator_layouts.h"
#include "pictures/json_values.h"
#include "pictures/reader_texts.h"
#include "pictures/stealth_parameters.h"
#include "text/encoding.h"

namespace dedidore {

namespace {

using pictures::JsonValue;

using pictures::addField;
using pictures::isSpace;
using pictures::toText;
using pictures::trimmed;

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
//
// The prompts are those of every sampler, traced back from its "positive"
// and "negative" inputs (or its guider's) through whatever the conditioning
// passes: combining, concatenating, areas, ControlNet, switches and nodes of
// packs never seen here, to the text encoders; an encoder's text may itself
// come by links from string nodes, switches and joins. Each text is taken
// once, in the order the graph's inputs reach it.

struct ComfyLink {
    std::string_view id;
    // [id, 0]: of a node with a positive and a negative text, the positive.
    bool firstOutput = true;
};

// The node a link names, or nullopt for a literal (or no input).
std::optional<ComfyLink> linkOf(const JsonValue* value) {
    if (!value || value->kind != JsonValue::Kind::Array || value->children.size() != 2) {
        return std::nullopt;
    }
    const JsonValue& id = value->children[0];
    if (id.kind != JsonValue::Kind::String && id.kind != JsonValue::Kind::Number) {
        return std::nullopt;
    }
    return ComfyLink{id.text, value->children[1].text == "0"};
}

bool isString(const JsonValue* value) {
    return value && value->kind == JsonValue::Kind::String;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) ==
               (y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
    });
}

// Inputs that carry a model, a picture, a latent or sampling settings, never
// a prompt: not followed when a node's inputs are followed blindly, so a
// hires pass's latent does not lead into the first pass's sampler and a
// watermark text on a picture is not taken for a prompt.
bool carriesNoPrompt(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "model",       "clip",          "vae",    "samples", "latent",      "latent_image",
        "pixels",      "image",         "images", "mask",    "control_net", "clip_vision",
        "style_model", "upscale_model", "noise",  "sampler", "sigmas",      "guider"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The inputs a node may hold its text in, in the order they are tried: an
// SDXL encoder's text_g before its text_l, Flux's t5xxl before its clip_l, a
// wildcard node's filled-in text before its pattern.
constexpr std::string_view kTextNames[] = {"text",   "text_g",         "t5xxl",
                                           "clip_l", "string",         "value",
                                           "prompt", "populated_text", "wildcard_text"};

class ComfyGraph {
public:
    struct Node {
        std::string_view classType;
        const JsonValue* inputs = nullptr; // an object, or nullptr
        // What the node does, told once from its class and inputs.
        bool sampler = false;       // where prompts are traced from
        bool guider = false;        // a sampler's conditioning behind its "guider" input
        bool sided = false;         // a "positive" or "negative" input of its own
        bool zeroOut = false;       // conditioning emptied: no prompt behind it
        bool switches = false;      // passes one of its inputs on
        bool joins = false;         // joins texts
        bool madeAtRunTime = false; // a language model's text, not kept in the graph

        const std::vector<JsonValue>& inputList() const {
            static const std::vector<JsonValue> kNone;
            return inputs ? inputs->children : kNone;
        }
        const JsonValue* input(std::string_view name) const {
            return inputs ? inputs->member(name) : nullptr;
        }
        bool hasTextInput() const {
            return std::any_of(std::begin(kTextNames), std::end(kTextNames), [this](auto name) {
                const JsonValue* value = input(name);
                return isString(value) || linkOf(value);
            });
        }
    };

    explicit ComfyGraph(const JsonValue& root) {
        for (const JsonValue& value : root.children) {
            const JsonValue* type = value.member("class_type");
            if (!type || type->kind != JsonValue::Kind::String) {
                continue;
            }
            Node node;
            node.classType = type->text;
            node.inputs = value.member("inputs");
            if (!node.inputs || node.inputs->kind != JsonValue::Kind::Object) {
                node.inputs = nullptr;
            }
            classify(node);
            if (byId_.emplace(value.key, nodes_.size()).second) {
                nodes_.push_back(node);
            }
        }
        for (Side& side : sides_) {
            side.reached.assign(nodes_.size(), Reached::Not);
        }
        for (auto& slot : texts_) {
            slot.assign(nodes_.size(), {});
        }
    }

    const std::vector<Node>& nodes() const { return nodes_; }

    // The texts behind a sampler's positive and negative sides, added to
    // those of the samplers before it; a text met again is not added again.
    void addPrompts(const Node& sampler) {
        for (Side& side : sides_) {
            followSides(sampler, side, 0);
        }
    }
    const std::vector<std::string_view>& prompts(bool positive) const {
        return sides_[positive ? 0 : 1].found;
    }

    // The text a node passes on: a literal text input, or one reached by links.
    std::string_view textOf(const Node& node, bool firstOutput = true, int depth = 0) {
        const std::size_t index = static_cast<std::size_t>(&node - nodes_.data());
        TextSlot& slot = texts_[firstOutput ? 0 : 1][index];
        if (slot.state == TextSlot::Done || depth > kMaxDepth) {
            return slot.text;
        }
        if (slot.state == TextSlot::Working) {
            return {}; // a cycle
        }
        slot.state = TextSlot::Working;
        const std::string_view text = computeText(node, firstOutput, depth);
        // The slot is found again by index: the vectors do not move.
        TextSlot& done = texts_[firstOutput ? 0 : 1][index];
        done.state = TextSlot::Done;
        done.text = text;
        return text;
    }

    // The literal inputs of a node, and of the nodes its sampling settings
    // come from (a custom sampler's noise, sampler and sigmas nodes, its
    // guider's cfg), as fields.
    void addSettings(const Node& sampler, GenerationParameters& parameters) const {
        addLiterals(sampler, parameters);
        for (const JsonValue& value : sampler.inputList()) {
            if (value.key == "noise" || value.key == "guider" || value.key == "sampler" ||
                value.key == "sigmas") {
                if (const auto link = linkOf(&value)) {
                    if (const Node* from = node(link->id); from && from != &sampler) {
                        addLiterals(*from, parameters);
                    }
                }
            }
        }
    }

private:
    // Deeper chains are not followed: real graphs are a few steps deep, and
    // the tracing is recursive.
    static constexpr int kMaxDepth = 128;
    // Texts made by joining, all together: joins of joins of the same text
    // would otherwise double it at every step.
    static constexpr std::size_t kMaxMadeText = 4 << 20;

    enum class Reached : unsigned char { Not, Working, Nothing, Text };
    struct TextSlot {
        enum State : unsigned char { Not, Working, Done } state = Not;
        std::string_view text;
    };
    // What has been found on one side, and where the tracing has been.
    struct Side {
        bool positive;
        std::vector<std::string_view> found;
        std::unordered_set<std::string_view> seen; // the found texts trimmed
        std::vector<Reached> reached;
    };

    static void addLiterals(const Node& node, GenerationParameters& parameters) {
        for (const JsonValue& value : node.inputList()) {
            if (value.isLiteral()) {
                addField(parameters, value.key, value.text);
            }
        }
    }

    static void classify(Node& node) {
        const std::string_view type = node.classType;
        node.guider = contains(type, "Guider");
        node.zeroOut = contains(type, "ZeroOut");
        node.switches = contains(type, "Switch");
        node.joins = contains(type, "Concat") || contains(type, "Join");
        for (const std::string_view maker :
             {"Generate", "LLM", "Ollama", "Florence", "Caption", "Tagger", "Interrogat"}) {
            node.madeAtRunTime = node.madeAtRunTime || contains(type, maker);
        }
        bool sampling = false;
        for (const JsonValue& value : node.inputList()) {
            const bool side = value.key == "positive" || value.key == "negative";
            node.sided = node.sided || side;
            sampling = sampling || ((side || value.key == "guider") && linkOf(&value));
        }
        node.sampler = sampling && contains(type, "Sampler");
    }

    const Node* node(std::string_view id) const {
        const auto found = byId_.find(id);
        return found == byId_.end() ? nullptr : &nodes_[found->second];
    }

    // A sampler's or a guider's own side: "positive" (a guider's
    // "conditioning", "cond1"...) or "negative", and its guider.
    bool followSides(const Node& from, Side& side, int depth) {
        bool any = false;
        for (const JsonValue& value : from.inputList()) {
            const bool wanted = side.positive ? value.key == "positive" ||
                                                    (from.guider && value.key.starts_with("cond"))
                                              : value.key == "negative";
            if (wanted || (from.sampler && value.key == "guider")) {
                any = follow(value, side, depth) || any;
            }
        }
        return any;
    }

    // True when a text was reached, new or not.
    bool follow(const JsonValue& input, Side& side, int depth) {
        if (isString(&input)) {
            return add(input.text, side);
        }
        const auto link = linkOf(&input);
        const Node* next = link ? node(link->id) : nullptr;
        return next && visit(*next, link->firstOutput, side, depth + 1);
    }

    bool add(std::string_view text, Side& side) {
        const std::string_view key = trimmed(text);
        if (key.empty()) {
            return false;
        }
        if (side.seen.insert(key).second) {
            side.found.push_back(text);
        }
        return true;
    }

    bool visit(const Node& at, bool firstOutput, Side& side, int depth) {
        if (depth > kMaxDepth) {
            return false;
        }
        Reached& reached = side.reached[index(at)];
        if (reached != Reached::Not) {
            return reached == Reached::Text; // met before, or a cycle
        }
        reached = Reached::Working;
        const bool any = visitOnce(at, firstOutput, side, depth);
        side.reached[index(at)] = any ? Reached::Text : Reached::Nothing;
        return any;
    }

    bool visitOnce(const Node& at, bool firstOutput, Side& side, int depth) {
        if (at.sampler || at.zeroOut) {
            return false; // another sampler's result is not this one's prompt
        }
        if (at.guider || at.sided) {
            return followSides(at, side, depth);
        }
        if (at.switches) {
            for (const JsonValue* choice : switchChoices(at)) {
                if (follow(*choice, side, depth)) {
                    return true;
                }
            }
            return false;
        }
        if (at.hasTextInput()) {
            return add(textOf(at, firstOutput, depth), side);
        }
        bool any = false;
        for (const JsonValue& value : at.inputList()) {
            if (linkOf(&value) && !carriesNoPrompt(value.key)) {
                any = follow(value, side, depth) || any;
            }
        }
        return any;
    }

    std::size_t index(const Node& at) const {
        return static_cast<std::size_t>(&at - nodes_.data());
    }

    std::string_view textOfInput(const JsonValue* input, int depth) {
        if (isString(input)) {
            return input->text;
        }
        const auto link = linkOf(input);
        const Node* next = link ? node(link->id) : nullptr;
        return next ? textOf(*next, link->firstOutput, depth + 1) : std::string_view();
    }

    std::string_view computeText(const Node& at, bool firstOutput, int depth) {
        if (at.madeAtRunTime) {
            return {}; // its inputs are instructions to the model, not the prompt
        }
        if (at.switches) {
            for (const JsonValue* choice : switchChoices(at)) {
                if (const std::string_view text = textOfInput(choice, depth); !text.empty()) {
                    return text;
                }
            }
            return {};
        }
        // A styler's two texts, the positive on its first output; a node
        // holding one of them ("easy positive").
        const JsonValue *positive = nullptr, *negative = nullptr;
        for (const JsonValue& value : at.inputList()) {
            if (isString(&value) || linkOf(&value)) {
                if (!positive && contains(value.key, "positive")) {
                    positive = &value;
                } else if (!negative && contains(value.key, "negative")) {
                    negative = &value;
                }
            }
        }
        if (positive || negative) {
            return textOfInput(positive && (firstOutput || !negative) ? positive : negative, depth);
        }
        if (at.joins) {
            return joinedText(at, depth);
        }
        for (const std::string_view name : kTextNames) {
            if (const std::string_view text = textOfInput(at.input(name), depth); !text.empty()) {
                return text;
            }
        }
        // A node that passes a text on (a preview, a reroute): its first
        // input that leads to one.
        for (const JsonValue& value : at.inputList()) {
            if (linkOf(&value) && !carriesNoPrompt(value.key)) {
                if (const std::string_view text = textOfInput(&value, depth); !text.empty()) {
                    return text;
                }
            }
        }
        return {};
    }

    // The texts of a join node's text inputs (text_a, string1, prompt1...) in order,
    // the empty ones left out, between them its delimiter or separator. When
    // the texts made so far have used up their bound, the first part alone.
    std::string_view joinedText(const Node& at, int depth) {
        std::string_view delimiter;
        std::vector<std::string_view> parts;
        for (const JsonValue& value : at.inputList()) {
            if ((value.key == "delimiter" || value.key == "separator") && isString(&value)) {
                delimiter = value.text;
            } else if (value.key.starts_with("text") || value.key.starts_with("string") ||
                       value.key.starts_with("prompt")) {
                if (const std::string_view part = textOfInput(&value, depth); !part.empty()) {
                    parts.push_back(part);
                }
            }
        }
        if (parts.size() < 2) {
            return parts.empty() ? std::string_view() : parts.front();
        }
        std::size_t size = delimiter.size() * (parts.size() - 1);
        for (const std::string_view part : parts) {
            size += part.size();
        }
        if (size > madeBudget_) {
            return parts.front();
        }
        madeBudget_ -= size;
        std::string joined;
        joined.reserve(size);
        for (const std::string_view part : parts) {
            joined.append(joined.empty() ? std::string_view() : delimiter).append(part);
        }
        return made_.emplace_back(std::move(joined));
    }

    // A switch's inputs that may be passed on, the chosen one first when its
    // choice can be read (a boolean or a number, written or from a primitive
    // node): on_true/on_false, text1/text2, input1..., value0...; the others
    // follow in order, for a choice that leads to no text (a language
    // model's, say).
    std::vector<const JsonValue*> switchChoices(const Node& at) const {
        std::vector<const JsonValue*> choices;
        std::string_view choice;
        for (const JsonValue& value : at.inputList()) {
            bool selector = false;
            for (const std::string_view name : {"switch", "boolean", "select", "index", "input"}) {
                selector = selector || equalsIgnoringCase(value.key, name);
            }
            if (selector) {
                const JsonValue* literal = &value;
                if (const auto link = linkOf(&value)) {
                    const Node* from = node(link->id);
                    literal =
                        from && !from->inputList().empty() ? &from->inputList().front() : nullptr;
                }
                if (literal && literal->isLiteral()) {
                    choice = literal->text;
                }
            } else if (isString(&value) || linkOf(&value)) {
                choices.push_back(&value);
            }
        }
        const auto chosen = std::find_if(choices.begin(), choices.end(), [choice](auto* value) {
            const std::string_view name = value->key;
            if (choice == "true" || choice == "false") {
                return contains(name, choice);
            }
            const std::size_t digits = name.find_last_not_of("0123456789") + 1;
            return !choice.empty() && digits < name.size() && name.substr(digits) == choice;
        });
        if (chosen != choices.end()) {
            std::rotate(choices.begin(), chosen, chosen + 1);
        }
        return choices;
    }

    std::vector<Node> nodes_;
    std::unordered_map<std::string_view, std::size_t> byId_; // the first node of each id
    Side sides_[2] = {{true, {}, {}, {}}, {false, {}, {}, {}}};
    std::vector<TextSlot> texts_[2]; // on the first output, on others
    std::deque<std::string> made_;   // joined texts, never moved
    std::size_t madeBudget_ = kMaxMadeText;
};

// Texts of several prompts, each on a line of its own: the blank lines and
// blanks between them left out, those before the first and after the last
// kept as written.
std::string joinedPrompts(const std::vector<std::string_view>& texts) {
    std::string joined;
    for (std::string_view text : texts) {
        if (!joined.empty()) {
            while (isSpace(joined.back())) {
                joined.pop_back(); // never empties it: no text found is blank
            }
            joined += '\n';
            while (!text.empty() && isSpace(text.front())) {
                text.remove_prefix(1);
            }
        }
        joined.append(text);
    }
    return joined;
}

// The graph as a JSON object; raw is the text it was read from.
std::optional<GenerationParameters> fromComfyUiGraph(const JsonValue& root, std::string_view raw) {
    ComfyGraph graph(root);
    GenerationParameters parameters;
    parameters.source = GenerationParameters::Source::ComfyUi;
    parameters.raw = toText(raw);
    const ComfyGraph::Node* first = nullptr;
    for (const auto& node : graph.nodes()) {
        if (node.sampler) {
            graph.addPrompts(node);
            first = first ? first : &node;
        }
    }
    if (first) {
        parameters.prompt = toText(joinedPrompts(graph.prompts(true)));
        parameters.negativePrompt = toText(joinedPrompts(graph.prompts(false)));
        graph.addSettings(*first, parameters);
    } else {
        // No sampler to follow (an encode-only graph, or an unknown sampler):
        // the first text that is encoded is the prompt.
        for (const auto& node : graph.nodes()) {
            if (contains(node.classType, "TextEncode")) {
                if (const std::string_view text = graph.textOf(node); !text.empty()) {
                    parameters.prompt = toText(text);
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

std::optional<GenerationParameters> fromComfyUi(std::string_view json) {
    const auto root = pictures::parseJson(json);
    if (!root || root->kind != JsonValue::Kind::Object) {
        return std::nullopt;
    }
    return fromComfyUiGraph(*root, json);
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
    // A ComfyUI graph as the "prompt" of a JSON text (save nodes write
    // {"prompt": {...}, "workflow": {...}} where a JPEG's comment goes).
    if (const JsonValue* graph = root->member("prompt");
        graph && graph->kind == JsonValue::Kind::Object) {
        return {true, fromComfyUiGraph(*graph, utf8)};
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

bool saysNoPrompt(const GenerationParameters& parameters) {
    const std::string_view prompt = trimmed(parameters.prompt);
    return prompt.empty() || equalsIgnoringCase(prompt, "unknown");
}

// The web UIs' own text first: a picture made by one and then passed through
// another program keeps it, and it is the most complete. A JPEG or a WebP
// carries that format, or a ComfyUI graph.
std::optional<GenerationParameters> fromTexts(const pictures::EmbeddedTexts& texts) {
    std::optional<GenerationParameters> found;
    if (texts.parameters) {
        found = fromWebUiOrJson(*texts.parameters, false);
    }
    // Image-saver nodes write a web UI's text beside the graph, with
    // "unknown" where no prompt was wired to them: the graph's prompt wins.
    if (found && texts.prompt && saysNoPrompt(*found)) {
        if (auto graph = fromComfyUi(*texts.prompt); graph && !graph->prompt.empty()) {
            found = std::move(graph);
        }
    }
    // A generator's own chunk over a graph it also wrote (TensorArt's).
    if (!found) {
        found = pictures::fromGeneratorChunks(texts);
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
    if (!found && texts.exifGraph) {
        found = fromComfyUi(*texts.exifGraph);
    }
    if (!found && texts.xmpUserComment) {
        found = fromWebUiOrJson(*texts.xmpUserComment, false);
    }
    // A description is where a photo's caption goes: only a text with the
    // settings line is taken from it.
    if (!found && texts.xmpDescription) {
        found = fromWebUiOrJson(*texts.xmpDescription, true);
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

    // Between chunks of image data the window would be filled with pixels
    // for the sake of a few bytes.
    bool readHeader(std::uint64_t offset, std::size_t length, std::string& out) override {
        if (within(offset, length)) {
            out.assign(window_ + (offset - windowStart_), length);
            return true;
        }
        return readAt(offset, length, out);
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

// The texts ahead of the image data; only when they give nothing, a PNG's
// after it; and only when neither gives parameters, the text a PNG may hide
// in its alpha channel, which costs decoding rows of the picture (a picture
// saved with both carries the same text twice).
std::optional<GenerationParameters> fromSource(pictures::ByteSource& source) {
    const pictures::EmbeddedTexts texts = pictures::readEmbeddedTexts(source);
    std::optional<GenerationParameters> found = fromTexts(texts);
    if (!found && texts.imageDataAt != 0) {
        found = fromTexts(pictures::readTextsAfterImageData(source, texts.imageDataAt));
    }
    if (!found) {
        if (const std::optional<std::string> hidden = pictures::readStealthText(source)) {
            found = fromHiddenText(*hidden);
        }
    }
    return found;
}

} // namespace

std::optional<GenerationParameters> readGenerationParameters(std::string_view bytes) {
    pictures::MemorySource source(bytes);
    return fromSource(source);
}

std::optional<GenerationParameters> readGenerationParameters(OpenedFile& file) {
    FileSource source(file);
    std::string start;
    // Shorter than a WebP's RIFF header: a PNG or a JPEG of a few bytes holds
    // nothing either.
    if (!source.read(0, 12, start) || pictures::containerOf(start) == pictures::Container::None) {
        return std::nullopt;
    }
    return fromSource(source);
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
