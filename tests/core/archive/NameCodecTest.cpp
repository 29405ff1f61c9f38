#include "core/archive/NameCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(NameCodec, EveryByteValueBecomesItsOwnCharacter) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos); // no replacement character
    std::string back;
    ASSERT_TRUE(Utf8ToCp1252(utf8, back));
    EXPECT_EQ(back, all);
}

TEST(NameCodec, KnownCharacters) {
    struct Case {
        std::string bytes, utf8;
    };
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
    EXPECT_EQ(bytes, "\x80uro");
}

} // namespace
