#include "core/search/NamePattern.h"

#include "core/archive/NameCodec.h"

#if VS_WITH_ICU
#include <unicode/uchar.h>
#endif

#include <bit>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A pattern character after conversion: a byte of the code page, a character
// it cannot hold, or one byte of a character it writes with several (never
// syntax, never folded).
using TUnit = std::uint16_t;
constexpr TUnit kForeign = 0x100;
constexpr TUnit kPartOfCharacter = 0x200;

bool IsPartOfCharacter(TUnit unit) {
    return (unit & kPartOfCharacter) != 0;
}

// The byte to compare with for each byte under case folding: the lower-case
// partner of an upper-case letter, every other byte itself.
using TFoldTable = std::array<unsigned char, 256>;

// The lower-case partner of a Windows-1252 upper-case letter; every other
// byte stands for itself.
constexpr unsigned char FoldCase1252(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 0x20);
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<unsigned char>(byte + 0x20);
    switch (byte) {
    case 0x8A: // S with caron
    case 0x8C: // ligature OE
    case 0x8E: // Z with caron
        return static_cast<unsigned char>(byte + 0x10);
    case 0x9F: // Y with diaeresis
        return 0xFF;
    default:
        return byte;
    }
}

bool IsSingleByte(ECodePage page) {
    return page == ECodePage::Windows1250 || page == ECodePage::Windows1251 ||
           page == ECodePage::Windows1253 || page == ECodePage::Windows1254;
}

bool IsDoubleByte(ECodePage page) {
    return page == ECodePage::ShiftJis || page == ECodePage::Gbk || page == ECodePage::Korean ||
           page == ECodePage::Big5;
}

TFoldTable FoldTableOf(const TNameCodec& names) {
    TFoldTable fold{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto value = static_cast<unsigned char>(byte);
        fold[byte] = names.CodePage() == ECodePage::Windows1252 ? FoldCase1252(value) : value;
    }
    if (names.CodePage() == ECodePage::Windows1252) return fold;
    for (unsigned byte = 'A'; byte <= 'Z'; ++byte)
        fold[byte] = static_cast<unsigned char>(byte + 0x20);
    if (!IsSingleByte(names.CodePage())) return fold; // ASCII only
#if VS_WITH_ICU
    // A letter folds to its lower case when the page holds that as one byte
    // outside ASCII, so that no letter of the page folds into ASCII.
    std::string lower;
    for (unsigned byte = 0x80; byte < 256; ++byte) {
        const char single = static_cast<char>(byte);
        const char32_t codePoint = names.CharacterAt(std::string_view(&single, 1), 0).CodePoint;
        if (codePoint == TNameCodec::kUnmapped) continue;
        const auto folded = static_cast<char32_t>(u_tolower(static_cast<UChar32>(codePoint)));
        if (folded == codePoint) continue;
        std::string utf8;
        AppendUtf8(utf8, folded);
        if (names.Encode(utf8, lower) && lower.size() == 1 && static_cast<unsigned char>(lower[0]) >= 0x80)
            fold[byte] = static_cast<unsigned char>(lower[0]);
    }
#endif
    return fold;
}

// Length of the UTF-8 sequence a lead byte starts; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The text as the archive's bytes, a slash as the backslash, converted a
// character at a time, so that the characters the code page can hold take
// part even when others cannot. Offsets holds, for each unit, where its
// character begins in the text.
struct TPatternUnits {
    std::vector<TUnit> Units;
    std::vector<std::size_t> Offsets;
};

TPatternUnits ArchiveUnits(std::string_view utf8, const TNameCodec& names) {
    TPatternUnits result;
    std::string bytes;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(utf8[pos]));
        if (pos + length > utf8.size()) length = 1;
        if (!names.Encode(utf8.substr(pos, length), bytes) || bytes.empty()) {
            result.Units.push_back(kForeign);
            result.Offsets.push_back(pos);
        } else if (bytes.size() == 1) {
            const auto byte = static_cast<unsigned char>(bytes[0]);
            result.Units.push_back(byte == '/' ? TUnit{'\\'} : TUnit{byte});
            result.Offsets.push_back(pos);
        } else {
            for (const char byte : bytes) {
                result.Units.push_back(
                    static_cast<TUnit>(kPartOfCharacter | static_cast<unsigned char>(byte)));
                result.Offsets.push_back(pos);
            }
        }
        pos += length;
    }
    return result;
}

} // namespace

