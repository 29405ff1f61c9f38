/*
 * Decodes the first surface of a DDS texture into 8-bit RGBA pixels. ReadDdsInfo checks the header
 * and reduces its different ways of naming a format to one format value, channel masks, a data
 * offset and a data size. DecodeDdsInto relies on that result and sends the data either through
 * the 4x4 block decoders or through the mask-driven path for uncompressed pixels. DecodeDds joins
 * both steps and adds a pixel limit and the output buffer. Unsupported or malformed input ends in
 * an ECoreError.
 */
#include "core/formats/DdsDecoder.h"

#include "core/archive/FileErrors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

// The file: a 4-byte signature, the 124-byte header (its pixel format at
// byte 76 of the file), optionally the 20-byte DX10 header, then the surfaces.
constexpr std::size_t kSignatureSize = 4;
constexpr std::size_t kHeaderSize = 124;
// The field offsets count from the start of the file, so they include the 4 signature bytes: the
// header's byte 72 is byte 76 here.
constexpr std::size_t kHeaderSizeField = 4;
constexpr std::size_t kHeightField = 12;
constexpr std::size_t kWidthField = 16;
constexpr std::size_t kPixelFormatSizeField = 76;
constexpr std::size_t kPixelFormatFlagsField = 80;
constexpr std::size_t kFourCcField = 84;
constexpr std::size_t kBitCountField = 88;
constexpr std::size_t kRedMaskField = 92;
constexpr std::size_t kGreenMaskField = 96;
constexpr std::size_t kBlueMaskField = 100;
constexpr std::size_t kAlphaMaskField = 104;
constexpr std::size_t kDataOffset = kSignatureSize + kHeaderSize;
// The DX10 header follows the main header directly and begins with its format, so this is byte 128
// and the surfaces then begin at byte 148.
constexpr std::size_t kDx10FormatField = kDataOffset;
constexpr std::size_t kDx10HeaderSize = 20;
constexpr std::uint32_t kPixelFormatSize = 32;

constexpr std::uint32_t kFlagAlphaPixels = 0x1;
constexpr std::uint32_t kFlagFourCc = 0x4;
constexpr std::uint32_t kFlagRgb = 0x40;

// The DXGI formats of the DX10 header that map to what is decoded here.
constexpr std::uint32_t kDxgiR8G8B8A8Typeless = 27;
// Typeless, plain and sRGB variants have consecutive numbers and the same layout, so a range from
// the first to the last covers them. No sRGB conversion is done.
constexpr std::uint32_t kDxgiR8G8B8A8UnormSrgb = 29;
constexpr std::uint32_t kDxgiBc1Typeless = 70;
constexpr std::uint32_t kDxgiBc1UnormSrgb = 72;
constexpr std::uint32_t kDxgiBc2Typeless = 73;
constexpr std::uint32_t kDxgiBc2UnormSrgb = 75;
constexpr std::uint32_t kDxgiBc3Typeless = 76;
constexpr std::uint32_t kDxgiBc3UnormSrgb = 78;
constexpr std::uint32_t kDxgiBc4Typeless = 79;
// BC4 and BC5 end at the unsigned form. The next number of each is the signed form, which the ramp
// decoder does not handle.
constexpr std::uint32_t kDxgiBc4Unorm = 80;
constexpr std::uint32_t kDxgiBc5Typeless = 82;
constexpr std::uint32_t kDxgiBc5Unorm = 83;
constexpr std::uint32_t kDxgiB8G8R8A8Unorm = 87;
constexpr std::uint32_t kDxgiB8G8R8X8Unorm = 88;
constexpr std::uint32_t kDxgiB8G8R8A8Typeless = 90;
constexpr std::uint32_t kDxgiB8G8R8A8UnormSrgb = 91;
constexpr std::uint32_t kDxgiB8G8R8X8UnormSrgb = 93;

