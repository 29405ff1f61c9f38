#include "core/extract/TextureConversion.h"

#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/archive/uRcfReader.h"
#include "core/formats/PngEncoder.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::string_view kDdsExtension = ".dds";
constexpr std::string_view kPngExtension = ".png";
constexpr std::uint64_t kRgbaBytes = 4;
constexpr std::uint64_t kMegapixel = 1 << 20;
constexpr std::uint64_t kMebibyte = 1 << 20;

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool HasDdsExtension(std::string_view name) {
    if (name.size() < kDdsExtension.size()) return false;
    const std::string_view tail = name.substr(name.size() - kDdsExtension.size());
    return std::equal(tail.begin(), tail.end(), kDdsExtension.begin(),
                      [](char a, char b) { return AsciiLower(a) == b; });
}

std::string PngNameOf(std::string_view name) {
    return std::string(name.substr(0, name.size() - kDdsExtension.size())) + std::string(kPngExtension);
}

std::optional<TTextureToPng> TTextureToPng::Look(const TRcfReader& reader, std::int32_t index,
                                                 std::string& reason) {
    const TFileEntry entry = reader.Entry(index);
    if (entry.Size > kMostConvertedEntryBytes) {
        reason = "the entry is larger than the " + std::to_string(kMostConvertedEntryBytes / kMebibyte) +
                 " MiB a texture may have to be converted";
        return std::nullopt;
    }
    try {
        // Data that end early are found before anything is allocated for
        // them. The file may have grown since it was opened.
        const std::uint64_t end = std::uint64_t{entry.Offset} + entry.Size;
        const TFile& archive = reader.ArchiveFile();
        if (end > archive.SizeAtOpen() && end > archive.Size()) throw EReadError();
        std::string bytes(entry.Size, '\0');
        archive.ReadExactAt(bytes.data(), bytes.size(), entry.Offset);
        const TDdsInfo info = ReadDdsInfo(bytes);
        if (std::uint64_t{info.Width} * info.Height > kMostConvertedPixels) {
            reason = "the texture has more than the " + std::to_string(kMostConvertedPixels / kMegapixel) +
                     " megapixels it may have to be converted";
            return std::nullopt;
        }
        return TTextureToPng(std::move(bytes), info);
    } catch (const ECoreError& error) {
        // A read error comes again when the entry is copied, and fails it
        // there as it always would; should the copy succeed, the file is
        // still one written unchanged, and this is why.
        reason = error.what();
        return std::nullopt;
    }
}

void TTextureToPng::WriteTo(TPartFile& part) const {
    TRgbaImage image;
    image.Width = FInfo.Width;
    image.Height = FInfo.Height;
    image.Pixels.resize(std::size_t{FInfo.Width} * FInfo.Height * kRgbaBytes);
    DecodeDdsInto(FBytes, FInfo, image.Pixels.data());
    const std::string png = EncodePng(image);
    part.WriteExact(png.data(), png.size());
}
