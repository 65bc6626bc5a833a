// The UserComment of a JPEG's EXIF data, where the web UIs put their
// generation parameters when they save a JPEG.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dedidore::pictures {

// From the payload of an APP1 segment ("Exif\0\0" and a TIFF structure):
// the UserComment (tag 0x9286 of the Exif IFD) in UTF-8, up to its first
// zero character. nullopt when the segment is not EXIF, has no such tag,
// points outside itself, or names a character set that is not read (JIS).
std::optional<std::string> exifUserComment(std::string_view app1);

} // namespace dedidore::pictures
