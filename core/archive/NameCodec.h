#pragma once

#include "core/archive/CodePage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Archive names are raw bytes in a code page (Windows-1252 unless the user
// says otherwise). This is the one place where they become text of the host
// (UTF-8), for display and for paths, and where text becomes name bytes.

// Every byte value maps to one character: the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same
// value, as Windows does, so no byte is ever lost or replaced.
std::string Cp1252ToUtf8(std::string_view bytes);

// The reverse, for names typed by a user (e.g. a folder given on a command
// line). Characters outside the code page are refused: returns false.
bool Utf8ToCp1252(std::string_view utf8, std::string& bytes);

// The one UTF-8 encoder: appends the code point (at most U+10FFFF, not a
// surrogate) in its shortest form.
void AppendUtf8(std::string& out, char32_t cp);

// The one UTF-8 decoder: the character that starts at `pos` in `text`, with
// `pos` moved past it. Only the shortest form of a Unicode scalar value is
// taken; an overlong form (which could smuggle a "/" or a zero byte past a
// check on bytes), a surrogate (U+D800..U+DFFF), a value past U+10FFFF, a
// sequence cut short and a continuation byte without its lead give nullopt
// and leave `pos` where it was.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos);

// Reads archive names in one code page. Immutable once made, so one codec is
// shared by every thread; For() makes each code page's codec once, on first
// use (the double-byte pages take a few milliseconds to tabulate).
//
// The archive separates folders with the backslash byte 0x5C. In Shift-JIS,
// GBK and Big5 that byte is also the second byte of many characters (ソ is
// 0x83 0x5C), so a separator is a 0x5C that stands as a character of its
// own, found by reading the name character by character from its start.
class TNameCodec {
  public:
    static const TNameCodec& For(ECodePage page);

    ECodePage CodePage() const { return FPage; }

    // The name as UTF-8 text for the screen. A byte, or a pair of bytes, that
    // the code page does not map becomes U+FFFD, one per unmapped character.
    std::string Text(std::string_view bytes) const;
    void AppendText(std::string& out, std::string_view bytes) const;

    // The name as a relative host path: UTF-8, each separator a "/". Bytes
    // that have no character of their own on the host are written as "%XX"
    // (two upper-case hex digits): an unmapped byte, and each byte of a
    // character that other bytes of the code page also stand for (Big5 and
    // others hold a few such pairs), so that two different names never share
    // a host path. In a code page where that can happen, a "%" that two hex
    // digits follow becomes "%25" as well; a code page where every character
    // is exact (Windows-1252 among them) converts names and nothing else.
    std::string HostPath(std::string_view bytes) const;

    // Text typed by a user (UTF-8) as name bytes; false when the text is not
    // UTF-8 or holds a character the code page cannot write.
    bool Encode(std::string_view utf8, std::string& bytes) const;

    // Offset of the first separator at or after `from` (which must start a
    // character, as 0 and every offset after a separator do), or npos.
    std::size_t NextSeparator(std::string_view name, std::size_t from = 0) const;
    // Offset of the last separator, or npos.
    std::size_t LastSeparator(std::string_view name) const;

    // True when every 0x5C byte of every name is a separator, so that callers
    // on a hot path may search bytes instead of reading characters.
    bool SeparatorIsAlwaysItsByte() const { return FBackslashNeverTrails; }

    // One character of a name: its code point (kUnmapped when the code page
    // maps none) and how many bytes it takes.
    static constexpr char32_t kUnmapped = 0xFFFFFFFF;
    struct TCharacter {
        char32_t CodePoint;
        std::size_t Length;
        // Mapped, and the code point's only bytes in this code page.
        bool Exact;
    };
    TCharacter CharacterAt(std::string_view bytes, std::size_t pos) const;

    explicit TNameCodec(ECodePage page);

  private:
    // A byte that starts a two-byte character in FSingle.
    static constexpr char32_t kLead = 0xFFFFFFFE;

    void AppendHostComponent(std::string& out, std::string_view component) const;

    ECodePage FPage;
    bool FBackslashNeverTrails = true;
    // Some byte sequence has no exact character: host paths escape "%".
    bool FEscapes = false;
    // What each byte is on its own: a code point, kUnmapped or kLead.
    std::array<char32_t, 256> FSingle{};
    // For the double-byte pages: lead * 256 + next byte gives the pair's code
    // point, and whether the pair is one character (else the lead byte alone
    // is an unmapped character and the next byte starts the next one).
    std::vector<char32_t> FPairs;
    std::vector<std::uint8_t> FPairLength;
    // Whether a single byte, or a pair, is its code point's only encoding.
    std::array<bool, 256> FSingleExact{};
    std::vector<bool> FPairExact;
    // Code point to bytes, for Encode.
    std::unordered_map<char32_t, std::uint16_t> FEncode;
};
