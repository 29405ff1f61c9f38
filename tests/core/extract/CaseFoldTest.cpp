#include "core/extract/CaseFold.h"
#include "core/archive/NameCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FoldCase, PutsTheLettersOfTheCodePagesScriptsInOneCase) {
    struct TCase {
        std::string In;
        std::string Out;
    };
    const TCase cases[] = {
        {"ReadMe.TXT", "readme.txt"},
        {"%4E", "%4e"},
        {"\u00C4RGER \u00D7 \u00DE", "\u00E4rger \u00D7 \u00FE"},             // Ä, ×, Þ
        {"\u0141\u00D3D\u0179", "\u0142\u00F3d\u017A"},                       // ŁÓDŹ
        {"\u0178\u017F\u00B5", "\u00FFs\u03BC"},                              // Ÿ ſ µ
        {"\u0218\u021A", "\u0219\u021B"},                                     // Ș Ț
        {"\u0391\u0398\u0397\u039D\u0391", "\u03B1\u03B8\u03B7\u03BD\u03B1"}, // ΑΘΗΝΑ
        {"\u0386\u0388\u038C\u038F\u03C2", "\u03AC\u03AD\u03CC\u03CE\u03C3"},
        {"\u041C\u041E\u0421\u041A\u0412\u0410", "\u043C\u043E\u0441\u043A\u0432\u0430"}, // МОСКВА
        {"\u0401\u0416\u0490", "\u0451\u0436\u0491"},                                     // ЁЖҐ
        {"\uFF26\uFF55\uFF4C\uFF4C", "\uFF46\uFF55\uFF4C\uFF4C"},                         // Ｆｕｌｌ
        // Without a simple folding of their own.
        {"\u00DF\u0130\u0131\u0138", "\u00DF\u0130\u0131\u0138"},
        {"\u30D5\u30A1\u30A4\u30EB", "\u30D5\u30A1\u30A4\u30EB"},
        // Not UTF-8: kept byte for byte.
        {"A\xFF\x80Z", "a\xFF\x80z"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FoldCase(c.In), c.Out) << c.In;
}

// A folded letter folds to itself: a run that maps a lower-case letter
// instead of its capital shows up here.
TEST(FoldCase, FoldingTwiceChangesNothing) {
    constexpr char32_t kLast = 0x52F;
    constexpr char32_t kFullWidthFirst = 0xFF00;
    constexpr char32_t kFullWidthLast = 0xFF5F;
    auto check = [](char32_t codePoint) {
        std::string text;
        AppendUtf8(text, codePoint);
        const std::string once = FoldCase(text);
        EXPECT_EQ(FoldCase(once), once) << "U+" << std::hex << static_cast<unsigned>(codePoint);
    };
    for (char32_t codePoint = 1; codePoint <= kLast; ++codePoint)
        check(codePoint);
    for (char32_t codePoint = kFullWidthFirst; codePoint <= kFullWidthLast; ++codePoint)
        check(codePoint);
}

} // namespace
