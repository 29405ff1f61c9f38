/*
 * Composes DDS files in memory as byte strings. Header numbers go through Le32, itself two Le16
 * halves with the low one first, so the bytes are little-endian on any host. NoisyTexture works
 * out how many bytes a block-compressed surface takes, fills them from Noise and hands the
 * description to BuildDds, which appends the surface unchanged behind the headers.
 */
#include "testing/DdsBuilder.h"

namespace ddstest {

std::string Le16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Le32(std::uint32_t value) {
    return Le16(static_cast<std::uint16_t>(value & 0xFFFF)) + Le16(static_cast<std::uint16_t>(value >> 16));
}

std::string Noise(std::size_t size, std::uint32_t seed) {
    std::string data(size, '\0');
    std::uint32_t state = 0x2545F491 ^ seed;
    // A linear congruential generator whose unsigned arithmetic wraps modulo 2^32. The top byte is
    // taken because the low bits of such a generator repeat after short periods.
    for (char& c : data) {
        state = state * 1664525 + 1013904223;
        c = static_cast<char>(state >> 24);
    }
    return data;
}

std::string NoisyTexture(const std::string& fourCc, std::uint32_t width, std::uint32_t height,
                         std::uint32_t seed) {
    constexpr std::size_t kBlockEdge = 4;
    // BC1 and BC4 blocks take 8 bytes, the others 16.
    const std::size_t blockBytes = fourCc == "DXT1" || fourCc == "ATI1" || fourCc == "BC4U" ? 8 : 16;
    // Sides round up to whole blocks: 5 by 4 pixels make 2 * 1 blocks, so 16 bytes of DXT1 or 32
    // of DXT5.
    const std::size_t blocks =
        (width + kBlockEdge - 1) / kBlockEdge * ((height + kBlockEdge - 1) / kBlockEdge);
    DdsDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.FourCc = fourCc;
    desc.Data = Noise(blocks * blockBytes, seed);
    return BuildDds(desc);
}

std::string BuildDds(const DdsDesc& desc) {
    constexpr std::uint32_t kCaps = 0x1 | 0x2 | 0x4 | 0x1000; // caps, height, width, pixel format
    constexpr std::uint32_t kTexture = 0x1000;
    const bool fourCc = !desc.FourCc.empty();
    std::string out = "DDS ";
    out += Le32(124);
    out += Le32(kCaps);
    out += Le32(desc.Height);
    out += Le32(desc.Width);
    out += Le32(static_cast<std::uint32_t>(desc.Data.size())); // pitch or linear size
    out += Le32(0);                                            // depth
    out += Le32(1);                                            // mip levels
    out += std::string(44, '\0');                              // reserved
    out += Le32(32);                                           // pixel format size
    // 0x4 says the four-character code counts, 0x40 that the masks do, and 0x1 that there is
    // alpha; the default masks give 0x41.
    out += Le32(fourCc ? 0x4 : (0x40 | (desc.AlphaMask != 0 ? 0x1 : 0)));
    // Padded and then cut, so a code of any length fills exactly four bytes and the later fields
    // stay in place.
    out += fourCc ? (desc.FourCc + std::string(4, '\0')).substr(0, 4) : std::string(4, '\0');
    out += Le32(fourCc ? 0 : desc.BitCount);
    out += Le32(fourCc ? 0 : desc.RedMask);
    out += Le32(fourCc ? 0 : desc.GreenMask);
    out += Le32(fourCc ? 0 : desc.BlueMask);
    out += Le32(fourCc ? 0 : desc.AlphaMask);
    out += Le32(kTexture);
    out += std::string(16, '\0'); // caps 2 to 4, reserved
    // These 20 bytes follow the 128 of magic and header, so the surface starts at 148 instead of
    // 128.
    if (desc.FourCc == "DX10") {
        out += Le32(desc.DxgiFormat);
        out += Le32(3); // a 2D texture
        out += Le32(0);
        out += Le32(1); // array size
        out += Le32(0);
    }
    return out + desc.Data;
}

} // namespace ddstest
