/*
 * Sends picture bytes to the decoder that sniffPictureFormat picks and turns every result into an
 * opaque RGB32 image. decodePicture wraps that dispatch, turns allocation failure into a null
 * image and reports the natural size. Only the JPEG path fills in the natural size; every other
 * format falls back to the decoded image's own size. blendOverBackground flattens alpha for the
 * formats Qt reads and for animation frames.
 */
#include "ui/picture/picture_decode.h"

#include <new>

#include "ui/picture/jpeg_decoder.h"
#include "ui/picture/pcx_decoder.h"
#include "ui/picture/picture_format.h"
#include "ui/picture/picture_geometry.h"
#include "ui/picture/png_decoder.h"
#include "ui/picture/qt_picture_reader.h"
#include "ui/picture/webp_decoder.h"

namespace dedidore {
namespace {

// Only the JPEG decoder uses targetBox and naturalSize; PNG and WebP blend with background
// themselves.
QImage decodeByFormat(std::string_view bytes, QColor background, QSize targetBox,
                      QSize& naturalSize) {
    switch (sniffPictureFormat(bytes)) {
    case PictureFormat::Png:
        return decodePng(bytes, background);
    case PictureFormat::Jpeg:
        return decodeJpeg(bytes, targetBox, naturalSize);
    case PictureFormat::Pcx8:
    case PictureFormat::Pcx1:
        return decodePcx(bytes);
    case PictureFormat::Bmp:
        // A BMP that fails bmpPixelsComplete gives a null image and never reaches Qt.
        if (!bmpPixelsComplete(bytes)) {
            return {};
        }
        return blendOverBackground(readWithQt(bytes, "bmp"), background);
    case PictureFormat::Ico:
        return blendOverBackground(readWithQt(bytes, "ico"), background);
    case PictureFormat::Cur:
        return blendOverBackground(readWithQt(bytes, "cur"), background);
    case PictureFormat::Gif:
        return blendOverBackground(readWithQt(bytes, "gif"), background);
    case PictureFormat::WebP:
        return decodeWebp(bytes, background);
    case PictureFormat::None:
        break;
    }
    return {};
}

} // namespace

QImage blendOverBackground(const QImage& image, QColor background) {
    if (image.isNull()) {
        return {};
    }
    // Without alpha, the only work left is the format conversion.
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB32);
    }
    // ARGB32 is not premultiplied, so qRed and the other channel functions give the plain colour
    // values that blendChannel takes.
    QImage blended = image.convertToFormat(QImage::Format_ARGB32);
    if (blended.isNull()) {
        return {};
    }
    const int red = background.red();
    const int green = background.green();
    const int blue = background.blue();
    for (int y = 0; y < blended.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(blended.scanLine(y));
        for (int x = 0; x < blended.width(); ++x) {
            const QRgb value = pixel[x];
            const int alpha = qAlpha(value);
            // For example, red 200 at alpha 128 over a background of 0 gives 25600 / 255,
            // truncated to 100.
            pixel[x] = qRgb(blendChannel(qRed(value), alpha, red),
                            blendChannel(qGreen(value), alpha, green),
                            blendChannel(qBlue(value), alpha, blue));
        }
    }
    // qRgb set every alpha to 255, so the same pixels are relabelled as RGB32 without another
    // conversion.
    blended.reinterpretAsFormat(QImage::Format_RGB32);
    return blended;
}

QImage decodePicture(std::string_view bytes, QColor background, QSize targetBox,
                     QSize* naturalSize) {
    // Cleared first so that every failure path leaves an empty size behind.
    if (naturalSize != nullptr) {
        *naturalSize = QSize();
    }
    QImage image;
    QSize natural;
    try {
        image = decodeByFormat(bytes, background, targetBox, natural);
    } catch (const std::bad_alloc&) {
        // Row tables and scan-line buffers are small next to the picture
        // itself, but a picture box must never bring the program down.
        return {};
    }
    if (image.isNull()) {
        return {};
    }
    if (naturalSize != nullptr) {
        *naturalSize = natural.isEmpty() ? image.size() : natural;
    }
    return image;
}

} // namespace dedidore
