#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// DirectDraw Surface textures as games store them: uncompressed 24- and 32-bit
// RGB(A) in any byte order its channel masks describe, the block-compressed
// BC1-BC5 families (DXT1/3/5, ATI1/2, BC4U/BC5U) and their DX10-header forms.
// Only the first surface (mip level 0) is read. Every failure is an
// ECoreError saying what is wrong with the file.

enum class TDdsFormat { Rgb24, Rgb32, Bc1, Bc2, Bc3, Bc4, Bc5 };

struct TDdsInfo {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    TDdsFormat Format = TDdsFormat::Rgb32;
    // Where mip level 0 begins and how many bytes it takes.
    std::size_t DataOffset = 0;
    std::uint64_t DataSize = 0;
    // For Rgb24/Rgb32: where each channel sits in the little-endian pixel.
    std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
};

// A decoded surface: Width*Height pixels, row by row, 4 bytes each (R, G, B, A).
struct TRgbaImage {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::vector<std::uint8_t> Pixels;
};

// True when `bytes` begins with the DDS signature.
bool IsDds(std::string_view bytes);

// Reads and checks the header: the surface's size and format, and that the
// bytes present hold all of mip level 0.
TDdsInfo ReadDdsInfo(std::string_view bytes);

// Decodes mip level 0. Refuses surfaces of more than `maxPixels` pixels before
// allocating anything for them.
TRgbaImage DecodeDds(std::string_view bytes, std::uint64_t maxPixels);

// The same into `pixels`, Width*Height*4 bytes that `info` (from
// ReadDdsInfo of the same bytes) asks for, e.g. an image's own buffer.
void DecodeDdsInto(std::string_view bytes, const TDdsInfo& info, std::uint8_t* pixels);

// "DXT1", "BC5", "RGBA 32-bit" and the like, for showing with the size.
std::string DdsFormatName(const TDdsInfo& info);
