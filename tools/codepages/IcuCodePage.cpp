/*
 * Reads code pages through ICU one character at a time, either into a whole lookup table or
 * straight into UTF-8 text. Both ways rest on the converter's Decode, which tells apart a mapped
 * character, a faulty or unmapped one, and a lead byte that needs another byte. They try one byte
 * first and go on to a pair only when Decode reports that nothing was consumed. Decode resets the
 * ICU converter on each call, so results don't depend on the order of calls.
 */
#include "tools/codepages/IcuCodePage.h"

#include "core/archive/NameCodec.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <stdexcept>

const char* IcuConverterName(ECodePage page) {
    switch (page) {
    case ECodePage::Windows1250:
        return "windows-1250";
    case ECodePage::Windows1251:
        return "windows-1251";
    case ECodePage::Windows1253:
        return "windows-1253";
    case ECodePage::Windows1254:
        return "windows-1254";
    case ECodePage::ShiftJis:
        return "windows-932";
    case ECodePage::Gbk:
        return "windows-936";
    case ECodePage::Korean:
        return "windows-949";
    case ECodePage::Big5:
        return "windows-950";
    default:
        return nullptr;
    }
}

// Throws for a page without an ICU name and for a converter that ICU can't open. The destructor
// doesn't run after a throw here, but neither case leaves an open converter behind.
TIcuConverter::TIcuConverter(ECodePage page) {
    const char* name = IcuConverterName(page);
    if (name == nullptr) throw std::invalid_argument("the code page has no ICU converter");
    UErrorCode error = U_ZERO_ERROR;
    FConverter = ucnv_open(name, &error);
    if (U_FAILURE(error)) throw std::runtime_error(std::string("no converter for ") + name);
    // ICU's default callback would put U+FFFD in place of a fault and carry on. Stopping instead
    // makes the fault an error code, from which Decode learns how many bytes it covers.
    ucnv_setToUCallBack(FConverter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(FConverter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
}

TIcuConverter::~TIcuConverter() {
    ucnv_close(FConverter);
}

TIcuCharacter TIcuConverter::Decode(std::string_view bytes) {
    // A previous call may have ended inside a character; without the reset its lead byte would be
    // joined to these bytes.
    ucnv_reset(FConverter);
    std::array<UChar, 8> units{};
    UChar* target = units.data();
    const char* source = bytes.data();
    UErrorCode error = U_ZERO_ERROR;
    // The flush argument is true, so a lead byte at the end of the input is reported as truncated
    // instead of being held silently for a next call.
    ucnv_toUnicode(FConverter, &target, units.data() + units.size(), &source, bytes.data() + bytes.size(),
                   nullptr, true, &error);
    TIcuCharacter result;
    // This has to come before the general failure test, because truncation is a failure code too.
    // The result keeps Consumed at 0, the callers' sign of a lead byte.
    if (error == U_TRUNCATED_CHAR_FOUND) return result;
    if (U_FAILURE(error)) {
        std::array<char, 8> invalid{};
        // Goes in as the room in the buffer and comes back as the number of faulty bytes.
        auto length = static_cast<int8_t>(invalid.size());
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(FConverter, invalid.data(), &length, &ignored);
        // At least 1, since 0 would make a faulty byte look like a lead byte.
        result.Consumed = length > 0 ? static_cast<std::size_t>(length) : 1;
        return result;
    }
    const auto count = target - units.data();
    // One UTF-16 unit is a code point by itself, and a surrogate pair is joined into one. Two
    // separate characters leave CodePoint empty.
    if (count == 1 && !U16_IS_SURROGATE(units[0])) {
        result.CodePoint = units[0];
    } else if (count == 2 && U16_IS_LEAD(units[0]) && U16_IS_TRAIL(units[1])) {
        result.CodePoint = U16_GET_SUPPLEMENTARY(units[0], units[1]);
    }
    // Anything but one character is taken as unmapped, all its bytes.
    result.Consumed = bytes.size();
    return result;
}

namespace {

constexpr unsigned kByteValues = 256;
// Passed as the byte of a pair, which no code point stands for itself.
constexpr unsigned kNoSingleByte = 0x100;

// A control character other than what the byte itself is, is no mapping.
bool IsSubstitute(char32_t codePoint, unsigned byte) {
    return codePoint == 0xFFFD || (codePoint == 0x1A && byte != 0x1A);
}

} // namespace

TIcuCodePage ReadIcuCodePage(ECodePage page) {
    TIcuConverter converter(page);
    TIcuCodePage result;
    result.Single.fill(TIcuCodePage::kUnmapped);
    bool anyLead = false;
    for (unsigned byte = 0; byte < kByteValues; ++byte) {
        const char single = static_cast<char>(byte);
        const TIcuCharacter character = converter.Decode(std::string_view(&single, 1));
        // A substitute has a code point but fails this test, and fails the next one as well, so
        // its entry stays kUnmapped, as does that of a faulty byte.
        if (character.CodePoint && !IsSubstitute(*character.CodePoint, byte)) {
            result.Single[byte] = *character.CodePoint;
        } else if (!character.CodePoint && character.Consumed == 0) {
            result.Single[byte] = TIcuCodePage::kLead;
            anyLead = true;
        }
    }
    // A page without lead bytes leaves Pairs and PairLength empty, so a reader must find kLead in
    // Single before indexing them.
    if (!anyLead) return result;
    result.Pairs.assign(kByteValues * kByteValues, TIcuCodePage::kUnmapped);
    // Length 1 is the default: the lead alone is unmapped and the next byte is read afresh. The
    // pair 0x83 0x5C sits at 131 * 256 + 92 = 33628.
    result.PairLength.assign(kByteValues * kByteValues, 1);
    for (unsigned lead = 0; lead < kByteValues; ++lead) {
        if (result.Single[lead] != TIcuCodePage::kLead) continue;
        for (unsigned next = 0; next < kByteValues; ++next) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(next)};
            const TIcuCharacter character = converter.Decode(std::string_view(pair, 2));
            const std::size_t at = lead * kByteValues + next;
            if (character.CodePoint && !IsSubstitute(*character.CodePoint, kNoSingleByte)) {
                result.Pairs[at] = *character.CodePoint;
                result.PairLength[at] = 2;
            } else if (character.Consumed >= 2) {
                result.PairLength[at] = 2; // one unmapped character of two bytes
            }
        }
    }
    return result;
}

