#include "pictures/xmp_texts.h"

#include <cstdint>

#include "pictures/reader_texts.h"

namespace dedidore::pictures {

namespace {

// The code point of "#65" or "#x41"; nullopt for anything else, and for
// one no text may hold (a surrogate half, beyond U+10FFFF, zero).
std::optional<std::uint32_t> characterReference(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') {
        return std::nullopt;
    }
    const bool hex = name[1] == 'x' || name[1] == 'X';
    name.remove_prefix(hex ? 2 : 1);
    if (name.empty() || name.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t code = 0;
    for (const char c : name) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        code = code * (hex ? 16 : 10) + digit;
    }
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
        return std::nullopt;
    }
    return code;
}

// XML's five named entities and character references resolved; anything
// else that starts with "&" is kept as written.
std::string unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        out.append(text.substr(0, amp));
        if (amp == std::string_view::npos) {
            break;
        }
        text.remove_prefix(amp);
        const std::size_t semicolon = text.substr(0, 12).find(';');
        const std::string_view name = semicolon == std::string_view::npos
                                          ? std::string_view()
                                          : text.substr(1, semicolon - 1);
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        bool resolved = false;
        for (const auto& [entity, c] : kNamed) {
            if (name == entity) {
                out += c;
                resolved = true;
            }
        }
        if (!resolved) {
            if (const auto code = characterReference(name)) {
                appendUtf8(out, *code);
                resolved = true;
            }
        }
        if (resolved) {
            text.remove_prefix(semicolon + 1);
        } else {
            out += '&';
            text.remove_prefix(1);
        }
    }
    return out;
}

bool isNameEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/' || c == '=';
}

// The first place name occurs as a whole name (not the start of a longer one)
// right after one of the characters in before, from `from` on.
std::size_t findName(std::string_view xml, std::string_view name, std::string_view before,
                     std::size_t from = 0) {
    for (std::size_t at = xml.find(name, from); at != std::string_view::npos;
         at = xml.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if (at > 0 && before.find(xml[at - 1]) != std::string_view::npos && end < xml.size() &&
            isNameEnd(xml[end])) {
            return at;
        }
    }
    return std::string_view::npos;
}

// The text of the element name: its content, or that of the first rdf:li in
// it (an rdf:Alt of languages, the first being the default). nullopt when
// there is no such element, it is empty, or it holds other markup.
std::optional<std::string> elementText(std::string_view xml, std::string_view name) {
    const std::size_t open = findName(xml, name, "<");
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t openEnd = xml.find('>', open);
    if (openEnd == std::string_view::npos || xml[openEnd - 1] == '/') {
        return std::nullopt;
    }
    const std::size_t close = findName(xml, name, "/", openEnd);
    if (close == std::string_view::npos || xml[close - 2] != '<') {
        return std::nullopt;
    }
    std::string_view content = xml.substr(openEnd + 1, close - 2 - (openEnd + 1));
    if (const std::size_t item = findName(content, "rdf:li", "<"); item != std::string_view::npos) {
        const std::size_t itemEnd = content.find('>', item);
        const std::size_t itemClose = content.find("</rdf:li>", item);
        if (itemEnd == std::string_view::npos || itemClose == std::string_view::npos ||
            itemClose < itemEnd || content[itemEnd - 1] == '/') {
            return std::nullopt;
        }
        content = content.substr(itemEnd + 1, itemClose - (itemEnd + 1));
    }
    if (content.empty() || content.find('<') != std::string_view::npos) {
        return std::nullopt;
    }
    return unescaped(content);
}

// The value of the attribute name="..." (or '...').
std::optional<std::string> attributeText(std::string_view xml, std::string_view name) {
    const std::size_t at = findName(xml, name, " \t\r\n");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t quote = at + name.size();
    while (quote < xml.size() && (xml[quote] == ' ' || xml[quote] == '=')) {
        ++quote;
    }
    if (quote >= xml.size() || (xml[quote] != '"' && xml[quote] != '\'')) {
        return std::nullopt;
    }
    const std::size_t end = xml.find(xml[quote], quote + 1);
    if (end == std::string_view::npos || end == quote + 1) {
        return std::nullopt;
    }
    return unescaped(xml.substr(quote + 1, end - quote - 1));
}

std::optional<std::string> propertyText(std::string_view xml, std::string_view name) {
    if (auto text = elementText(xml, name)) {
        return text;
    }
    return attributeText(xml, name);
}

} // namespace

XmpTexts xmpTexts(std::string_view xml) {
    return {propertyText(xml, "exif:UserComment"), propertyText(xml, "dc:description")};
}

} // namespace dedidore::pictures
