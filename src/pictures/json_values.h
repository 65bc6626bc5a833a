// JSON as the generators write it, kept in the order written, for the
// NovelAI settings and the ComfyUI node graph. nlohmann's parser reads it
// into this small tree rather than into its ordered_json, whose objects find
// each new key by a linear search: a JSON object with many keys would take
// quadratic time, and the texts come from arbitrary files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dedidore::pictures {

// Deeper JSON is refused: the graphs are a few levels deep, and the tree is
// freed and printed recursively.
inline constexpr std::size_t kMaxJsonDepth = 64;

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    std::string key; // its name in the object that holds it
    // A string's UTF-8; true, false or null; a number as its shortest text
    // (integers exact, 0.87 for 0.8700000000000001).
    std::string text;
    std::vector<JsonValue> children; // the items of an array, the members of an object

    // The first member of that name, or nullptr (also when not an object).
    const JsonValue* member(std::string_view name) const;
    bool isLiteral() const { return kind != Kind::Array && kind != Kind::Object; }
};

// nullopt for anything that is not one complete JSON value, or nests deeper
// than kMaxJsonDepth. Half a UTF-16 pair escaped alone (\ud83d) is read as
// U+FFFD.
std::optional<JsonValue> parseJson(std::string_view utf8);

// A literal's text (a string without its quotes); arrays and objects as
// compact JSON.
std::string jsonValueText(const JsonValue& value);

} // namespace dedidore::pictures
