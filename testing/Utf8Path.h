#pragma once

#include <filesystem>
#include <string>

namespace rcftest {

// The UTF-8 path `utf8` as std::filesystem takes it on every system: on
// Windows a narrow string would be read in the C runtime's code page.
inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace rcftest
