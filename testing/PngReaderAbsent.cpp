#include "testing/PngReader.h"

#include <algorithm>
#include <array>
#include <stdexcept>

// A build without libpng (VS_WITH_PNG off) writes no PNG file, so there is
// none to read back; the signature is still told.
namespace pngtest {

bool IsPng(const std::string& bytes) {
    constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin(),
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

TRgbaImage ReadPng(const std::string&) {
    throw std::runtime_error("this build reads no PNG");
}

} // namespace pngtest
