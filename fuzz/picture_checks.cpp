// Picture bytes of any kind through the decoder the picture boxes use, and
// an animated GIF's later frames as the boxes step through them; and the
// generation parameters read from the same bytes, in memory and from a file.
#include <QBuffer>
#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>

#include "checks.h"
#include "pictures/generation_parameters.h"
#include "text/encoding.h"
#include "ui/picture/picture_decode.h"
#include "ui/picture/picture_format.h"

namespace dedidore::fuzz {
namespace {

std::string checkImage(const QImage& image, QSize natural, QSize box) {
    if (image.isNull()) {
        return natural.isEmpty() ? std::string() : "a null picture with a size";
    }
    const std::int64_t pixels = std::int64_t{image.width()} * image.height();
    if (pixels > kPicturePixelBudget) {
        return "a picture beyond the pixel budget";
    }
    if (image.hasAlphaChannel()) {
        return "a picture that is not opaque";
    }
    if (natural.width() < image.width() || natural.height() < image.height()) {
        return "a picture larger than its own size";
    }
    if (box.isEmpty() && natural != image.size()) {
        return "a picture decoded smaller without a box to fit";
    }
    return {};
}

bool sameParameters(const std::optional<GenerationParameters>& a,
                    const std::optional<GenerationParameters>& b) {
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    return a->source == b->source && a->raw == b->raw && a->prompt == b->prompt &&
           a->negativePrompt == b->negativePrompt && a->fields == b->fields;
}

// A text the program can hold: GBK (GB18030) that converts back, no zero byte.
bool wellFormed(std::string_view text) {
    return text.find('\0') == std::string_view::npos && gbkToUtf8Exact(text).has_value();
}

// The bytes as a file of their own, one for the process, removed at its end;
// nullopt where no temporary file can be written.
std::optional<Text> asFile(std::string_view data) {
    struct TemporaryFile {
        std::filesystem::path path;
        ~TemporaryFile() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const TemporaryFile file{[] {
        std::error_code error;
        const auto folder = std::filesystem::temp_directory_path(error);
        return folder / ("dedidore-parameters-" + std::to_string(std::random_device{}()) + ".png");
    }()};
    std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
        return std::nullopt;
    }
    const std::u8string name = file.path.u8string();
    return textFromFileSystemName(std::string(name.begin(), name.end()));
}

// Whatever the bytes, the parameters are well-formed, say something, come out
// the same again and the same when only the file's prefix is read.
std::string checkGenerationParameters(std::string_view data) {
    const auto found = readGenerationParameters(data);
    if (!sameParameters(found, readGenerationParameters(data))) {
        return "generation parameters that differ on a second reading";
    }
    if (const auto path = asFile(data);
        path && !sameParameters(found, readGenerationParametersOfFile(*path))) {
        return "generation parameters of a file that differ from those of its bytes";
    }
    if (!found) {
        return {};
    }
    if (found->prompt.empty() && found->negativePrompt.empty() && found->fields.empty()) {
        return "generation parameters without a prompt or a field";
    }
    if (found->raw.empty()) {
        return "generation parameters without their text";
    }
    bool allWellFormed =
        wellFormed(found->raw) && wellFormed(found->prompt) && wellFormed(found->negativePrompt);
    for (const auto& [key, value] : found->fields) {
        allWellFormed = allWellFormed && !key.empty() && wellFormed(key) && wellFormed(value);
    }
    if (!allWellFormed) {
        return "a generation parameter that is not a well-formed text";
    }
    const Text description = describeParameters(*found);
    if (!description.starts_with(found->prompt) ||
        (!found->fields.empty() &&
         !description.ends_with(found->fields.back().first + ": " + found->fields.back().second))) {
        return "a description without the prompt first and the fields last";
    }
    return {};
}

} // namespace

std::string checkPicture(std::string_view data) {
    if (std::string failure = checkGenerationParameters(data); !failure.empty()) {
        return failure;
    }
    // A JPEG is decoded for a box as well, at a reduced scale.
    for (const QSize box : {QSize(), QSize(37, 23)}) {
        QSize natural(-5, -5);
        const QImage image = decodePicture(data, Qt::blue, box, &natural);
        if (std::string failure = checkImage(image, natural, box); !failure.empty()) {
            return failure;
        }
        if (sniffPictureFormat(data) != PictureFormat::Jpeg || image.isNull()) {
            break;
        }
    }
    if (sniffPictureFormat(data) == PictureFormat::Gif) {
        QByteArray bytes =
            QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QImageReader frames(&device, "gif");
        for (int frame = 0; frame < 32 && frames.canRead(); ++frame) {
            const QImage image = frames.read();
            if (image.isNull()) {
                break;
            }
            static_cast<void>(blendOverBackground(image, Qt::white));
        }
    }
    return {};
}

} // namespace dedidore::fuzz
