#include "core/archive/PrintableText.h"
#include "core/archive/NameCodec.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(PrintableText, EscapesControlsAndMalformedBytesAndKeepsEveryOtherCharacter) {
    struct Case {
        std::string text, printable;
    };
    const Case cases[] = {
        {"plain\\name.txt", "plain\\name.txt"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"}, // clear screen, set the title
        {"tab\there", "tab\\x09here"},
        {"\x1f \x7e\x7f", "\\x1f ~\\x7f"}, // around the printable ASCII
        {"\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F", "\\xc2\\x80\\xc2\\x85\\xc2\\x9b\\xc2\\x9f"}, // C1 controls
        {"\xC2\xA0\xC2\xA1", "\xC2\xA0\xC2\xA1"}, // the first characters after them
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9"}, // line and paragraph separators
        {"\xC3\xA4rger \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
         "\xC3\xA4rger \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
        {"a\xC0\xAF"
         "b",
         "a\\xc0\\xafb"},                    // overlong "/"
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"}, // surrogate
        {"cut\xE2\x82", "cut\\xe2\\x82"},
        {"\xE2\x82x", "\\xe2\\x82x"},
        {"\x80\xFF", "\\x80\\xff"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintableText(c.text), c.printable) << c.printable;
}

// Whatever the bytes, the result is well-formed UTF-8 without a control
// character or a line separator, so it stays on its line of the terminal.
TEST(PrintableText, NoPairOfBytesGetsAControlThrough) {
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const std::string bytes = {static_cast<char>(first), static_cast<char>(second)};
            const std::string text = PrintableText(bytes);
            std::size_t pos = 0;
            while (pos < text.size()) {
                const std::optional<char32_t> cp = DecodeUtf8(text, pos);
                ASSERT_TRUE(cp.has_value()) << first << " " << second;
                ASSERT_TRUE(*cp >= 0x20 && *cp != 0x7F && (*cp < 0x80 || *cp > 0x9F) && *cp != 0x2028 &&
                            *cp != 0x2029)
                    << first << " " << second;
            }
        }
    }
}

// Every Windows-1252 byte of a name shows as the character the name holds,
// unless that character is a control.
TEST(PrintableText, KeepsTheCharactersOfEveryPrintableCodePageByte) {
    for (int b = 0x20; b < 256; ++b) {
        const std::string utf8 = Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
        const bool control = b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        if (control)
            EXPECT_EQ(PrintableText(utf8).substr(0, 2), "\\x") << b;
        else
            EXPECT_EQ(PrintableText(utf8), utf8) << b;
    }
}

} // namespace
