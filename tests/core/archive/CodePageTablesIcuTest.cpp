// The compiled-in code page tables against ICU's converters, read the way the
// name codec read them before it had tables of its own: any difference in
// ICU, or in the tables, is a name that would decode differently.
#include "core/archive/CodePageTables.h"
#include "core/archive/NameCodec.h"
#include "tools/codepages/IcuCodePage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

static_assert(TIcuCodePage::kUnmapped == TNameCodec::kUnmapped);

constexpr unsigned kByteValues = 256;
// Enough differences to see the pattern without a flood.
constexpr int kReportedDifferences = 10;

std::vector<ECodePage> TablePages() {
    std::vector<ECodePage> pages;
    for (const ECodePage page : kCodePages)
        if (CodePageTable(page) != nullptr) pages.push_back(page);
    return pages;
}

std::string Bytes(std::initializer_list<unsigned> values) {
    std::string bytes;
    for (const unsigned value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
        out += ' ';
    }
    return out;
}

// Counts the sequences on which the codec and ICU differ, reporting the first.
class TDifferences {
  public:
    explicit TDifferences(ECodePage page) : FPage(page) {}
    void Check(bool same, std::string_view bytes, const std::string& what) {
        if (same) return;
        if (++FCount <= kReportedDifferences)
            ADD_FAILURE() << CodePageKey(FPage) << ": " << Hex(bytes) << what;
    }
    int Count() const { return FCount; }

  private:
    ECodePage FPage;
    int FCount = 0;
};

TEST(CodePageTablesAgreeWithIcu, EveryTablePageHasItsConverter) {
    for (const ECodePage page : kCodePages)
        EXPECT_EQ(CodePageTable(page) != nullptr, IcuConverterName(page) != nullptr) << CodePageKey(page);
    EXPECT_EQ(TablePages().size(), kCodePages.size() - 2); // all but Windows-1252 and UTF-8
}

// Every byte, and every two bytes: what character they start, how long it is,
// and the text, compared with ICU's converter read character by character.
TEST(CodePageTablesAgreeWithIcu, EveryByteAndEveryPairDecodeAsIcuReadsThem) {
    for (const ECodePage page : TablePages()) {
        const TNameCodec& codec = TNameCodec::For(page);
        const TIcuCodePage icu = ReadIcuCodePage(page);
        TIcuConverter converter(page);
        TDifferences differences(page);
        bool backslashTrails = false;
        for (unsigned first = 0; first < kByteValues; ++first) {
            const bool lead = icu.Single[first] == TIcuCodePage::kLead;
            const std::string single = Bytes({first});
            const TNameCodec::TCharacter alone = codec.CharacterAt(single, 0);
            differences.Check(alone.CodePoint == (lead ? TIcuCodePage::kUnmapped : icu.Single[first]) &&
                                  alone.Length == 1,
                              single, "alone");
            differences.Check(codec.Text(single) == IcuText(converter, single), single, "as text");
            for (unsigned second = 0; second < kByteValues; ++second) {
                const std::string pair = Bytes({first, second});
                const std::size_t at = first * kByteValues + second;
                const TNameCodec::TCharacter character = codec.CharacterAt(pair, 0);
                const char32_t expected = lead ? icu.Pairs[at] : icu.Single[first];
                const std::size_t length = lead ? icu.PairLength[at] : 1;
                differences.Check(character.CodePoint == expected && character.Length == length, pair,
                                  "as the first character");
                differences.Check(codec.Text(pair) == IcuText(converter, pair), pair, "as text");
                backslashTrails = backslashTrails || (lead && second == '\\' && length == 2);
            }
        }
        EXPECT_EQ(differences.Count(), 0) << CodePageKey(page);
        EXPECT_EQ(codec.SeparatorIsAlwaysItsByte(), !backslashTrails) << CodePageKey(page);
    }
}

