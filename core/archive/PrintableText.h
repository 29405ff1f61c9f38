#pragma once

#include <string>
#include <string_view>

// Text for one line of a message or of terminal output, from UTF-8 text that
// may hold anything an archive name or a typed argument can: a hostile name
// must not move the terminal's cursor, send an escape sequence or forge a
// line of its own. Every byte of a control character (U+0000..U+001F,
// U+007F, the C1 controls U+0080..U+009F) and of the line and paragraph
// separators U+2028 and U+2029, and every byte that is no well-formed UTF-8,
// is written as \xNN; every other character is kept as it is. Backslashes
// stay unescaped: they separate the folders of every archive name.
std::string PrintableText(std::string_view utf8);
