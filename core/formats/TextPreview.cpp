/*
 * Decides whether raw bytes can be shown as text, turns them into UTF-8, and formats bytes as a
 * hex dump. The text check and the decoder both ask TextEncodingOf about a leading byte-order
 * mark, so they agree on which bytes carry one. Marked input is decoded by what the mark says, and
 * the rest goes through the codec of the chosen code page. Input may stop in the middle of a
 * character, so each multi-byte path trims an incomplete last character instead of showing it as
 * damage. No state is kept between calls.
 */
#include "core/formats/TextPreview.h"

#include "core/archive/NameCodec.h"

#include <algorithm>

namespace {

constexpr std::size_t kSniffBytes = 4096;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    // substr clamps to the bytes present, so input shorter than the prefix compares unequal
    // instead of being read past its end.
    return bytes.substr(0, prefix.size()) == prefix;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    constexpr char32_t kReplacement = 0xFFFD;
    // The division drops an odd last byte, which is half a unit.
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00) {
            if (i + 1 == units) break; // cut off after the high half
            const char16_t low = unit(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{low} - 0xDC00));
                ++i;
                continue;
            }
            // Only the lone high half is replaced; the unit after it is still examined on its own
            // in the next round.
            AppendUtf8(out, kReplacement);
        } else if (u >= 0xDC00 && u < 0xE000) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// The length of `bytes` without a UTF-8 sequence cut off at its end.
std::size_t WholeUtf8Length(std::string_view bytes) {
    std::size_t start = bytes.size();
    // Back over at most three continuation bytes to the lead byte.
    for (int back = 0; back < 4 && start > 0; ++back) {
        const auto c = static_cast<unsigned char>(bytes[start - 1]);
        --start;
        if ((c & 0xC0) != 0x80) {
            const std::size_t needed = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            // E2 82 at the end needs three bytes but has two, so the length stops before E2. Only
            // completeness is checked here, not validity.
            return bytes.size() - start >= needed ? bytes.size() : start;
        }
    }
    // Reached for empty input or when no lead byte turns up in the last four bytes; nothing is
    // trimmed then.
    return bytes.size();
}

bool IsDoubleByte(ECodePage page) {
    return page == ECodePage::ShiftJis || page == ECodePage::Gbk || page == ECodePage::Korean ||
           page == ECodePage::Big5;
}

// The length of `bytes` without a lead byte cut off from its second byte at
// the end. Only a walk from the start tells a lead byte from a second one.
std::size_t WholeCharactersLength(std::string_view bytes, const TNameCodec& codec) {
    std::size_t pos = 0;
    // Stops with at least two bytes ahead of each step, so a two-byte character is always measured
    // whole.
    while (pos + 1 < bytes.size())
        pos += codec.CharacterAt(bytes, pos).Length;
    // Holds when the walk ended exactly at the end, and for empty input.
    if (pos + 1 != bytes.size()) return bytes.size();
    // One byte is left: it is cut off when a second byte would complete it.
    const char probe[2] = {bytes[pos], 'A'};
    return codec.CharacterAt(std::string_view(probe, 2), 0).Length == 2 ? pos : bytes.size();
}

std::string DecodeInCodePage(std::string_view bytes, ECodePage page) {
    if (page == ECodePage::Windows1252) return Cp1252ToUtf8(bytes);
    const TNameCodec& codec = TNameCodec::For(page);
    if (page == ECodePage::Utf8) return codec.Text(bytes.substr(0, WholeUtf8Length(bytes)));
    if (IsDoubleByte(page)) return codec.Text(bytes.substr(0, WholeCharactersLength(bytes, codec)));
    return codec.Text(bytes);
}

} // namespace

bool LooksLikeText(std::string_view bytes) {
    // Must come before the NUL test, since UTF-16 stores plain ASCII letters with a zero byte
    // each.
    if (TextEncodingOf(bytes) != TTextEncoding::CodePage) return true;
    const std::string_view head = bytes.substr(0, kSniffBytes);
    std::size_t controls = 0;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) return false;
        const bool layout = byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f';
        if ((byte < 0x20 && !layout) || byte == 0x7F) ++controls;
    }
    // Multiplying avoids a rounded division: with 4096 bytes, 204 controls pass (4080) and 205
    // fail (4100).
    return controls * 20 <= head.size();
}

TTextEncoding TextEncodingOf(std::string_view bytes) {
    if (StartsWith(bytes, kUtf8Mark)) return TTextEncoding::Utf8;
    if (StartsWith(bytes, kUtf16LeMark)) return TTextEncoding::Utf16LittleEndian;
    if (StartsWith(bytes, kUtf16BeMark)) return TTextEncoding::Utf16BigEndian;
    return TTextEncoding::CodePage;
}

std::string DecodeText(std::string_view bytes, TCodePage codePage) {
    switch (TextEncodingOf(bytes)) {
    case TTextEncoding::Utf8: {
        const std::string_view text = bytes.substr(kUtf8Mark.size());
        return std::string(text.substr(0, WholeUtf8Length(text)));
    }
    case TTextEncoding::Utf16LittleEndian:
        return Utf16ToUtf8(bytes.substr(kUtf16LeMark.size()), false);
    case TTextEncoding::Utf16BigEndian:
        return Utf16ToUtf8(bytes.substr(kUtf16BeMark.size()), true);
    case TTextEncoding::CodePage:
        break;
    }
    return DecodeInCodePage(bytes, codePage);
}

std::string HexRows(std::string_view bytes, std::uint64_t firstOffset) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    static constexpr std::size_t kRowBytes = 16;
    std::string out;
    // A row takes 77 characters: 8 digits, 2 spaces, 49 for the hex columns with their middle gap,
    // 1 space, 16 ASCII and the line end.
    out.reserve((bytes.size() / kRowBytes + 1) * 78);
    for (std::size_t row = 0; row < bytes.size(); row += kRowBytes) {
        const std::uint64_t offset = firstOffset + row;
        for (int shift = 28; shift >= 0; shift -= 4)
            out += kDigits[(offset >> shift) & 0xF];
        out += "  ";
        const std::string_view part = bytes.substr(row, kRowBytes);
        for (std::size_t i = 0; i < kRowBytes; ++i) {
            if (i < part.size()) {
                const auto byte = static_cast<unsigned char>(part[i]);
                out += kDigits[byte >> 4];
                out += kDigits[byte & 0xF];
            } else {
                // Pads a short last row so that its ASCII column lines up with the rows above.
                out += "  ";
            }
            out += i == 7 ? "  " : " ";
        }
        out += ' ';
        for (const char c : part)
            out += c >= 0x20 && c < 0x7F ? c : '.';
        out += '\n';
    }
    return out;
}
