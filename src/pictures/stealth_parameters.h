// The text the AUTOMATIC1111 web UI's "stealth" extension (and NovelAI) hide
// in a PNG's alpha channel: the lowest bit of each alpha value, column by
// column (bit i at x = i / height, y = i % height), most significant bit of
// each byte first. The bits spell "stealth_pnginfo" (plain text follows) or
// "stealth_pngcomp" (gzip follows), then the data's length in bits as a
// 32-bit big-endian number, then the data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pictures/embedded_texts.h"

namespace dedidore::pictures {

// Whether a PNG's first bytes (signature and header, 33 bytes) describe a
// picture that may hide such a text: 8 or 16 bits with an alpha channel (RGBA
// or grey and alpha), not interlaced. Others are never decoded.
bool mayHideStealthText(std::string_view firstBytes);

// The hidden text in UTF-8, or nullopt. The picture is decoded row by row
// and only as far as needed: the signature needs 120 rows of the first
// column, so a picture without one costs a fraction of its decoding; one with
// a text costs at most its decoding, in the memory of one row and the text.
// Bounded: a length over kMaxEmbeddedText, gzip data that inflates beyond it,
// a cut or broken file or a side over 100 000 pixels give nullopt.
std::optional<std::string> readStealthText(ByteSource& source);

} // namespace dedidore::pictures
