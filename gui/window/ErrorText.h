#pragma once

#include <string>
#include <string_view>

// The text the error display shows for an error message (UTF-8): a full stop
// is appended when the message is not empty and its last character's code is
// above that of "." (46), so "...!" and "...)" stay as they are, while a
// letter, digit, "?", ":" or any non-ASCII character gets one.
std::string ErrorDisplayText(std::string_view message);