EPatternError::EPatternError(std::string_view pattern, std::size_t position)
    : ECoreError("the pattern \"" + std::string(pattern) + "\" has a \"[\" without its \"]\""),
      FPosition(position) {}

// Turns the units of one text into atoms and segments.
class TNamePattern::TBuilder {
  public:
    TBuilder(TNamePattern& pattern, TCaseMode mode, const TNameCodec& names)
        : FPattern(pattern), FMode(mode), FFold(FoldTableOf(names)) {}

    void Literal(const std::vector<TUnit>& units) {
        FPattern.FHasStar = true;
        CloseSegment(); // an empty head
        for (const TUnit unit : units)
            AddLiteral(unit);
        CloseSegment();
        CloseSegment(); // an empty tail
        Finish();
    }

    // Returns the index of the unit that opens an unclosed class, or npos.
    std::size_t Glob(const std::vector<TUnit>& units) {
        std::size_t i = 0;
        while (i < units.size()) {
            const TUnit unit = units[i];
            if (unit == '*') {
                CloseSegment(); // empty segments between stars are dropped later
                FPattern.FHasStar = true;
                ++i;
            } else if (unit == '?') {
                TByteSet all;
                all.fill(~std::uint64_t{0});
                AddAtom(all);
                ++i;
            } else if (unit == '[') {
                const std::size_t next = Class(units, i + 1);
                if (next == std::string_view::npos) return i;
                i = next;
            } else {
                if (unit == '\\') FSeparator = true;
                AddLiteral(unit);
                ++i;
            }
        }
        CloseSegment();
        FPattern.FGlob = true;
        FPattern.FFileNamePartOnly = !FSeparator;
        Finish();
        return std::string_view::npos;
    }

  private:
    // Reads a class whose body starts at `i`; returns the index behind its ']',
    // or npos when there is none.
    std::size_t Class(const std::vector<TUnit>& units, std::size_t i) {
        TByteSet members{};
        bool negated = false;
        if (i < units.size() && units[i] == '!') {
            negated = true;
            ++i;
        }
        for (bool first = true;; first = false) {
            if (i >= units.size()) return std::string_view::npos;
            if (units[i] == ']' && !first) break;
            if (i + 2 < units.size() && units[i + 1] == '-' && units[i + 2] != ']') {
                const TUnit low = units[i];
                const TUnit high = units[i + 2];
                if (low < kForeign && high < kForeign)
                    for (TUnit byte = low; byte <= high; ++byte)
                        Insert(members, static_cast<unsigned char>(byte));
                i += 3;
            } else {
                if (units[i] < kForeign) Insert(members, static_cast<unsigned char>(units[i]));
                ++i;
            }
        }
        TByteSet accepted = Folded(members);
        if (negated)
            for (std::uint64_t& word : accepted)
                word = ~word;
        AddAtom(accepted);
        return i + 1;
    }

    static void Insert(TByteSet& set, unsigned char byte) {
        set[byte >> 6] |= std::uint64_t{1} << (byte & 63);
    }
    static bool Contains(const TByteSet& set, unsigned char byte) {
        return (set[byte >> 6] >> (byte & 63)) & 1u;
    }

    // Under folding a byte is accepted when its folded form is that of a member.
    TByteSet Folded(const TByteSet& members) const {
        if (FMode == TCaseMode::Sensitive) return members;
        TByteSet folded{};
        for (unsigned byte = 0; byte < 256; ++byte)
            if (Contains(members, static_cast<unsigned char>(byte))) Insert(folded, FFold[byte]);
        TByteSet accepted{};
        for (unsigned byte = 0; byte < 256; ++byte)
            if (Contains(folded, FFold[byte])) Insert(accepted, static_cast<unsigned char>(byte));
        return accepted;
    }

