#include "ui/picture/jpeg_decoder.h"

#include <csetjmp>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include "ui/picture/decoder_support.h"
#include "ui/picture/picture_geometry.h"

namespace dedidore {
namespace {

// libjpeg writes straight into QImage's RGB32 rows, which are B, G, R, X in
// memory on little-endian machines.
constexpr J_COLOR_SPACE kJpegRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Real progressive files have a dozen or so scans; each scan costs a pass
// over the whole picture, so a file of thousands would stall the window.
constexpr int kJpegMaxScans = 1000;

struct JpegErrors {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is ours too
    std::jmp_buf jump;
    int scans;
};

[[noreturn]] void failJpeg(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// libjpeg passes every warning and trace message through here.
void noteJpegMessage(j_common_ptr info, int level) {
    // At the end of the data libjpeg invents an end marker and fills the
    // rest with grey; a cut-off file is broken, so it shows nothing instead.
    // Other warnings (stray bytes between markers) are common in files
    // that display well and are let through.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        failJpeg(info);
    }
    if (info->err->msg_code == JTRC_SOS &&
        ++reinterpret_cast<JpegErrors*>(info->err)->scans > kJpegMaxScans) {
        failJpeg(info);
    }
}

void ignoreJpegOutput(j_common_ptr /*info*/) {}

struct JpegReader {
    JpegReader() {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = failJpeg;
        errors.manager.emit_message = noteJpegMessage;
        errors.manager.output_message = ignoreJpegOutput;
    }
    // Safe also when creation never ran or failed half-way: the structure
    // starts zeroed and libjpeg only frees what it allocated.
    ~JpegReader() { jpeg_destroy_decompress(&info); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    jpeg_decompress_struct info{};
    JpegErrors errors{};
};

// The smallest of 1/8, 1/4 and 1/2 scale that still covers the picture's
// shrink-to-fit placement in box; full size when none does or box is empty.
void chooseJpegScale(jpeg_decompress_struct& info, QSize box) {
    info.scale_num = 1;
    info.scale_denom = 1;
    if (box.isEmpty()) {
        return;
    }
    const Placement need =
        shrinkToFit(box.width(), box.height(), static_cast<int>(info.image_width),
                    static_cast<int>(info.image_height));
    for (const unsigned int denominator : {8U, 4U, 2U}) {
        info.scale_denom = denominator;
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int>(info.output_width) >= need.width &&
            static_cast<int>(info.output_height) >= need.height) {
            return;
        }
    }
    info.scale_denom = 1;
}

void cmykRowToRgb(const JSAMPLE* in, uchar* out, JDIMENSION width, bool adobeInverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 4) {
        // Adobe writes CMYK inverted: the stored values are 255 - ink.
        const int k = adobeInverted ? in[3] : 255 - in[3];
        const auto channel = [&](JSAMPLE ink) {
            return (adobeInverted ? ink : 255 - ink) * k / 255;
        };
        storeRgb(out, qRgb(channel(in[0]), channel(in[1]), channel(in[2])));
    }
}

// Same rule as readPngPixels (png_decoder.cpp): libjpeg leaves by longjmp,
// so no local objects with destructors live here.
bool readJpegPixels(JpegReader& reader, std::string_view bytes, QSize targetBox, QImage& image,
                    QSize& naturalSize) {
    jpeg_decompress_struct& info = reader.info;
    if (setjmp(reader.errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    // Checked at full size: a progressive file keeps every coefficient of
    // the whole picture in memory whatever the output scale.
    if (!withinBudget(info.image_width, info.image_height)) {
        return false;
    }
    naturalSize = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : kJpegRgb32;
    chooseJpegScale(info, targetBox);
    jpeg_start_decompress(&info);

    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB32);
    if (image.isNull()) {
        return false;
    }
    JSAMPARRAY cmykRow = nullptr;
    if (cmyk) {
        cmykRow = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                            info.output_width * 4, 1);
    }
    while (info.output_scanline < info.output_height) {
        uchar* line = image.scanLine(static_cast<int>(info.output_scanline));
        if (cmyk) {
            jpeg_read_scanlines(&info, cmykRow, 1);
            cmykRowToRgb(cmykRow[0], line, info.output_width, info.saw_Adobe_marker != 0);
        } else {
            JSAMPROW row = line;
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    // Every row is in; what follows the last scan does not change the picture.
    return true;
}

} // namespace

QImage decodeJpeg(std::string_view bytes, QSize targetBox, QSize& naturalSize) {
    JpegReader reader;
    QImage image;
    if (!readJpegPixels(reader, bytes, targetBox, image, naturalSize)) {
        return {};
    }
    return image;
}

} // namespace dedidore
