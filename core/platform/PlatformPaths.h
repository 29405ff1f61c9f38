#pragma once

#include <filesystem>
#include <string>

// UTF-8 paths as std::filesystem takes and gives them on every system: on
// Windows its narrow strings are in the C runtime's code page.

inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// `path` in UTF-8, separated by "/".
inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}
