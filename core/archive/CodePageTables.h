#pragma once

#include "core/archive/CodePage.h"

#include <array>
#include <cstdint>
#include <span>

// The code pages other than Windows-1252 and UTF-8, as tables compiled into
// the core, so that names decode alike on every platform without a conversion
// library at run time. They are generated from ICU's converters by
// tools/codepages/make_codepage_tables (the files under core/archive/tables/);
// the name codec spreads them out for lookup on first use.

// What a byte is on its own, in TCodePageTable::Single, beside code points.
inline constexpr std::uint16_t kTableUnmapped = 0xFFFF;
inline constexpr std::uint16_t kTableLead = 0xFFFE;
// A pair inside a lead byte's row that maps no character.
inline constexpr std::uint16_t kTableNoPair = 0xFFFD;

// The pairs one lead byte maps: trail byte FirstTrail + i is Values[Offset + i]
// of its page for i below Count; every other trail byte maps no pair.
struct TLeadRow {
    std::uint8_t Lead;
    std::uint8_t FirstTrail;
    std::uint16_t Count;
    std::uint32_t Offset;
};

struct TCodePageTable {
    // A code point below kTableNoPair, kTableUnmapped or kTableLead.
    std::array<std::uint16_t, 256> Single;
    // The trail bytes that make one character of two bytes with any lead
    // byte, mapped or not; after a lead byte, any other byte is not taken
    // with it, so the lead byte alone is an unmapped character. A bit per byte.
    std::array<std::uint64_t, 4> PairTrails;
    // One row per lead byte, in byte order; empty for a single-byte page.
    std::span<const TLeadRow> Rows;
    std::span<const std::uint16_t> Values;

    bool TakesTrail(unsigned char trail) const {
        return ((PairTrails[trail >> 6] >> (trail & 63)) & 1u) != 0;
    }
};

// The page's table; nullptr for Windows-1252 and UTF-8, which the codec
// computes itself.
const TCodePageTable* CodePageTable(ECodePage page);
