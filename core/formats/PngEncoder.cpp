#include "core/formats/PngEncoder.h"

#include "core/archive/FileErrors.h"

#include <png.h>

#include <cstdint>

namespace {

constexpr std::uint64_t kRgbaBytes = 4;
// libpng's size macros work in 32 bits until the last step; below this the
// bound they give is exact.
constexpr std::uint64_t kMostImageBytes = std::uint64_t{1} << 31;

[[noreturn]] void Fail(const std::string& why) {
    throw ECoreError("cannot write the image as PNG: " + why);
}

} // namespace

std::string EncodePng(const TRgbaImage& image) {
    if (image.Width == 0 || image.Height == 0) Fail("the image is empty");
    const std::uint64_t bytes = std::uint64_t{image.Width} * image.Height * kRgbaBytes;
    if (bytes > kMostImageBytes) Fail("the image is larger than 2 GiB");
    if (image.Pixels.size() != bytes) Fail("its pixels do not fill its width and height");

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.Width;
    png.height = image.Height;
    png.format = PNG_FORMAT_RGBA;
    // No row filters and a lighter deflate level. A decoded block-compressed
    // texture has at most four colours in each 4x4 block, which deflate finds
    // better unfiltered: over 1,000 DXT5 textures of 256x256 this wrote the
    // files about 3 times as fast and a quarter to two fifths smaller
    // (bench_textures, docs/performance.md).
    png.flags = PNG_IMAGE_FLAG_FAST;
    // The most the stream can take, so that one pass of the compressor does:
    // asking for the size first would compress the image twice.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::string out(size, '\0');
    const bool written =
        png_image_write_to_memory(&png, out.data(), &size, 0, image.Pixels.data(), 0, nullptr) != 0;
    const std::string message = png.message;
    png_image_free(&png);
    if (!written) Fail(message.empty() ? "libpng gave no reason" : message);
    out.resize(size);
    return out;
}
