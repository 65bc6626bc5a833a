// Small text helpers every layout reader shares. The readers parse in UTF-8
// (JSON strings must be) and convert to GBK once, as the rest of the program
// keeps its texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pictures/generation_parameters.h"
#include "text/text.h"

namespace dedidore::pictures {

// The conversion of valid UTF-8 to GB18030 never fails; zero characters,
// which JSON can write as \u0000, are dropped.
Text toText(std::string_view utf8);

bool isSpace(char c);
std::string_view trimmed(std::string_view text);

// A JSON member or node input as a field; one without a name (JSON allows
// "") says nothing.
void addField(GenerationParameters& parameters, std::string_view key, std::string_view value);

// One code point in UTF-8.
void appendUtf8(std::string& out, std::uint32_t code);

} // namespace dedidore::pictures
