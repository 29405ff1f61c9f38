#include "core/search/ContentPattern.h"

#include "core/archive/NameCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kNotFound = std::string::npos;
constexpr unsigned char kAsciiCaseBit = 0x20;
// Windows compared at once: the bytes of one SSE2 register.
constexpr std::size_t kLanes = 16;

// Beyond this length the test for overlapping occurrences (quadratic in the
// length) is not worth it: such a needle is searched entry by entry.
constexpr std::size_t kLongestOverlapTest = 4096;

// First code point that UTF-16 writes as a surrogate pair.
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kHighSurrogateBase = 0xD800;
constexpr char32_t kLowSurrogateBase = 0xDC00;
constexpr unsigned kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = 0x3FF;

unsigned char AsciiLower(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte | kAsciiCaseBit) : byte;
}

bool IsAsciiLetter(unsigned char byte) {
    const unsigned char lower = AsciiLower(byte);
    return lower >= 'a' && lower <= 'z';
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void AppendUnit(std::string& out, char32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

// Whether an occurrence of `b` may begin `shift` bytes after one of `a` and
// overlap it: the bytes they share agree (both are folded alike).
bool MayOverlap(const std::string& a, const std::string& b, std::size_t shift) {
    const std::size_t shared = std::min(a.size() - shift, b.size());
    return std::memcmp(a.data() + shift, b.data(), shared) == 0;
}

} // namespace

std::string BytesOfHex(std::string_view hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    std::size_t i = 0;
    while (i < hex.size()) {
        if (IsSpace(hex[i])) {
            ++i;
            continue;
        }
        const std::size_t groupStart = i;
        while (i < hex.size() && !IsSpace(hex[i])) {
            if (HexValue(hex[i]) < 0)
                throw EContentPatternError("\"" + std::string(hex) + "\": \"" + std::string(1, hex[i]) +
                                           "\" at position " + std::to_string(i + 1) + " is no hex digit");
            ++i;
        }
        if ((i - groupStart) % 2 != 0)
            throw EContentPatternError("\"" + std::string(hex) + "\": the group \"" +
                                       std::string(hex.substr(groupStart, i - groupStart)) +
                                       "\" has an odd number of hex digits");
        for (std::size_t d = groupStart; d < i; d += 2)
            bytes.push_back(static_cast<char>(HexValue(hex[d]) * 16 + HexValue(hex[d + 1])));
    }
    return bytes;
}

std::string Utf16LeOfUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> cp = DecodeUtf8(utf8, pos);
        if (!cp) throw EContentPatternError("the text is not UTF-8 at byte " + std::to_string(pos + 1));
        if (*cp < kFirstSupplementary) {
            AppendUnit(out, *cp);
            continue;
        }
        const char32_t above = *cp - kFirstSupplementary;
        AppendUnit(out, kHighSurrogateBase + (above >> kSurrogateBits));
        AppendUnit(out, kLowSurrogateBase + (above & kSurrogateMask));
    }
    return out;
}

TContentNeedle::TContentNeedle(std::string bytes, bool ignoreCase)
    : FBytes(std::move(bytes)), FFolded(false) {
    for (unsigned byte = 0; byte < FFold.size(); ++byte) {
        const auto value = static_cast<unsigned char>(byte);
        FFold[byte] = ignoreCase ? AsciiLower(value) : value;
    }
    for (char& c : FBytes) {
        const auto byte = static_cast<unsigned char>(c);
        FFolded = FFolded || (ignoreCase && IsAsciiLetter(byte));
        c = static_cast<char>(FFold[byte]);
    }
    FSkip.fill(FBytes.size());
    for (std::size_t j = 0; j + 1 < FBytes.size(); ++j)
        FSkip[static_cast<unsigned char>(FBytes[j])] = FBytes.size() - 1 - j;
}

std::size_t TContentNeedle::Find(const unsigned char* data, std::size_t from, std::size_t size) const {
    if (FBytes.empty() || size < FBytes.size() || from > size - FBytes.size()) return kNotFound;
    if (!FFolded && FBytes.size() == 1) {
        const void* hit = std::memchr(data + from, FBytes[0], size - from);
        return hit == nullptr ? kNotFound
                              : static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - data);
    }
#if defined(__SSE2__)
    const std::size_t found = FindInLanes(data, from, size);
    if (found != kNotFound) return found;
#endif
    return FFolded ? FindBySkipping<true>(data, from, size) : FindBySkipping<false>(data, from, size);
}

