#pragma once

#include "core/search/NamePattern.h"

#include <cstdint>
#include <string>
#include <vector>

class TRcfReader;

// The --match patterns of a command, for names in the code page of `names`. A
// malformed one is wrong usage: throws ECliError with TExitCode::Usage.
std::vector<TNamePattern> CompileMatchPatterns(const std::vector<std::string>& texts, bool caseSensitive,
                                               const TNameCodec& names);

// The entries whose names match any of `patterns`, in entry-index order.
std::vector<std::int32_t> MatchingEntries(const TRcfReader& reader,
                                          const std::vector<TNamePattern>& patterns);

// Help text shared by the commands that take --match.
inline constexpr const char* kMatchHelp =
    "Only entries whose names match PATTERN (repeatable: any one will do). Without * ? or [ it is a text "
    "found anywhere in the name; with them a glob, where * and ? also cross folders and [abc] [a-z] [!x] "
    "are classes, matched against the file name, or against the whole name when it holds a slash or "
    "backslash ('*.tex', 'ui/*'). Case is ignored, for the accented letters of the single-byte code "
    "pages too";
