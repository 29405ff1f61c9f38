#include "core/search/NamePattern.h"
#include "core/archive/NameCodec.h"
#include "tests/core/search/ReferenceMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using searchtest::ReferenceMalformed;
using searchtest::ReferenceMatches;
using searchtest::TReference;

TReference ReferenceOf(const std::string& utf8, TCaseMode mode) {
    TReference reference;
    EXPECT_TRUE(Utf8ToCp1252(utf8, reference.Pattern)) << utf8;
    reference.CaseSensitive = mode == TCaseMode::Sensitive;
    return reference;
}

// Compiles `utf8` and compares it with the reference on every name; a
// malformed pattern must be refused by both. Each name is handed over as the
// front of a longer buffer that goes on with `behind`, as the reader's names
// do, so that a look past a name's end shows.
void ExpectSameAsReference(const std::string& utf8, const std::vector<std::string>& names, TCaseMode mode,
                           const std::string& behind = "") {
    const TReference reference = ReferenceOf(utf8, mode);
    if (ReferenceMalformed(reference)) {
        EXPECT_THROW(TNamePattern::Compile(utf8, mode), EPatternError) << utf8;
        return;
    }
    const TNamePattern pattern = TNamePattern::Compile(utf8, mode);
    for (const std::string& name : names)
        ASSERT_EQ(pattern.Matches(std::string_view(name + behind).substr(0, name.size())),
                  ReferenceMatches(reference, name))
            << "pattern \"" << utf8 << "\" name \"" << Cp1252ToUtf8(name) << "\" case "
            << (mode == TCaseMode::Sensitive ? "sensitive" : "folded");
}

// Names as the archive holds them: Windows-1252 bytes, backslashes.
const std::vector<std::string> kNames = {
    "",
    "a",
    "readme.txt",
    "README.TXT",
    "ui\\menu.tex",
    "UI\\Menu\\back.TEX",
    "gui\\main.tex",
    "ui",
    "ui\\",
    "\\lead.tex",
    "art\\tex\\stone.tex",
    "art\\tex\\stone.tex.bak",
    "art\\models\\crate.mdl",
    "text\\Caf\xE9.txt",
    "TEXT\\CAF\xC9.TXT",
    "\x8A\x8C\x8E\x9F\\\x9A\x9C\x9E\xFF",
    "x\xD7y\\x\xF7y",
    "\xDF\\\xDE\xFE",
    "brackets\\[a].txt",
    "brackets\\a]b[c",
    "dash-and!bang",
    "slash/in\\name",
    "a\\b\\c\\d",
    "abcabcabd",
    "aaaaaaaaab",
    std::string("zero\0byte\\f", 11),
};

TEST(NamePattern, AgreesWithTheReferenceOnChosenPatterns) {
    const std::vector<std::string> patterns = {
        // plain texts
        "",
        "a",
        "A",
        "tex",
        ".TEX",
        "ui/menu",
        "ui\\menu",
        "\\",
        "/",
        "caf\u00e9",
        "CAF\u00c9",
        "\u0161",
        "\u0160\u0152",
        "\u017d\u0178",
        "\u00d7",
        "\u00f7",
        "\u00df",
        "]",
        "a]b",
        "dash-",
        "!bang",
        "abd",
        "aab",
        std::string("o\0b", 3),
        // globs on the file-name part
        "*",
        "?",
        "*.tex",
        "*.TEX",
        "*.tex*",
        "readme.???",
        "*e*e*",
        "a*",
        "*a",
        "a*b*c",
        "*abd",
        "*aab",
        "a*a*a*b",
        "c??",
        "???",
        "?",
        "[a-c]*",
        "[!a-c]*",
        "[A-Z]*",
        "*[.]*",
        "[[]*",
        "*[]]*",
        "*[!]]",
        "[]a]*",
        "[a-]*",
        "*[-]*",
        "*[!a-z]*",
        "[!.]*",
        "*[\u00c0-\u00de]*",
        "*[\u00e0-\u00fe]*",
        "*[\u00d7]*",
        "[\u00f7]*",
        "*[z-a]*",
        "*[]-a]*",
        "**",
        "*?*",
        "?*?",
        "[!!]*",
        "caf[\u00e9]*",
        "CAF[\u00c9].txt",
        // globs on the whole name
        "ui/*",
        "ui\\*",
        "UI/*",
        "*/*",
        "*\\*\\*",
        "*/stone.tex",
        "art/*/*.tex",
        "a/?/c/d",
        "?\\*",
        "\\*",
        "*/",
        "*\\",
        "ui/",
        "*[/]*",
        "*/[!a]*",
        "slash/*",
        "*/name",
        "[\\]*",
        "*\\[a]*",
        "text/caf?.txt",
        // classes that hold a slash or backslash do not make a glob whole-name
        "*[\\]*",
        "[/]*",
        // malformed
        "[",
        "a[",
        "*[a-",
        "[!",
        "[]",
        "[!]",
        "x[\\",
    };
    for (const TCaseMode mode : {TCaseMode::Insensitive, TCaseMode::Sensitive})
        for (const std::string& pattern : patterns)
            ExpectSameAsReference(pattern, kNames, mode);
}

