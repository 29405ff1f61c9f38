/*
 * Keeps one table of names per code page and answers lookups in both directions from it. The
 * getters go from a page to its text through a shared row search, while CodePageFromName goes from
 * typed text back to a page. The views handed out point at string literals, so they stay valid for
 * the whole run.
 */
#include "core/archive/CodePage.h"

#include <string>

namespace {

struct TCodePageNames {
    ECodePage Page;
    std::string_view Key;
    std::string_view Name;
    std::string_view Title;
    // Further names accepted from users, separated by spaces.
    std::string_view Aliases;
};

// Keys and aliases must be in lower case, since only the typed text is lowered before comparing.
constexpr std::array<TCodePageNames, kCodePages.size()> kNames = {{
    {ECodePage::Windows1252, "windows-1252", "Windows-1252", "Windows-1252 (Western)", "1252 cp1252 latin1"},
    {ECodePage::Windows1250, "windows-1250", "Windows-1250", "Windows-1250 (Central European)",
     "1250 cp1250"},
    {ECodePage::Windows1251, "windows-1251", "Windows-1251", "Windows-1251 (Cyrillic)", "1251 cp1251"},
    {ECodePage::Windows1253, "windows-1253", "Windows-1253", "Windows-1253 (Greek)", "1253 cp1253"},
    {ECodePage::Windows1254, "windows-1254", "Windows-1254", "Windows-1254 (Turkish)", "1254 cp1254"},
    {ECodePage::ShiftJis, "shift-jis", "Shift-JIS", "Shift-JIS (932, Japanese)",
     "932 cp932 sjis shift_jis windows-932"},
    {ECodePage::Gbk, "gbk", "GBK", "GBK (936, Simplified Chinese)", "936 cp936 windows-936"},
    {ECodePage::Korean, "windows-949", "Windows-949", "Windows-949 (Korean)", "949 cp949 uhc euc-kr"},
    {ECodePage::Big5, "big5", "Big5", "Big5 (950, Traditional Chinese)", "950 cp950 windows-950"},
    {ECodePage::Utf8, "utf-8", "UTF-8", "UTF-8", "utf8 65001 cp65001"},
}};

const TCodePageNames& NamesOf(ECodePage page) {
    for (const TCodePageNames& names : kNames)
        if (names.Page == page) return names;
    // A value without a row, such as a number cast to the enum, gets the Windows-1252 texts.
    return kNames[0];
}

// Changes ASCII letters only, whatever the locale; other bytes pass as they are.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Matches whole words: in "1252 cp1252" the second word spans 5 to 11, so "cp1252" is found but
// "cp125" is not.
bool ListHolds(std::string_view list, std::string_view word) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(' ', start);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(start, end - start) == word) return true;
        // After the last word this passes the list's size, which ends the loop.
        start = end + 1;
    }
    return false;
}

} // namespace

std::string_view CodePageTitle(ECodePage page) {
    return NamesOf(page).Title;
}

std::string_view CodePageName(ECodePage page) {
    return NamesOf(page).Name;
}

std::string_view CodePageKey(ECodePage page) {
    return NamesOf(page).Key;
}

std::optional<ECodePage> CodePageFromName(std::string_view name) {
    const std::string lowered = Lowered(name);
    for (const TCodePageNames& names : kNames)
        if (lowered == names.Key || ListHolds(names.Aliases, lowered)) return names.Page;
    return std::nullopt;
}
