#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes DDS textures byte by byte, so the texture tests, the fuzz seeds and
// the benchmarks never need a file from elsewhere.
namespace ddstest {

struct DdsDesc {
    std::uint32_t Width = 4;
    std::uint32_t Height = 4;
    // A four-character code ("DXT1", "ATI2", "DX10", ...); empty for
    // uncompressed pixels described by the bit count and masks below.
    std::string FourCc;
    std::uint32_t BitCount = 32;
    std::uint32_t RedMask = 0x00FF0000, GreenMask = 0x0000FF00, BlueMask = 0x000000FF, AlphaMask = 0xFF000000;
    // The DXGI format of the DX10 header, written when FourCc is "DX10".
    std::uint32_t DxgiFormat = 0;
    // The surfaces, written as given after the headers.
    std::string Data;
};

std::string BuildDds(const DdsDesc& desc);

// Pseudo-random bytes, the same for the same seed: surfaces whose pixels
// differ from their neighbours, in every format.
std::string Noise(std::size_t size, std::uint32_t seed = 1);

// A block-compressed texture (`fourCc` "DXT1", "DXT5", ...) of noise blocks.
std::string NoisyTexture(const std::string& fourCc, std::uint32_t width, std::uint32_t height,
                         std::uint32_t seed = 1);

// Little-endian bytes of a number, for composing blocks.
std::string Le16(std::uint16_t value);
std::string Le32(std::uint32_t value);

} // namespace ddstest
