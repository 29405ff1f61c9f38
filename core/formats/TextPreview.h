#pragma once

#include "core/archive/CodePage.h"

#include <cstdint>
#include <string>
#include <string_view>

// How an entry's bytes are shown as text: which bytes count as text, their
// decoding to UTF-8 and the hex rows for everything else.

// The code pages text without a byte-order mark may be in: those of archive
// names.
using TCodePage = ECodePage;

// Text when it starts with a UTF-8 or UTF-16 byte-order mark, or when the
// first 4 KiB hold no NUL byte and at most one control character in twenty
// (tabs and line ends are text). An empty entry is text.
bool LooksLikeText(std::string_view bytes);

// What a byte-order mark at the start of the bytes says; CodePage without one.
enum class TTextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, CodePage };
TTextEncoding TextEncodingOf(std::string_view bytes);

// The bytes as UTF-8 text: UTF-8 and UTF-16 (either order) when a byte-order
// mark says so, the mark left out; otherwise in `codePage`, as names in it
// are shown (U+FFFD for what it does not map). A character cut off at the end
// of `bytes` is dropped; malformed UTF-16 becomes U+FFFD.
std::string DecodeText(std::string_view bytes, TCodePage codePage = ECodePage::Windows1252);

// One line per 16 bytes: the offset (8 hex digits, counted from
// `firstOffset`), the bytes in hex, then the same bytes as ASCII with "." for
// anything else. Lines end with "\n".
std::string HexRows(std::string_view bytes, std::uint64_t firstOffset);
