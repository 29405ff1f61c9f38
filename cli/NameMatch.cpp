/*
 * Compiles the --match texts into patterns and collects the indices of the entries they match,
 * leaving the matching itself to the search core.
 */
#include "cli/NameMatch.h"

#include "cli/CliOutput.h"
#include "core/archive/uRcfReader.h"
#include "core/search/NameSearch.h"

std::vector<TNamePattern> CompileMatchPatterns(const std::vector<std::string>& texts, bool caseSensitive,
                                               const TNameCodec& names) {
    std::vector<TNamePattern> patterns;
    patterns.reserve(texts.size());
    for (const std::string& text : texts) {
        try {
            patterns.push_back(TNamePattern::Compile(
                text, caseSensitive ? TCaseMode::Sensitive : TCaseMode::Insensitive, names));
        } catch (const EPatternError& error) {
            // Rethrown with the usage status, so RunCommand exits with 2 rather than the general
            // failure of 1.
            throw ECliError(error.what(), TExitCode::Usage);
        }
    }
    return patterns;
}

std::vector<std::int32_t> MatchingEntries(const TRcfReader& reader,
                                          const std::vector<TNamePattern>& patterns) {
    std::vector<std::int32_t> matches;
    // The range from 0 to Count covers the whole archive.
    FindMatchingEntries(reader, patterns, 0, reader.Count(), matches);
    return matches;
}
