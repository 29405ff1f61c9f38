// The generated lower case against ICU's, for every character the single-byte
// code pages hold above ASCII: the case-insensitive search folds by it.
#include "core/archive/CodePageTables.h"
#include "core/search/LowerCase.h"

#include <unicode/uchar.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr unsigned kFirstHighByte = 0x80;
constexpr unsigned kByteValues = 256;

TEST(LowerCaseAgreesWithIcu, EveryCharacterOfTheSingleBytePages) {
    int letters = 0;
    for (const ECodePage page : kCodePages) {
        const TCodePageTable* table = CodePageTable(page);
        if (table == nullptr || !table->Rows.empty()) continue;
        for (unsigned byte = kFirstHighByte; byte < kByteValues; ++byte) {
            const char32_t codePoint = table->Single[byte];
            if (codePoint == kTableUnmapped) continue;
            const auto expected = static_cast<char32_t>(u_tolower(static_cast<UChar32>(codePoint)));
            EXPECT_EQ(SingleBytePageLowerCase(codePoint), expected)
                << CodePageKey(page) << " byte " << byte << " U+" << std::hex
                << static_cast<std::uint32_t>(codePoint);
            if (expected != codePoint) ++letters;
        }
    }
    EXPECT_GT(letters, 0);
}

TEST(LowerCaseAgreesWithIcu, AsciiAndCharactersOutsideThePagesStayThemselves) {
    EXPECT_EQ(SingleBytePageLowerCase(U'A'), U'A'); // the search folds ASCII by its own rule
    EXPECT_EQ(SingleBytePageLowerCase(U'\u4E00'), U'\u4E00');
    EXPECT_EQ(SingleBytePageLowerCase(U'\U0001F600'), U'\U0001F600');
}

} // namespace
