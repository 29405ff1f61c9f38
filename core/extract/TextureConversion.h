#pragma once

#include "core/formats/DdsDecoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TPartFile;
class TRcfReader;

// Textures written as PNG on extraction (TExtractRunOptions::DdsToPng): which
// entries are candidates, the name they are written under, and the look at
// their bytes that decides it before anything of them is announced.

// The most pixels a texture may have to be converted: 64 megapixels, 256 MiB
// of decoded pixels for each thread that writes.
inline constexpr std::uint64_t kMostConvertedPixels = std::uint64_t{8192} * 8192;
// The largest entry read for conversion: room for the whole mip chain of the
// widest format (4 bytes a pixel, the chain under 4/3 of level 0) and its
// headers at the most pixels.
inline constexpr std::uint64_t kMostConvertedEntryBytes = kMostConvertedPixels * 4 * 2;

// True when `name` ends in ".dds", in any ASCII case.
bool HasDdsExtension(std::string_view name);
// `name`, which HasDdsExtension accepts, with ".png" in place of its ".dds".
// The four bytes are ASCII, which no code page takes as part of a character
// before them, so the rest of the name decodes as before.
std::string PngNameOf(std::string_view name);

// A texture entry read and checked: its bytes hold a DDS surface that the
// decoder reads. Decoding and encoding wait until the file is written.
class TTextureToPng {
  public:
    // Reads entry `index` and checks its header; nothing when the entry
    // cannot be converted, with `reason` saying why in English: the decoder's
    // message, a read error's, or the bounds above.
    static std::optional<TTextureToPng> Look(const TRcfReader& reader, std::int32_t index,
                                             std::string& reason);

    // Decodes mip level 0 and appends it to `part` as a PNG file.
    void WriteTo(TPartFile& part) const;

  private:
    TTextureToPng(std::string bytes, const TDdsInfo& info) : FBytes(std::move(bytes)), FInfo(info) {}
    std::string FBytes;
    TDdsInfo FInfo;
};
