/*
 * Rewrites a host relative path so that Windows takes its components, turning single bytes into
 * "%XX". The path is cut at each "/", and every component is searched for a device name before one
 * pass over its bytes escapes what must not stay. A byte can grow to three, so a length checked
 * before the rewriting does not hold for the result.
 */
#include "core/extract/WindowsNames.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr char kFirstPrintable = 0x20;
constexpr std::string_view kForbidden = "<>:\"|?*";
// The console's input and output buffers are devices of their own since
// Windows 10.
constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};
// Windows takes these as the digits 1, 2 and 3 of COM and LPT as well.
constexpr std::array<std::string_view, 3> kSuperscriptDigits = {"\u00B9", "\u00B2", "\u00B3"};
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only `text` is folded, so `upper` must already be in upper case.
bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (AsciiUpper(text[i]) != upper[i]) return false;
    return true;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up is negative and would index outside kHexDigits
        // without the cast.
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0xF];
    }
}

// How many bytes end `stem` that make it a device name (its last character),
// 0 when it is none.
std::size_t DeviceTail(std::string_view stem) {
    for (const std::string_view device : kDevices)
        if (EqualsIgnoringAsciiCase(stem, device)) return 1;
    for (const std::string_view device : kNumberedDevices) {
        // A bare "COM" is no device, so at least one byte must follow the prefix; "COM10" fails
        // below because its rest is two digits.
        if (stem.size() <= device.size() || !EqualsIgnoringAsciiCase(stem.substr(0, device.size()), device))
            continue;
        const std::string_view digit = stem.substr(device.size());
        if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return 1;
        // A superscript digit is two bytes in UTF-8, and both are reported so that the escape does
        // not split the character.
        for (const std::string_view superscript : kSuperscriptDigits)
            if (digit == superscript) return superscript.size();
    }
    return 0;
}

// The bytes [start, end) of `component` that make it a device name; empty
// when it is none.
std::pair<std::size_t, std::size_t> DeviceCharacter(std::string_view component) {
    std::string_view stem = component.substr(0, component.find('.'));
    // Spaces before the first dot do not hide a device: "CON .txt" gives "CON". For a stem of
    // spaces only, npos + 1 wraps to 0 and the stem becomes empty.
    stem = stem.substr(0, stem.find_last_not_of(' ') + 1);
    const std::size_t tail = DeviceTail(stem);
    // "aux.txt" gives [2, 3), so the name is written as "au%78.txt". A tail of 0 makes both ends
    // equal, and no byte falls inside.
    return {stem.size() - tail, stem.size()};
}

} // namespace

std::string WindowsComponent(std::string_view component, TPercentSigns percent) {
    // Escaping the last dot would turn ".." into ".%2E" and hide it from CheckHostRelativePath.
    if (component == "." || component == "..") return std::string(component);
    const auto [deviceStart, deviceEnd] = DeviceCharacter(component);
    std::string out;
    out.reserve(component.size() + component.size() / 4);
    for (std::size_t pos = 0; pos < component.size(); ++pos) {
        const char c = component[pos];
        const bool last = pos + 1 == component.size();
        // The test c > 0 keeps UTF-8 bytes that are negative as signed char from counting as
        // control characters. It also lets a zero byte through, which CheckHostRelativePath
        // refuses. Escaping the last dot or space is enough: "a.." becomes "a.%2E", which no
        // longer ends in a dot.
        const bool refused = (pos >= deviceStart && pos < deviceEnd) || (c > 0 && c < kFirstPrintable) ||
                             kForbidden.find(c) != std::string_view::npos || (last && (c == '.' || c == ' '));
        if (refused) {
            AppendEscaped(out, component.substr(pos, 1));
        } else if (c == '%' && percent == TPercentSigns::Literal && pos + 2 < component.size() &&
                   IsHexDigit(component[pos + 1]) && IsHexDigit(component[pos + 2])) {
            // A literal "%41" becomes "%2541", so it cannot be confused with an escape made here.
            AppendEscaped(out, "%");
        } else {
            out += c;
        }
    }
    return out;
}

std::string WindowsPath(std::string_view hostRelativePath, TPercentSigns percent) {
    std::string out;
    out.reserve(hostRelativePath.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = hostRelativePath.find('/', start);
        // For the last component slash is npos, and substr cuts the oversized count at the end.
        // Empty components stay empty, so doubled, leading and trailing separators are kept.
        out += WindowsComponent(hostRelativePath.substr(start, slash - start), percent);
        if (slash == std::string_view::npos) return out;
        out += '/';
        start = slash + 1;
    }
}
