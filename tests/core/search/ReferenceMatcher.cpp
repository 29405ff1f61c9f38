/*
 * Decides by the plain rules whether a name fits a pattern and whether a glob is malformed. Both
 * entry points first turn slashes into backslashes. A pattern without wildcards is then looked for
 * anywhere in the name, while a glob has to cover the whole name, or just the part behind the last
 * backslash if it has no separator itself. ReadClass handles bracket classes for the matching and
 * also lets the two pattern checks step over them.
 */
#include "tests/core/search/ReferenceMatcher.h"

#include <algorithm>
#include <optional>

namespace searchtest {
namespace {

unsigned char Fold(unsigned char c, bool caseSensitive) {
    if (caseSensitive) return c;
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
    // Capitals from 0xC0 on lie 0x20 below their small letters; 0xD7 in their midst is the
    // multiplication sign and has no other case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    if (c == 0x8A) return 0x9A;
    if (c == 0x8C) return 0x9C;
    if (c == 0x8E) return 0x9E;
    if (c == 0x9F) return 0xFF;
    return c;
}

bool Same(char a, char b, bool caseSensitive) {
    return Fold(static_cast<unsigned char>(a), caseSensitive) ==
           Fold(static_cast<unsigned char>(b), caseSensitive);
}

// A class starting behind its '[' at `p`: whether it accepts `c`, and where
// the pattern goes on behind its ']'. Nothing when it has no ']'.
struct TClass {
    bool Accepts = false;
    std::size_t Next = 0;
};
std::optional<TClass> ReadClass(std::string_view pattern, std::size_t p, char c, bool caseSensitive) {
    bool negated = false;
    if (p < pattern.size() && pattern[p] == '!') {
        negated = true;
        ++p;
    }
    bool found = false;
    bool first = true;
    while (true) {
        if (p >= pattern.size()) return std::nullopt;
        // A ']' standing first is a member, not the end: []a] accepts ']' and 'a', while [] alone
        // counts as unclosed.
        if (pattern[p] == ']' && !first) break;
        first = false;
        if (p + 2 < pattern.size() && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
            const auto low = static_cast<unsigned char>(pattern[p]);
            const auto high = static_cast<unsigned char>(pattern[p + 2]);
            // The counter is wider than a byte so that a range up to 0xFF ends. A reversed range
            // such as z-a accepts nothing.
            for (unsigned v = low; v <= high; ++v)
                if (Same(static_cast<char>(v), c, caseSensitive)) found = true;
            p += 3;
        } else {
            if (Same(pattern[p], c, caseSensitive)) found = true;
            p += 1;
        }
    }
    // For [!a-c]x read from index 1, p stops on the ']' at 5, so Next is 6, the x.
    return TClass{found != negated, p + 1};
}

bool Glob(std::string_view pattern, std::size_t p, std::string_view name, std::size_t n, bool caseSensitive) {
    if (p == pattern.size()) return n == name.size();
    // The star either stands for nothing or takes one more byte, backslashes included, and stays.
    // It comes before the end-of-name test because a trailing star may match nothing.
    if (pattern[p] == '*')
        return Glob(pattern, p + 1, name, n, caseSensitive) ||
               (n < name.size() && Glob(pattern, p, name, n + 1, caseSensitive));
    if (n == name.size()) return false;
    if (pattern[p] == '?') return Glob(pattern, p + 1, name, n + 1, caseSensitive);
    if (pattern[p] == '[') {
        const auto cls = ReadClass(pattern, p + 1, name[n], caseSensitive);
        return cls && cls->Accepts && Glob(pattern, cls->Next, name, n + 1, caseSensitive);
    }
    return Same(pattern[p], name[n], caseSensitive) && Glob(pattern, p + 1, name, n + 1, caseSensitive);
}

bool IsGlob(std::string_view pattern) {
    return pattern.find_first_of("*?[") != std::string_view::npos;
}

std::string WithBackslashes(std::string pattern) {
    std::replace(pattern.begin(), pattern.end(), '/', '\\');
    return pattern;
}

// A backslash outside every class.
bool HasSeparator(std::string_view pattern) {
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] == '\\') return true;
        if (pattern[p] == '[') {
            const auto cls = ReadClass(pattern, p + 1, 'x', true);
            if (!cls) return false;
            // This is the index of the ']'; the loop's ++p then moves behind it.
            p = cls->Next - 1;
        }
    }
    return false;
}

} // namespace

bool ReferenceMalformed(const TReference& reference) {
    const std::string pattern = WithBackslashes(reference.Pattern);
    if (!IsGlob(pattern)) return false;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] != '[') continue;
        const auto cls = ReadClass(pattern, p + 1, 'x', true);
        if (!cls) return true;
        p = cls->Next - 1;
    }
    return false;
}

bool ReferenceMatches(const TReference& reference, std::string_view name) {
    const std::string pattern = WithBackslashes(reference.Pattern);
    const bool sensitive = reference.CaseSensitive;
    if (!IsGlob(pattern)) {
        // Adding to start rather than subtracting the sizes avoids unsigned wrap-around when the
        // pattern is longer than the name. An empty pattern matches at start 0, even in an empty
        // name.
        for (std::size_t start = 0; start + pattern.size() <= name.size(); ++start) {
            bool all = true;
            for (std::size_t i = 0; i < pattern.size() && all; ++i)
                all = Same(pattern[i], name[start + i], sensitive);
            if (all) return true;
        }
        return false;
    }
    if (!HasSeparator(pattern)) {
        // So *.tex is compared with file00003.tex when the name is dir3\file00003.tex.
        const std::size_t slash = name.rfind('\\');
        if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    }
    return Glob(pattern, 0, name, 0, sensitive);
}

} // namespace searchtest
