#pragma once

#include <string>
#include <string_view>

// UTF-8 text with every letter in one case, so that names Windows takes for
// the same (NTFS and FAT compare names ignoring case) compare equal here too.
// Simple case folding (one code point for one, as Unicode's CaseFolding.txt
// gives with status C and S) of the scripts the archive code pages write:
// ASCII, Latin-1, Latin Extended-A, the Latin Extended-B letters of Romanian,
// Greek, Cyrillic and the full-width Latin letters. Other characters, and
// bytes that are not UTF-8, stay as they are.
std::string FoldCase(std::string_view utf8);
