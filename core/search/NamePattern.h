#pragma once

#include "core/archive/FileErrors.h"
#include "core/archive/NameCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a user types to find entries by name, compiled once into the archive's
// bytes (in the code page of a name codec, Windows-1252 unless given) so that
// matching a name is a scan of its raw bytes.
//
// A text without '*', '?' or '[' is a plain text: a name matches when it
// contains it anywhere, folder part included. A text with one of them is a
// glob: '*' stands for any run of characters and '?' for any one, folder
// separators included; "[abc]", "[a-z]" and "[!x]" are classes of one
// character ("]" first in a class, and "-" first or last, stand for
// themselves; a range runs over byte values of the code page). A glob without
// a folder separator outside its classes is matched against the file-name part
// of a name (after its last separator), a glob with one against the whole
// name. In every kind of text a slash stands for the archive's backslash.
//
// Case is folded for ASCII and for the letters of the single-byte code pages
// (Windows-1252 by its own table, 1250, 1251, 1253 and 1254 by the Unicode
// lower case of each letter that the page holds in both cases) unless the
// mode says otherwise. A character that the code page cannot hold matches no
// character of a name (and, in a class, adds nothing to it).
//
// A character the code page writes with several bytes (Shift-JIS, GBK, UHC,
// Big5, UTF-8) is matched as its bytes, without case folding, and a class
// cannot hold it. Under the double-byte pages a match must begin on a
// character of the name, so a pattern never matches from the second byte of a
// character; '?' and a class still stand for one byte, not one character.

enum class TCaseMode : bool { Insensitive = false, Sensitive = true };

// A glob that cannot be read: a '[' without its ']'. The command line calls
// it wrong usage; the window may take the text literally instead.
class EPatternError : public ECoreError {
  public:
    EPatternError(std::string_view pattern, std::size_t position);
    // Byte offset of the unclosed '[' in the UTF-8 text.
    std::size_t Position() const { return FPosition; }

  private:
    std::size_t FPosition;
};

// Part of a compiled pattern: the bytes one pattern character accepts, laid
// out for comparing sixteen bytes of a name at once. With Masked, byte b is
// accepted when (b | Mask) is Values[0] (one byte, or a letter and its
// partner 0x20 apart); else when it is one of the four Values (unused places
// repeat a byte).
struct TSearchLanes {
    alignas(16) std::array<std::array<unsigned char, 16>, 4> Values{};
    alignas(16) std::array<unsigned char, 16> Mask{};
    bool Masked = false;
};

class TNamePattern {
  public:
    // The text as a plain text or as a glob, as above. Throws EPatternError
    // on a malformed glob.
    static TNamePattern Compile(std::string_view utf8, TCaseMode mode = TCaseMode::Insensitive,
                                const TNameCodec& names = TNameCodec::For(ECodePage::Windows1252));
    // The whole text as a plain text, whatever characters it holds.
    static TNamePattern Literal(std::string_view utf8, TCaseMode mode = TCaseMode::Insensitive,
                                const TNameCodec& names = TNameCodec::For(ECodePage::Windows1252));
    // Compile, or Literal when the glob is malformed: for a search box, where
    // a half-typed class must not be an error.
    static TNamePattern CompileOrLiteral(std::string_view utf8, TCaseMode mode = TCaseMode::Insensitive,
                                         const TNameCodec& names = TNameCodec::For(ECodePage::Windows1252));

    // Whether Compile takes the text as a glob.
    static bool LooksLikeGlob(std::string_view utf8);

    // `name` is an archive name: raw bytes in the pattern's code page, folders
    // separated by backslashes.
    // A compiled pattern never changes, so several threads may match at once.
    bool Matches(std::string_view name) const;

    bool IsGlob() const { return FGlob; }
    // True for a glob without a folder separator.
    bool MatchesFileNamePartOnly() const { return FFileNamePartOnly; }

  private:
    // The bytes one pattern character accepts, case folding included.
    using TByteSet = std::array<std::uint64_t, 4>;
    // A run of pattern characters between two stars.
    struct TSegment {
        std::size_t First = 0;  // into FAtoms
        std::size_t Length = 0; // characters, and so bytes of a name
    };
    // A segment searched for between the head and the tail, with the skip
    // distances of a Horspool search: how far the window may move on when its
    // last byte has a given value. QuickSkip is the same but 0 for the bytes
    // the segment's last character accepts, so that the common case, a byte
    // that cannot end a match, costs one look-up.
    // A segment searched for between the head and the tail, with the skip
    // distances of a Horspool search: how far the window may move on when its
    // last byte has a given value. QuickSkip is the same but 0 for the bytes
    // the segment's last character accepts, so that the common case, a byte
    // that cannot end a match, costs one look-up.
    // The bytes one character accepts, laid out for comparing sixteen bytes
    // at once: with Masked, byte b is accepted when (b | Mask) is Values[0]
    // (one byte, or a letter and its partner 0x20 apart); else when it is one
    // of the four Values (unused places repeat a byte).
    struct TByteLanes {
        alignas(16) std::array<std::array<unsigned char, 16>, 4> Values{};
        alignas(16) std::array<unsigned char, 16> Mask{};
        bool Masked = false;
    };
    // A segment searched for between the head and the tail, with the skip
    // distances of a Horspool search: how far the window may move on when its
    // last byte has a given value. QuickSkip is the same but 0 for the bytes
    // the segment's last character accepts, so that the common case, a byte
    // that cannot end a match, costs one look-up. When its first and last
    // characters accept at most four bytes each, First and Last hold them for
    // a scan of sixteen windows at a time.
    struct TFloatingSegment {
        TSegment Segment;
        std::array<std::uint32_t, 256> Skip{};
        std::array<std::uint32_t, 256> QuickSkip{};
        bool ScanInBlocks = false;
        TSearchLanes First;
        TSearchLanes Last;
    };
    class TBuilder;

    explicit TNamePattern(const TNameCodec& names);

    // Whether a match may begin at `offset` of `part` (which starts a character).
    bool StartsCharacter(const unsigned char* part, std::size_t size, std::size_t offset) const;

    bool SegmentMatchesAt(const TSegment& segment, const unsigned char* bytes) const;
    // Offset of the leftmost match of `floating` in bytes[from, to), or npos.
    std::size_t Find(const TFloatingSegment& floating, const unsigned char* bytes, std::size_t from,
                     std::size_t to) const;
    // The first windows, sixteen at a time; the offset of a match, npos when
    // none, or in `from` where the windows that are left begin.
    std::size_t FindInBlocks(const TFloatingSegment& floating, const unsigned char* bytes, std::size_t& from,
                             std::size_t to) const;
    std::size_t FindBySkipping(const TFloatingSegment& floating, const unsigned char* bytes, std::size_t from,
                               std::size_t to) const;

    std::vector<TByteSet> FAtoms;
    // Without a star the whole pattern is FTail and must cover the name part
    // exactly; with stars, FHead is anchored at its start, FTail at its end.
    TSegment FHead;
    TSegment FTail;
    std::vector<TFloatingSegment> FFloating;
    const TNameCodec* FNames;
    std::size_t FMinLength = 0;
    // Double-byte names: a match found in bytes must begin on a character.
    bool FCheckCharacterStarts = false;
    bool FHasStar = false;
    bool FGlob = false;
    bool FFileNamePartOnly = false;
    bool FFindFileNamePart = false; // where the part begins matters
};
