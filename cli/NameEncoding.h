#pragma once

#include "core/archive/CodePage.h"

#include <string>

namespace CLI {
class App;
class Option;
} // namespace CLI

// The code page the archive's names are read in, as --encoding gives it.
// An unknown name is wrong usage, and the message lists the known ones.
CLI::Option* AddEncodingOption(CLI::App& command, ECodePage& page);

// "windows-1252, windows-1250, ..., utf-8": the keys --encoding takes.
std::string KnownEncodingKeys();
