#pragma once

#include <string>
#include <string_view>

// Archive names are raw bytes in the Windows-1252 code page. This is the one
// place where they become text of the host (UTF-8), for display and for paths.

// Every byte value maps to one character: the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the same
// value, as Windows does, so no byte is ever lost or replaced.
std::string Cp1252ToUtf8(std::string_view bytes);

// The reverse, for names typed by a user (e.g. a folder given on a command
// line). Characters outside the code page are refused: returns false.
bool Utf8ToCp1252(std::string_view utf8, std::string& bytes);
