#include "pictures/json_values.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace dedidore::pictures {

namespace {

using nlohmann::json;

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
    // As written: "5.0" stays "5.0", not the shortest form of the double.
    bool number_float(json::number_float_t /*value*/, const json::string_t& written) {
        return add(JsonValue::Kind::Number, written);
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
