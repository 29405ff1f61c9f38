#pragma once

#include <string_view>

// True when the two UTF-8 strings are equal ignoring letter case under the
// user's locale: the host's counterpart of comparing Windows ANSI strings
// case-insensitively under the user's default locale.
bool SameTextUserLocale(std::string_view a, std::string_view b);