// Applies the table's rules directly. In Shift-JIS, 83 5C 41 goes as follows: 83 alone consumes
// nothing, 83 5C is one character and moves pos by 2, then 41 is read as "A". Each turn advances
// by at least one byte, so the loop ends on faulty input too.
std::string IcuText(TIcuConverter& converter, std::string_view bytes) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::string out;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        const TIcuCharacter single = converter.Decode(bytes.substr(pos, 1));
        if (single.Consumed != 0) {
            const bool mapped = single.CodePoint && !IsSubstitute(*single.CodePoint, byte);
            AppendUtf8(out, mapped ? *single.CodePoint : kReplacement);
            ++pos;
            continue;
        }
        // A lead byte: a character of two bytes, or the lead alone.
        const TIcuCharacter pair = converter.Decode(bytes.substr(pos, 2));
        // At the end of the text substr yields only the lead byte, which then becomes one U+FFFD.
        const bool whole = pos + 1 < bytes.size();
        if (whole && pair.CodePoint && !IsSubstitute(*pair.CodePoint, kNoSingleByte)) {
            AppendUtf8(out, *pair.CodePoint);
            pos += 2;
        } else {
            AppendUtf8(out, kReplacement);
            // When ICU counts only the lead as faulty, the second byte is kept for the next turn,
            // so a valid character after a stray lead isn't lost.
            pos += whole && pair.Consumed >= 2 ? 2 : 1;
        }
    }
    return out;
}
