#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The code pages archive names can be read in. Windows-1252 is what Western
// releases use and the default; the others are the code pages of the other
// markets' releases, plus UTF-8 for archives written by newer tools.
enum class ECodePage : std::uint16_t {
    Windows1252 = 1252,
    Windows1250 = 1250, // Central European
    Windows1251 = 1251, // Cyrillic
    Windows1253 = 1253, // Greek
    Windows1254 = 1254, // Turkish
    ShiftJis = 932,     // Japanese
    Gbk = 936,          // Simplified Chinese
    Korean = 949,       // Unified Hangul Code
    Big5 = 950,         // Traditional Chinese
    Utf8 = 65001,
};

// Every code page, in the order a menu offers them.
inline constexpr std::array<ECodePage, 10> kCodePages = {
    ECodePage::Windows1252, ECodePage::Windows1250, ECodePage::Windows1251, ECodePage::Windows1253,
    ECodePage::Windows1254, ECodePage::ShiftJis,    ECodePage::Gbk,         ECodePage::Korean,
    ECodePage::Big5,        ECodePage::Utf8};

// The name users know a code page by, as a menu shows it ("Windows-1252",
// "Shift-JIS (932)", ...).
std::string_view CodePageTitle(ECodePage page);

// The code page's own name, for texts that name it ("Windows-1252",
// "Shift-JIS", "UTF-8").
std::string_view CodePageName(ECodePage page);

// The short name the command line and the settings use ("windows-1252",
// "shift-jis", ..., "utf-8").
std::string_view CodePageKey(ECodePage page);

// A code page from a name as a user types it: its key, its number ("1252",
// "932"), "cp" and the number, and the usual aliases ("sjis", "big5",
// "utf8", ...); letters in any case. Nothing for a name it does not know.
std::optional<ECodePage> CodePageFromName(std::string_view name);
