// Which decoder a picture's bytes belong to, told by their first bytes alone:
// a file's name never decides, so a ".png" holding JPEG bytes shows as JPEG.
#pragma once

#include <string_view>

namespace dedidore {

enum class PictureFormat { None, Bmp, Jpeg, Png, Ico, Cur, Gif, Pcx8, Pcx1, WebP };

// The signatures are tried in a fixed order and the first match wins; fewer
// than 6 bytes are never recognised, and a WebP needs its 12-byte RIFF header.
PictureFormat sniffPictureFormat(std::string_view bytes);

} // namespace dedidore
