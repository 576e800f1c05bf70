// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/emblem.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace ui {

namespace {

// Larger than any picture the program carries; a damaged header must not make us allocate
// gigabytes before the data runs out.
constexpr JDIMENSION MaxSide = 4096;

// libjpeg's default error handler ends the process. Ours jumps back to the decoder instead;
// the jump crosses only libjpeg's C frames and the one function below that holds no C++
// object of its own.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

[[noreturn]] void errorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// Warnings are counted by libjpeg itself; nothing goes to standard error.
void outputMessage(j_common_ptr) {}

class Decompressor {
public:
    Decompressor() {
        info_.err = jpeg_std_error(&errors_.base);
        errors_.base.error_exit = errorExit;
        errors_.base.output_message = outputMessage;
        jpeg_create_decompress(&info_);
    }
    ~Decompressor() { jpeg_destroy_decompress(&info_); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct& info() { return info_; }
    ErrorManager& errors() { return errors_; }

private:
    ErrorManager errors_{};
    jpeg_decompress_struct info_{};
};

// Fills `image` from the data; false on any error. Everything it touches lives outside it, so
// a jump out of libjpeg back to the setjmp leaves nothing half-destroyed.
bool decodeInto(Decompressor& decompressor, const unsigned char* data, unsigned long size,
                QImage& image) {
    jpeg_decompress_struct& info = decompressor.info();
    if (setjmp(decompressor.errors().escape))
        return false;
    jpeg_mem_src(&info, data, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info.image_width > MaxSide || info.image_height > MaxSide)
        return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3)
        return false;
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB888);
    if (image.isNull())
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return info.err->num_warnings == 0;
}

} // namespace

QImage decodeJpeg(std::span<const unsigned char> data) {
    if (data.empty())
        return {};
    Decompressor decompressor;
    QImage image;
    if (!decodeInto(decompressor, data.data(), static_cast<unsigned long>(data.size()), image))
        return {};
    return image;
}

QImage emblemPicture() {
    return decodeJpeg(emblemJpeg());
}

} // namespace ui
