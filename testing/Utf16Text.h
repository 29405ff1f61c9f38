#pragma once

#include <string>
#include <string_view>

namespace rcftest {

// ASCII text as UTF-16LE bytes, as a game's string tables may hold it.
inline std::string Utf16LeOfAscii(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

} // namespace rcftest
