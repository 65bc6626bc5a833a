// Picture bytes of any kind through the decoder the picture boxes use, and
// an animated GIF's later frames as the boxes step through them.
#include <QBuffer>
#include <QImageReader>
#include <new>

#include "checks.h"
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

} // namespace

std::string checkPicture(std::string_view data) {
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
