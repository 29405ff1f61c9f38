/*
 * Lowers one character by binary search, which relies on the table's ascending order of Upper.
 */
#include "core/search/LowerCase.h"

#include <algorithm>

char32_t SingleBytePageLowerCase(char32_t codePoint) {
    const std::span<const TCaseMapping> mappings = LowerCaseMappings();
    const auto found = std::lower_bound(mappings.begin(), mappings.end(), codePoint,
                                        [](const TCaseMapping& mapping, char32_t value) {
                                            return static_cast<char32_t>(mapping.Upper) < value;
                                        });
    // lower_bound stops at the first Upper not below codePoint, perhaps a larger one.
    if (found == mappings.end() || found->Upper != codePoint) return codePoint;
    return found->Lower;
}
