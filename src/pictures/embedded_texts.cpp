#include "pictures/embedded_texts.h"

#include <algorithm>

#include "pictures/exif_user_comment.h"
#include "pictures/xmp_texts.h"

#define ZLIB_CONST
#include <zlib.h>

namespace dedidore::pictures {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);

// A text chunk's data beyond its text: the keyword (at most 79 bytes), its
// zero byte, and for iTXt the flags, a language tag and a translated keyword.
constexpr std::size_t kChunkOverhead = 4096;
constexpr std::size_t kMaxTextChunk = kMaxEmbeddedText + kChunkOverhead;
constexpr std::size_t kKeywordRoom = 80; // the longest keyword and its zero byte

std::uint32_t bigEndianNumber(std::string_view bytes) {
    std::uint32_t value = 0;
    for (const char c : bytes) {
        value = (value << 8) | static_cast<unsigned char>(c);
    }
    return value;
}

// At most kMaxEmbeddedText bytes, or nothing: a stream that inflates beyond
// that stops there, so a small chunk cannot make a huge text. windowBits
// says zlib's format or gzip's, as inflateInit2 takes it.
std::optional<std::string> inflated(std::string_view compressed, int windowBits = MAX_WBITS) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        return std::nullopt;
    }
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};
    stream.next_in = reinterpret_cast<const Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out(std::min<std::size_t>(compressed.size() * 4 + 64, kMaxEmbeddedText + 1), '\0');
    std::size_t produced = 0;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() > kMaxEmbeddedText) {
                return std::nullopt;
            }
            out.resize(std::min(out.size() * 2, kMaxEmbeddedText + 1));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(out.size() - produced);
        const int result = inflate(&stream, Z_NO_FLUSH);
        produced = out.size() - stream.avail_out;
        if (result == Z_STREAM_END) {
            break;
        }
        if (result != Z_OK || (stream.avail_in == 0 && stream.avail_out != 0)) {
            return std::nullopt; // broken, or cut before its end
        }
    }
    if (produced > kMaxEmbeddedText) {
        return std::nullopt;
    }
    out.resize(produced);
    return out;
}

// The text of a tEXt, zTXt or iTXt chunk whose data (keyword first) is given.
std::optional<std::string> chunkText(std::string_view type, std::string_view data) {
    const std::size_t keywordEnd = data.find('\0');
    if (keywordEnd == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = data.substr(keywordEnd + 1);
    std::optional<std::string> text;
    if (type == "tEXt") {
        text = std::string(rest);
    } else if (type == "zTXt") {
        if (rest.empty() || rest[0] != '\0') {
            return std::nullopt; // 0, deflate, is the only compression method
        }
        text = inflated(rest.substr(1));
    } else {
        // iTXt: compression flag and method, language tag, translated keyword.
        if (rest.size() < 2) {
            return std::nullopt;
        }
        const char flag = rest[0], method = rest[1];
        rest.remove_prefix(2);
        for (int field = 0; field < 2; ++field) {
            const std::size_t end = rest.find('\0');
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            rest.remove_prefix(end + 1);
        }
        if (flag == '\0') {
            text = std::string(rest);
        } else if (flag == '\1' && method == '\0') {
            text = inflated(rest);
        }
    }
    if (!text || text->size() > kMaxEmbeddedText) {
        return std::nullopt;
    }
    return utf8FromLatin1OrUtf8(*text);
}

// Where the text of a keyword goes, and whether a chunk of it was seen.
struct Slot {
    std::string_view keyword;
    std::optional<std::string>* text;
    bool seen = false;
};

enum class PngStop { ImageData, End };

// The chunks from at on, up to the first IDAT (stop ImageData) or up to IEND
// (stop End: after the image data, with only the chunk headers read, and at
// most kMaxChunksAmongImageData of them). The offset of the IDAT it stopped
// at, or 0.
std::uint64_t walkPng(ByteSource& source, std::uint64_t at, PngStop stop, EmbeddedTexts& texts) {
    Slot slots[] = {{"parameters", &texts.parameters},
                    {"Description", &texts.description},
                    {"Comment", &texts.comment},
                    {"prompt", &texts.prompt},
                    {"invokeai_metadata", &texts.invokeAiMetadata},
                    {"sd-metadata", &texts.sdMetadata},
                    {"Dream", &texts.dream},
                    {"generation_data", &texts.generationData}};
    std::string header, data;
    for (std::size_t count = 0; stop == PngStop::ImageData || count < kMaxChunksAmongImageData;
         ++count) {
        if (!(stop == PngStop::ImageData ? source.read(at, 8, header)
                                         : source.readHeader(at, 8, header))) {
            return 0;
        }
        const std::uint32_t length = bigEndianNumber(std::string_view(header).substr(0, 4));
        const std::string_view type = std::string_view(header).substr(4, 4);
        if (length > 0x7FFFFFFFu || type == "IEND") {
            return 0; // the end, or a length no PNG may have
        }
        if (type == "IDAT" && stop == PngStop::ImageData) {
            return at;
        }
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            if (!source.read(at + 8, std::min<std::size_t>(length, kKeywordRoom), data)) {
                return 0;
            }
            const std::string_view keyword = std::string_view(data).substr(0, data.find('\0'));
            const auto slot = std::find_if(std::begin(slots), std::end(slots),
                                           [&](const Slot& s) { return s.keyword == keyword; });
            if (slot != std::end(slots) && !slot->seen) {
                slot->seen = true;
                if (length <= kMaxTextChunk) {
                    if (!source.read(at + 8, length, data)) {
                        return 0;
                    }
                    *slot->text = chunkText(type, data);
                }
            }
        }
        at += 12 + std::uint64_t{length};
    }
    return 0;
}

