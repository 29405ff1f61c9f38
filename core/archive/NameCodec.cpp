/*
 * Converts names between the bytes of a code page and UTF-8. Two free functions handle
 * Windows-1252 directly, while TNameCodec reads any supported page from lookup tables that its
 * constructor fills once, asking ICU for the pages not built in here. Everything that reads name
 * bytes character by character goes through CharacterAt, which gives a code point, a length and
 * whether the bytes can be recovered from that code point. Display text, host paths and the
 * separator search build on it. Encode goes the other way through a map built from the same
 * tables. The methods are const and only read the tables, so one codec can serve many threads.
 */
#include "core/archive/NameCodec.h"

#if VS_WITH_ICU
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#endif

#include <array>
#include <cstdint>
#include <stdexcept>

namespace {

// Code points of bytes 0x80..0x9F; the five bytes the code page leaves
// undefined map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The mapping is one-to-one over all 256 bytes: no value in the table repeats or falls among the
// other bytes' values. The reverse search in Utf8ToCp1252 relies on that, and so does the
// constructor, which finds every Windows-1252 byte exact.
char32_t CodePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte; // ASCII and 0xA0..0xFF equal Latin-1
}

} // namespace

// Each branch puts the top bits in the lead byte and six bits in each byte after it: U+20AC gives
// 0xE0|2, 0x80|2, 0x80|0x2C, that is E2 82 AC. The value is not checked, so a caller must replace
// kUnmapped before coming here.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return std::nullopt;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(pos);
    if (lead < 0x80) {
        ++pos;
        return static_cast<char32_t>(lead);
    }
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t shortest = 0; // the least value that needs this many bytes
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        shortest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        shortest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        shortest = 0x10000;
    } else {
        return std::nullopt; // a continuation byte, or a byte that starts no sequence
    }
    // The subtraction cannot wrap, since pos is below the size here. What is left must exceed
    // `extra` because it counts the lead byte too: with 2 bytes left and extra = 2, the sequence
    // is cut short.
    if (text.size() - pos <= extra) return std::nullopt;
    for (std::size_t i = 1; i <= extra; ++i) {
        const unsigned char next = byteAt(pos + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    // The bit patterns alone would accept overlong forms: C0 AF decodes to 0x2F, which is below
    // the 0x80 that two bytes are for, and is refused here.
    if (cp < shortest || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
    // `pos` moves only once every check has passed, so a caller can resume at the faulty byte.
    pos += extra + 1;
    return cp;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            AppendUtf8(out, CodePointOf(byte));
        }
    }
    return out;
}