// The first character goes into the lowest byte, as ReadLE32 reads it from the file: "DXT1" gives
// 0x31545844. The array has five elements because of the literal's closing zero.
constexpr std::uint32_t FourCc(const char (&code)[5]) {
    return std::uint32_t{static_cast<unsigned char>(code[0])} |
           std::uint32_t{static_cast<unsigned char>(code[1])} << 8 |
           std::uint32_t{static_cast<unsigned char>(code[2])} << 16 |
           std::uint32_t{static_cast<unsigned char>(code[3])} << 24;
}

// Assembled byte by byte, so the address needs no alignment. Each byte is widened before its
// shift, which keeps the top byte out of a signed int.
std::uint32_t ReadLE32(const unsigned char* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

// Does not check bounds: the caller must have made sure that four bytes exist at the offset.
std::uint32_t Field(std::string_view bytes, std::size_t offset) {
    return ReadLE32(reinterpret_cast<const unsigned char*>(bytes.data()) + offset);
}

[[noreturn]] void Fail(const std::string& why) {
    throw ECoreError("not a readable DDS texture: " + why);
}

bool IsBlockFormat(TDdsFormat format) {
    return format != TDdsFormat::Rgb24 && format != TDdsFormat::Rgb32;
}

// Meaningful for block formats only; an uncompressed format would also get 16.
std::uint32_t BlockBytes(TDdsFormat format) {
    return format == TDdsFormat::Bc1 || format == TDdsFormat::Bc4 ? 8 : 16;
}

void SetMasks(TDdsInfo& info, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
              std::uint32_t alpha) {
    info.RedMask = red;
    info.GreenMask = green;
    info.BlueMask = blue;
    info.AlphaMask = alpha;
}

// The format a DX10 header names, and its masks for the uncompressed ones.
void ReadDx10Format(std::uint32_t dxgi, TDdsInfo& info) {
    if (dxgi >= kDxgiBc1Typeless && dxgi <= kDxgiBc1UnormSrgb) {
        info.Format = TDdsFormat::Bc1;
    } else if (dxgi >= kDxgiBc2Typeless && dxgi <= kDxgiBc2UnormSrgb) {
        info.Format = TDdsFormat::Bc2;
    } else if (dxgi >= kDxgiBc3Typeless && dxgi <= kDxgiBc3UnormSrgb) {
        info.Format = TDdsFormat::Bc3;
    } else if (dxgi == kDxgiBc4Typeless || dxgi == kDxgiBc4Unorm) {
        info.Format = TDdsFormat::Bc4;
    } else if (dxgi == kDxgiBc5Typeless || dxgi == kDxgiBc5Unorm) {
        info.Format = TDdsFormat::Bc5;
    } else if (dxgi >= kDxgiR8G8B8A8Typeless && dxgi <= kDxgiR8G8B8A8UnormSrgb) {
        info.Format = TDdsFormat::Rgb32;
        // Red is the first byte in memory and thus the lowest byte of the little-endian word. The
        // BGRA forms below swap the red and blue masks.
        SetMasks(info, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    } else if (dxgi == kDxgiB8G8R8A8Unorm || dxgi == kDxgiB8G8R8X8Unorm ||
               (dxgi >= kDxgiB8G8R8A8Typeless && dxgi <= kDxgiB8G8R8X8UnormSrgb)) {
        // The X forms carry no alpha.
        const bool alpha =
            dxgi == kDxgiB8G8R8A8Unorm || dxgi == kDxgiB8G8R8A8Typeless || dxgi == kDxgiB8G8R8A8UnormSrgb;
        info.Format = TDdsFormat::Rgb32;
        // An alpha mask of 0 makes Channel return its fallback, so the X forms come out opaque.
        SetMasks(info, 0x00FF0000, 0x0000FF00, 0x000000FF, alpha ? 0xFF000000 : 0);
    } else {
        Fail("DXGI format " + std::to_string(dxgi) + " is not supported");
    }
}

void ReadFourCcFormat(std::uint32_t fourCc, TDdsInfo& info) {
    if (fourCc == FourCc("DXT1")) {
        info.Format = TDdsFormat::Bc1;
    } else if (fourCc == FourCc("DXT2") || fourCc == FourCc("DXT3")) {
        info.Format = TDdsFormat::Bc2;
    } else if (fourCc == FourCc("DXT4") || fourCc == FourCc("DXT5")) {
        info.Format = TDdsFormat::Bc3;
    } else if (fourCc == FourCc("ATI1") || fourCc == FourCc("BC4U")) {
        info.Format = TDdsFormat::Bc4;
    } else if (fourCc == FourCc("ATI2") || fourCc == FourCc("BC5U")) {
        info.Format = TDdsFormat::Bc5;
    } else {
        std::string code;
        for (int shift = 0; shift < 32; shift += 8) {
            // Bytes outside printable ASCII become "?", so the message stays readable whatever the
            // file holds. A byte from 0x80 up fails the test whether char is signed or not.
            const auto c = static_cast<char>((fourCc >> shift) & 0xFF);
            code += c >= 0x20 && c < 0x7F ? c : '?';
        }
        Fail("compression \"" + code + "\" is not supported");
    }
}

// A channel of an uncompressed pixel scaled to 0..255 whatever its width.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask, std::uint8_t missing) {
    if (mask == 0) return missing;
    // The shift brings the mask's lowest bit to bit 0, and the shifted mask is then the channel's
    // largest value. For the mask 0x3FF00000 the shift is 20 and the maximum 1023; a value of 512
    // gives (130560 + 511) / 1023 = 128. Adding half the maximum rounds to nearest, and 8-bit
    // channels come out unchanged. The 64-bit type keeps the multiplication by 255 from
    // overflowing for wide masks.
    const int shift = std::countr_zero(mask);
    const std::uint64_t maximum = mask >> shift;
    const std::uint64_t value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
}

// A pixel as it lies in memory (R, G, B, A), read as one little-endian word.
using TPacked = std::uint32_t;
static_assert(std::endian::native == std::endian::little, "pixels are written as little-endian words");

constexpr TPacked Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

struct TRgb {
    std::uint32_t R, G, B;
};

TRgb From565(std::uint16_t colour) {
    const auto expand = [](std::uint32_t value, std::uint32_t bits) {
        // The top bits are repeated in the freed low bits so that the full range is reached: 31 in
        // 5 bits gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. A plain shift would leave white
        // at 248.
        return (value << (8 - bits)) | (value >> (2 * bits - 8));
    };
    return {expand(colour >> 11u, 5), expand((colour >> 5u) & 0x3Fu, 6), expand(colour & 0x1Fu, 5)};
}

// (2a + b) / 3 per channel: the constant divisor keeps this cheap.
TPacked TwoThirds(const TRgb& a, const TRgb& b) {
    return Pack((2 * a.R + b.R) / 3, (2 * a.G + b.G) / 3, (2 * a.B + b.B) / 3, 255);
}

TPacked Half(const TRgb& a, const TRgb& b) {
    return Pack((a.R + b.R) / 2, (a.G + b.G) / 2, (a.B + b.B) / 2, 255);
}

using TBlockPixels = std::array<TPacked, 16>;

// BC1's colour block; BC2 and BC3 always use its four-colour mode.
void DecodeColourBlock(const unsigned char* block, bool allowTransparent, TBlockPixels& out) {
    const auto c0 = static_cast<std::uint16_t>(block[0] | block[1] << 8);
    const auto c1 = static_cast<std::uint16_t>(block[2] | block[3] << 8);
    const TRgb rgb0 = From565(c0);
    const TRgb rgb1 = From565(c1);
    TPacked palette[4] = {Pack(rgb0.R, rgb0.G, rgb0.B, 255), Pack(rgb1.R, rgb1.G, rgb1.B, 255), 0, 0};
    // The order of the raw 16-bit end colours selects the mode, so they are compared before
    // expansion. Equal colours select the three-colour mode, unless the caller rules it out.
    if (c0 > c1 || !allowTransparent) {
        palette[2] = TwoThirds(rgb0, rgb1);
        palette[3] = TwoThirds(rgb1, rgb0);
    } else {
        palette[2] = Half(rgb0, rgb1);
        // The alpha byte is 0 here as well, which is the only way a BC1 pixel becomes transparent.
        palette[3] = 0; // transparent black
    }
    // Two bits per pixel, row by row, with the first pixel in the lowest bits: a first index byte
    // of 0xE4 gives the top row palette entries 0, 1, 2 and 3.
    const std::uint32_t indices = ReadLE32(block + 4);
    for (unsigned i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

// The 8-byte block of BC3's alpha and of BC4 and BC5's channels: two end
// values and sixteen 3-bit indices into the ramp between them.
std::array<std::uint8_t, 16> DecodeRampBlock(const unsigned char* block) {
    const unsigned a0 = block[0];
    const unsigned a1 = block[1];
    std::array<std::uint8_t, 8> ramp{static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
    // The order of the end values selects the ramp. With 210 and 0 there are six steps between
    // them: 180, 150, 120, 90, 60, 30. With 0 and 100 there are four, 20, 40, 60 and 80, and the
    // last two places hold the fixed values 0 and 255.
    if (a0 > a1) {
        for (unsigned i = 1; i <= 6; ++i)
            ramp[i + 1] = static_cast<std::uint8_t>(((7 - i) * a0 + i * a1) / 7);
    } else {
        for (unsigned i = 1; i <= 4; ++i)
            ramp[i + 1] = static_cast<std::uint8_t>(((5 - i) * a0 + i * a1) / 5);
        ramp[6] = 0;
        ramp[7] = 255;
    }
    // The sixteen indices fill 48 bits and some cross a byte boundary, such as the third one in
    // bits 6 to 8. Gathering all six bytes in one word lets a single shift reach each of them.
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 6; ++i)
        bits |= std::uint64_t{block[2 + i]} << (8 * i);
    std::array<std::uint8_t, 16> values{};
    for (unsigned i = 0; i < 16; ++i)
        values[i] = ramp[(bits >> (3 * i)) & 7];
    return values;
}

void DecodeBlock(TDdsFormat format, const unsigned char* block, TBlockPixels& out) {
    // Clears the alpha of 255 that the colour block has set, so that the block's own alpha can be
    // put in its place.
    constexpr TPacked kColour = 0x00FFFFFF;
    switch (format) {
    case TDdsFormat::Bc1:
        DecodeColourBlock(block, true, out);
        break;
    case TDdsFormat::Bc2:
        // BC2 and BC3 hold alpha in the first 8 bytes and colour in the last 8.
        DecodeColourBlock(block + 8, false, out);
        for (unsigned i = 0; i < 16; ++i) {
            // Each byte holds two pixels, the low half first. Multiplying by 17 spreads 0..15 over
            // 0..255: 8 gives 136 and 15 gives 255.
            const TPacked nibble = (block[i / 2] >> (4 * (i % 2))) & 0xFu;
            out[i] = (out[i] & kColour) | (nibble * 17) << 24;
        }
        break;
    case TDdsFormat::Bc3: {
        DecodeColourBlock(block + 8, false, out);
        const auto alpha = DecodeRampBlock(block);
        for (unsigned i = 0; i < 16; ++i)
            out[i] = (out[i] & kColour) | TPacked{alpha[i]} << 24;
        break;
    }
    case TDdsFormat::Bc4: {
        // The single channel is copied to red, green and blue, so it shows as grey.
        const auto grey = DecodeRampBlock(block);
        for (unsigned i = 0; i < 16; ++i)
            out[i] = Pack(grey[i], grey[i], grey[i], 255);
        break;
    }
    case TDdsFormat::Bc5: {
        const auto red = DecodeRampBlock(block);
        const auto green = DecodeRampBlock(block + 8);
        // Only two channels are stored. Blue stays 0 and is not derived from the others.
        for (unsigned i = 0; i < 16; ++i)
            out[i] = Pack(red[i], green[i], 0, 255);
        break;
    }
    // DecodeDdsInto sends these formats to DecodeUncompressed instead; they are listed so that the
    // switch names every format.
    case TDdsFormat::Rgb24:
    case TDdsFormat::Rgb32:
        break;
    }
}

void DecodeBlocks(const TDdsInfo& info, const unsigned char* data, std::uint8_t* pixelsOut) {
    // Rounds up to whole blocks: a 6x5 surface has 2x2 blocks. The 64-bit constant keeps the
    // addition from wrapping for widths near the 32-bit limit.
    const std::uint64_t blocksWide = (info.Width + 3ULL) / 4;
    const std::uint64_t blocksHigh = (info.Height + 3ULL) / 4;
    const std::uint32_t blockBytes = BlockBytes(info.Format);
    TBlockPixels pixels;
    for (std::uint64_t by = 0; by < blocksHigh; ++by) {
        // Blocks at the right and bottom edges may hang over the surface.
        const std::uint64_t rows = std::min<std::uint64_t>(4, info.Height - by * 4);
        for (std::uint64_t bx = 0; bx < blocksWide; ++bx) {
            DecodeBlock(info.Format, data, pixels);
            // Advances by a whole block even when only part of it is copied, since edge blocks are
            // stored in full. In a 6x5 surface the right-hand blocks give 2 columns and the lower
            // ones 1 row.
            data += blockBytes;
            const std::uint64_t columns = std::min<std::uint64_t>(4, info.Width - bx * 4);
            for (std::uint64_t y = 0; y < rows; ++y) {
                std::uint8_t* row = pixelsOut + ((by * 4 + y) * info.Width + bx * 4) * 4;
                // Copies a whole row of packed pixels at once, which gives R, G, B, A bytes only
                // on a little-endian host.
                std::memcpy(row, &pixels[y * 4], columns * sizeof(TPacked));
            }
        }
    }
}

// Reads the rows as tightly packed, with no padding between them.
void DecodeUncompressed(const TDdsInfo& info, const unsigned char* data, std::uint8_t* out) {
    const std::size_t bytesPerPixel = info.Format == TDdsFormat::Rgb24 ? 3 : 4;
    const std::size_t count = std::size_t{info.Width} * info.Height;
    for (std::size_t i = 0; i < count; ++i, data += bytesPerPixel, out += 4) {
        std::uint32_t pixel =
            std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16;
        // With 3 bytes per pixel the fourth byte belongs to the next pixel or, at the last one,
        // lies beyond the surface.
        if (bytesPerPixel == 4) pixel |= std::uint32_t{data[3]} << 24;
        out[0] = Channel(pixel, info.RedMask, 0);
        out[1] = Channel(pixel, info.GreenMask, 0);
        out[2] = Channel(pixel, info.BlueMask, 0);
        // A missing alpha channel means opaque, while a missing colour channel counts as 0.
        out[3] = Channel(pixel, info.AlphaMask, 255);
    }
}

} // namespace

// The substr call shortens itself to what is there, so an input under four bytes simply compares
// unequal.
bool IsDds(std::string_view bytes) {
    return bytes.substr(0, kSignatureSize) == "DDS ";
}

TDdsInfo ReadDdsInfo(std::string_view bytes) {
    if (!IsDds(bytes)) Fail("the signature \"DDS \" is missing");
    // Must come before the first Field call, since all the header fields read below lie within
    // these 128 bytes.
    if (bytes.size() < kDataOffset) Fail("the file ends inside its header");
    if (Field(bytes, kHeaderSizeField) != kHeaderSize ||
        Field(bytes, kPixelFormatSizeField) != kPixelFormatSize)
        Fail("the header sizes are wrong");

    TDdsInfo info;
    info.Width = Field(bytes, kWidthField);
    info.Height = Field(bytes, kHeightField);
    if (info.Width == 0 || info.Height == 0) Fail("the surface is empty");
    info.DataOffset = kDataOffset;

    const std::uint32_t flags = Field(bytes, kPixelFormatFlagsField);
    // The FourCC flag is tested first, so it wins when the RGB flag is set too, and the bit count
    // and masks are then not read.
    if (flags & kFlagFourCc) {
        const std::uint32_t fourCc = Field(bytes, kFourCcField);
        if (fourCc == FourCc("DX10")) {
            if (bytes.size() < kDataOffset + kDx10HeaderSize) Fail("the file ends inside its DX10 header");
            ReadDx10Format(Field(bytes, kDx10FormatField), info);
            info.DataOffset = kDataOffset + kDx10HeaderSize;
        } else {
            ReadFourCcFormat(fourCc, info);
        }
    } else if (flags & kFlagRgb) {
        const std::uint32_t bits = Field(bytes, kBitCountField);
        if (bits != 24 && bits != 32) Fail(std::to_string(bits) + "-bit pixels are not supported");
        info.Format = bits == 24 ? TDdsFormat::Rgb24 : TDdsFormat::Rgb32;
        SetMasks(info, Field(bytes, kRedMaskField), Field(bytes, kGreenMaskField),
                 Field(bytes, kBlueMaskField),
                 (flags & kFlagAlphaPixels) ? Field(bytes, kAlphaMaskField) : 0);
        // A 24-bit pixel has no fourth byte. An alpha mask of 0xFF000000 would select bits that
        // are always 0 and make the whole image transparent.
        if (bits == 24) info.AlphaMask = 0;
        if (info.RedMask == 0 && info.GreenMask == 0 && info.BlueMask == 0)
            Fail("the pixel format names no colour channel");
    } else {
        Fail("the pixel format is not supported");
    }

    // 64 bits: neither the width nor the height can make this wrap.
    if (IsBlockFormat(info.Format)) {
        info.DataSize =
            std::uint64_t{(info.Width + 3ULL) / 4} * ((info.Height + 3ULL) / 4) * BlockBytes(info.Format);
    } else {
        info.DataSize = std::uint64_t{info.Width} * info.Height * (info.Format == TDdsFormat::Rgb24 ? 3 : 4);
    }
    // The subtraction cannot wrap, because the size was checked against the header lengths above.
    // Bytes after the first surface, such as smaller mipmap levels, are accepted and ignored.
    if (info.DataSize > bytes.size() - info.DataOffset) Fail("the file ends inside its pixel data");
    return info;
}

TRgbaImage DecodeDds(std::string_view bytes, std::uint64_t maxPixels) {
    const TDdsInfo info = ReadDdsInfo(bytes);
    // Checked before the buffer is allocated, so the limit also bounds the memory used. The
    // product of two 32-bit sizes fits in 64 bits.
    if (std::uint64_t{info.Width} * info.Height > maxPixels)
        throw ECoreError("the texture has more pixels than can be shown");
    TRgbaImage image;
    image.Width = info.Width;
    image.Height = info.Height;
    image.Pixels.resize(std::size_t{info.Width} * info.Height * 4);
    DecodeDdsInto(bytes, info, image.Pixels.data());
    return image;
}

// Checks nothing itself: `info` must come from ReadDdsInfo for these same bytes, and `pixels` must
// have room for width * height * 4 bytes.
void DecodeDdsInto(std::string_view bytes, const TDdsInfo& info, std::uint8_t* pixels) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + info.DataOffset;
    if (IsBlockFormat(info.Format))
        DecodeBlocks(info, data, pixels);
    else
        DecodeUncompressed(info, data, pixels);
}

// Names the decoded format, not the code in the file: a DXT2 file is reported as "DXT3", and a
// DX10 file with BC1 data as "DXT1".
std::string DdsFormatName(const TDdsInfo& info) {
    switch (info.Format) {
    case TDdsFormat::Rgb24:
        return "RGB 24-bit";
    case TDdsFormat::Rgb32:
        return info.AlphaMask != 0 ? "RGBA 32-bit" : "RGB 32-bit";
    case TDdsFormat::Bc1:
        return "DXT1";
    case TDdsFormat::Bc2:
        return "DXT3";
    case TDdsFormat::Bc3:
        return "DXT5";
    case TDdsFormat::Bc4:
        return "BC4";
    case TDdsFormat::Bc5:
        return "BC5";
    }
    return "DDS";
}
