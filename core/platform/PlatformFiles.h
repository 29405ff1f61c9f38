#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What the file layer (core/archive/FileLayer.h) asks of the system beside
// its classes. A handle is a descriptor: the system's own on POSIX, on Windows
// one of the C runtime's over the system's handle, so that standard output is
// 1 everywhere. Paths are host paths in UTF-8, separated by "/". Failures
// leave their code for LastSystemError (PlatformErrors.h).

// Appends exactly `count` bytes to what was written to `handle`, else
// EWriteError.
void WriteAllTo(int handle, const void* buffer, std::size_t count);
// Cuts the file to `size` bytes and continues writing there.
bool TruncateHandle(int handle, std::uint64_t size);
// Where the next write to `handle` goes; nullopt where it cannot be
// positioned (a pipe, a terminal).
std::optional<std::uint64_t> WritePosition(int handle);
void CloseDescriptor(int handle);

// The folder at `path`, opened to be a starting point; -1 on failure.
int OpenFolder(const std::string& path);
// The path `path` leads to with every link on it followed; empty on failure.
std::string ResolvedPath(const std::string& path);
// Creates the one folder `path`: 0, or the failing call's error code.
int MakeFolder(const std::string& path);
// True when `path` names an existing folder (through links).
bool IsFolder(const std::string& path);
// True for the characters that separate folders in a path: "/", on Windows
// also "\\".
bool IsPathSeparator(char c);