// Short random patterns and names over the characters that matter: letters
// in both cases, separators, glob syntax.
TEST(NamePattern, AgreesWithTheReferenceOnRandomPatterns) {
    const std::vector<std::string> patternTokens = {
        "a",      "A",  "b", "B", "\u00e9", "\u00c9", "\u0161", "\u0160", "\u00ff", "\u0178", "\u00d7",
        "\u00f7", "\\", "/", "*", "*",      "?",      "[",      "]",      "!",      "-",      "."};
    const std::vector<char> nameBytes = {'a',    'A',    'b',    'B',    '\xE9', '\xC9', '\x9A',
                                         '\x8A', '\xFF', '\x9F', '\xD7', '\xF7', '\\',   '/',
                                         '[',    ']',    '!',    '-',    '.',    '*',    '?'};
    std::mt19937 random(20261216);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        std::string name;
        const auto length = random() % 9;
        for (unsigned j = 0; j < length; ++j)
            name += nameBytes[random() % nameBytes.size()];
        names.push_back(name);
    }
    for (int i = 0; i < 3000; ++i) {
        std::string pattern;
        const auto length = random() % 8;
        for (unsigned j = 0; j < length; ++j)
            pattern += patternTokens[random() % patternTokens.size()];
        for (const TCaseMode mode : {TCaseMode::Insensitive, TCaseMode::Sensitive})
            ExpectSameAsReference(pattern, names, mode);
    }
}

// Long names, so that the search takes its sixteen-byte steps, and its last
// step, laid over the end, overlaps windows already looked at.
TEST(NamePattern, AgreesWithTheReferenceOnLongNames) {
    const std::vector<std::string> patternTokens = {"a", "A", "b", "\u00e9", "\u00c9", "\\",
                                                    ".", "x", "?", "[ab]",   "[!a]",   "*"};
    const std::vector<char> nameBytes = {'a', 'A', 'b', '\xE9', '\xC9', '\\', '.', 'x', 'x', 'x', '\0'};
    std::mt19937 random(1252);
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i) {
        std::string name;
        const auto length = random() % 80;
        for (unsigned j = 0; j < length; ++j)
            name += nameBytes[random() % nameBytes.size()];
        names.push_back(name);
    }
    const std::string behind = "abab\xE9\xC9.\\";
    for (int i = 0; i < 900; ++i) {
        std::string pattern;
        const auto length = 1 + random() % 6;
        int stars = 0;
        for (unsigned j = 0; j < length; ++j) {
            // Plain texts half of the time; at most two stars keep the reference quick.
            const std::size_t kinds =
                i % 2 == 0 ? 8 : (stars < 2 ? patternTokens.size() : patternTokens.size() - 1);
            const std::string& token = patternTokens[random() % kinds];
            stars += token == "*";
            pattern += token;
        }
        for (const TCaseMode mode : {TCaseMode::Insensitive, TCaseMode::Sensitive})
            ExpectSameAsReference(pattern, names, mode);
    }
}

