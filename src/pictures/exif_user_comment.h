// The texts of a picture's EXIF data where image generators put their
// generation parameters: the web UIs their text in the UserComment, when
// they save a JPEG or a WebP; ComfyUI its node graph in a text of IFD0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dedidore::pictures {

// Each in UTF-8; absent when missing or unreadable.
struct ExifTexts {
    // Tag 0x9286 of the Exif IFD, up to its first zero character; some
    // programs put it in IFD0 instead, where it is read when the Exif IFD
    // has none. Absent when it names a character set that is not read (JIS).
    std::optional<std::string> userComment;
    // The JSON after "prompt:" (any case) in IFD0's ImageDescription, Make or
    // Model, where ComfyUI's WebP and JPEG savers write the graph it ran.
    std::optional<std::string> graph;
};

// From a TIFF structure: what follows "Exif\0\0" in a JPEG's APP1 segment,
// or a WebP's EXIF chunk (which some writers start with "Exif\0\0" too).
// Every offset is checked against the bytes given.
ExifTexts exifTexts(std::string_view tiff);

} // namespace dedidore::pictures