void walkJpeg(ByteSource& source, EmbeddedTexts& texts) {
    constexpr std::string_view kExifHeader("Exif\0\0", 6);
    bool exifSeen = false, commentSeen = false;
    std::string byte, data;
    for (std::uint64_t at = 2;;) {
        if (!source.read(at, 1, byte) || byte[0] != '\xFF') {
            return;
        }
        do { // a marker may be preceded by any number of fill bytes
            if (!source.read(++at, 1, byte)) {
                return;
            }
        } while (byte[0] == '\xFF');
        const auto marker = static_cast<unsigned char>(byte[0]);
        ++at;
        if (marker == 0xDA || marker == 0xD9 || marker == 0x00) {
            return; // the image data, the end, or not a marker at all
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            continue; // markers without a segment
        }
        if (!source.read(at, 2, data)) {
            return;
        }
        const std::uint32_t length = bigEndianNumber(data);
        if (length < 2) {
            return;
        }
        const std::uint64_t start = at + 2;
        const std::size_t size = length - 2;
        if ((marker == 0xE1 && !exifSeen) || (marker == 0xFE && !commentSeen)) {
            if (!source.read(start, size, data)) {
                return;
            }
            if (marker == 0xFE) {
                commentSeen = true;
                if (data.size() <= kMaxEmbeddedText) {
                    texts.jpegComment = utf8FromLatin1OrUtf8(data);
                }
            } else if (std::string_view(data).substr(0, kExifHeader.size()) == kExifHeader) {
                exifSeen = true; // XMP and others share APP1
                ExifTexts exif = exifTexts(data);
                texts.userComment = std::move(exif.userComment);
                texts.exifGraph = std::move(exif.graph);
            }
        }
        at = start + size;
    }
}

std::uint32_t littleEndianNumber(std::string_view bytes) {
    std::uint32_t value = 0;
    for (auto c = bytes.rbegin(); c != bytes.rend(); ++c) {
        value = (value << 8) | static_cast<unsigned char>(*c);
    }
    return value;
}

// An EXIF chunk holds more than its texts (a thumbnail, camera data), but
// not this much.
constexpr std::size_t kMaxExifChunk = 4 * kMaxEmbeddedText;