// A window that would end one byte too far finds "xa" across the end of the
// name, or of the part before a glob's tail, at every length.
TEST(NamePattern, NoMatchReachesPastTheEnd) {
    const TNamePattern plain = TNamePattern::Compile("xa");
    const TNamePattern beforeTail = TNamePattern::Compile("*xa*a");
    EXPECT_FALSE(plain.Matches(std::string_view()));
    EXPECT_TRUE(TNamePattern::Compile("*").Matches(std::string_view()));
    for (std::size_t length = 0; length < 70; ++length) {
        const std::string buffer = std::string(length, 'x') + "a";
        EXPECT_FALSE(plain.Matches(std::string_view(buffer).substr(0, length))) << length;
        EXPECT_TRUE(plain.Matches(buffer) == (length > 0)) << length;
        EXPECT_FALSE(beforeTail.Matches(buffer)) << length;
        EXPECT_TRUE(beforeTail.Matches(buffer + "a") == (length > 0)) << length;
    }
}

// The rules themselves, stated by hand, so that the reference cannot share a
// misreading with the matcher.
TEST(NamePattern, FindsWhatTheRulesSay) {
    struct TCase {
        std::string Pattern; // UTF-8
        std::string Name;    // Windows-1252
        bool Expected;
        TCaseMode Mode = TCaseMode::Insensitive;
    };
    const std::vector<TCase> cases = {
        {"*.tex", "ui\\menu\\a.tex", true},
        {"*.tex", "a.tex.bak", false},
        {"*.TEX", "ui\\A.tex", true},
        {"*.TEX", "ui\\A.tex", false, TCaseMode::Sensitive},
        {"ui/*", "ui\\x\\y.tex", true},
        {"ui/*", "gui\\x", false},
        {"ui/*", "ui", false},
        {"ui\\*", "ui\\x", true},
        {"a?c", "dir\\abc", true}, // the file-name part only
        {"a?c", "abc\\x", false},  // not the folder part
        {"a*c", "ab\\c", false},   // a star stays inside the file-name part
        {"a/*c", "a\\b\\c", true}, // but crosses separators in a whole-name glob
        {"a?c", "a\\c", false},    // the name part is "c"
        {"a/?c", "a\\\\c", true},  // ? takes a separator too
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[!a]x", "ax", false},
        {"[!a]x", "Ax", false},
        {"[!a]x", "Ax", true, TCaseMode::Sensitive},
        {"[[]", "[", true},
        {"[]]", "]", true},
        {"[!]]x", "]x", false},
        {"[a-]", "-", true},
        {"*[*]*", "a*b", true},
        {"*[?]", "a", false},
        {"ui/menu", "ui\\menu.tex", true}, // a slash in a plain text is a separator
        {"ui\\menu", "UI\\MENU\\x", true},
        {"/", "a/b", false},
        {"", "anything", true},
        {"", "", true},
        {"x", "", false},
        {"\u00e9", "CAF\xC9", true},
        {"\u00c9", "caf\xE9", true},
        {"\u00c9", "caf\xE9", false, TCaseMode::Sensitive},
        {"\u0161", "\x8A", true},
        {"\u0153", "\x8C", true},
        {"\u017e", "\x8E", true},
        {"\u00ff", "\x9F", true},
        {"\u0178", "\xFF", true},
        {"\u00d7", "\xF7", false},
        {"\u00f7", "\xD7", false},
        {"\u00df", "SS", false},
        {"*[\u00e0-\u00fe]", "\xC9", true},
        {"*[\u00e0-\u00fe]", "\xD7", false},
        {"CAF\u00c9.TXT", "text\\caf\xE9.txt", true},
        {"caf\u00e9.txt", "text\\Caf\xE9.txt", true},
        {"caf?.txt", "text\\Caf\xE9.txt", true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TNamePattern::Compile(c.Pattern, c.Mode).Matches(c.Name), c.Expected)
            << "pattern \"" << c.Pattern << "\" name \"" << Cp1252ToUtf8(c.Name) << "\"";
}

TEST(NamePattern, AnUnclosedClassIsRefusedAndCanBeTakenLiterally) {
    struct TCase {
        std::string Pattern;
        std::size_t Position;
    };
    const std::vector<TCase> cases = {{"[", 0},   {"a[", 1},     {"*[a-", 1},     {"[!", 0},  {"[]", 0},
                                      {"[!]", 0}, {"[a]b[c", 4}, {"\u00e9[x", 2}, {"a[]b", 1}};
    for (const TCase& c : cases) {
        try {
            (void)TNamePattern::Compile(c.Pattern);
            ADD_FAILURE() << c.Pattern << " was accepted";
        } catch (const EPatternError& error) {
            EXPECT_EQ(error.Position(), c.Position) << c.Pattern;
            EXPECT_EQ(std::string(error.what()),
                      "the pattern \"" + c.Pattern + "\" has a \"[\" without its \"]\"");
        }
        const std::string inside = "x" + c.Pattern + "y";
        std::string bytes;
        ASSERT_TRUE(Utf8ToCp1252(inside, bytes));
        for (const TNamePattern& literal :
             {TNamePattern::Literal(c.Pattern), TNamePattern::CompileOrLiteral(c.Pattern)}) {
            EXPECT_FALSE(literal.IsGlob()) << c.Pattern;
            EXPECT_TRUE(literal.Matches(bytes)) << c.Pattern;
            EXPECT_FALSE(literal.Matches("xy")) << c.Pattern;
        }
    }
    // A well-formed glob stays a glob.
    EXPECT_TRUE(TNamePattern::CompileOrLiteral("[ab]*").IsGlob());
    EXPECT_TRUE(TNamePattern::Literal("*").Matches("a*b"));
    EXPECT_FALSE(TNamePattern::Literal("*").Matches("ab"));
}

TEST(NamePattern, KindAndScopeFollowTheText) {
    struct TCase {
        std::string Pattern;
        bool Glob;
        bool FileNamePartOnly;
    };
    const std::vector<TCase> cases = {
        {"tex", false, false},  {"ui/menu", false, false}, {"*.tex", true, true}, {"ui/*", true, false},
        {"ui\\*", true, false}, {"[/]x", true, true},      {"?", true, true},     {"[ab]", true, true},
    };
    for (const TCase& c : cases) {
        const TNamePattern pattern = TNamePattern::Compile(c.Pattern);
        EXPECT_EQ(pattern.IsGlob(), c.Glob) << c.Pattern;
        EXPECT_EQ(pattern.MatchesFileNamePartOnly(), c.FileNamePartOnly) << c.Pattern;
        EXPECT_EQ(TNamePattern::LooksLikeGlob(c.Pattern), c.Glob) << c.Pattern;
    }
}

// A character the code page cannot hold can stand for no byte of a name.
TEST(NamePattern, CharactersOutsideTheCodePageMatchNothing) {
    const std::vector<std::string> names = {"a", "ab", "\xE6\x97\xA5", "x\\a", "\x3F", "b"};
    struct TCase {
        std::string Pattern;
        std::vector<bool> Expected; // per name
    };
    const std::vector<TCase> cases = {
        {"\u65e5", {false, false, false, false, false, false}},
        {"a\u65e5", {false, false, false, false, false, false}},
        {"*\u65e5*", {false, false, false, false, false, false}},
        {"[\u65e5a]", {true, false, false, true, false, false}},
        {"[!\u65e5]", {true, false, false, true, true, true}},
        {"[a-\u65e5]", {false, false, false, false, false, false}},
        {"?\u65e5", {false, false, false, false, false, false}},
        {"\xFF", {false, false, false, false, false, false}}, // not UTF-8
    };
    for (const TCase& c : cases) {
        const TNamePattern pattern = TNamePattern::Compile(c.Pattern);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(pattern.Matches(names[i]), c.Expected[i]) << c.Pattern << " / " << i;
    }
}

} // namespace
