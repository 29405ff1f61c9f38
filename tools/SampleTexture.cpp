/*
 * Paints a square picture block by block and packs it as DXT1 data for the DDS writer. A pixel's
 * colour depends only on its coordinates and the arguments, so blocks need no knowledge of their
 * neighbours and the pattern still runs on smoothly across their edges. Hashed lattice values feed
 * the noise, the noise shades the colour, and each group of sixteen colours is reduced to two end
 * points and sixteen two-bit codes.
 */
#include "tools/SampleTexture.h"

#include "testing/DdsBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct TColour {
    float R = 0, G = 0, B = 0;
};

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so the overflowing products are well defined and
    // give the same value on every platform.
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Lattice(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) & 0xFFFF) / 65535.0f;
}

// Value noise of cells of `cell` pixels, smoothly blended, in 0..1.
float Noise(std::uint32_t x, std::uint32_t y, std::uint32_t cell, std::uint32_t seed) {
    const std::uint32_t cx = x / cell, cy = y / cell;
    const float fx = static_cast<float>(x % cell) / static_cast<float>(cell);
    const float fy = static_cast<float>(y % cell) / static_cast<float>(cell);
    // The smoothstep curve is flat at both ends, which hides the cell borders. With x = 40 and
    // cell = 32, cx is 1, fx is 0.25 and sx is 0.15625.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = Lattice(cx, cy, seed) + sx * (Lattice(cx + 1, cy, seed) - Lattice(cx, cy, seed));
    const float bottom =
        Lattice(cx, cy + 1, seed) + sx * (Lattice(cx + 1, cy + 1, seed) - Lattice(cx, cy + 1, seed));
    return top + sy * (bottom - top);
}

TColour Pixel(std::uint32_t x, std::uint32_t y, std::uint32_t rgb, bool bricks, std::uint32_t seed) {
    // The weights keep shade between 0.55 and 1.25. Successive seeds keep the coarse, fine and
    // per-pixel noise independent of each other.
    const float shade = 0.55f + 0.35f * Noise(x, y, 32, seed) + 0.25f * Noise(x, y, 8, seed + 1) +
                        0.1f * Lattice(x, y, seed + 2);
    TColour colour{static_cast<float>(rgb >> 16 & 0xFF), static_cast<float>(rgb >> 8 & 0xFF),
                   static_cast<float>(rgb & 0xFF)};
    if (bricks) {
        const std::uint32_t row = y / 32;
        // Odd rows are shifted by half a brick. Pixel (40, 40) lies in row 1 with along = 72, so
        // it is 8 pixels into brick 1 and clear of the three-pixel joints.
        const std::uint32_t along = x + (row % 2) * 32;
        if (y % 32 < 3 || along % 64 < 3) return {150 * shade, 145 * shade, 135 * shade};
        // Each brick a little lighter or darker than its neighbours.
        const float brick = 0.8f + 0.4f * Lattice(along / 64, row, seed + 3);
        colour = {colour.R * brick, colour.G * brick, colour.B * brick};
    }
    return {colour.R * shade, colour.G * shade, colour.B * shade};
}

// Channels may arrive above 255, since shade and brick can both brighten them, so each is clamped
// before scaling. The added 0.5 rounds: 128 in five bits gives 16.06, stored as 16.
std::uint16_t Rgb565(const TColour& c) {
    const auto channel = [](float v, int bits) {
        return static_cast<std::uint16_t>(
            std::clamp(v, 0.0f, 255.0f) * static_cast<float>((1 << bits) - 1) / 255.0f + 0.5f);
    };
    return static_cast<std::uint16_t>(channel(c.R, 5) << 11 | channel(c.G, 6) << 5 | channel(c.B, 5));
}

float Brightness(const TColour& c) {
    return 0.3f * c.R + 0.59f * c.G + 0.11f * c.B;
}

// One DXT1 block: the darkest and the lightest pixel as end points, each
// pixel the nearest of the four colours between them by brightness.
std::string Block(const std::array<TColour, 16>& pixels) {
    const auto [darkest, lightest] =
        std::minmax_element(pixels.begin(), pixels.end(),
                            [](const TColour& a, const TColour& b) { return Brightness(a) < Brightness(b); });
    std::uint16_t light = Rgb565(*lightest), dark = Rgb565(*darkest);
    const float low = Brightness(*darkest), span = Brightness(*lightest) - low;
    // Brightness order and numeric 565 order can differ: pure green is brighter than pure red, yet
    // 0x07E0 is less than 0xF800. Without first > second the decoder leaves four-colour mode, so
    // such a block, like one with equal end points, is filled with the light colour through code
    // 0.
    if (light <= dark) return ddstest::Le16(light) + ddstest::Le16(dark) + ddstest::Le32(0);
    // Four-colour mode (first > second): 0 light, 1 dark, 2 two thirds light, 3 one third light.
    static constexpr std::array<std::uint32_t, 4> kCodeOfStep{1, 3, 2, 0};
    std::uint32_t codes = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const float position = span > 0 ? (Brightness(pixels[i]) - low) / span : 0;
        const auto step = static_cast<std::size_t>(std::lround(position * 3));
        // Pixel i owns bits 2i and 2i + 1. A position of 0.4 rounds to step 1, which is code 3,
        // one third light.
        codes |= kCodeOfStep[std::min<std::size_t>(step, 3)] << (2 * i);
    }
    return ddstest::Le16(light) + ddstest::Le16(dark) + ddstest::Le32(codes);
}

} // namespace

std::string SampleTexture(std::uint32_t size, std::uint32_t rgb, bool bricks, std::uint32_t seed) {
    ddstest::DdsDesc desc;
    desc.Width = size;
    desc.Height = size;
    desc.FourCc = "DXT1";
    std::array<TColour, 16> pixels;
    for (std::uint32_t by = 0; by < size; by += 4)
        for (std::uint32_t bx = 0; bx < size; bx += 4) {
            // Pixels go row by row within the block, the order the codes need: i = 6 is column 2
            // of row 1.
            for (std::uint32_t i = 0; i < 16; ++i)
                pixels[i] = Pixel(bx + i % 4, by + i / 4, rgb, bricks, seed);
            desc.Data += Block(pixels);
        }
    return ddstest::BuildDds(desc);
}