// The chunks of a WebP's RIFF container, up to the end its header gives:
// the first EXIF and the first XMP chunk. The image data (VP8, VP8L, or an
// animation's frames) comes before them and is stepped over by the chunk
// sizes, reading only the chunk headers.
void walkWebp(ByteSource& source, EmbeddedTexts& texts) {
    std::string header, data;
    if (!source.read(4, 4, header)) {
        return;
    }
    const std::uint64_t end = 8 + std::uint64_t{littleEndianNumber(header)};
    bool exifSeen = false, xmpSeen = false;
    std::uint64_t at = 12;
    for (std::size_t count = 0; count < kMaxChunksAmongImageData && at + 8 <= end; ++count) {
        if (!source.readHeader(at, 8, header)) {
            return;
        }
        const std::string_view type = std::string_view(header).substr(0, 4);
        const std::uint32_t size = littleEndianNumber(std::string_view(header).substr(4, 4));
        const std::uint64_t start = at + 8;
        if (size > end - start) {
            return; // a chunk beyond the container's end
        }
        if (type == "EXIF" && !exifSeen) {
            exifSeen = true;
            if (size <= kMaxExifChunk && source.read(start, size, data)) {
                ExifTexts exif = exifTexts(data);
                texts.userComment = std::move(exif.userComment);
                texts.exifGraph = std::move(exif.graph);
            }
        } else if (type == "XMP " && !xmpSeen) {
            xmpSeen = true;
            if (size <= kMaxTextChunk && source.read(start, size, data)) {
                XmpTexts xmp = xmpTexts(utf8FromLatin1OrUtf8(data));
                texts.xmpUserComment = std::move(xmp.userComment);
                texts.xmpDescription = std::move(xmp.description);
            }
        }
        at = start + size + (size & 1); // odd sizes are padded to even
    }
}

bool validUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead < 0xC2 || lead > 0xF4) {
            return false; // a continuation byte, or a lead of an overlong or too large form
        }
        std::uint32_t code = lead & (0x7Fu >> length);
        if (bytes.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

bool MemorySource::read(std::uint64_t offset, std::size_t length, std::string& out) {
    if (offset > bytes_.size() || length > bytes_.size() - offset) {
        return false;
    }
    out.assign(bytes_.substr(static_cast<std::size_t>(offset), length));
    return true;
}

Container containerOf(std::string_view firstBytes) {
    if (firstBytes.substr(0, kPngSignature.size()) == kPngSignature) {
        return Container::Png;
    }
    if (firstBytes.substr(0, 2) == "\xFF\xD8") {
        return Container::Jpeg;
    }
    if (firstBytes.size() >= 12 && firstBytes.substr(0, 4) == "RIFF" &&
        firstBytes.substr(8, 4) == "WEBP") {
        return Container::Webp;
    }
    return Container::None;
}

EmbeddedTexts readEmbeddedTexts(ByteSource& source) {
    EmbeddedTexts texts;
    std::string start;
    if (source.read(0, kPngSignature.size(), start) && containerOf(start) == Container::Png) {
        texts.imageDataAt = walkPng(source, kPngSignature.size(), PngStop::ImageData, texts);
    } else if (source.read(0, 2, start) && containerOf(start) == Container::Jpeg) {
        walkJpeg(source, texts);
    } else if (source.read(0, 12, start) && containerOf(start) == Container::Webp) {
        walkWebp(source, texts);
    }
    return texts;
}

EmbeddedTexts readTextsAfterImageData(ByteSource& source, std::uint64_t imageDataAt) {
    EmbeddedTexts texts;
    if (imageDataAt != 0) {
        walkPng(source, imageDataAt, PngStop::End, texts);
    }
    return texts;
}

std::optional<std::string> gunzipped(std::string_view compressed) {
    return inflated(compressed, 16 + MAX_WBITS);
}

std::string utf8FromLatin1OrUtf8(std::string_view bytes) {
    std::string out;
    if (validUtf8(bytes)) {
        out.assign(bytes);
    } else {
        out.reserve(bytes.size() * 2);
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                out += c;
            } else {
                out += static_cast<char>(0xC0 | (byte >> 6));
                out += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
    }
    std::erase(out, '\0');
    return out;
}

} // namespace dedidore::pictures
