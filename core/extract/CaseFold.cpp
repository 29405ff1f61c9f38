#include "core/extract/CaseFold.h"

#include "core/archive/NameCodec.h"

#include <array>
#include <cstddef>
#include <optional>

namespace {

// A run of upper-case letters and what each folds to: the code point plus
// Delta, for every code point of the run, or with Alternate only for those of
// First's parity (the others are the lower-case letters of the pairs).
struct TFoldRun {
    char32_t First;
    char32_t Last;
    int Delta;
    bool Alternate = false;
};

constexpr int kCaseDistance = 0x20;

constexpr std::array<TFoldRun, 26> kRuns = {{
    {U'A', U'Z', kCaseDistance},     // ASCII
    {0xB5, 0xB5, 0x3BC - 0xB5},      // micro sign to mu
    {0xC0, 0xD6, kCaseDistance},     // Latin-1, without the multiplication sign
    {0xD8, 0xDE, kCaseDistance},     //
    {0x100, 0x12F, 1, true},         // Latin Extended-A, in pairs, without dotted I and dotless i
    {0x132, 0x137, 1, true},         //
    {0x139, 0x148, 1, true},         //
    {0x14A, 0x177, 1, true},         //
    {0x178, 0x178, 0xFF - 0x178},    // Y with diaeresis
    {0x179, 0x17E, 1, true},         //
    {0x17F, 0x17F, 's' - 0x17F},     // long s
    {0x200, 0x21F, 1, true},         // Latin Extended-B: S and T with comma below among them
    {0x222, 0x233, 1, true},         //
    {0x386, 0x386, 0x3AC - 0x386},   // Greek with tonos
    {0x388, 0x38A, 0x3AD - 0x388},   //
    {0x38C, 0x38C, 0x3CC - 0x38C},   //
    {0x38E, 0x38F, 0x3CD - 0x38E},   //
    {0x391, 0x3A1, kCaseDistance},   // Greek
    {0x3A3, 0x3AB, kCaseDistance},   //
    {0x3C2, 0x3C2, 1},               // final sigma
    {0x400, 0x40F, 0x450 - 0x400},   // Cyrillic
    {0x410, 0x42F, kCaseDistance},   //
    {0x460, 0x481, 1, true},         //
    {0x48A, 0x4BF, 1, true},         //
    {0x4D0, 0x52F, 1, true},         //
    {0xFF21, 0xFF3A, kCaseDistance}, // full-width Latin
}};

char32_t Fold(char32_t codePoint) {
    for (const TFoldRun& run : kRuns) {
        if (codePoint < run.First || codePoint > run.Last) continue;
        if (run.Alternate && (codePoint - run.First) % 2 != 0) return codePoint;
        return static_cast<char32_t>(static_cast<int>(codePoint) + run.Delta);
    }
    return codePoint;
}

} // namespace

std::string FoldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> codePoint = DecodeUtf8(utf8, pos);
        if (!codePoint) {
            out += utf8[pos++];
            continue;
        }
        AppendUtf8(out, Fold(*codePoint));
    }
    return out;
}
