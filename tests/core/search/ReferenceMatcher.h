#pragma once

#include <string>
#include <string_view>

// A matcher written for clarity only: the rules of name patterns applied
// literally, byte by byte and recursively, to check the fast one against.
namespace searchtest {

struct TReference {
    // The pattern as the archive's bytes (Windows-1252), slashes not yet
    // turned into backslashes.
    std::string Pattern;
    bool CaseSensitive = false;
};

// True when the pattern is a glob and has a '[' without its ']'.
bool ReferenceMalformed(const TReference& reference);

bool ReferenceMatches(const TReference& reference, std::string_view name);

} // namespace searchtest
