/*
 * Builds small DDS files in memory, decodes them and compares pixels, format names and error texts
 * with values worked out by hand. The block helpers pack end values and indices into bytes,
 * Compressed, Uncompressed and Dx10Pixel put such bytes into a DdsDesc, and BuildDds turns that
 * into a file for ReadDdsInfo and DecodeDds. One table covers the formats; the other tests cover
 * surfaces that cut through blocks, damaged files and the pixel limit.
 */
#include "core/formats/DdsDecoder.h"
#include "core/archive/FileErrors.h"
#include "testing/DdsBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace {

using ddstest::BuildDds;
using ddstest::DdsDesc;
using ddstest::Le16;
using ddstest::Le32;

using TPixel = std::array<int, 4>;

// As numbers, red is greater than blue, and DXT1 picks its mode by comparing the two end colours.
// Red first gives four colours, blue first gives three plus transparent black, so the order of the
// arguments matters in every block below.
constexpr std::uint16_t kRed565 = 0xF800;
constexpr std::uint16_t kBlue565 = 0x001F;
// Indices 0, 1, 2, 3 for the first four pixels of a block, 0 for the rest.
constexpr std::uint32_t kIndices0123 = 0xE4;

// Two 5-6-5 end colours are followed by 2 bits per pixel, the first pixel in the lowest bits. 0xE4
// is 11 10 01 00 in binary, which read from the right gives 0, 1, 2, 3.
std::string ColourBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices) {
    return Le16(c0) + Le16(c1) + Le32(indices);
}

// An 8-byte ramp block: two end values and 3-bit indices for pixels 0..3.
std::string RampBlock(std::uint8_t a0, std::uint8_t a1, std::array<int, 4> indices) {
    // Sixteen pixels of 3 bits make 48 bits, stored as six bytes, lowest first. Indices {0, 1, 2,
    // 7} give 8 + 128 + 3584 = 0xE88, so the bytes begin 88 0E, and pixels 4 to 15 keep index 0.
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < indices.size(); ++i)
        bits |= std::uint64_t(indices[i]) << (3 * i);
    std::string block{static_cast<char>(a0), static_cast<char>(a1)};
    for (int i = 0; i < 6; ++i)
        block += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return block;
}

// Width and height stay at the defaults of DdsDesc; a caller that needs another size sets them
// afterwards.
DdsDesc Compressed(const char* fourCc, std::string data, std::uint32_t dxgi = 0) {
    DdsDesc desc;
    desc.FourCc = fourCc;
    desc.DxgiFormat = dxgi;
    desc.Data = std::move(data);
    return desc;
}

// Each mask picks a channel out of the pixel read as a little-endian number. Bytes 10 20 30 40
// form 0x40302010, so a red mask of 0xFF0000 yields 0x30. With an alpha mask of 0 the pixel is
// expected to be opaque.
DdsDesc Uncompressed(std::uint32_t bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                     std::uint32_t alpha, std::string pixel) {
    DdsDesc desc;
    desc.Width = 1;
    desc.Height = 1;
    desc.BitCount = bits;
    desc.RedMask = red;
    desc.GreenMask = green;
    desc.BlueMask = blue;
    desc.AlphaMask = alpha;
    desc.Data = std::move(pixel);
    return desc;
}

// A single pixel in an uncompressed DXGI format of the DX10 header.
DdsDesc Dx10Pixel(std::uint32_t dxgi, std::string pixel) {
    DdsDesc desc = Compressed("DX10", std::move(pixel), dxgi);
    desc.Width = 1;
    desc.Height = 1;
    return desc;
}

// Rows follow each other without padding, four bytes per pixel: (4, 2) at width 5 starts at (2 * 5
// + 4) * 4 = 56. Widening y first keeps the product out of 32-bit arithmetic. The range is not
// checked, so assert the size of Pixels before calling.
TPixel PixelAt(const TRgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * image.Width + x) * 4;
    return {image.Pixels[at], image.Pixels[at + 1], image.Pixels[at + 2], image.Pixels[at + 3]};
}