// On failure `bytes` keeps the characters converted before the refused one, so use it only when
// the result is true. Empty text succeeds with empty bytes.
bool Utf8ToCp1252(std::string_view utf8, std::string& bytes) {
    bytes.clear();
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> cp = DecodeUtf8(utf8, pos);
        if (!cp) return false;
        bool found = false;
        for (unsigned value = 0; value < 256 && !found; ++value) {
            if (CodePointOf(static_cast<unsigned char>(value)) == *cp) {
                bytes += static_cast<char>(value);
                found = true;
            }
        }
        if (!found) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Code pages other than Windows-1252 come from ICU's conversion tables, read
// once into lookup tables here, so that decoding a million names touches no
// converter and every thread can share the result.

namespace {

#if VS_WITH_ICU
// What ICU makes of `bytes` as one character: its code point, or nullopt with
// `consumed` telling how many bytes ICU counts as the faulty sequence (0 when
// the bytes are only the start of a character).
struct TIcuCharacter {
    std::optional<char32_t> CodePoint;
    // On success this is the length of the whole input. A value of 0 without a code point is what
    // the TNameCodec constructor takes as the sign of a lead byte.
    std::size_t Consumed = 0;
};

// Owns one ICU converter, closed in the destructor, hence no copying. A converter carries state
// from call to call, so an object must not be used by two threads at once; the codec constructor
// keeps its own for the time it fills the tables.
class TIcuConverter {
  public:
    explicit TIcuConverter(const char* name) {
        UErrorCode error = U_ZERO_ERROR;
        FConverter = ucnv_open(name, &error);
        if (U_FAILURE(error)) throw std::runtime_error(std::string("no converter for ") + name);
        // ICU's default callbacks write a substitute character for faulty input and go on. With
        // the stop callback the fault comes back as an error, which Decode needs to tell unmapped
        // bytes from mapped ones.
        ucnv_setToUCallBack(FConverter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        ucnv_setFromUCallBack(FConverter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    }
    ~TIcuConverter() { ucnv_close(FConverter); }
    TIcuConverter(const TIcuConverter&) = delete;
    TIcuConverter& operator=(const TIcuConverter&) = delete;

    TIcuCharacter Decode(std::string_view bytes) {
        // Forgets whatever the previous call left behind, such as an incomplete character or an
        // error; otherwise it could colour the result for these bytes.
        ucnv_reset(FConverter);
        std::array<UChar, 8> units{};
        UChar* target = units.data();
        const char* source = bytes.data();
        UErrorCode error = U_ZERO_ERROR;
        // The `true` says that no more input follows. Without it ICU would keep a lone lead byte
        // for the next call and report no error, and the truncation test below would never see it.
        ucnv_toUnicode(FConverter, &target, units.data() + units.size(), &source, bytes.data() + bytes.size(),
                       nullptr, true, &error);
        TIcuCharacter result;
        if (error == U_TRUNCATED_CHAR_FOUND) return result;
        if (U_FAILURE(error)) {
            char invalid[8];
            int8_t length = sizeof invalid;
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidChars(FConverter, invalid, &length, &ignored);
            // At least 1, so that a faulty sequence is never mistaken for a lead byte, which has
            // 0.
            result.Consumed = length > 0 ? static_cast<std::size_t>(length) : 1;
            return result;
        }
        const auto count = target - units.data();
        // ICU writes UTF-16, so a character past U+FFFF arrives as two units: D840 DC00 joins to
        // U+20000.
        if (count == 1 && !U16_IS_SURROGATE(units[0])) {
            result.CodePoint = units[0];
        } else if (count == 2 && U16_IS_LEAD(units[0]) && U16_IS_TRAIL(units[1])) {
            result.CodePoint = U16_GET_SUPPLEMENTARY(units[0], units[1]);
        } else {
            result.Consumed = bytes.size(); // not one character: treat as unmapped
            return result;
        }
        result.Consumed = bytes.size();
        return result;
    }

  private:
    UConverter* FConverter = nullptr;
};

#endif

const char* IcuName(ECodePage page) {
    switch (page) {
    case ECodePage::Windows1250:
        return "windows-1250";
    case ECodePage::Windows1251:
        return "windows-1251";
    case ECodePage::Windows1253:
        return "windows-1253";
    case ECodePage::Windows1254:
        return "windows-1254";
    case ECodePage::ShiftJis:
        return "windows-932";
    case ECodePage::Gbk:
        return "windows-936";
    case ECodePage::Korean:
        return "windows-949";
    case ECodePage::Big5:
        return "windows-950";
    default:
        return nullptr; // ours: Windows-1252 and UTF-8
    }
}

#if VS_WITH_ICU
// ICU stands in U+001A or U+FFFD for some bytes without reporting an error;
// a control character other than what the byte itself is, is no mapping.
bool IsSubstitute(char32_t codePoint, unsigned byte) {
    return codePoint == 0xFFFD || (codePoint == 0x1A && byte != 0x1A);
}
#endif

// Only the low four bits count, so a caller may pass a whole byte for its second digit: for 0xB7,
// `byte >> 4` gives B and `byte` gives 7.
char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

} // namespace

// The order of steps matters: single bytes first, as they show which bytes are leads; then the
// pairs; then FEncode from both; last the exactness flags, which look each code point up in
// FEncode. Bytes that no step sets stay kUnmapped.
TNameCodec::TNameCodec(ECodePage page) : FPage(page) {
    FSingle.fill(kUnmapped);
    if (page == ECodePage::Windows1252) {
        for (unsigned byte = 0; byte < 256; ++byte)
            FSingle[byte] = CodePointOf(static_cast<unsigned char>(byte));
    } else if (page == ECodePage::Utf8) {
        // Bytes from 0x80 up stay kUnmapped, which CharacterAt takes as the cue to try DecodeUtf8.
        for (unsigned byte = 0; byte < 0x80; ++byte)
            FSingle[byte] = byte;
    } else {
#if VS_WITH_ICU
        TIcuConverter converter(IcuName(page));
        bool anyLead = false;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const char single = static_cast<char>(byte);
            const TIcuCharacter character = converter.Decode(std::string_view(&single, 1));
            if (character.CodePoint && !IsSubstitute(*character.CodePoint, byte)) {
                FSingle[byte] = *character.CodePoint;
            } else if (!character.CodePoint && character.Consumed == 0) {
                FSingle[byte] = kLead;
                anyLead = true;
            }
        }
        if (anyLead) {
            // Allocated only for pages with lead bytes. CharacterAt indexes these tables only
            // after finding kLead, so they may stay empty for the others. The default length 1
            // means that the two bytes form no character together.
            FPairs.assign(256 * 256, kUnmapped);
            FPairLength.assign(256 * 256, 1);
            for (unsigned lead = 0; lead < 256; ++lead) {
                if (FSingle[lead] != kLead) continue;
                for (unsigned next = 0; next < 256; ++next) {
                    const char pair[2] = {static_cast<char>(lead), static_cast<char>(next)};
                    const TIcuCharacter character = converter.Decode(std::string_view(pair, 2));
                    const std::size_t at = lead * 256 + next;
                    // 0x100 is no byte value, so a U+001A that comes from a pair always counts as
                    // a substitute.
                    if (character.CodePoint && !IsSubstitute(*character.CodePoint, 0x100)) {
                        FPairs[at] = *character.CodePoint;
                        FPairLength[at] = 2;
                    } else if (character.Consumed >= 2) {
                        FPairLength[at] = 2; // one unmapped character of two bytes
                    }
                    // A single two-byte character ending in 0x5C, mapped or not, is enough to rule
                    // out the plain byte search for the whole page.
                    if (FPairLength[at] == 2 && next == '\\') FBackslashNeverTrails = false;
                }
            }
        }
#else
        // A build without ICU (the Windows one, until the tables are built
        // in) knows Windows-1252 and UTF-8 alone.
        throw std::runtime_error(std::string("no converter for ") + IcuName(page));
#endif
    }
    // The loop has no condition because an unsigned `byte` is never below 0; the break after byte
    // 0 ends it.
    for (unsigned byte = 255;; --byte) { // downwards, so a code point keeps its lowest byte
        if (FSingle[byte] != kUnmapped && FSingle[byte] != kLead)
            FEncode[FSingle[byte]] = static_cast<std::uint16_t>(byte);
        if (byte == 0) break;
    }
    // Pairs fill only the gaps, so a single byte wins over a pair for the same code point, and the
    // lowest pair wins among pairs. The other pairs then come out as not exact.
    for (std::size_t at = 0; at < FPairs.size(); ++at)
        if (FPairs[at] != kUnmapped && FEncode.find(FPairs[at]) == FEncode.end())
            FEncode[FPairs[at]] = static_cast<std::uint16_t>(at);
    // Exact: the code point encodes back to these very bytes.
    const auto encodesTo = [&](char32_t codePoint, std::size_t bytes) {
        // kUnmapped and kLead are never keys of FEncode, so such entries are never exact.
        const auto found = FEncode.find(codePoint);
        return found != FEncode.end() && found->second == bytes;
    };
    for (unsigned byte = 0; byte < 256; ++byte) {
        FSingleExact[byte] = page == ECodePage::Utf8 ? byte < 0x80 : encodesTo(FSingle[byte], byte);
        // Lead bytes are left out here because their exactness is settled pair by pair below.
        if (FSingle[byte] != kLead && !FSingleExact[byte] && page != ECodePage::Utf8) FEscapes = true;
    }
    FPairExact.assign(FPairs.size(), false);
    for (std::size_t at = 0; at < FPairs.size(); ++at) {
        // The high byte of the index is the lead byte. Rows of other bytes hold no characters, and
        // counting them would turn escaping on for no reason.
        if (FSingle[at >> 8] != kLead) continue;
        FPairExact[at] = FPairLength[at] == 2 && encodesTo(FPairs[at], at);
        if (!FPairExact[at]) FEscapes = true;
    }
    if (page == ECodePage::Utf8) FEscapes = true; // not every byte string is UTF-8
}

const TNameCodec& TNameCodec::For(ECodePage page) {
    // One static per code page: made on first use, thread-safe, never freed.
    switch (page) {
#define VS_CODEC_CASE(value)                                                                                 \
    case ECodePage::value: {                                                                                 \
        static const TNameCodec codec(ECodePage::value);                                                     \
        return codec;                                                                                        \
    }
        VS_CODEC_CASE(Windows1250)
        VS_CODEC_CASE(Windows1251)
        VS_CODEC_CASE(Windows1253)
        VS_CODEC_CASE(Windows1254)
        VS_CODEC_CASE(ShiftJis)
        VS_CODEC_CASE(Gbk)
        VS_CODEC_CASE(Korean)
        VS_CODEC_CASE(Big5)
        VS_CODEC_CASE(Utf8)
#undef VS_CODEC_CASE
    case ECodePage::Windows1252:
        break;
    }
    static const TNameCodec western(ECodePage::Windows1252);
    return western;
}

// `pos` must be inside `bytes` and at the start of a character. The length returned is at least 1,
// so loops that add it always move on.
TNameCodec::TCharacter TNameCodec::CharacterAt(std::string_view bytes, std::size_t pos) const {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    const char32_t single = FSingle[byte];
    if (single != kLead) {
        if (single == kUnmapped && FPage == ECodePage::Utf8) {
            std::size_t after = pos;
            // Malformed UTF-8 falls through to a length of 1, so each bad byte is a character of
            // its own: E2 82 at the end of a name gives two unmapped ones.
            if (const std::optional<char32_t> decoded = DecodeUtf8(bytes, after))
                return {*decoded, after - pos, true};
        }
        return {single, 1, FSingleExact[byte]};
    }
    if (pos + 1 >= bytes.size()) return {kUnmapped, 1, false}; // a lead byte at the end
    const std::size_t at = byte * 256u + static_cast<unsigned char>(bytes[pos + 1]);
    if (FPairLength[at] == 2) return {FPairs[at], 2, FPairExact[at]};
    // Only the lead byte is used up, so a 0x5C after a lead it does not pair with still counts as
    // a separator.
    return {kUnmapped, 1, false};
}

void TNameCodec::AppendText(std::string& out, std::string_view bytes) const {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        // The table is checked as well, since a page may give a byte below 0x80 another meaning.
        if (byte < 0x80 && FSingle[byte] == byte) { // ASCII, the common case
            out += static_cast<char>(byte);
            ++pos;
            continue;
        }
        const TCharacter character = CharacterAt(bytes, pos);
        AppendUtf8(out, character.CodePoint == kUnmapped ? 0xFFFD : character.CodePoint);
        pos += character.Length;
    }
}

std::string TNameCodec::Text(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    AppendText(out, bytes);
    return out;
}

namespace {

// Lower case counts too, although HexDigit writes upper case, so a literal "%5c" in a name is also
// protected.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

void TNameCodec::AppendHostComponent(std::string& out, std::string_view component) const {
    for (std::size_t pos = 0; pos < component.size();) {
        const TCharacter character = CharacterAt(component, pos);
        if (!character.Exact) {
            for (std::size_t i = 0; i < character.Length; ++i) {
                const auto byte = static_cast<unsigned char>(component[pos + i]);
                out += '%';
                out += HexDigit(byte >> 4);
                out += HexDigit(byte);
            }
        } else if (character.CodePoint == '%' && pos + 2 < component.size() &&
                   IsHexDigit(component[pos + 1]) && IsHexDigit(component[pos + 2])) {
            // A name holding the text "%41" becomes "%2541", while "100%" and "%zz" stay as they
            // are.
            out += "%25"; // would otherwise read as an escaped byte
        } else {
            AppendUtf8(out, character.CodePoint);
        }
        pos += character.Length;
    }
}

std::string TNameCodec::HostPath(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    std::size_t start = 0;
    // `<=` lets a name that ends in a separator take one more turn with an empty component: for
    // "a\" the path is "a/", then start equals the size and the loop breaks.
    while (start <= bytes.size()) {
        std::size_t end = NextSeparator(bytes, start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view component = bytes.substr(start, end - start);
        if (FEscapes) {
            AppendHostComponent(out, component);
        } else {
            AppendText(out, component);
        }
        if (end == bytes.size()) break;
        out += '/';
        start = end + 1;
    }
    return out;
}

// As in Utf8ToCp1252, a false result leaves the part already converted in `bytes`.
bool TNameCodec::Encode(std::string_view utf8, std::string& bytes) const {
    bytes.clear();
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> codePoint = DecodeUtf8(utf8, pos);
        if (!codePoint) return false;
        if (FPage == ECodePage::Utf8) {
            AppendUtf8(bytes, *codePoint);
            continue;
        }
        const auto found = FEncode.find(*codePoint);
        if (found == FEncode.end()) return false;
        // Pairs are stored as lead * 256 + next, so the lead byte goes out first: 0x835C gives 83
        // 5C.
        if (found->second > 0xFF) bytes += static_cast<char>(found->second >> 8);
        bytes += static_cast<char>(found->second & 0xFF);
    }
    return true;
}

std::size_t TNameCodec::NextSeparator(std::string_view name, std::size_t from) const {
    if (FBackslashNeverTrails) return name.find('\\', from);
    for (std::size_t pos = from; pos < name.size();) {
        if (name[pos] == '\\') return pos;
        // Stepping by whole characters jumps over a 0x5C that is a second byte.
        pos += CharacterAt(name, pos).Length;
    }
    return std::string_view::npos;
}

// Where 0x5C can be a second byte, a search from the end cannot tell which kind it has met, so the
// name is read from its start. In Shift-JIS, 61 5C 83 5C has its last separator at 1, where rfind
// would say 3.
std::size_t TNameCodec::LastSeparator(std::string_view name) const {
    if (FBackslashNeverTrails) return name.rfind('\\');
    std::size_t last = std::string_view::npos;
    for (std::size_t pos = NextSeparator(name); pos != std::string_view::npos;
         pos = NextSeparator(name, pos + 1))
        last = pos;
    return last;
}
