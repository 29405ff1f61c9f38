#include "core/archive/NameCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace {

const TNameCodec& Codec(ECodePage page) {
    return TNameCodec::For(page);
}

// Known names in each code page, with their text (checked against an
// independent decoder) and where their last separator is. The 0x5C bytes
// inside ソ, 表, 功, 許 and 乗 are second bytes, not separators.
TEST(NameCodecPages, KnownNamesDecodeAndSplitOnCharacters) {
    struct Case {
        ECodePage page;
        std::string bytes;
        std::string text;
        std::size_t lastSeparator;
    };
    const std::size_t none = std::string::npos;
    const Case cases[] = {
        {ECodePage::ShiftJis, "\x83\x5C\x81\x5B\x83\x58\\\x95\x5C\x8E\xA6.txt", "ソース\\表示.txt", 6},
        {ECodePage::ShiftJis, "\x83\x5C", "ソ", none},
        {ECodePage::ShiftJis, "a\\\x83\x5C\\", "a\\ソ\\", 4},
        {ECodePage::Big5, "\xA5\x5C\\\xB3\x5C", "功\\許", 2},
        {ECodePage::Gbk, "\x81\x5C\x95\x5C\\x", "乗昞\\x", 4},
        {ECodePage::Korean, "\xC7\xD1\\\xB1\xDB", "한\\글", 2},
        {ECodePage::Windows1251, "\xCF\xF0\xE8\xE2\xE5\xF2\\a", "Привет\\a", 6},
        {ECodePage::Windows1250, "\x8A\x9A\xE8", "Ššč", none},
        {ECodePage::Windows1253, "\xC1\xE8", "Αθ", none},
        {ECodePage::Windows1254, "\xD0\xDD\xFE", "Ğİş", none},
        {ECodePage::Windows1252, "\x80\\\xE4", "€\\ä", 1},
        {ECodePage::Utf8, "d\xC3\xA9j\xC3\xA0\\\xF0\x9F\x98\x80", "déjà\\😀", 6},
    };
    for (const Case& c : cases) {
        const TNameCodec& codec = Codec(c.page);
        EXPECT_EQ(codec.Text(c.bytes), c.text) << CodePageKey(c.page) << ' ' << c.text;
        EXPECT_EQ(codec.LastSeparator(c.bytes), c.lastSeparator) << CodePageKey(c.page) << ' ' << c.text;
        std::string encoded;
        EXPECT_TRUE(codec.Encode(c.text, encoded)) << CodePageKey(c.page) << ' ' << c.text;
        EXPECT_EQ(encoded, c.bytes) << CodePageKey(c.page) << ' ' << c.text;
    }
}

TEST(NameCodecPages, SeparatorsAreFoundInOrder) {
    const TNameCodec& codec = Codec(ECodePage::ShiftJis);
    const std::string name = "\x83\x5C\\b\\\x95\x5C";
    EXPECT_EQ(codec.NextSeparator(name), 2u);
    EXPECT_EQ(codec.NextSeparator(name, 3), 4u);
    EXPECT_EQ(codec.NextSeparator(name, 5), std::string::npos);
    EXPECT_FALSE(codec.SeparatorIsAlwaysItsByte());
    EXPECT_TRUE(Codec(ECodePage::Windows1251).SeparatorIsAlwaysItsByte());
    EXPECT_TRUE(Codec(ECodePage::Utf8).SeparatorIsAlwaysItsByte());
}

// Windows-1252 stays what it was: every byte its own character, nothing lost.
TEST(NameCodecPages, WesternCodecEqualsTheFixedTable) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Codec(ECodePage::Windows1252).Text(all), Cp1252ToUtf8(all));
    std::string host = all;
    host.erase(host.find('\\'), 1);
    EXPECT_EQ(Codec(ECodePage::Windows1252).HostPath(host), Cp1252ToUtf8(host));
}

