// The texts a picture carries ahead of its image data: PNG text chunks and,
// in a JPEG, the EXIF UserComment and the comment segment. The chunks and
// segments are walked through a ByteSource, so a file held in memory and a
// file read piece by piece are read by the same code and give the same texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dedidore::pictures {

// The longest text taken from one chunk or segment, before or after
// inflating; a longer one is not a prompt but a mistake or an attack.
inline constexpr std::size_t kMaxEmbeddedText = std::size_t{1} << 20;

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The length bytes at offset into out; false when the source ends before.
    virtual bool read(std::uint64_t offset, std::size_t length, std::string& out) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    bool read(std::uint64_t offset, std::size_t length, std::string& out) override;

private:
    std::string_view bytes_;
};

enum class Container { None, Png, Jpeg };

// By the first bytes; PNG needs its 8-byte signature, JPEG its SOI marker.
Container containerOf(std::string_view firstBytes);

// Each text in UTF-8, from the first chunk of that keyword (or the first
// segment of that kind): a later one never replaces it, even when the first
// could not be read. Absent when missing, cut short, over kMaxEmbeddedText,
// or compressed in a way that does not inflate.
struct EmbeddedTexts {
    // PNG tEXt, zTXt or iTXt chunks before the first IDAT.
    std::optional<std::string> parameters;  // AUTOMATIC1111-style web UIs
    std::optional<std::string> description; // NovelAI: the prompt
    std::optional<std::string> comment;     // NovelAI: JSON of the settings
    std::optional<std::string> prompt;      // ComfyUI: JSON of the node graph
    // JPEG segments before the first SOS.
    std::optional<std::string> userComment; // EXIF UserComment in APP1
    std::optional<std::string> jpegComment; // COM
};

EmbeddedTexts readEmbeddedTexts(ByteSource& source);

// gzip data inflated, within the same bounds as a compressed chunk's text.
std::optional<std::string> gunzipped(std::string_view compressed);

// Bytes that are valid UTF-8 are taken as UTF-8, anything else as Latin-1:
// PNG text chunks are Latin-1 by definition, but many programs write UTF-8
// into them, and Latin-1 text with accented letters is almost never valid
// UTF-8. Zero bytes are dropped: no text of the program holds one.
std::string utf8FromLatin1OrUtf8(std::string_view bytes);

} // namespace dedidore::pictures
