#pragma once

#include <cstddef>
#include <optional>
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

// The one UTF-8 decoder: the character that starts at `pos` in `text`, with
// `pos` moved past it. Only the shortest form of a Unicode scalar value is
// taken; an overlong form (which could smuggle a "/" or a zero byte past a
// check on bytes), a surrogate (U+D800..U+DFFF), a value past U+10FFFF, a
// sequence cut short and a continuation byte without its lead give nullopt
// and leave `pos` where it was.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos);
