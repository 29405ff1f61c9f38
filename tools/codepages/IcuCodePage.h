#pragma once

#include "core/archive/CodePage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The code pages other than Windows-1252 and UTF-8 as ICU's converters read
// them, taken one character at a time the way the name codec takes them: a
// substitute that ICU gives without an error (U+FFFD, or U+001A for a byte
// other than 0x1A) is no mapping, a byte that ICU holds back as the start of
// a character is a lead byte, and a faulty sequence is as long as ICU counts
// it. The table generator writes the core's tables from this, and the tests
// check those tables against it.

// ICU's converter name for the page; nullptr for Windows-1252 and UTF-8,
// which the core decodes itself.
const char* IcuConverterName(ECodePage page);

// What ICU makes of some bytes read as one character.
struct TIcuCharacter {
    // The code point; nullopt for a faulty sequence or the start of one.
    std::optional<char32_t> CodePoint;
    // Bytes the character or the faulty sequence takes; 0 when the bytes are
    // only the start of a character.
    std::size_t Consumed = 0;
};

// One converter, stopping at the first fault.
class TIcuConverter {
  public:
    explicit TIcuConverter(ECodePage page);
    ~TIcuConverter();
    TIcuConverter(const TIcuConverter&) = delete;
    TIcuConverter& operator=(const TIcuConverter&) = delete;

    TIcuCharacter Decode(std::string_view bytes);

  private:
    struct UConverter* FConverter = nullptr;
};

// A whole code page as the name codec takes it.
struct TIcuCodePage {
    static constexpr char32_t kUnmapped = 0xFFFFFFFF;
    static constexpr char32_t kLead = 0xFFFFFFFE;
    // What each byte is on its own: a code point, kUnmapped or kLead.
    std::array<char32_t, 256> Single{};
    // For a page with lead bytes, at lead * 256 + next byte: the pair's code
    // point (or kUnmapped), and its length: 2 when the two bytes are one
    // character, 1 when the lead byte alone is an unmapped character.
    std::vector<char32_t> Pairs;
    std::vector<std::uint8_t> PairLength;
};

TIcuCodePage ReadIcuCodePage(ECodePage page);

// `bytes` as UTF-8 text, read character by character through the converter
// with the same rules (an unmapped character is U+FFFD): the name codec's
// Text() as ICU would give it.
std::string IcuText(TIcuConverter& converter, std::string_view bytes);