    void AddLiteral(TUnit unit) {
        TByteSet members{};
        if (IsPartOfCharacter(unit)) {
            Insert(members, static_cast<unsigned char>(unit & 0xFF));
            AddAtom(members);
            return;
        }
        if (unit != kForeign) Insert(members, static_cast<unsigned char>(unit));
        AddAtom(Folded(members));
    }

    void AddAtom(const TByteSet& atom) {
        FPattern.FAtoms.push_back(atom);
        ++FCurrentLength;
    }

    void CloseSegment() {
        FSegments.push_back({FPattern.FAtoms.size() - FCurrentLength, FCurrentLength});
        FCurrentLength = 0;
    }

    void Finish() {
        TNamePattern& p = FPattern;
        for (const TSegment& segment : FSegments)
            p.FMinLength += segment.Length;
        p.FTail = FSegments.back();
        if (p.FHasStar) {
            p.FHead = FSegments.front();
            for (std::size_t s = 1; s + 1 < FSegments.size(); ++s)
                if (FSegments[s].Length > 0) p.FFloating.push_back(Floating(FSegments[s]));
        }
        // "*.tex": a star before a tail that cannot hold a backslash covers
        // the rest of the file-name part, wherever that begins.
        bool tailTakesSeparator = false;
        for (std::size_t i = 0; i < p.FTail.Length; ++i)
            tailTakesSeparator = tailTakesSeparator || Contains(p.FAtoms[p.FTail.First + i], '\\');
        const bool starCoversPart =
            p.FHasStar && p.FHead.Length == 0 && p.FFloating.empty() && !tailTakesSeparator;
        p.FFindFileNamePart = p.FFileNamePartOnly && !starCoversPart;
    }

    TFloatingSegment Floating(const TSegment& segment) const {
        TFloatingSegment floating;
        floating.Segment = segment;
        floating.Skip.fill(static_cast<std::uint32_t>(segment.Length));
        for (std::size_t j = 0; j + 1 < segment.Length; ++j) {
            const TByteSet& atom = FPattern.FAtoms[segment.First + j];
            for (unsigned byte = 0; byte < 256; ++byte)
                if (Contains(atom, static_cast<unsigned char>(byte)))
                    floating.Skip[byte] = static_cast<std::uint32_t>(segment.Length - 1 - j);
        }
        floating.QuickSkip = floating.Skip;
        const TByteSet& last = FPattern.FAtoms[segment.First + segment.Length - 1];
        for (unsigned byte = 0; byte < 256; ++byte)
            if (Contains(last, static_cast<unsigned char>(byte))) floating.QuickSkip[byte] = 0;
        floating.ScanInBlocks =
            FewBytes(FPattern.FAtoms[segment.First], floating.First) && FewBytes(last, floating.Last);
        return floating;
    }

    // Lays the bytes of `atom` out in `lanes` when there are at most four.
    static bool FewBytes(const TByteSet& atom, TSearchLanes& lanes) {
        std::array<unsigned char, 4> bytes{};
        std::size_t count = 0;
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (!Contains(atom, static_cast<unsigned char>(byte))) continue;
            if (count == bytes.size()) return false;
            bytes[count++] = static_cast<unsigned char>(byte);
        }
        if (count == 0) return false; // a character that matches nothing
        if (count == 1 || (count == 2 && (bytes[0] ^ bytes[1]) == 0x20)) {
            lanes.Masked = true;
            lanes.Mask.fill(count == 1 ? 0 : 0x20);
            lanes.Values[0].fill(static_cast<unsigned char>(bytes[0] | lanes.Mask[0]));
            return true;
        }
        for (std::size_t i = 0; i < lanes.Values.size(); ++i)
            lanes.Values[i].fill(bytes[i < count ? i : 0]);
        return true;
    }

    TNamePattern& FPattern;
    const TCaseMode FMode;
    const TFoldTable FFold;
    std::vector<TSegment> FSegments;
    std::size_t FCurrentLength = 0;
    bool FSeparator = false;
};

TNamePattern::TNamePattern(const TNameCodec& names)
    : FNames(&names), FCheckCharacterStarts(IsDoubleByte(names.CodePage())) {}

