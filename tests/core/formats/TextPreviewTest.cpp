/*
 * Checks the three steps behind a preview of raw bytes: telling text from binary, decoding text to
 * UTF-8, and laying bytes out as hex rows. A byte-order mark decides both whether bytes count as
 * text and how they are decoded; without one, the code page applies.
 */
#include "core/formats/TextPreview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(TextPreviewTest, TellsTextFromBinary) {
    struct Case {
        const char* What;
        std::string Bytes;
        bool Text;
    };
    // Strings holding a NUL carry the s suffix, since a plain literal would end at the first NUL.
    // The limit for control characters lies between 1 and 2 in 20; line ends and tabs do not
    // count, as "plain lines" has four of them in 20 bytes. Offset 4095 is the last byte looked at
    // for a NUL, 4096 the first one that is not.
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"plain lines", "line one\r\n\tline two\n", true},
        {"code page letters", "gr\xFC\xDF Gott\n", true},
        {"a NUL byte", "abc\0def"s, false},
        {"UTF-16 with its mark, full of NULs", "\xFF\xFEh\0i\0"s, true},
        {"UTF-16 big-endian mark", "\xFE\xFF\0h"s, true},
        {"UTF-8 mark", "\xEF\xBB\xBFok", true},
        {"one control in twenty", "\x01" + std::string(19, 'a'), true},
        {"two controls in twenty", "\x01\x02" + std::string(18, 'a'), false},
        {"NUL behind the first 4 KiB", std::string(4096, 'a') + '\0', true},
        {"NUL inside the first 4 KiB", std::string(4095, 'a') + '\0', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeText(c.Bytes), c.Text) << c.What;
}

TEST(TextPreviewTest, DecodesByByteOrderMarkElseByCodePage) {
    struct Case {
        const char* What;
        std::string Bytes;
        std::string Utf8;
    };
    // Some literals are split because a hex escape takes every hex digit after it: "\xBFa" would
    // be one escape. The surrogate pair reads as D83D DE00, which is 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. A character cut off at the end is dropped, while a broken one before the
    // end becomes U+FFFD.
    const std::vector<Case> cases = {
        {"Windows-1252", "\x80 \xE4\x9F", "\u20AC \u00E4\u0178"},
        {"UTF-8 without mark is code page", "\xC3\xA4", "\u00C3\u00A4"},
        {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA4!", "\u00E4!"},
        {"UTF-8 cut inside a character",
         "\xEF\xBB\xBF"
         "a\xE2\x82",
         "a"},
        {"UTF-16 little-endian",
         "\xFF\xFE"
         "A\0\xAC\x20"s,
         "A\u20AC"},
        {"UTF-16 big-endian", "\xFE\xFF\0A\x20\xAC"s, "A\u20AC"},
        {"UTF-16 surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\U0001F600"},
        {"UTF-16 lone low half", "\xFF\xFE\x00\xDEx\0"s, "\uFFFDx"},
        {"UTF-16 cut after a high half", "\xFF\xFEx\0\x3D\xD8"s, "x"},
        {"UTF-16 odd last byte", "\xFF\xFEx\0y"s, "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeText(c.Bytes, TCodePage::Windows1252), c.Utf8) << c.What;
}

// The code pages beyond Windows-1252 and UTF-8 come with ICU.
TEST(TextPreviewTest, TextWithoutAMarkIsDecodedInTheGivenCodePage) {
    struct Case {
        ECodePage Page;
        std::string Bytes;
        std::string Utf8;
    };
    // Several Shift-JIS characters here have 0x5C, the backslash, as their second byte; it must
    // not come out as a character of its own, while the single backslash between them must stay.
    const std::vector<Case> cases = {
        {ECodePage::Windows1251, "\xCF\xF0\xE8\xE2\xE5\xF2!", "Привет!"},
        {ECodePage::ShiftJis, "\x83\x5C\x81\x5B\x83\x58\\\x95\x5C", "ソース\\表"},
        {ECodePage::ShiftJis, "a\x95\x5C\x95", "a表"},  // a lead byte cut off at the end
        {ECodePage::ShiftJis, "a\x81\x20", "a\uFFFD "}, // a lead byte without its second byte
        {ECodePage::Gbk, "\xC4\xE3\xBA", "你"},
        {ECodePage::Utf8, "d\xC3\xA9j\xC3", "déj"},
        {ECodePage::Utf8, "\xFFx", "\uFFFDx"},
        {ECodePage::Windows1253, "\xC1\xD2", "Α\uFFFD"},
        // A byte-order mark wins over the code page.
        {ECodePage::ShiftJis, "\xEF\xBB\xBF\xC3\xA4", "\u00E4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeText(c.Bytes, c.Page), c.Utf8) << CodePageKey(c.Page) << " " << c.Utf8;
    // Called without a code page, to pin down the default argument.
    EXPECT_EQ(DecodeText("\x80"), "\u20AC") << "Windows-1252 unless told";
}

TEST(TextPreviewTest, HexRowsShowOffsetBytesAndText) {
    // The second argument is the offset shown for the first byte. The 18 bytes fill one row of 16
    // and leave 2 for the next, at 0x10010, padded so that the text column lines up. Bytes 00, 01
    // and FF show as dots. "AB" stands apart so that it is not read as part of the \xFF escape.
    EXPECT_EQ(HexRows("", 0), "");
    EXPECT_EQ(HexRows("Hello, world!\x00\x01\xFF"s
                      "AB",
                      0x10000),
              "00010000  48 65 6C 6C 6F 2C 20 77  6F 72 6C 64 21 00 01 FF  Hello, world!...\n"
              "00010010  41 42                                             AB\n");
}

} // namespace
