#include "pictures/stealth_parameters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include <png.h>

namespace dedidore::pictures {

namespace {

constexpr std::string_view kPlainSignature = "stealth_pnginfo";
constexpr std::string_view kGzipSignature = "stealth_pngcomp";
constexpr std::uint64_t kSignatureBits = 8 * kPlainSignature.size();
constexpr std::uint64_t kHeaderBits = kSignatureBits + 32; // and the length
constexpr std::uint64_t kMaxDataBits = 8 * std::uint64_t{kMaxEmbeddedText};

// The picture box shows nothing larger either, and a side this long keeps a
// row within a megabyte.
constexpr png_uint_32 kMaxSide = 100'000;
constexpr std::uint64_t kMaxPixels = 100'000'000;
// The chunks between the header and the image data are read by libpng only
// to be skipped: no pixel depends on them, and a text chunk's claimed length
// would otherwise be allocated before it is read.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0pCAL\0sCAL\0eXIf";
constexpr int kSkippedChunkCount = 8;
constexpr png_alloc_size_t kChunkMallocMax = 8'000'000;

std::uint32_t bigEndianNumber(std::string_view bytes) {
    std::uint32_t value = 0;
    for (const char c : bytes) {
        value = (value << 8) | static_cast<unsigned char>(c);
    }
    return value;
}

[[noreturn]] void failPng(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Everything a read holds, so that a longjmp out of libpng leaks nothing and
// the function that calls setjmp keeps no object with a destructor.
struct StealthReader {
    explicit StealthReader(ByteSource& from) : source(from) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignoreWarning);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ~StealthReader() { png_destroy_read_struct(&png, &info, nullptr); }
    StealthReader(const StealthReader&) = delete;
    StealthReader& operator=(const StealthReader&) = delete;

    ByteSource& source;
    std::uint64_t offset = 0;
    std::string piece; // what the source last gave
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;
    // The hidden bits in their order, eight to a byte, most significant
    // first: the signature, the length and the data as the writer had them.
    std::string bits;
    std::uint64_t capacity = 0;  // the bits of the columns there is room for
    std::uint64_t totalBits = 0; // 0 until the length is known
    bool compressed = false;
};

void readFromSource(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<StealthReader*>(png_get_io_ptr(png));
    bool read = false;
    try {
        read = reader->source.read(reader->offset, length, reader->piece);
    } catch (const std::exception&) {
        // No exception may cross libpng's C frames; a failed read ends it.
    }
    if (!read) {
        png_error(png, "cut short");
    }
    std::memcpy(out, reader->piece.data(), length);
    reader->offset += length;
}

// After each row, the bits known from the start: the rows read of the first
// column, or once every row is read, every column kept.
bool takeKnownBits(StealthReader& reader, std::uint64_t known) {
    if (known >= kSignatureBits && reader.totalBits == 0) {
        const std::string_view signature = std::string_view(reader.bits).substr(0, 15);
        if (signature != kPlainSignature && signature != kGzipSignature) {
            return false;
        }
        reader.compressed = signature == kGzipSignature;
        if (known >= kHeaderBits) {
            const std::uint64_t dataBits =
                bigEndianNumber(std::string_view(reader.bits).substr(15, 4));
            // Whole bytes, as the writer makes them, and no more than fits.
            if (dataBits == 0 || dataBits % 8 != 0 || dataBits > kMaxDataBits ||
                kHeaderBits + dataBits > reader.capacity) {
                return false;
            }
            reader.totalBits = kHeaderBits + dataBits;
        }
    }
    return true;
}

// Reads rows until the hidden text is complete; false when there is none.
// libpng reports errors by longjmp back into this function, so it keeps no
// local objects with destructors: what it builds lives in reader.
bool readHiddenBits(StealthReader& reader) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kChunkMallocMax);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    png_set_read_fn(png, &reader, readFromSource);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    if (std::uint64_t{width} * height > kMaxPixels || std::uint64_t{width} * height < kHeaderBits ||
        (colourType != PNG_COLOR_TYPE_RGB_ALPHA && colourType != PNG_COLOR_TYPE_GRAY_ALPHA) ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        return false;
    }
    // A 16-bit value's high byte is what the writers' image library reads.
    png_set_strip_16(png);
    png_read_update_info(png, info);
    const std::size_t channels = png_get_channels(png, info);
    if (png_get_rowbytes(png, info) != width * channels) {
        return false;
    }
    reader.row.resize(width * channels);
    // Room for every column the longest text may reach; fewer are kept once
    // its length is known.
    const std::uint64_t room =
        std::min<std::uint64_t>(width, (kHeaderBits + kMaxDataBits + height - 1) / height);
    reader.capacity = room * height;
    reader.bits.assign((reader.capacity + 7) / 8, '\0');
    std::uint64_t columns = room;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, reader.row.data(), nullptr);
        const png_byte* alpha = reader.row.data() + channels - 1;
        for (std::uint64_t x = 0, bit = y; x < columns; ++x, bit += height) {
            if ((alpha[x * channels] & 1) != 0) {
                reader.bits[bit / 8] =
                    static_cast<char>(reader.bits[bit / 8] | (0x80 >> (bit % 8)));
            }
        }
        const std::uint64_t known = y + 1 < height ? y + 1 : reader.capacity;
        if (!takeKnownBits(reader, known)) {
            return false;
        }
        if (reader.totalBits != 0) {
            if (known >= reader.totalBits) {
                return true; // the rest of the picture is never decoded
            }
            columns = (reader.totalBits + height - 1) / height;
        }
    }
    return false; // the length came with the last row, and the data did not fit
}

} // namespace

bool mayHideStealthText(std::string_view firstBytes) {
    // The signature, IHDR's length and type, width, height, depth, colour
    // type, compression, filter and interlace.
    if (firstBytes.size() < 33 || containerOf(firstBytes) != Container::Png ||
        firstBytes.substr(12, 4) != "IHDR") {
        return false;
    }
    const auto depth = static_cast<unsigned char>(firstBytes[24]);
    const auto colourType = static_cast<unsigned char>(firstBytes[25]);
    const auto interlace = static_cast<unsigned char>(firstBytes[28]);
    return (depth == 8 || depth == 16) &&
           (colourType == PNG_COLOR_TYPE_RGB_ALPHA || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) &&
           interlace == PNG_INTERLACE_NONE;
}

std::optional<std::string> readStealthText(ByteSource& source) {
    std::string start;
    if (!source.read(0, 33, start) || !mayHideStealthText(start)) {
        return std::nullopt;
    }
    StealthReader reader(source);
    if (reader.info == nullptr || !readHiddenBits(reader)) {
        return std::nullopt;
    }
    const std::string_view data =
        std::string_view(reader.bits).substr(kHeaderBits / 8, (reader.totalBits - kHeaderBits) / 8);
    if (!reader.compressed) {
        return utf8FromLatin1OrUtf8(data);
    }
    std::optional<std::string> text = gunzipped(data);
    if (!text) {
        return std::nullopt;
    }
    return utf8FromLatin1OrUtf8(*text);
}

} // namespace dedidore::pictures
