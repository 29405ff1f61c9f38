#pragma once

#include "core/formats/DdsDecoder.h"

#include <string>

// Decoded textures as PNG files, so that extraction can hand them to any
// image program. Every failure is an ECoreError saying why in English.

// The PNG file of `image`: 8-bit RGBA, alpha kept, rows top to bottom.
// Refuses an empty image, one whose pixels do not fill Width*Height, and one
// of more than 2 GiB of pixels.
std::string EncodePng(const TRgbaImage& image);
