#pragma once

#include <cstddef>
#include <optional>

// The standard handles of the command line and what it asks of a terminal.
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Writes standard output and standard error byte for byte: on Windows the C
// runtime would otherwise turn each "\n" into "\r\n".
void UseBinaryStandardStreams();

// True when `handle` is a terminal (on Windows a console).
bool IsTerminal(int handle);
// The width of the terminal at `handle` in columns; nullopt when unknown.
std::optional<std::size_t> TerminalColumns(int handle);
