// The texts a picture carries beside its image data: PNG text chunks, in a
// JPEG the EXIF texts and the comment segment, in a WebP the EXIF and XMP
// chunks. The chunks and segments are walked through a ByteSource, so a file
// held in memory and a file read piece by piece are read by the same code and
// give the same texts.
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
    // The same for a chunk header among image data: a file reads only those
    // bytes, where read() would fill its buffer with the pixels that follow.
    virtual bool readHeader(std::uint64_t offset, std::size_t length, std::string& out) {
        return read(offset, length, out);
    }
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    bool read(std::uint64_t offset, std::size_t length, std::string& out) override;

private:
    std::string_view bytes_;
};

enum class Container { None, Png, Jpeg, Webp };

// By the first bytes; PNG needs its 8-byte signature, JPEG its SOI marker,
// WebP its 12-byte RIFF header.
Container containerOf(std::string_view firstBytes);

// Each text in UTF-8, from the first chunk of that keyword (or the first
// segment of that kind): a later one never replaces it, even when the first
// could not be read. Absent when missing, cut short, over kMaxEmbeddedText,
// or compressed in a way that does not inflate.
struct EmbeddedTexts {
    // PNG tEXt, zTXt or iTXt chunks before the first IDAT.
    std::optional<std::string> parameters;       // AUTOMATIC1111-style web UIs
    std::optional<std::string> description;      // NovelAI: the prompt
    std::optional<std::string> comment;          // NovelAI: JSON of the settings
    std::optional<std::string> prompt;           // ComfyUI: JSON of the node graph
    std::optional<std::string> invokeAiMetadata; // InvokeAI 3 and later: JSON
    std::optional<std::string> sdMetadata;       // InvokeAI 2: JSON
    std::optional<std::string> dream;            // InvokeAI 1: a command line
    std::optional<std::string> generationData;   // TensorArt: JSON of the prompt as typed
    // A JPEG's segments before the first SOS, or a WebP's EXIF chunk.
    std::optional<std::string> userComment; // EXIF UserComment
    std::optional<std::string> exifGraph;   // ComfyUI's node graph in an IFD0 text ("prompt:{...}")
    std::optional<std::string> jpegComment; // COM
    // A WebP's XMP chunk.
    std::optional<std::string> xmpUserComment; // exif:UserComment
    std::optional<std::string> xmpDescription; // dc:description

    // In a PNG whose walk stopped at its image data, where that starts (the
    // first IDAT chunk); 0 otherwise. readTextsAfterImageData goes on from there.
    std::uint64_t imageDataAt = 0;
};

EmbeddedTexts readEmbeddedTexts(ByteSource& source);

// The most chunks walked among a picture's image data: a PNG's after its
// first IDAT, a WebP's (an animation's frames are chunks). A walk that goes
// on longer ends there, with what it found before.
inline constexpr std::size_t kMaxChunksAmongImageData = 100000;

// The text chunks a PNG carries after its image data (some programs write
// them there), from its first IDAT chunk at imageDataAt up to IEND. Only the
// chunk headers are read on the way, never the image data; a walk of more
// than kMaxChunksAmongImageData chunks, or one that runs off the file, ends
// there.
EmbeddedTexts readTextsAfterImageData(ByteSource& source, std::uint64_t imageDataAt);

// gzip data inflated, within the same bounds as a compressed chunk's text.
std::optional<std::string> gunzipped(std::string_view compressed);

// Bytes that are valid UTF-8 are taken as UTF-8, anything else as Latin-1:
// PNG text chunks are Latin-1 by definition, but many programs write UTF-8
// into them, and Latin-1 text with accented letters is almost never valid
// UTF-8. Zero bytes are dropped: no text of the program holds one.
std::string utf8FromLatin1OrUtf8(std::string_view bytes);

} // namespace dedidore::pictures
