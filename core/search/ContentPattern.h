#pragma once

#include "core/archive/FileErrors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a content search looks for: one or two byte strings (a text, and with
// Utf16 its UTF-16LE form as well), compiled once and then shared read-only
// by every thread of a search.

// A pattern that cannot be read: an empty one, a hex string with a character
// that is no hex digit or an odd number of digits in a group, a text that is
// not UTF-8. The command line calls it wrong usage.
class EContentPatternError : public ECoreError {
  public:
    explicit EContentPatternError(std::string message) : ECoreError(std::move(message)) {}
};

struct TContentQuery {
    // UTF-8 text, or with Hex bytes as hex digits: "48 65 6C" or "48656C",
    // whitespace between groups of whole bytes.
    std::string Pattern;
    bool Hex = false;
    // ASCII letters match their other case; other bytes only themselves.
    bool IgnoreCase = false;
    // Also looks for the text as UTF-16LE, each character encoded so
    // (surrogate pairs beyond U+FFFF). Only for a text.
    bool Utf16 = false;
};

// The bytes of a hex string; EContentPatternError when it is malformed.
std::string BytesOfHex(std::string_view hex);
// The UTF-8 text as UTF-16LE bytes; EContentPatternError when it is not UTF-8.
std::string Utf16LeOfUtf8(std::string_view utf8);

// One byte string to find: the byte each byte compares as (itself, or with
// IgnoreCase the lower case of an ASCII letter), and for Horspool's search
// how far a window may move on when its last byte has a value. Immutable, so
// several threads may search with one needle.
class TContentNeedle {
  public:
    TContentNeedle(std::string bytes, bool ignoreCase);

    std::size_t Length() const { return FBytes.size(); }
    const std::string& Bytes() const { return FBytes; }
    unsigned char Fold(unsigned char byte) const { return FFold[byte]; }

    // Offset of the leftmost occurrence in data[from, size), or npos.
    std::size_t Find(const unsigned char* data, std::size_t from, std::size_t size) const;

  private:
    bool MatchesAt(const unsigned char* window) const;
    // The windows left by FindInLanes, or all where there are no lanes.
    template <bool Folded>
    std::size_t FindBySkipping(const unsigned char* data, std::size_t from, std::size_t size) const;
#if defined(__SSE2__)
    std::size_t FindInLanes(const unsigned char* data, std::size_t& from, std::size_t size) const;
#endif

    std::string FBytes; // folded when IgnoreCase
    bool FFolded;       // some byte of the needle has another case
    std::array<unsigned char, 256> FFold{};
    std::array<std::size_t, 256> FSkip{};
};

class TContentPattern {
  public:
    // The text, and its UTF-16LE form.
    static constexpr std::size_t kMaxNeedles = 2;

    // EContentPatternError when the query cannot be read.
    static TContentPattern Compile(const TContentQuery& query);

    const std::vector<TContentNeedle>& Needles() const { return FNeedles; }
    std::size_t LongestLength() const { return FLongest; }
    // No occurrence of any needle can overlap another occurrence (of the same
    // needle or the other): then every occurrence counts as a hit, and a long
    // entry may be searched in independent ranges.
    bool OccurrencesNeverOverlap() const { return FNeverOverlap; }

  private:
    explicit TContentPattern(std::vector<TContentNeedle> needles);

    std::vector<TContentNeedle> FNeedles;
    std::size_t FLongest = 0;
    bool FNeverOverlap = false;
};
