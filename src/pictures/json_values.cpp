#include "pictures/json_values.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

namespace dedidore::pictures {

namespace {

using nlohmann::json;

// Shown as the number the generator meant. Its own arithmetic leaves 0.87 as
// 0.8700000000000001 (a double needing 16 or 17 digits to read back exactly);
// any decimal of up to 15 significant digits survives a double, so the
// shortest text that reads back the same double is taken when it has at
// most 15 digits, and 15 digits otherwise. An integer too large for 64 bits
// (a seed) keeps the digits as written rather than a rounded double.
std::string numberText(double value, std::string_view written) {
    if (written.find_first_of(".eE") == std::string_view::npos || !std::isfinite(value)) {
        return std::string(written);
    }
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, std::end(buffer), value);
    if (error != std::errc()) {
        return std::string(written);
    }
    const std::string_view shortest(buffer, static_cast<std::size_t>(end - buffer));
    const std::string_view mantissa = shortest.substr(0, shortest.find_first_of("eE"));
    std::size_t digits = 0;
    bool leading = true;
    for (const char c : mantissa) {
        if (c >= '1' && c <= '9') {
            leading = false;
        }
        digits += c >= '0' && c <= '9' && !leading ? 1 : 0;
    }
    if (digits > 15) {
        end = std::to_chars(buffer, std::end(buffer), value, std::chars_format::general, 15).ptr;
    }
    return std::string(buffer, end);
}

// Reading a JSON text, nlohmann refuses a \u escape of half a UTF-16 pair
// (\ud83d not followed by its low half, or a low half alone) and with it the
// whole text; generators write such halves when they cut an emoji. Each is
// made \ufffd, of the same length, so the rest of the text is read. Every
// backslash starts an escape (outside a string it is an error anyway), so
// "\\ud83d" is a backslash and letters. nullopt when nothing is replaced.
std::optional<std::string> withLoneHalvesReplaced(std::string_view text) {
    const auto unitAt = [text](std::size_t at) -> std::optional<unsigned> {
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
            return std::nullopt;
        }
        unsigned unit = 0;
        for (std::size_t i = at + 2; i < at + 6; ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        return unit;
    };
    const auto isHigh = [](unsigned unit) {
        return unit >= 0xD800 && unit <= 0xDBFF;
    };
    const auto isLow = [](unsigned unit) {
        return unit >= 0xDC00 && unit <= 0xDFFF;
    };
    std::optional<std::string> replaced;
    for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
        const std::optional<unsigned> unit = unitAt(at);
        if (!unit) {
            at += 2; // an escape of one character, or a broken one the parser refuses
            continue;
        }
        if (isHigh(*unit)) {
            if (const auto next = unitAt(at + 6); next && isLow(*next)) {
                at += 12;
                continue;
            }
        } else if (!isLow(*unit)) {
            at += 6;
            continue;
        }
        if (!replaced) {
            replaced.emplace(text);
        }
        replaced->replace(at, 6, "\\ufffd");
        at += 6;
    }
    return replaced;
}

// Builds the tree from nlohmann's SAX events. The values being built are held
// by value on a stack and moved into their parent when complete, so no
// pointer into a growing vector is kept.
class TreeBuilder {
public:
    TreeBuilder() { open_.emplace_back(); }

    bool null() { return add(JsonValue::Kind::Null, "null"); }
    bool boolean(bool value) { return add(JsonValue::Kind::Boolean, value ? "true" : "false"); }
    bool number_integer(json::number_integer_t value) {
        return add(JsonValue::Kind::Number, std::to_string(value));
    }
    bool number_unsigned(json::number_unsigned_t value) {
        return add(JsonValue::Kind::Number, std::to_string(value));
    }
    bool number_float(json::number_float_t value, const json::string_t& written) {
        return add(JsonValue::Kind::Number, numberText(value, written));
    }
    bool string(json::string_t& value) { return add(JsonValue::Kind::String, std::move(value)); }
    bool binary(json::binary_t& /*value*/) { return false; }
    bool start_object(std::size_t /*elements*/) { return open(JsonValue::Kind::Object); }
    bool key(json::string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*elements*/) { return open(JsonValue::Kind::Array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const json::exception& /*error*/) {
        return false;
    }

    std::optional<JsonValue> take() {
        if (open_.size() != 1 || open_.front().children.size() != 1) {
            return std::nullopt;
        }
        return std::move(open_.front().children.front());
    }

private:
    JsonValue make(JsonValue::Kind kind, std::string text) {
        JsonValue value;
        value.kind = kind;
        value.text = std::move(text);
        value.key = std::exchange(key_, std::string());
        return value;
    }
    bool add(JsonValue::Kind kind, std::string text) {
        open_.back().children.push_back(make(kind, std::move(text)));
        return true;
    }
    bool open(JsonValue::Kind kind) {
        if (open_.size() > kMaxJsonDepth) {
            return false;
        }
        open_.push_back(make(kind, {}));
        return true;
    }
    bool close() {
        JsonValue done = std::move(open_.back());
        open_.pop_back();
        open_.back().children.push_back(std::move(done));
        return true;
    }

    std::vector<JsonValue> open_; // the values being built; the first holds the result
    std::string key_;
};

void appendQuoted(std::string& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendJson(std::string& out, const JsonValue& value) {
    switch (value.kind) {
    case JsonValue::Kind::String:
        appendQuoted(out, value.text);
        return;
    case JsonValue::Kind::Array:
    case JsonValue::Kind::Object: {
        const bool object = value.kind == JsonValue::Kind::Object;
        out += object ? '{' : '[';
        for (std::size_t i = 0; i < value.children.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            if (object) {
                appendQuoted(out, value.children[i].key);
                out += ':';
            }
            appendJson(out, value.children[i]);
        }
        out += object ? '}' : ']';
        return;
    }
    default:
        out += value.text;
        return;
    }
}

} // namespace

const JsonValue* JsonValue::member(std::string_view name) const {
    if (kind != Kind::Object) {
        return nullptr;
    }
    for (const JsonValue& child : children) {
        if (child.key == name) {
            return &child;
        }
    }
    return nullptr;
}

std::optional<JsonValue> parseJson(std::string_view utf8) {
    const std::optional<std::string> repaired = withLoneHalvesReplaced(utf8);
    if (repaired) {
        utf8 = *repaired;
    }
    TreeBuilder builder;
    try {
        if (!json::sax_parse(utf8.data(), utf8.data() + utf8.size(), &builder)) {
            return std::nullopt;
        }
    } catch (const json::exception&) {
        return std::nullopt; // the SAX parser reports errors by call, but be sure
    }
    return builder.take();
}

std::string jsonValueText(const JsonValue& value) {
    if (value.isLiteral()) {
        return value.text;
    }
    std::string out;
    appendJson(out, value);
    return out;
}

} // namespace dedidore::pictures
