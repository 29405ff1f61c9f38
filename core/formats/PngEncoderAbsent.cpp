#include "core/archive/FileErrors.h"
#include "core/formats/PngEncoder.h"

// A build without libpng (VS_WITH_PNG off) writes no PNG file: a texture to
// convert is then written unchanged and reported as such.
std::string EncodePng(const TRgbaImage&) {
    throw ECoreError("cannot write the image as PNG: this build has no PNG writer");
}