struct PixelCase {
    const char* What;
    DdsDesc Desc;
    const char* Format;
    std::uint32_t X, Y;
    TPixel Expected;
};

TEST(DdsDecoderTest, DecodesKnownPixelsOfEveryFormat) {
    const std::string dxt1 = ColourBlock(kRed565, kBlue565, kIndices0123);
    // Blue before red: the three-colour mode with transparent black.
    const std::string dxt1Transparent = ColourBlock(kBlue565, kRed565, kIndices0123);
    // Alpha nibbles 15, 0, 4, 8 for pixels 0..3; the colours in four-colour
    // mode although c0 < c1.
    const std::string dxt3 = std::string{'\x0F', '\x84'} + std::string(6, '\0') + dxt1Transparent;
    // A first end above the second selects eight alpha values. Index 2 is 6 * 255 / 7 = 218 and
    // index 7 is 255 / 7 = 36, both rounded down.
    const std::string dxt5 = RampBlock(255, 0, {0, 1, 2, 7}) + dxt1Transparent;
    // A first end below the second selects six values, with index 6 fixed at 0 and index 7 at 255.
    // Index 2 is (4 * 0 + 255) / 5 = 51.
    const std::string dxt5SixValues = RampBlock(0, 255, {6, 7, 2, 0}) + dxt1;
    // Index 2 is (6 * 200 + 100) / 7 = 185, and the single channel is repeated in red, green and
    // blue.
    const std::string bc4 = RampBlock(200, 100, {0, 1, 2, 0});
    // Red comes from the first ramp, green from the second, where index 2 is (4 * 10 + 20) / 5 =
    // 12.
    const std::string bc5 = RampBlock(255, 0, {0, 0, 0, 0}) + RampBlock(10, 20, {2, 0, 0, 0});
    // The fields of 0x8410 are 16, 32 and 16, which widen to 132, 130 and 132. The format name
    // follows the layout, not the code in the header: ATI1, BC4U and DXGI format 80 are all "BC4".
    const std::vector<PixelCase> cases = {
        {"DXT1 first end colour", Compressed("DXT1", dxt1), "DXT1", 0, 0, {255, 0, 0, 255}},
        {"DXT1 second end colour", Compressed("DXT1", dxt1), "DXT1", 1, 0, {0, 0, 255, 255}},
        {"DXT1 two thirds", Compressed("DXT1", dxt1), "DXT1", 2, 0, {170, 0, 85, 255}},
        {"DXT1 one third", Compressed("DXT1", dxt1), "DXT1", 3, 0, {85, 0, 170, 255}},
        {"DXT1 index 0 below", Compressed("DXT1", dxt1), "DXT1", 3, 3, {255, 0, 0, 255}},
        {"DXT1 half way", Compressed("DXT1", dxt1Transparent), "DXT1", 2, 0, {127, 0, 127, 255}},
        {"DXT1 transparent", Compressed("DXT1", dxt1Transparent), "DXT1", 3, 0, {0, 0, 0, 0}},
        {"565 bits widened",
         Compressed("DXT1", ColourBlock(0x8410, 0, 0)),
         "DXT1",
         1,
         1,
         {132, 130, 132, 255}},
        {"DXT3 alpha 15", Compressed("DXT3", dxt3), "DXT3", 0, 0, {0, 0, 255, 255}},
        {"DXT3 alpha 0", Compressed("DXT3", dxt3), "DXT3", 1, 0, {255, 0, 0, 0}},
        {"DXT3 alpha 4, four colours", Compressed("DXT3", dxt3), "DXT3", 2, 0, {85, 0, 170, 68}},
        {"DXT3 alpha 8", Compressed("DXT3", dxt3), "DXT3", 3, 0, {170, 0, 85, 136}},
        {"DXT5 alpha end 0", Compressed("DXT5", dxt5), "DXT5", 0, 0, {0, 0, 255, 255}},
        {"DXT5 alpha end 1", Compressed("DXT5", dxt5), "DXT5", 1, 0, {255, 0, 0, 0}},
        {"DXT5 alpha 6/7", Compressed("DXT5", dxt5), "DXT5", 2, 0, {85, 0, 170, 218}},
        {"DXT5 alpha 1/7", Compressed("DXT5", dxt5), "DXT5", 3, 0, {170, 0, 85, 36}},
        {"DXT5 six-value zero", Compressed("DXT5", dxt5SixValues), "DXT5", 0, 0, {255, 0, 0, 0}},
        {"DXT5 six-value 255", Compressed("DXT5", dxt5SixValues), "DXT5", 1, 0, {0, 0, 255, 255}},
        {"DXT5 six-value 1/5", Compressed("DXT5", dxt5SixValues), "DXT5", 2, 0, {170, 0, 85, 51}},
        {"ATI1 grey", Compressed("ATI1", bc4), "BC4", 2, 0, {185, 185, 185, 255}},
        {"BC4U grey", Compressed("BC4U", bc4), "BC4", 1, 0, {100, 100, 100, 255}},
        {"DX10 BC4", Compressed("DX10", bc4, 80), "BC4", 0, 0, {200, 200, 200, 255}},
        {"ATI2 red and green", Compressed("ATI2", bc5), "BC5", 0, 0, {255, 12, 0, 255}},
        {"BC5U red and green", Compressed("BC5U", bc5), "BC5", 1, 0, {255, 10, 0, 255}},
        {"DX10 BC5", Compressed("DX10", bc5, 83), "BC5", 0, 0, {255, 12, 0, 255}},
        {"DX10 BC1", Compressed("DX10", dxt1, 71), "DXT1", 2, 0, {170, 0, 85, 255}},
        {"DX10 BC3", Compressed("DX10", dxt5, 77), "DXT5", 2, 0, {85, 0, 170, 218}},
        {"BGRA 32",
         Uncompressed(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, "\x10\x20\x30\x40"),
         "RGBA 32-bit",
         0,
         0,
         {0x30, 0x20, 0x10, 0x40}},
        {"RGBA 32",
         Uncompressed(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, "\x10\x20\x30\x40"),
         "RGBA 32-bit",
         0,
         0,
         {0x10, 0x20, 0x30, 0x40}},
        {"BGRX 32",
         Uncompressed(32, 0xFF0000, 0xFF00, 0xFF, 0, "\x10\x20\x30\x40"),
         "RGB 32-bit",
         0,
         0,
         {0x30, 0x20, 0x10, 255}},
        {"BGR 24",
         Uncompressed(24, 0xFF0000, 0xFF00, 0xFF, 0, "\x10\x20\x30"),
         "RGB 24-bit",
         0,
         0,
         {0x30, 0x20, 0x10, 255}},
        {"DX10 RGBA", Dx10Pixel(28, "\x10\x20\x30\x40"), "RGBA 32-bit", 0, 0, {0x10, 0x20, 0x30, 0x40}},
        {"DX10 BGRA", Dx10Pixel(87, "\x10\x20\x30\x40"), "RGBA 32-bit", 0, 0, {0x30, 0x20, 0x10, 0x40}},
        {"DX10 BGRX", Dx10Pixel(88, "\x10\x20\x30\x40"), "RGB 32-bit", 0, 0, {0x30, 0x20, 0x10, 255}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.What);
        const DdsDesc& desc = c.Desc;
        const std::string bytes = BuildDds(desc);
        const TDdsInfo info = ReadDdsInfo(bytes);
        EXPECT_EQ(DdsFormatName(info), c.Format);
        const TRgbaImage image = DecodeDds(bytes, 1 << 20);
        ASSERT_EQ(image.Width, desc.Width);
        ASSERT_EQ(image.Height, desc.Height);
        ASSERT_EQ(image.Pixels.size(), std::size_t{desc.Width} * desc.Height * 4);
        EXPECT_EQ(PixelAt(image, c.X, c.Y), c.Expected);
    }
}

