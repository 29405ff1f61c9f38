#include "gui/recent/SameText.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <stdexcept>

namespace {

// The user's locale as the environment names it (LC_ALL, LC_CTYPE, LANG), the
// POSIX counterpart of the Windows user default locale. It is built once and
// only read; the process-wide locale is never changed. An environment naming a
// locale that is not installed falls back to the classic one.
const std::ctype<wchar_t>& UserCType() {
    static const std::locale userLocale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(userLocale);
}

// Lower case of the Latin-1 Supplement and Latin Extended-A capitals. The
// classic "C" locale lowers ASCII only, while a Windows user's comparison
// always folds these letters; this keeps them folding whatever the host's
// locale is.
char32_t LatinLower(char32_t c) {
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF; // Y with diaeresis
    // Pairs of capital and small letter, the capital on the even code point ...
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0) ? c + 1 : c;
    // ... or on the odd one.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    return c;
}

char32_t Fold(char32_t c) {
    if (c <= static_cast<char32_t>(WCHAR_MAX)) {
        const auto lowered = static_cast<char32_t>(UserCType().tolower(static_cast<wchar_t>(c)));
        if (lowered != c) return lowered;
    }
    return LatinLower(c);
}

// Next code point of UTF-8 text. A byte that does not start a well-formed
// sequence stands for itself, mapped to 0xDC00 + byte (no letter has such a
// code point), so malformed text still compares byte for byte.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    struct TForm {
        unsigned char Mask, Lead, Bits;
        std::size_t Length;
        char32_t Minimum; // smaller values in this form are overlong
    };
    static constexpr TForm Forms[] = {
        {0xE0, 0xC0, 0x1F, 2, 0x80}, {0xF0, 0xE0, 0x0F, 3, 0x800}, {0xF8, 0xF0, 0x07, 4, 0x10000}};

    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    for (const TForm& form : Forms) {
        if ((lead & form.Mask) != form.Lead || pos + form.Length > s.size()) continue;
        char32_t c = lead & form.Bits;
        bool valid = true;
        for (std::size_t i = 1; valid && i < form.Length; ++i) {
            valid = (byte(pos + i) & 0xC0) == 0x80;
            c = (c << 6) | (byte(pos + i) & 0x3F);
        }
        if (valid && c >= form.Minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
            pos += form.Length;
            return c;
        }
    }
    ++pos;
    return 0xDC00 + lead;
}

} // namespace

bool SameTextUserLocale(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (Fold(NextCodePoint(a, i)) != Fold(NextCodePoint(b, j))) return false;
    }
    return i == a.size() && j == b.size();
}
