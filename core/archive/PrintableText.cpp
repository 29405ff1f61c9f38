/*
 * Makes text fit for a single output line by decoding it character by character and copying each
 * one's original bytes, or writing them as \xNN where they are malformed, a control character or a
 * line break.
 */
#include "core/archive/PrintableText.h"

#include "core/archive/NameCodec.h"

#include <optional>

namespace {

bool IsControlOrLineBreak(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
}

} // namespace

std::string PrintableText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const std::optional<char32_t> cp = DecodeUtf8(utf8, pos);
        if (!cp) {
            // DecodeUtf8 leaves pos in place on failure, so one byte is escaped and stepped over
            // here; otherwise the loop would never end.
            AppendEscaped(text, utf8.substr(start, 1));
            ++pos;
        } else if (IsControlOrLineBreak(*cp)) {
            AppendEscaped(text, utf8.substr(start, pos - start));
        } else {
            text += utf8.substr(start, pos - start);
        }
    }
    return text;
}
