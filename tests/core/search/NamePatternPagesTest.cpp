#include "core/archive/NameCodec.h"
#include "core/search/NamePattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shift-JIS: ソース is 83 5C 81 5B 83 58 (ス ends in "X"), 表示 is 95 5C 8E A6.
const std::string kSource = "\x83\x5C\x81\x5B\x83\x58";
const std::string kShowTxt = "\x95\x5C\x8E\xA6.txt";

// Patterns typed as UTF-8 against names in each code page.
TEST(NamePatternPages, PatternsAreReadInTheArchivesCodePage) {
    struct TCase {
        ECodePage Page;
        std::string Pattern; // UTF-8
        std::string Name;    // bytes of the code page
        bool Expected;
        TCaseMode Mode = TCaseMode::Insensitive;
    };
    const std::vector<TCase> cases = {
        {ECodePage::ShiftJis, "表示", kSource + "\\" + kShowTxt, true},
        {ECodePage::ShiftJis, "ソース/表示.txt", kSource + "\\" + kShowTxt, true},
        {ECodePage::ShiftJis, "ース", kSource, true},
        {ECodePage::ShiftJis, "*.TXT", kSource + "\\" + kShowTxt, true},
        // The file-name part begins after the last separator character, not
        // after the 0x5C inside 表.
        {ECodePage::ShiftJis, "表*", kSource + "\\" + kShowTxt, true},
        {ECodePage::ShiftJis, "ソ*", kSource + "\\" + kShowTxt, false},
        {ECodePage::ShiftJis, "*/表*", kSource + "\\" + kShowTxt, true},
        // A match never begins on a second byte: "x" and "X" are the second
        // byte of ス, "\\" that of ソ.
        {ECodePage::ShiftJis, "x", kSource, false},
        {ECodePage::ShiftJis, "X", kSource, false, TCaseMode::Sensitive},
        {ECodePage::ShiftJis, "*X", kSource, false},
        {ECodePage::ShiftJis, "/", kSource, false},
        {ECodePage::ShiftJis, "/", "a\\b", true},
        {ECodePage::ShiftJis, "x", kSource + "x", true},
        {ECodePage::ShiftJis, "*[表]*", kShowTxt, false}, // a class cannot hold a double-byte character
        {ECodePage::Korean, "한", "\xC7\xD1\\\xB1\xDB", true},
        {ECodePage::Big5, "許", "\xA5\x5C\\\xB3\x5C", true},
        // The letters of the single-byte pages fold by their own pairs.
        {ECodePage::Windows1251, "привет", "\xCF\xF0\xE8\xE2\xE5\xF2", true},
        {ECodePage::Windows1251, "привет", "\xCF\xF0\xE8\xE2\xE5\xF2", false, TCaseMode::Sensitive},
        {ECodePage::Windows1251, "*Ё.txt", "a\\\xB8.TXT", true},
        {ECodePage::Windows1251, "é", "\xE9", false}, // not in the code page; E9 is й
        {ECodePage::Windows1253, "αθ", "\xC1\xC8", true},
        {ECodePage::Windows1250, "šč", "\x8A\xC8", true},
        {ECodePage::Windows1254, "ğ", "\xD0", true},
        // Only ASCII folds where characters take several bytes.
        {ECodePage::Utf8, "café", "CAF\xC3\xA9", true},
        {ECodePage::Utf8, "CAFÉ", "caf\xC3\xA9", false},
        {ECodePage::Windows1252, "CAFÉ", "caf\xE9", true},
    };
    for (const TCase& c : cases) {
        const TNameCodec& names = TNameCodec::For(c.Page);
        EXPECT_EQ(TNamePattern::Compile(c.Pattern, c.Mode, names).Matches(c.Name), c.Expected)
            << CodePageKey(c.Page) << " pattern \"" << c.Pattern << "\" name \"" << names.Text(c.Name)
            << "\"";
    }
}

TEST(NamePatternPages, AnUnclosedClassIsReportedAtItsPlaceInTheTypedText) {
    try {
        (void)TNamePattern::Compile("表[x", TCaseMode::Insensitive, TNameCodec::For(ECodePage::ShiftJis));
        ADD_FAILURE() << "accepted";
    } catch (const EPatternError& error) {
        EXPECT_EQ(error.Position(), 3u);
    }
    // The second byte of ソ is no separator of the pattern either.
    EXPECT_TRUE(TNamePattern::Compile("ソ*", TCaseMode::Insensitive, TNameCodec::For(ECodePage::ShiftJis))
                    .MatchesFileNamePartOnly());
}

} // namespace