bool TContentNeedle::MatchesAt(const unsigned char* window) const {
    const auto* needle = reinterpret_cast<const unsigned char*>(FBytes.data());
    if (!FFolded) return std::memcmp(window, needle, FBytes.size()) == 0;
    for (std::size_t j = 0; j < FBytes.size(); ++j)
        if (FFold[window[j]] != needle[j]) return false;
    return true;
}

#if defined(__SSE2__)
// Sixteen windows at a time: those whose first and last bytes fit are
// compared whole. A lower-case letter is matched by both cases as the byte
// with bit 0x20 set; measured, this beats Horspool's skips for short needles
// and equals them for long ones (bench/search/ContentSearchBench.cpp). Leaves
// in `from` where the windows that are left begin.
std::size_t TContentNeedle::FindInLanes(const unsigned char* data, std::size_t& from,
                                        std::size_t size) const {
    const std::size_t last = FBytes.size() - 1;
    const auto firstByte = static_cast<unsigned char>(FBytes[0]);
    const auto lastByte = static_cast<unsigned char>(FBytes[last]);
    const auto caseBit = [this](unsigned char byte) {
        return static_cast<char>(FFolded && IsAsciiLetter(byte) ? kAsciiCaseBit : 0);
    };
    const __m128i first = _mm_set1_epi8(static_cast<char>(firstByte));
    const __m128i lastLane = _mm_set1_epi8(static_cast<char>(lastByte));
    const __m128i firstCase = _mm_set1_epi8(caseBit(firstByte));
    const __m128i lastCase = _mm_set1_epi8(caseBit(lastByte));
    const std::size_t windows = size - last; // starts that fit: [0, windows)
    for (; from + kLanes <= windows; from += kLanes) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + last));
        const __m128i fit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(heads, firstCase), first),
                                          _mm_cmpeq_epi8(_mm_or_si128(tails, lastCase), lastLane));
        for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(fit)); bits != 0; bits &= bits - 1) {
            const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(bits));
            if (MatchesAt(data + at)) return at;
        }
    }
    return kNotFound;
}
#endif

// Horspool's search: the window's last byte decides how far it moves on, and
// only a window whose last byte fits is compared whole. Under folding the
// skip table and the comparison take each byte as its fold.
template <bool Folded>
std::size_t TContentNeedle::FindBySkipping(const unsigned char* data, std::size_t from,
                                           std::size_t size) const {
    const std::size_t last = FBytes.size() - 1;
    const auto lastByte = static_cast<unsigned char>(FBytes[last]);
    const std::size_t stop = size - FBytes.size();
    for (std::size_t pos = from; pos <= stop;) {
        const unsigned char tail = Folded ? FFold[data[pos + last]] : data[pos + last];
        if (tail == lastByte && MatchesAt(data + pos)) return pos;
        pos += FSkip[tail];
    }
    return kNotFound;
}

TContentPattern TContentPattern::Compile(const TContentQuery& query) {
    if (query.Pattern.empty()) throw EContentPatternError("the pattern is empty");
    if (query.Hex && query.Utf16) throw EContentPatternError("UTF-16LE applies to a text, not to hex bytes");
    std::vector<TContentNeedle> needles;
    if (query.Hex) {
        std::string bytes = BytesOfHex(query.Pattern);
        if (bytes.empty()) throw EContentPatternError("the pattern holds no hex digit");
        needles.emplace_back(std::move(bytes), query.IgnoreCase);
        return TContentPattern(std::move(needles));
    }
    // Without Utf16 the text is taken as its bytes, whatever they are.
    needles.emplace_back(query.Pattern, query.IgnoreCase);
    if (query.Utf16) needles.emplace_back(Utf16LeOfUtf8(query.Pattern), query.IgnoreCase);
    return TContentPattern(std::move(needles));
}

TContentPattern::TContentPattern(std::vector<TContentNeedle> needles) : FNeedles(std::move(needles)) {
    for (const TContentNeedle& needle : FNeedles)
        FLongest = std::max(FLongest, needle.Length());
    FNeverOverlap = FLongest <= kLongestOverlapTest;
    for (std::size_t a = 0; FNeverOverlap && a < FNeedles.size(); ++a)
        for (std::size_t b = 0; FNeverOverlap && b < FNeedles.size(); ++b)
            for (std::size_t shift = a == b ? 1 : 0; FNeverOverlap && shift < FNeedles[a].Length(); ++shift)
                FNeverOverlap = !MayOverlap(FNeedles[a].Bytes(), FNeedles[b].Bytes(), shift);
}
