#include "gui/window/ErrorText.h"

std::string ErrorDisplayText(std::string_view message) {
    std::string text(message);
    // In UTF-8 every byte of a non-ASCII character is above 127, so testing the
    // last byte decides as the last character would.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}