// Width 5 takes two blocks and height 3 takes one, so 16 bytes are used and (4, 0) is column 0 of
// the second block. Equal end colours with index 0 make each block solid.
TEST(DdsDecoderTest, EdgeBlocksAreCutToTheSurfaceAndOnlyLevelZeroIsRead) {
    // 5x3: two blocks side by side; the second starts with blue.
    DdsDesc desc = Compressed("DXT1", ColourBlock(kRed565, kRed565, 0) + ColourBlock(kBlue565, kBlue565, 0) +
                                          std::string(64, '\x55')); // a further level, never read
    desc.Width = 5;
    desc.Height = 3;
    const TRgbaImage image = DecodeDds(BuildDds(desc), 1 << 20);
    ASSERT_EQ(image.Pixels.size(), std::size_t{5 * 3 * 4});
    EXPECT_EQ(PixelAt(image, 3, 2), (TPixel{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(image, 4, 0), (TPixel{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(image, 4, 2), (TPixel{0, 0, 255, 255}));
}

TEST(DdsDecoderTest, RefusesBrokenFilesWithTheReason) {
    const std::string good = BuildDds(Compressed("DXT1", ColourBlock(kRed565, kBlue565, 0)));
    // Overwrites bytes in a copy without changing its length, so a case differs from the good file
    // in one field. Offsets 4, 16 and 84 hold the header size, the width and the FourCC.
    const auto with = [&good](std::size_t offset, std::string bytes) {
        std::string changed = good;
        changed.replace(offset, bytes.size(), bytes);
        return changed;
    };
    DdsDesc huge = Compressed("DXT1", "");
    // Rounding this width up to blocks in 32 bits would wrap: 0xFFFFFFFF + 3 becomes 2, which is 0
    // blocks, and the missing data would go unnoticed.
    huge.Width = huge.Height = 0xFFFFFFFF;
    DdsDesc sixteenBit = Uncompressed(16, 0xF800, 0x7E0, 0x1F, 0, std::string(2, '\0'));
    struct Case {
        const char* What;
        std::string Bytes;
        const char* Reason;
    };
    const std::vector<Case> cases = {
        {"no signature", "DDT " + good.substr(4), "signature"},
        {"header cut off", good.substr(0, 100), "ends inside its header"},
        {"pixels cut off", good.substr(0, good.size() - 1), "ends inside its pixel data"},
        {"wrong header size", with(4, Le32(100)), "header sizes"},
        {"zero width", with(16, Le32(0)), "empty"},
        {"unknown compression", with(84, "DXT9"), "\"DXT9\" is not supported"},
        {"DX10 header cut off", with(84, "DX10").substr(0, 140), "DX10 header"},
        {"unknown DXGI format", BuildDds(Compressed("DX10", std::string(64, '\0'), 2)), "DXGI format 2"},
        {"16-bit pixels", BuildDds(sixteenBit), "16-bit"},
        {"too large for the bytes", BuildDds(huge), "ends inside its pixel data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            // The largest limit keeps the pixel count from being the reason for a refusal, even
            // for the huge surface.
            DecodeDds(c.Bytes, std::numeric_limits<std::uint64_t>::max());
            ADD_FAILURE() << "decoded";
        } catch (const ECoreError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
        }
    }
}

TEST(DdsDecoderTest, RefusesMorePixelsThanAllowedBeforeDecoding) {
    // Four complete blocks of 8 bytes cover 64 pixels, so nothing but the limit can cause a
    // refusal. The limit is inclusive: 64 passes, 63 throws.
    DdsDesc desc = Compressed("DXT1", std::string(8 * 4, '\0'));
    desc.Width = 8;
    desc.Height = 8;
    const std::string bytes = BuildDds(desc);
    EXPECT_EQ(DecodeDds(bytes, 64).Pixels.size(), std::size_t{64 * 4});
    EXPECT_THROW(DecodeDds(bytes, 63), ECoreError);
}

} // namespace
