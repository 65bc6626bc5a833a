// Where in a picture the generation parameters are found: PNG text chunks
// after the image data, EXIF texts in IFD0, a WebP's EXIF and XMP chunks.
// Each picture is read from its bytes and as a file, and the file must give
// the same while reading only the chunk headers among the image data.
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "pictures/embedded_texts.h"
#include "pictures/generation_parameters.h"
#include "support/gbk_literal.h"
#include "support/picture_bytes.h"
#include "support/png_chunks.h"

namespace dedidore {
namespace {

using test::bigEndian;
using test::exifSegment;
using test::gbk;
using test::jpeg;
using test::png;
using test::pngChunk;
using test::pngStart;
using test::riffChunk;
using test::segment;
using test::tEXt;
using test::tiff;
using test::TiffEntry;
using test::webp;
using test::zTXt;
using Source = GenerationParameters::Source;

// A file held in memory that counts the bytes read from it.
class CountingFile final : public OpenedFile {
public:
    // Keeps only a view of the bytes, so the string it is built from must outlive the file.
    explicit CountingFile(std::string_view bytes) : bytes_(bytes) {}
    // Reports the byte count as the stamp's first member and 0 as its second, so two files of
    // equal length carry equal stamps.
    FileStamp stamp() const override { return {bytes_.size(), 0}; }
    std::optional<std::size_t> readAt(std::uint64_t offset, char* out,
                                      std::size_t length) override {
        // A read at or past the end gives 0 bytes rather than no value, so the reader sees the end
        // of the file and not a failed read.
        if (offset >= bytes_.size()) {
            return 0;
        }
        // Clamps to what is left: for a 100-byte file, offset 90 and length 64 copy 10 bytes.
        const std::size_t got = std::min<std::size_t>(length, bytes_.size() - offset);
        std::copy_n(bytes_.data() + offset, got, out);
        // Sums only the bytes actually copied, which is the figure the chunk-header tests hold
        // under their budget.
        bytesRead += got;
        return got;
    }
    std::size_t bytesRead = 0;

private:
    std::string_view bytes_;
};

// What a case wants back; a case with no value expects no parameters at all.
struct Expected {
    Source source;
    std::string prompt, negative;
};

// A prompt line, a "Negative prompt:" line and a settings line; kWebUi holds the first two with
// the label stripped.
const std::string kParameters = "1girl, long hair\nNegative prompt: lowres\n"
                                "Steps: 20, Sampler: Euler a, Seed: 7";
const Expected kWebUi{Source::WebUi, "1girl, long hair", "lowres"};

// Read from the bytes, and as a file with the same result.
void expectRead(const std::string& picture, const std::optional<Expected>& expected,
                std::string_view context) {
    // The in-memory result is the reference that the file read below must match.
    const auto found = readGenerationParameters(picture);
    // Stops the case on a mismatch, so expected is dereferenced below only when both hold a value.
    ASSERT_EQ(found.has_value(), expected.has_value()) << context;
    if (found) {
        EXPECT_EQ(found->source, expected->source) << context;
        EXPECT_EQ(found->prompt, expected->prompt) << context;
        EXPECT_EQ(found->negativePrompt, expected->negative) << context;
    }
    // The file read is compared with the in-memory result, not with expected, and also on raw and
    // describeParameters, so both paths must agree on everything they return.
    CountingFile file(picture);
    const auto fromFile = readGenerationParameters(file);
    ASSERT_EQ(fromFile.has_value(), found.has_value()) << context << " (as a file)";
    if (fromFile) {
        EXPECT_EQ(fromFile->source, found->source) << context << " (as a file)";
        EXPECT_EQ(fromFile->raw, found->raw) << context << " (as a file)";
        EXPECT_EQ(describeParameters(*fromFile), describeParameters(*found))
            << context << " (as a file)";
    }
}

// --- PNG: text chunks after the image data ----------------------------------

std::string idat(std::size_t size) {
    // The filler is not real compressed data, so the reader must step over the chunk without
    // decoding it.
    return pngChunk("IDAT", std::string(size, 'x'));
}

const std::string kIend = pngChunk("IEND", "");

TEST(TextAfterImageData, ReadWhenNothingCameBefore) {
    const std::string text = tEXt("parameters", kParameters);
    std::string manyEmpty;
    // Builds kMaxChunksAmongImageData - 1 empty chunks of 12 bytes each (length, type and CRC).
    // With one IDAT first, manyEmpty.substr(12) drops one chunk and puts the text exactly at the
    // kMaxChunksAmongImageData-th chunk from the first IDAT, where it is still found; the full
    // string puts it one chunk further, where it is not.
    for (std::size_t i = 0; i + 1 < pictures::kMaxChunksAmongImageData; ++i) {
        manyEmpty += pngChunk("zzZz", "");
    }
    struct Case {
        const char* name;
        std::string picture;
        std::optional<Expected> expected;
    };
    // In the cut case idat(10) takes 22 bytes, so the kept length drops the last 10 bytes of the
    // text chunk. A length of 1000 followed by 2 bytes, and a 0xFFFFFFF0 length, both give lengths
    // that overrun the file.
    const Case cases[] = {
        {"after the image data", pngStart() + idat(10) + text + kIend, kWebUi},
        {"between chunks of image data, compressed",
         pngStart() + idat(10) + idat(10) + zTXt("parameters", kParameters) + idat(10) + kIend,
         kWebUi},
        {"any layout: InvokeAI's",
         pngStart() + idat(10) + tEXt("Dream", R"("a cat [dog]" -s 5)") + kIend,
         Expected{Source::InvokeAi, "a cat", "dog"}},
        {"a text before the image data wins",
         pngStart() + tEXt("parameters", "before\nSteps: 1, Sampler: x, Seed: 1") + idat(10) +
             text + kIend,
         Expected{Source::WebUi, "before", ""}},
        {"a text before that says nothing does not stop the walk",
         pngStart() + tEXt("Comment", "made with care") + idat(10) + text + kIend, kWebUi},
        {"after the most chunks walked",
         pngStart() + idat(10) + manyEmpty.substr(12) + text + kIend, kWebUi},
        {"beyond the most chunks walked", pngStart() + idat(10) + manyEmpty + text + kIend,
         std::nullopt},
        {"after IEND", pngStart() + idat(10) + kIend + text, std::nullopt},
        {"after image data claiming more than the file",
         pngStart() + bigEndian(1000, 4) + "IDAT" + "xx" + text + kIend, std::nullopt},
        {"after a chunk claiming 4 GB",
         pngStart() + idat(10) + bigEndian(0xFFFFFFF0u, 4) + "zzZz" + text + kIend, std::nullopt},
        {"cut within the text chunk",
         (pngStart() + idat(10) + text).substr(0, pngStart().size() + 22 + text.size() - 10),
         std::nullopt},
        {"no image data at all", pngStart() + kIend + text, std::nullopt},
    };
    // Each case is checked twice, from the bytes and as a file.
    for (const Case& c : cases) {
        expectRead(c.picture, c.expected, c.name);
    }
}

TEST(TextAfterImageData, AFileIsReadByItsChunkHeadersOnly) {
    // 4 MB of image data in chunks of 64 KB, the text after it.
    std::string picture = pngStart();
    // 64 chunks of 64 << 10 = 65536 bytes give 4 MB of image data ahead of the text.
    for (int i = 0; i < 64; ++i) {
        picture += idat(std::size_t{64} << 10);
    }
    picture += tEXt("parameters", kParameters) + kIend;
    CountingFile file(picture);
    // The 160 KB budget (163840 bytes) is about a twenty-sixth of the image data, so a reader that
    // read the IDAT payloads would fail it.
    const auto found = readGenerationParameters(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->prompt, kWebUi.prompt);
    // The first window, a header a chunk and the window at the text.
    EXPECT_LT(file.bytesRead, std::size_t{160} << 10);
}

// --- EXIF: IFD0 -------------------------------------------------------------

std::string ascii(std::string_view text) {
    // The 8-byte character-code prefix that an EXIF UserComment carries: "ASCII" padded with
    // zeros.
    return std::string("ASCII\0\0\0", 8) + std::string(text);
}

std::string exifJpeg(const std::vector<TiffEntry>& ifd0,
                     const std::optional<std::vector<TiffEntry>>& exifIfd, bool bigEndian = true) {
    // Marker 0xE1 is the JPEG APP1 segment, whose payload is "Exif\0\0" and then the TIFF
    // structure.
    return jpeg({segment('\xE1', std::string("Exif\0\0", 6) + tiff(ifd0, exifIfd, bigEndian))});
}

// Node 3 takes its positive input from node 6 and its negative from node 7, whose texts are "cat"
// and "dog"; that is why kComfyUi expects those two.
const std::string kGraph =
    R"({"3": {"class_type": "KSampler", "inputs": {"seed": 1, "positive": ["6", 0],)"
    R"( "negative": ["7", 0]}}, "6": {"class_type": "CLIPTextEncode", "inputs":)"
    R"( {"text": "cat"}}, "7": {"class_type": "CLIPTextEncode", "inputs": {"text": "dog"}}})";
const Expected kComfyUi{Source::ComfyUi, "cat", "dog"};

TEST(ExifTexts, UserCommentInIfd0AndComfyUisGraph) {
    // Standard EXIF tag numbers. In the entries below, type 7 is UNDEFINED, type 2 is ASCII and
    // type 3 is SHORT.
    constexpr std::uint16_t kUserComment = 0x9286, kDescription = 0x010E, kMake = 0x010F,
                            kModel = 0x0110;
    // A different but valid parameter text, so a case can tell which of two entries won.
    const TiffEntry other{kUserComment, 7, ascii("other\nSteps: 1, Sampler: x, Seed: 2")};
    struct Case {
        const char* name;
        std::string picture;
        std::optional<Expected> expected;
    };
    // In precedence, the Exif IFD's UserComment beats IFD0's, and any UserComment beats a graph in
    // Make. The graph is taken only after a "Prompt:" or "prompt:" label in an ASCII entry; a
    // "Workflow:" label alone, or a SHORT-typed entry, gives nothing.
    const Case cases[] = {
        {"a UserComment in IFD0", exifJpeg({{kUserComment, 7, ascii(kParameters)}}, std::nullopt),
         kWebUi},
        {"in IFD0, little-endian, as ASCII without a character set",
         exifJpeg({{kUserComment, 2, kParameters + '\0'}}, std::nullopt, false), kWebUi},
        {"in IFD0 beside an Exif IFD without one",
         exifJpeg({{kUserComment, 7, ascii(kParameters)}}, std::vector<TiffEntry>{}), kWebUi},
        {"the Exif IFD's over IFD0's",
         exifJpeg({other}, std::vector<TiffEntry>{{kUserComment, 7, ascii(kParameters)}}), kWebUi},
        {"a ComfyUI saver's JSON in the UserComment",
         exifJpeg(
             {{kUserComment, 2, R"({"prompt": )" + kGraph + R"(, "workflow": {"nodes": []}})"}},
             std::nullopt),
         kComfyUi},
        {"the graph after \"Prompt:\" in Make",
         exifJpeg({{kDescription, 2, "Workflow: {\"nodes\": []}"}, {kMake, 2, "Prompt: " + kGraph}},
                  std::nullopt),
         kComfyUi},
        {"after \"prompt:\" in Model, with its zero",
         exifJpeg({{kModel, 2, "prompt:" + kGraph + '\0'}}, std::nullopt), kComfyUi},
        {"a UserComment over the graph",
         exifJpeg({{kMake, 2, "Prompt: " + kGraph}},
                  std::vector<TiffEntry>{{kUserComment, 7, ascii(kParameters)}}),
         kWebUi},
        {"a workflow alone is no graph",
         exifJpeg({{kDescription, 2, "Workflow: " + kGraph}}, std::nullopt), std::nullopt},
        {"a camera's Make is no graph", exifJpeg({{kMake, 2, "Canon"}}, std::nullopt),
         std::nullopt},
        {"a graph of another type of element",
         exifJpeg({{kMake, 3, "Prompt: " + kGraph}}, std::nullopt), std::nullopt},
    };
    // Every case goes through expectRead, so each is also checked as a file.
    for (const Case& c : cases) {
        expectRead(c.picture, c.expected, c.name);
    }
}

// --- WebP -------------------------------------------------------------------

std::string exifChunk(const std::string& userComment) {
    // The payload is the TIFF from test::exifTiff with no "Exif\0\0" prefix; another case adds the
    // prefix to check that both forms are read.
    return riffChunk("EXIF", test::exifTiff(userComment, true));
}

std::string xmpChunk(std::string_view properties) {
    // properties is spliced inside the rdf:Description start tag, so it must close the tag itself,
    // with ">" before child elements or after its attributes.
    return riffChunk("XMP ", R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF><rdf:Description)"
                             R"( rdf:about="" xmlns:exif="http://ns.adobe.com/exif/1.0/")" +
                                 std::string(properties) +
                                 "</rdf:Description></rdf:RDF></x:xmpmeta>");
}

std::string xmpUserComment(std::string_view text) {
    // Holds the text as the x-default item of an rdf:Alt, the way XMP stores a language
    // alternative.
    return xmpChunk(R"(><exif:UserComment><rdf:Alt><rdf:li xml:lang="x-default">)" +
                    std::string(text) + "</rdf:li></rdf:Alt></exif:UserComment>");
}

// The same text as kParameters, with one line break as a hex reference and the other as a decimal
// one, so both forms must decode to "\n".
const std::string kEscapedParameters = "1girl, long hair&#xA;Negative prompt: lowres&#10;"
                                       "Steps: 20, Sampler: Euler a, Seed: 7";

TEST(Webp, ExifAndXmpChunks) {
    // The same three lines as kParameters, handed to test::unicodeComment to build a Unicode
    // UserComment.
    const std::string unicode = test::unicodeComment(
        u"1girl, long hair\nNegative prompt: lowres\nSteps: 20, Sampler: Euler a, Seed: 7", true);
    std::string riffTooShort = webp({riffChunk("zzZz", "x"), exifChunk(ascii(kParameters))});
    // Overwrites the little-endian RIFF size at bytes 4 to 7 with 60, so the EXIF chunk ends past
    // the end the header gives.
    riffTooShort.replace(4, 4, test::number(60, 4, false));
    // The VP8X and VP8L chunks, and as many more as are walked.
    std::string manyChunks;
    // Each empty RIFF chunk is an 8-byte header, so manyChunks.substr(8) drops one of them: that
    // puts the EXIF at the last chunk that is still walked, and the full string puts it one past.
    for (std::size_t i = 2; i < pictures::kMaxChunksAmongImageData; ++i) {
        manyChunks += riffChunk("zzZz", "");
    }
    struct Case {
        const char* name;
        std::string picture;
        std::optional<Expected> expected;
    };
    // "abc" has odd size and is followed by a pad byte the walk must skip. The first EXIF chunk
    // wins over a later one, and EXIF wins over XMP even when the XMP comes first. A description
    // without a settings line gives nothing. The cut case keeps the header and the first 40 bytes
    // of the EXIF chunk. The last case changes only the form type from WEBP to "AVI ".
    const Case cases[] = {
        {"the UserComment of the EXIF chunk", webp({exifChunk(unicode)}), kWebUi},
        {"EXIF that starts with Exif\\0\\0",
         webp({riffChunk("EXIF",
                         std::string("Exif\0\0", 6) + test::exifTiff(ascii(kParameters), false))}),
         kWebUi},
        {"ComfyUI's graph in IFD0",
         webp({riffChunk("EXIF", tiff({{0x010F, 2, "Prompt: " + kGraph}}, std::nullopt, true))}),
         kComfyUi},
        {"after a chunk of odd size and its padding",
         webp({riffChunk("ICCP", "abc"), exifChunk(ascii(kParameters))}), kWebUi},
        {"the first EXIF chunk counts",
         webp({exifChunk(ascii(kParameters)), exifChunk(ascii("other\nSteps: 1, a: 1, b: 2"))}),
         kWebUi},
        {"XMP: exif:UserComment with character references",
         webp({xmpUserComment(kEscapedParameters)}), kWebUi},
        {"XMP: exif:UserComment as an attribute",
         webp({xmpChunk(" exif:UserComment=\"" + kEscapedParameters + "\">")}), kWebUi},
        {"XMP: the named entities",
         webp({xmpUserComment(
             "&lt;lora:x:1&gt; &amp; &quot;cat&quot;&#xA;Steps: 1, Seed: 2, Size: 1x1")}),
         Expected{Source::WebUi, "<lora:x:1> & \"cat\"", ""}},
        {"XMP: a description with the settings line",
         webp({xmpChunk(R"(><dc:description><rdf:Alt><rdf:li xml:lang="x-default">)" +
                        kEscapedParameters + "</rdf:li></rdf:Alt></dc:description>")}),
         kWebUi},
        {"XMP: a description without it is a caption",
         webp({xmpChunk("><dc:description>my cat</dc:description>")}), std::nullopt},
        {"XMP: an empty or markup-only property",
         webp({xmpChunk("><exif:UserComment/><dc:description><rdf:Bag/></dc:description>")}),
         std::nullopt},
        {"EXIF over XMP",
         webp({xmpUserComment("other&#xA;Steps: 1, Sampler: x, Seed: 2"),
               exifChunk(ascii(kParameters))}),
         kWebUi},
        {"after as many chunks as are walked",
         webp({manyChunks.substr(8), exifChunk(ascii(kParameters))}), kWebUi},
        {"after more", webp({manyChunks, exifChunk(ascii(kParameters))}), std::nullopt},
        {"beyond the end the RIFF header gives", riffTooShort, std::nullopt},
        {"a chunk claiming more than the container",
         webp({"zzZz" + test::number(0xFFFFFFF0u, 4, false), exifChunk(ascii(kParameters))}),
         std::nullopt},
        {"cut within the EXIF chunk",
         webp({exifChunk(ascii(kParameters))}).substr(0, webp({}).size() + 40), std::nullopt},
        {"another RIFF form",
         "RIFF" + webp({exifChunk(ascii(kParameters))}).substr(4, 4) + "AVI " +
             webp({exifChunk(ascii(kParameters))}).substr(12),
         std::nullopt},
    };
    // Every case goes through expectRead, so each is also checked as a file.
    for (const Case& c : cases) {
        expectRead(c.picture, c.expected, c.name);
    }
}

TEST(Webp, AFileIsReadByItsChunkHeadersOnly) {
    // An animation of 64 frames of 64 KB, the EXIF after them.
    std::vector<std::string> frames(64, riffChunk("ANMF", std::string(std::size_t{64} << 10, 'x')));
    std::string picture = webp({});
    for (const std::string& frame : frames) {
        picture += frame;
    }
    picture += exifChunk(ascii(kParameters));
    // Rewrites the RIFF size, little-endian, as the total minus 8 bytes for the "RIFF" tag and the
    // size field itself, so every appended chunk lies within the container.
    picture.replace(4, 4, test::number(static_cast<std::uint32_t>(picture.size() - 8), 4, false));
    CountingFile file(picture);
    const auto found = readGenerationParameters(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->prompt, kWebUi.prompt);
    // The same 160 KB budget as the PNG test, against 4 MB of frames.
    EXPECT_LT(file.bytesRead, std::size_t{160} << 10);
}

} // namespace
} // namespace dedidore