TNamePattern TNamePattern::Compile(std::string_view utf8, TCaseMode mode, const TNameCodec& names) {
    if (!LooksLikeGlob(utf8)) return Literal(utf8, mode, names);
    TNamePattern pattern(names);
    const TPatternUnits units = ArchiveUnits(utf8, names);
    const std::size_t unclosed = TBuilder(pattern, mode, names).Glob(units.Units);
    if (unclosed != std::string_view::npos) throw EPatternError(utf8, units.Offsets[unclosed]);
    return pattern;
}

TNamePattern TNamePattern::Literal(std::string_view utf8, TCaseMode mode, const TNameCodec& names) {
    TNamePattern pattern(names);
    TBuilder(pattern, mode, names).Literal(ArchiveUnits(utf8, names).Units);
    return pattern;
}

TNamePattern TNamePattern::CompileOrLiteral(std::string_view utf8, TCaseMode mode, const TNameCodec& names) {
    try {
        return Compile(utf8, mode, names);
    } catch (const EPatternError&) {
        return Literal(utf8, mode, names);
    }
}

bool TNamePattern::LooksLikeGlob(std::string_view utf8) {
    return utf8.find_first_of("*?[") != std::string_view::npos;
}

bool TNamePattern::SegmentMatchesAt(const TSegment& segment, const unsigned char* bytes) const {
    const TByteSet* atom = FAtoms.data() + segment.First;
    for (std::size_t i = 0; i < segment.Length; ++i, ++atom) {
        const unsigned char byte = bytes[i];
        if ((((*atom)[byte >> 6] >> (byte & 63)) & 1u) == 0) return false;
    }
    return true;
}

std::size_t TNamePattern::Find(const TFloatingSegment& floating, const unsigned char* bytes, std::size_t from,
                               std::size_t to) const {
    if (to - from < floating.Segment.Length) return std::string_view::npos;
    const std::size_t found = FindInBlocks(floating, bytes, from, to);
    if (found != std::string_view::npos) return found;
    return FindBySkipping(floating, bytes, from, to);
}

#if defined(__SSE2__)

namespace {

// The places of `block` that hold a byte `lanes` accepts.
__m128i Accepted(__m128i block, const TSearchLanes& lanes) {
    const auto load = [](const std::array<unsigned char, 16>& lane) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(lane.data()));
    };
    if (lanes.Masked) return _mm_cmpeq_epi8(_mm_or_si128(block, load(lanes.Mask)), load(lanes.Values[0]));
    const auto& values = lanes.Values;
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, load(values[0])), _mm_cmpeq_epi8(block, load(values[1]))),
        _mm_or_si128(_mm_cmpeq_epi8(block, load(values[2])), _mm_cmpeq_epi8(block, load(values[3]))));
}

// Bit i set when the window at start + i begins with a byte `first` accepts
// and ends, `lastOffset` bytes further, with a byte `last` accepts.
unsigned Candidates(const unsigned char* start, std::size_t lastOffset, const TSearchLanes& first,
                    const TSearchLanes& last) {
    const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
    const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + lastOffset));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(Accepted(firsts, first), Accepted(lasts, last))));
}

} // namespace

// Sixteen windows at once: those whose first and last bytes fit are the
// candidates, checked one by one. When fewer than sixteen windows are left,
// the last block is laid over the end, overlapping windows already seen, so
// that a name of sixteen bytes and more needs no byte-wise search at all.
// The loads stay inside bytes[from, to).
std::size_t TNamePattern::FindInBlocks(const TFloatingSegment& floating, const unsigned char* bytes,
                                       std::size_t& from, std::size_t to) const {
    if (!floating.ScanInBlocks) return std::string_view::npos;
    const TSegment& segment = floating.Segment;
    const std::size_t lastOffset = segment.Length - 1;
    // The first and last characters fit already; the ones between are left.
    const TSegment inner{segment.First + 1, segment.Length < 2 ? 0 : segment.Length - 2};
    const std::size_t begin = from;
    while (from + lastOffset < to) {
        std::size_t start = from;
        unsigned unseen = ~0u;
        if (from + lastOffset + 16 <= to) {
            from += 16;
        } else if (to - begin >= lastOffset + 16) {
            start = to - lastOffset - 16;
            unseen = ~((1u << (from - start)) - 1u);
            from = to - lastOffset;
        } else {
            break;
        }
        for (unsigned candidates =
                 unseen & Candidates(bytes + start, lastOffset, floating.First, floating.Last);
             candidates != 0; candidates &= candidates - 1) {
            const std::size_t window = start + static_cast<std::size_t>(std::countr_zero(candidates));
            if (SegmentMatchesAt(inner, bytes + window + 1)) return window;
        }
    }
    return std::string_view::npos;
}

