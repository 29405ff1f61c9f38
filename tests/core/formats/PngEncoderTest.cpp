/*
 * Checks the PNG encoder by a round trip: pixels go through EncodePng, ReadPng reads the result
 * back, and size and pixels must come out unchanged. The pixels come from DDS data that is built
 * from noise and decoded first, or from a small image written out by hand. A last test feeds
 * images that must be refused with an ECoreError and a fitting reason.
 */
#include "core/formats/PngEncoder.h"

#include "core/archive/FileErrors.h"
#include "core/formats/DdsDecoder.h"
#include "testing/DdsBuilder.h"
#include "testing/PngReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ddstest::BuildDds;
using ddstest::DdsDesc;
using ddstest::Noise;
using pngtest::ReadPng;

// Not a multiple of the 4x4 blocks either way, so the edge blocks are cut.
constexpr std::uint32_t kWidth = 13;
constexpr std::uint32_t kHeight = 7;
// More than level 0 of any format at that size needs.
constexpr std::size_t kDataBytes = 2048;
// Far above the 13 * 7 = 91 pixels of the test image.
constexpr std::uint64_t kManyPixels = 1 << 20;

// The defaults describe 32-bit pixels with alpha in the top byte, so a case names only what
// differs from that.
struct TFormatCase {
    const char* What;
    const char* FourCc; // empty for uncompressed pixels
    std::uint32_t Dxgi = 0;
    std::uint32_t BitCount = 32;
    std::uint32_t RedMask = 0x00FF0000, GreenMask = 0x0000FF00, BlueMask = 0x000000FF, AlphaMask = 0xFF000000;
};

DdsDesc Noisy(const TFormatCase& format) {
    DdsDesc desc;
    desc.Width = kWidth;
    desc.Height = kHeight;
    desc.FourCc = format.FourCc;
    desc.DxgiFormat = format.Dxgi;
    desc.BitCount = format.BitCount;
    desc.RedMask = format.RedMask;
    desc.GreenMask = format.GreenMask;
    desc.BlueMask = format.BlueMask;
    desc.AlphaMask = format.AlphaMask;
    // At 4 bytes a pixel, level 0 takes 13 * 7 * 4 = 364 bytes; in 16-byte blocks it takes 4 * 2 *
    // 16 = 128.
    desc.Data = Noise(kDataBytes);
    return desc;
}

// The pixels are compared inside EXPECT_TRUE, so a mismatch prints the case's name and not the
// whole buffers.
void ExpectSameImage(const TRgbaImage& actual, const TRgbaImage& expected, const char* what) {
    EXPECT_EQ(actual.Width, expected.Width) << what;
    EXPECT_EQ(actual.Height, expected.Height) << what;
    EXPECT_TRUE(actual.Pixels == expected.Pixels) << what;
}

TEST(PngEncoderTest, KeepsEveryPixelOfEveryTextureFormat) {
    const std::vector<TFormatCase> cases = {
        {"DXT1", "DXT1"},
        {"DXT2", "DXT2"},
        {"DXT3", "DXT3"},
        {"DXT4", "DXT4"},
        {"DXT5", "DXT5"},
        {"ATI1", "ATI1"},
        {"BC4U", "BC4U"},
        {"ATI2", "ATI2"},
        {"BC5U", "BC5U"},
        {"DX10 BC1", "DX10", 71},
        {"DX10 BC2", "DX10", 74},
        {"DX10 BC3", "DX10", 77},
        {"DX10 BC4", "DX10", 80},
        {"DX10 BC5", "DX10", 83},
        {"DX10 RGBA", "DX10", 28},
        {"DX10 BGRA", "DX10", 87},
        {"DX10 BGRX", "DX10", 88},
        {"BGRA 32", ""},
        {"BGRX 32", "", 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
        {"A2B10G10R10", "", 0, 32, 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000},
        {"BGR 24", "", 0, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    };
    for (const TFormatCase& format : cases) {
        const std::string dds = BuildDds(Noisy(format));
        const TRgbaImage decoded = DecodeDds(dds, kManyPixels);
        // What the decoder returned is the expected image, so this proves the PNG round trip and
        // not that the decoding is right.
        ExpectSameImage(ReadPng(EncodePng(decoded)), decoded, format.What);
    }
}

TEST(PngEncoderTest, KeepsTranslucentAndTransparentPixels) {
    // The first pixel has alpha 0 but a colour of 10, 20, 30, which must survive: clearing or
    // premultiplying colours would fail here.
    const TRgbaImage image{2, 2, {10, 20, 30, 0, 40, 50, 60, 1, 70, 80, 90, 128, 255, 255, 255, 255}};
    ExpectSameImage(ReadPng(EncodePng(image)), image, "2x2 with alpha 0, 1, 128, 255");
}

TEST(PngEncoderTest, RefusesImagesItCannotWrite) {
    struct TCase {
        const char* What;
        TRgbaImage Image;
        const char* Reason;
    };
    // 2x2 pixels need 16 bytes and get 12; 1x1 needs 4 and gets 8. 32768 * 16385 * 4 bytes is one
    // row, 131072 bytes, above 2 GiB. As that image has no pixels either, its size must be checked
    // before its fill, or the reason would be the wrong one.
    const std::vector<TCase> cases = {
        {"no width", {0, 4, {}}, "the image is empty"},
        {"no height", {4, 0, {}}, "the image is empty"},
        {"a pixel short", {2, 2, std::vector<std::uint8_t>(12)}, "its pixels do not fill"},
        {"a pixel over", {1, 1, std::vector<std::uint8_t>(8)}, "its pixels do not fill"},
        // Refused on its size alone: no pixel is there to be read.
        {"beyond 2 GiB", {32768, 16385, {}}, "larger than 2 GiB"},
    };
    for (const TCase& test : cases) {
        try {
            EncodePng(test.Image);
            // Reached only when nothing was thrown; it does not end the test, so the remaining
            // cases still run.
            ADD_FAILURE() << test.What << ": no error";
        } catch (const ECoreError& error) {
            const std::string message = error.what();
            // Searching backwards from position 0 can only match at the start, so this tests for a
            // prefix.
            EXPECT_EQ(message.rfind("cannot write the image as PNG: ", 0), 0u)
                << test.What << ": " << message;
            EXPECT_NE(message.find(test.Reason), std::string::npos) << test.What << ": " << message;
        }
    }
}

} // namespace
