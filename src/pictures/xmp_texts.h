// The texts of an XMP packet (RDF in XML) where a picture's generation
// parameters may be kept, as some programs write them into a WebP's XMP
// chunk: the same text a web UI writes into the EXIF UserComment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dedidore::pictures {

// Each in UTF-8 with the XML character references resolved; absent when the
// packet has no such property, or it holds no text.
struct XmpTexts {
    std::optional<std::string> userComment; // exif:UserComment
    std::optional<std::string> description; // dc:description
};

// From the packet's text (UTF-8). Not a full XML parser: each property is
// found by its usual prefixed name, as an element (holding the text, or an
// rdf:Alt whose first rdf:li holds it) or as an attribute of its
// rdf:Description. Linear in the text's length.
XmpTexts xmpTexts(std::string_view xml);

} // namespace dedidore::pictures