TEST(NameCodecPages, UnmappedBytesShowAsReplacementAndLandAsHex) {
    struct Case {
        ECodePage page;
        std::string bytes;
        std::string text;
        std::string host;
    };
    const Case cases[] = {
        // A lead byte at the end, and one whose next byte cannot follow it.
        {ECodePage::ShiftJis, "a\\b\x83", "a\\b\xEF\xBF\xBD", "a/b%83"},
        {ECodePage::ShiftJis, "\x81\x20x", "\xEF\xBF\xBD x", "%81 x"},
        // A "%" that hex digits follow is escaped, so that it never reads as
        // an escaped byte; any other "%" stays.
        {ECodePage::Utf8, "50%\\50%\xFF", "50%\\50%\xEF\xBF\xBD", "50%/50%%FF"},
        {ECodePage::Utf8, "%41\\%fg", "%41\\%fg", "%2541/%fg"},
        {ECodePage::Windows1252, "%41", "%41", "%41"}, // every byte is exact: nothing escaped
        {ECodePage::Utf8, "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "%C0%AF"}, // overlong "/" stays bytes
        {ECodePage::Windows1253, "\xC1\xD2", "Α\xEF\xBF\xBD", "Α%D2"},
        {ECodePage::Gbk, "a\x81", "a\xEF\xBF\xBD", "a%81"}, // a lead byte at the end
    };
    for (const Case& c : cases) {
        const TNameCodec& codec = Codec(c.page);
        EXPECT_EQ(codec.Text(c.bytes), c.text) << CodePageKey(c.page) << ' ' << c.host;
        EXPECT_EQ(codec.HostPath(c.bytes), c.host) << CodePageKey(c.page) << ' ' << c.host;
    }
}

// Two different names never land on one host path, in any code page: the
// escaping loses nothing. Random components over a small alphabet that is
// rich in lead bytes, backslashes, "%" and hex digits.
TEST(NameCodecPages, HostPathsOfDifferentNamesDiffer) {
    const std::string alphabet = "\x81\x83\x95\xA5\xB3\xC7\xFF\x80\xAA\x5C%8A3Fa";
    std::mt19937 random(7);
    for (const ECodePage page : kCodePages) {
        const TNameCodec& codec = Codec(page);
        std::set<std::string> names;
        std::set<std::string> hosts;
        for (int i = 0; i < 20000; ++i) {
            std::string name;
            const int length = 1 + static_cast<int>(random() % 5);
            for (int j = 0; j < length; ++j)
                name += alphabet[random() % alphabet.size()];
            if (names.insert(name).second) hosts.insert(codec.HostPath(name));
        }
        EXPECT_EQ(hosts.size(), names.size()) << CodePageKey(page);
    }
}

TEST(NameCodecPages, TextOutsideTheCodePageIsRefused) {
    std::string bytes;
    EXPECT_FALSE(Codec(ECodePage::Windows1251).Encode("表", bytes));
    EXPECT_FALSE(Codec(ECodePage::ShiftJis).Encode("Ğ", bytes));
    EXPECT_FALSE(Codec(ECodePage::Utf8).Encode("\xFF", bytes));
    EXPECT_TRUE(Codec(ECodePage::Korean).Encode("a\\한", bytes));
    EXPECT_EQ(bytes, "a\\\xC7\xD1");
}

TEST(NameCodecPages, NamesOfCodePages) {
    struct Case {
        const char* name;
        std::optional<ECodePage> page;
    };
    const Case cases[] = {
        {"windows-1252", ECodePage::Windows1252},
        {"CP1251", ECodePage::Windows1251},
        {"1250", ECodePage::Windows1250},
        {"Shift-JIS", ECodePage::ShiftJis},
        {"sjis", ECodePage::ShiftJis},
        {"gbk", ECodePage::Gbk},
        {"949", ECodePage::Korean},
        {"Big5", ECodePage::Big5},
        {"UTF8", ECodePage::Utf8},
        {"latin2", std::nullopt},
        {"", std::nullopt},
        {"1252 ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageFromName(c.name), c.page) << c.name;
    for (const ECodePage page : kCodePages) {
        EXPECT_EQ(CodePageFromName(CodePageKey(page)), page) << CodePageKey(page);
        EXPECT_TRUE(CodePageTitle(page).starts_with(CodePageName(page))) << CodePageKey(page);
    }
    EXPECT_EQ(CodePageName(ECodePage::ShiftJis), "Shift-JIS");
}

} // namespace
