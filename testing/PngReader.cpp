/*
 * Reads PNGs from memory with libpng's simplified interface, turning its failure results into
 * exceptions.
 */
#include "testing/PngReader.h"

#include <png.h>

#include <stdexcept>

namespace pngtest {

bool IsPng(const std::string& bytes) {
    constexpr std::size_t kSignatureBytes = 8;
    return bytes.size() >= kSignatureBytes &&
           png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, kSignatureBytes) == 0;
}

TRgbaImage ReadPng(const std::string& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0)
        throw std::runtime_error(std::string("not a readable PNG: ") + image.message);
    // Must come after the header is read and before the size is computed: it makes libpng convert
    // to four bytes a pixel, so 2 by 3 pixels need 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    TRgbaImage out;
    out.Width = image.width;
    out.Height = image.height;
    out.Pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps.
    if (png_image_finish_read(&image, nullptr, out.Pixels.data(), 0, nullptr) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw std::runtime_error("the PNG's pixels cannot be read: " + message);
    }
    return out;
}

} // namespace pngtest
