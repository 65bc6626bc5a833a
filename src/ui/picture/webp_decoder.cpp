#include "ui/picture/webp_decoder.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

#include "ui/picture/decoder_support.h"

namespace dedidore {
namespace {

struct DeleteAnimDecoder {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The animation's first frame on its canvas; the decoder composes it, since
// a frame may cover only part of the canvas.
QImage firstFrame(std::string_view bytes) {
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0) {
        return {};
    }
    options.color_mode = MODE_BGRA; // not premultiplied: blended as PNG pixels are
    options.use_threads = 0;
    const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, DeleteAnimDecoder> decoder(
        WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (decoder == nullptr || WebPAnimDecoderGetInfo(decoder.get(), &info) == 0 ||
        !withinBudget(info.canvas_width, info.canvas_height)) {
        return {};
    }
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0 || canvas == nullptr) {
        return {};
    }
    QImage image(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height),
                 QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    const std::size_t rowBytes = std::size_t{info.canvas_width} * 4;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), canvas + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    return image;
}

} // namespace

QImage decodeWebp(std::string_view bytes, QColor background) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    WebPBitstreamFeatures features;
    // The canvas size comes from the header, before any pixel memory is
    // taken (the animation decoder takes a whole canvas as it starts).
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK ||
        !withinBudget(features.width, features.height)) {
        return {};
    }
    QImage image;
    if (features.has_animation != 0) {
        image = firstFrame(bytes);
    } else {
        // Straight into the image's rows: RGB32 is B, G, R, X in memory, and
        // libwebp writes 0xFF as the alpha of an opaque picture.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "WebP rows are decoded as B, G, R, A");
        image = QImage(features.width, features.height, QImage::Format_RGB32);
        if (image.isNull() ||
            WebPDecodeBGRAInto(data, bytes.size(), image.bits(),
                               static_cast<std::size_t>(image.sizeInBytes()),
                               static_cast<int>(image.bytesPerLine())) == nullptr) {
            return {};
        }
    }
    if (!image.isNull() && features.has_alpha != 0) {
        blendBgraOverBackground(image, background);
    }
    return image;
}

} // namespace dedidore
