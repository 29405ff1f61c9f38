#pragma once

#include <cstdint>
#include <span>

// The lower case of the letters of the single-byte code pages (Windows-1250,
// 1251, 1253 and 1254): Unicode's simple lower case, as ICU gives it, from a
// table that tools/codepages/make_codepage_tables generates beside the code
// page tables. Only the characters those pages hold at bytes 0x80..0xFF are
// in the table (the search folds ASCII by its own rule); any other character
// is returned as it is.
char32_t SingleBytePageLowerCase(char32_t codePoint);

// The generated table: every character of those pages whose lower case
// differs, in ascending order of Upper.
struct TCaseMapping {
    std::uint16_t Upper;
    std::uint16_t Lower;
};
std::span<const TCaseMapping> LowerCaseMappings();
