#pragma once

#include "core/archive/PrintableText.h" // every command prints names through it

#include <cstdint>
#include <string>
#include <string_view>

class TNameCodec;

// Small text functions shared by the commands.

// Number of decimal digits of `value` (1 for 0): the width of a column.
int DecimalWidth(std::uint64_t value);

// The bytes as lower-case hexadecimal, two digits each, nothing between.
std::string HexBytes(std::string_view bytes);

// An archive name for a message: its UTF-8 text, printable, in double quotes.
std::string QuotedName(std::string_view archiveName, const TNameCodec& names);

// The archive name typed on the command line (UTF-8), as the archive's bytes.
// Throws ECliError when it holds a character the code page cannot store.
std::string ArchiveBytesOfArgument(std::string_view utf8, const TNameCodec& names);

// The size of the archive file now, in bytes; the core's open failure when it
// cannot be opened.
std::uint64_t ArchiveFileSize(const std::string& path);
