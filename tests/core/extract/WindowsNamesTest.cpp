#include "core/extract/WindowsNames.h"
#include "core/archive/NameCodec.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TCase {
    std::string In;
    std::string Out;
};

void ExpectEach(const std::vector<TCase>& cases, TPercentSigns percent) {
    for (const TCase& c : cases)
        EXPECT_EQ(WindowsComponent(c.In, percent), c.Out) << "component \"" << c.In << "\"";
}

// Each rule, with names next to it that the rule must leave alone.
TEST(WindowsComponent, EscapesWhatWindowsRefusesOrReadsAsADevice) {
    ExpectEach(
        {
            // Nothing to do.
            {"plain.txt", "plain.txt"},
            {".hidden", ".hidden"},
            {"a.b.c", "a.b.c"},
            {"", ""},
            // References, left for the containment checks.
            {".", "."},
            {"..", ".."},
            // Forbidden characters and control characters.
            {"a<b>c", "a%3Cb%3Ec"},
            {"x:y.txt", "x%3Ay.txt"},
            {"say \"hi\"", "say %22hi%22"},
            {"a|b?c*", "a%7Cb%3Fc%2A"},
            {"tab\there", "tab%09here"},
            {"\x01\x1F", "%01%1F"},
            {"del\x7F", "del\x7F"},
            // A last dot or space; those before it are kept, Windows takes them.
            {"name.", "name%2E"},
            {"name ", "name%20"},
            {"a. .", "a. %2E"},
            {"...", "..%2E"},
            {" lead", " lead"},
            // Devices, in any case, with any extension, with spaces before it.
            {"CON", "CO%4E"},
            {"con.txt", "co%6E.txt"},
            {"Nul.tar.gz", "Nu%6C.tar.gz"},
            {"CON .txt", "CO%4E .txt"},
            {"prn", "pr%6E"},
            {"AUX.h", "AU%58.h"},
            {"COM0", "COM%30"},
            {"lpt9.log", "lpt%39.log"},
            {"COM\u00B9", "COM%C2%B9"},
            {"lpt\u00B3.txt", "lpt%C2%B3.txt"},
            {"LPT\u00B2", "LPT%C2%B2"},
            // A device name that also ends in a dot or space.
            {"CON.", "CO%4E%2E"},
            {"nul ", "nu%6C%20"},
            // Not devices.
            {"CONSOLE", "CONSOLE"},
            {"CONIN$", "CONIN%24"},
            {"conout$.txt", "conout%24.txt"},
            {"COM", "COM"},
            {"COM10", "COM10"},
            {"LPT\u2074", "LPT\u2074"},
            {"xNUL.txt", "xNUL.txt"},
            {" CON", " CON"},
            {"con_txt", "con_txt"},
            // Not ASCII: passed through, the rules still apply.
            {"\u00C4rger?.txt", "\u00C4rger%3F.txt"},
            {"\u30D5\u30A1\u30A4\u30EB.txt", "\u30D5\u30A1\u30A4\u30EB.txt"},
            {"\u041C\u043E\u0441\u043A\u0432\u0430 ", "\u041C\u043E\u0441\u043A\u0432\u0430%20"},
        },
        TPercentSigns::Literal);
}

// A literal "%" that reads as an escape is escaped itself; one that does not
// stays. Percent signs that are escapes already are kept.
TEST(WindowsComponent, PercentSignsNeverReadAsAnotherName) {
    ExpectEach({{"%41", "%2541"},
                {"%ab.txt", "%25ab.txt"},
                {"%2541", "%252541"},
                {"100%", "100%"},
                {"%4", "%4"},
                {"%zz", "%zz"},
                {"50%off", "50%off"},
                {"%:", "%%3A"}},
               TPercentSigns::Literal);
    ExpectEach({{"%41", "%41"}, {"%2541:", "%2541%3A"}, {"%E0CON", "%E0CON"}, {"CON", "CO%4E"}},
               TPercentSigns::Escaped);
}

TEST(WindowsPath, MakesEveryComponentAndKeepsTheSeparators) {
    EXPECT_EQ(WindowsPath("CON/aux/a:b.", TPercentSigns::Literal), "CO%4E/au%78/a%3Ab%2E");
    EXPECT_EQ(WindowsPath("../x/./y ", TPercentSigns::Literal), "../x/./y%20");
    EXPECT_EQ(WindowsPath("/lead//twice/", TPercentSigns::Literal), "/lead//twice/");
}

// Every string of up to `length` symbols of `alphabet`, handed to `visit`.
void ForEachString(const std::vector<std::string>& alphabet, std::size_t length,
                   const std::function<void(const std::string&)>& visit) {
    std::vector<std::string> level{""};
    visit("");
    for (std::size_t n = 0; n < length; ++n) {
        std::vector<std::string> next;
        for (const std::string& prefix : level)
            for (const std::string& symbol : alphabet) {
                next.push_back(prefix + symbol);
                visit(next.back());
            }
        level = std::move(next);
    }
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Every "%XX" read back as its byte.
std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] == '%' && pos + 2 < text.size() && IsHex(text[pos + 1]) && IsHex(text[pos + 2])) {
            out += static_cast<char>(std::stoi(std::string(text.substr(pos + 1, 2)), nullptr, 16));
            pos += 2;
        } else {
            out += text[pos];
        }
    }
    return out;
}

// The symbols that every rule acts on, and those next to which they act.
const std::vector<std::string> kSymbols = {"C", "o", "N", "%", "4", "1", ".", " ", ":", "\u00B9"};
constexpr std::size_t kLongest = 5;

// Over every short string of those symbols: distinct components stay
// distinct, reading the escapes back gives the component, and what comes out
// holds nothing Windows refuses.
TEST(WindowsComponent, DistinctComponentsStayDistinctAndReadBack) {
    std::set<std::string> results;
    std::size_t inputs = 0;
    ForEachString(kSymbols, kLongest, [&](const std::string& component) {
        const std::string made = WindowsComponent(component, TPercentSigns::Literal);
        ++inputs;
        results.insert(made);
        if (component == "." || component == "..") return;
        EXPECT_EQ(Unescaped(made), component) << made;
        EXPECT_EQ(made.find_first_of("<>:\"|?*"), std::string::npos) << made;
        EXPECT_TRUE(made.empty() || (made.back() != '.' && made.back() != ' ')) << made;
    });
    EXPECT_EQ(results.size(), inputs);
}

// Where the code page escapes bytes itself, its host paths of distinct names
// stay distinct once made for Windows too, and an escape it made is kept.
TEST(WindowsComponent, CodePageEscapesAndWindowsEscapesNeverMeet) {
    const TNameCodec& codec = TNameCodec::For(ECodePage::ShiftJis);
    ASSERT_EQ(codec.HostPath("%41"), "%2541");
    EXPECT_EQ(WindowsComponent(codec.HostPath("\x80:"), TPercentSigns::Escaped), "%80%3A");
    std::set<std::string> results;
    std::size_t inputs = 0;
    ForEachString({"C", "N", "%", "4", "1", ".", ":", "\x80", "\x81", "\xE0"}, 4,
                  [&](const std::string& bytes) {
                      ++inputs;
                      results.insert(WindowsComponent(codec.HostPath(bytes), TPercentSigns::Escaped));
                  });
    EXPECT_EQ(results.size(), inputs);
}

} // namespace
