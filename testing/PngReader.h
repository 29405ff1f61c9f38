#pragma once

#include "core/formats/DdsDecoder.h"

#include <string>

// Reads PNG files back with libpng's own reading side, so that the tests see
// what any image program would make of what extraction writes.
namespace pngtest {

// True when `bytes` begin with the PNG signature.
bool IsPng(const std::string& bytes);

// The pixels of `png` as 8-bit RGBA, row by row; std::runtime_error with
// libpng's reason when it cannot read them.
TRgbaImage ReadPng(const std::string& png);

} // namespace pngtest