// Lead bytes cut short, followed by what cannot follow them or by more lead
// bytes, and names of random bytes drawn mostly from the faulty ones.
TEST(CodePageTablesAgreeWithIcu, LongerAndFaultySequencesDecodeAsIcuReadsThem) {
    constexpr int kRandomNames = 20000;
    constexpr std::size_t kLongestName = 12;
    std::mt19937 random(1252);
    for (const ECodePage page : TablePages()) {
        const TNameCodec& codec = TNameCodec::For(page);
        const TIcuCodePage icu = ReadIcuCodePage(page);
        TIcuConverter converter(page);
        std::vector<unsigned> leads;
        std::vector<unsigned> unmapped;
        for (unsigned byte = 0; byte < kByteValues; ++byte) {
            if (icu.Single[byte] == TIcuCodePage::kLead) leads.push_back(byte);
            if (icu.Single[byte] == TIcuCodePage::kUnmapped) unmapped.push_back(byte);
        }
        // Bytes that make faults likely: leads, unmapped bytes, the bytes
        // around the trail ranges, the separator and a few letters.
        std::vector<unsigned> alphabet = {0x00, 0x1A, 0x20, 0x3F, 0x40, 0x41, 0x5C, 0x7E,
                                          0x7F, 0x80, 0xA0, 0xA1, 0xFD, 0xFE, 0xFF};
        alphabet.insert(alphabet.end(), leads.begin(), leads.end());
        alphabet.insert(alphabet.end(), unmapped.begin(), unmapped.end());
        std::vector<std::string> names;
        for (const unsigned lead : leads) {
            names.push_back(Bytes({'a', lead}));             // cut short at the end
            names.push_back(Bytes({lead, lead, 0x5C, 'b'})); // a lead taking a lead
            names.push_back(Bytes({lead, 0x00, lead}));
            names.push_back(Bytes({lead, 0x7F, lead, 0xFF, lead, 0x40}));
            names.push_back(Bytes({'x', '\\', lead, 0x5C, '\\', lead}));
        }
        for (int i = 0; i < kRandomNames; ++i) {
            std::string name;
            const std::size_t length = 1 + random() % kLongestName;
            for (std::size_t j = 0; j < length; ++j)
                name += static_cast<char>(alphabet[random() % alphabet.size()]);
            names.push_back(name);
        }
        TDifferences differences(page);
        for (const std::string& name : names)
            differences.Check(codec.Text(name) == IcuText(converter, name), name, "as text");
        EXPECT_EQ(differences.Count(), 0) << CodePageKey(page);
    }
}

// Every character a page maps is written back as bytes that read as that
// character, and as the very bytes it was read from when it is exact.
TEST(CodePageTablesAgreeWithIcu, EveryMappedCharacterEncodesBack) {
    for (const ECodePage page : TablePages()) {
        const TNameCodec& codec = TNameCodec::For(page);
        const TIcuCodePage icu = ReadIcuCodePage(page);
        std::vector<std::string> mapped;
        for (unsigned first = 0; first < kByteValues; ++first) {
            const char32_t single = icu.Single[first];
            if (single != TIcuCodePage::kLead && single != TIcuCodePage::kUnmapped)
                mapped.push_back(Bytes({first}));
            if (single != TIcuCodePage::kLead) continue;
            for (unsigned second = 0; second < kByteValues; ++second)
                if (icu.Pairs[first * kByteValues + second] != TIcuCodePage::kUnmapped)
                    mapped.push_back(Bytes({first, second}));
        }
        TDifferences differences(page);
        for (const std::string& bytes : mapped) {
            const TNameCodec::TCharacter character = codec.CharacterAt(bytes, 0);
            std::string text;
            AppendUtf8(text, character.CodePoint);
            std::string encoded;
            const bool written = codec.Encode(text, encoded);
            differences.Check(written, bytes, "is not written back");
            if (!written) continue;
            const TNameCodec::TCharacter back = codec.CharacterAt(encoded, 0);
            differences.Check(back.CodePoint == character.CodePoint && back.Length == encoded.size(), bytes,
                              "is written as " + Hex(encoded));
            differences.Check(character.Exact == (encoded == bytes), bytes, "exact or not");
        }
        EXPECT_EQ(differences.Count(), 0) << CodePageKey(page);
        EXPECT_GT(mapped.size(), std::size_t{200}) << CodePageKey(page);
    }
}

} // namespace
