/*
 * Tests the conversion between Windows-1252 bytes and UTF-8 in both directions, and the strict
 * UTF-8 decoder DecodeUtf8 by itself. The decoder takes a position by reference, moves it past a
 * character it accepts and leaves it alone when it refuses. Its tests walk both sides of each
 * length boundary, and the last test checks that malformed text is refused as an archive name too.
 */
#include "core/archive/NameCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(NameCodec, EveryByteValueBecomesItsOwnCharacter) {
    std::string all;
    // Starts at 1; the zero byte has its own case in KnownCharacters.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos); // no replacement character
    std::string back;
    // Going back to the same bytes proves that no two of them share a character.
    ASSERT_TRUE(Utf8ToCp1252(utf8, back));
    EXPECT_EQ(back, all);
}

TEST(NameCodec, KnownCharacters) {
    struct Case {
        std::string bytes, utf8;
    };
    // The entry with a zero byte gives its length, since a string built from a bare literal would
    // end at that byte and hold just "a".
    const Case cases[] = {
        {"plain\\name.txt", "plain\\name.txt"},
        {"\x80", "\xE2\x82\xAC"},                                             // euro sign
        {"\xE4\xF6\xFC\xDF", "äöüß"},                                         // Latin-1 range
        {"\x9F", "\xC5\xB8"},                                                 // Y with diaeresis
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // undefined: C1 controls
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8) << c.utf8;
}

TEST(NameCodec, TextOutsideTheCodePageIsRefused) {
    std::string bytes;
    EXPECT_FALSE(Utf8ToCp1252("日本", bytes));
    EXPECT_FALSE(Utf8ToCp1252("\xC3", bytes));     // cut sequence
    EXPECT_FALSE(Utf8ToCp1252("\xFF\xFE", bytes)); // not UTF-8
    EXPECT_TRUE(Utf8ToCp1252("€uro", bytes));
    // The buffer went through three refused calls before, and must now hold this result alone.
    EXPECT_EQ(bytes, "\x80uro");
}

TEST(NameCodec, DecodesEachLengthUpToItsBoundaries) {
    struct Case {
        std::string text;
        char32_t codePoint;
    };
    // Each lead byte tells the length and carries the top bits. For 0xDF 0xBF these are 11111 and
    // 111111, together 0x7FF, the most that two bytes can hold.
    const Case cases[] = {
        {std::string("\0", 1), 0x0000}, {"\x7F", 0x007F}, // last of one byte
        {"\xC2\x80", 0x0080},                             // first of two bytes
        {"\xDF\xBF", 0x07FF},                             // last of two bytes
        {"\xE0\xA0\x80", 0x0800},                         // first of three bytes
        {"\xED\x9F\xBF", 0xD7FF},                         // just below the surrogates
        {"\xEE\x80\x80", 0xE000},                         // just above them
        {"\xEF\xBF\xBF", 0xFFFF},                         // last of three bytes
        {"\xF0\x90\x80\x80", 0x10000},                    // first of four bytes
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},                   // the last code point
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(DecodeUtf8(c.text, pos), std::optional<char32_t>(c.codePoint))
            << std::hex << static_cast<std::uint32_t>(c.codePoint);
        EXPECT_EQ(pos, c.text.size()) << std::hex << static_cast<std::uint32_t>(c.codePoint);
        // The same character after another one: the position is honoured.
        const std::string after = "a" + c.text + "b";
        // Starting at 1 must give the character and not the "a" before it, and must stop short of
        // the "b" behind it.
        pos = 1;
        EXPECT_EQ(DecodeUtf8(after, pos), std::optional<char32_t>(c.codePoint))
            << std::hex << static_cast<std::uint32_t>(c.codePoint);
        EXPECT_EQ(pos, 1 + c.text.size()) << std::hex << static_cast<std::uint32_t>(c.codePoint);
    }
}

TEST(NameCodec, RefusesMalformedUtf8AndStaysPut) {
    struct Case {
        std::string text;
        const char* fault;
    };
    // Overlong forms spell a small value with too many bytes: 0xC0 0xAF carries 00000 and 101111,
    // which is 0x2F, the slash. The forms 0xED 0xA0 0x80 and 0xF4 0x90 0x80 0x80 are built
    // correctly but give 0xD800 and 0x110000, which are no characters.
    const Case cases[] = {
        {"\xC0\xAF", "overlong '/' in two bytes"},
        {"\xE0\x80\xAF", "overlong '/' in three bytes"},
        {"\xF0\x80\x80\xAF", "overlong '/' in four bytes"},
        {"\xC0\x80", "overlong zero byte"},
        {"\xC1\xBF", "overlong U+007F"},
        {"\xE0\x9F\xBF", "overlong U+07FF"},
        {"\xF0\x8F\xBF\xBF", "overlong U+FFFF"},
        {"\xED\xA0\x80", "surrogate U+D800"},
        {"\xED\xBF\xBF", "surrogate U+DFFF"},
        {"\xF4\x90\x80\x80", "U+110000"},
        {"\xF7\xBF\xBF\xBF", "U+1FFFFF"},
        {"\xF8\x88\x80\x80\x80", "five-byte form"},
        {"\xFC\x84\x80\x80\x80\x80", "six-byte form"},
        {"\xFE", "byte 0xFE"},
        {"\xFF", "byte 0xFF"},
        {"\x80", "stray continuation byte"},
        {"\xBF\x41", "stray continuation byte before a letter"},
        {"\xC3", "two-byte form cut at the end"},
        {"\xE2\x82", "three-byte form cut at the end"},
        {"\xF0\x9F\x98", "four-byte form cut at the end"},
        {"\xE2\x82\x41", "three-byte form cut by a letter"},
        {"\xC3\xC3\xA4", "lead byte where a continuation belongs"},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(DecodeUtf8(c.text, pos), std::nullopt) << c.fault;
        // With the position unchanged, a caller can deal with the offending byte itself and go on
        // behind it.
        EXPECT_EQ(pos, 0u) << c.fault;
    }
    std::size_t end = 1;
    // The end of the text gives the same empty result as a malformed sequence, so a caller has to
    // compare the position with the size to tell them apart.
    EXPECT_EQ(DecodeUtf8("a", end), std::nullopt) << "nothing left to decode";
}

// Some literals are split because "a" and "b" are hex digits: written in one piece, "\xA0b" would
// be read as a single escape.
TEST(NameCodec, MalformedUtf8IsNoArchiveName) {
    std::string bytes;
    // Decoded leniently, the overlong form would become "a/b".
    EXPECT_FALSE(Utf8ToCp1252("a\xC0\xAF"
                              "b",
                              bytes));
    EXPECT_FALSE(Utf8ToCp1252("a\xC2", bytes));
    EXPECT_FALSE(Utf8ToCp1252("\x80"
                              "a",
                              bytes));
    EXPECT_TRUE(Utf8ToCp1252("a\xC2\xA0"
                             "b",
                             bytes)); // a no-break space is in the code page
    EXPECT_EQ(bytes, "a\xA0"
                     "b");
}

} // namespace