#else

std::size_t TNamePattern::FindInBlocks(const TFloatingSegment&, const unsigned char*, std::size_t&,
                                       std::size_t) const {
    return std::string_view::npos;
}

#endif

// Horspool's search: the window moves on by what its last byte allows.
std::size_t TNamePattern::FindBySkipping(const TFloatingSegment& floating, const unsigned char* bytes,
                                         std::size_t from, std::size_t to) const {
    const std::size_t lastOffset = floating.Segment.Length - 1;
    const std::uint32_t* quickSkip = floating.QuickSkip.data();
    for (std::size_t windowEnd = from + lastOffset; windowEnd < to;) {
        const std::uint32_t skip = quickSkip[bytes[windowEnd]];
        if (skip != 0) {
            windowEnd += skip;
            continue;
        }
        const std::size_t start = windowEnd - lastOffset;
        if (SegmentMatchesAt(floating.Segment, bytes + start)) return start;
        windowEnd += floating.Skip[bytes[windowEnd]];
    }
    return std::string_view::npos;
}

namespace {

// Offset behind the last backslash of the name, 0 when it has none.
std::size_t FileNamePartStart(const unsigned char* bytes, std::size_t size) {
    if (size == 0) return 0; // an empty view may carry no pointer at all
#if defined(__GLIBC__)
    const void* last = ::memrchr(bytes, '\\', size);
    return last == nullptr ? 0
                           : static_cast<std::size_t>(static_cast<const unsigned char*>(last) - bytes) + 1;
#else
    while (size > 0 && bytes[size - 1] != '\\')
        --size;
    return size;
#endif
}

} // namespace

bool TNamePattern::StartsCharacter(const unsigned char* part, std::size_t size, std::size_t offset) const {
    const std::string_view text(reinterpret_cast<const char*>(part), size);
    std::size_t pos = 0;
    while (pos < offset)
        pos += FNames->CharacterAt(text, pos).Length;
    return pos == offset;
}

bool TNamePattern::Matches(std::string_view name) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    const std::size_t size = name.size();
    if (size < FMinLength) return false;
    // The tail first: a glob's literal end rejects most names in a few bytes.
    if (!SegmentMatchesAt(FTail, bytes + size - FTail.Length)) return false;
    std::size_t start = 0;
    if (FFindFileNamePart) {
        if (FNames->SeparatorIsAlwaysItsByte()) {
            start = FileNamePartStart(bytes, size);
        } else {
            const std::size_t separator = FNames->LastSeparator(name);
            start = separator == std::string_view::npos ? 0 : separator + 1;
        }
        if (size - start < FMinLength) return false;
    }
    const unsigned char* part = bytes + start;
    const std::size_t partSize = size - start;
    if (!FHasStar) return partSize == FTail.Length;
    if (!SegmentMatchesAt(FHead, part)) return false;
    std::size_t pos = FHead.Length;
    const std::size_t end = partSize - FTail.Length;
    for (const TFloatingSegment& floating : FFloating) {
        std::size_t found = Find(floating, part, pos, end);
        // The leftmost match that begins on a character; a later one leaves
        // the segments after it no less room.
        while (FCheckCharacterStarts && found != std::string_view::npos &&
               !StartsCharacter(part, partSize, found))
            found = Find(floating, part, found + 1, end);
        if (found == std::string_view::npos) return false;
        pos = found + floating.Segment.Length;
    }
    return !FCheckCharacterStarts || FTail.Length == 0 || StartsCharacter(part, partSize, end);
}
