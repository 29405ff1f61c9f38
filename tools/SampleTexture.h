#pragma once

#include <cstdint>
#include <string>

// A DDS texture that looks like a game's, written with our own DDS writer:
// DXT1, `size` pixels square (a multiple of 4), a smooth noise around `rgb`
// (0xRRGGBB), with a wall of bricks laid over it when `bricks` is set.
std::string SampleTexture(std::uint32_t size, std::uint32_t rgb, bool bricks, std::uint32_t seed);
