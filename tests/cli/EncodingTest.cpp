/*
 * Runs the command-line program on small archives whose names are raw code-page bytes and checks
 * how --encoding turns those bytes into characters, folders and files. Each test builds a
 * TArchiveDir, hands its Archive() path to RunCli and compares the exit code and the output or
 * extracted tree with UTF-8 text. Shift-JIS is the delicate case: a character may contain the
 * backslash byte, so cutting a name into folders before decoding it would invent folders. The
 * tests share only constant entry lists, and each has its own temporary folder.
 */
#include "tests/cli/CliRunner.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace {

using clitest::RunCli;
using clitest::TArchiveDir;
using Contents = std::map<std::string, std::string>;

// Shift-JIS: ソース is 83 5C 81 5B 83 58 and 表示 is 95 5C 8E A6; ソ and 表
// end in the backslash byte, which is no separator there.
const std::string kSource = "\x83\x5C\x81\x5B\x83\x58";
const std::string kShow = "\x95\x5C\x8E\xA6.txt";
const std::vector<rcftest::FileDescription> kJapanese = {
    {kSource + "\\" + kShow, "show", 0},
    {kSource + "\\x.txt", "x", 0},
    {"top.txt", "top", 0},
};

TEST(Encoding, ShiftJisNamesAreListedAndTreedAsCharacters) {
    TArchiveDir dir(kJapanese);
    const auto list = RunCli({"list", "--encoding", "shift-jis", dir.Archive()});
    EXPECT_EQ(list.ExitCode, 0) << list.Err;
    EXPECT_EQ(list.Out, "ソース\\表示.txt\nソース\\x.txt\ntop.txt\n");

    // "shift-jis", "932" and "sjis" select the same encoding; each spelling is used once in this
    // test.
    const auto json = RunCli({"list", "--json", "--encoding", "932", dir.Archive()});
    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    const auto document = nlohmann::json::parse(json.Out);
    EXPECT_EQ(document["entries"][0]["name"], "ソース\\表示.txt");
    // The name holds three 5c bytes: the first ends ソ, the second is the real separator, the third
    // ends 表. The hex field shows the stored bytes, not the decoded UTF-8.
    EXPECT_EQ(document["entries"][0]["nameBytes"], "835c815b83585c955c8ea62e747874");

    const auto tree = RunCli({"tree", "--encoding", "sjis", dir.Archive()});
    EXPECT_EQ(tree.ExitCode, 0) << tree.Err;
    EXPECT_EQ(tree.Out, "archive.rcf (1)\n  ソース (2)\n");

    // Windows-1252 stays the default, and cuts at every backslash byte; the
    // C1 control U+0081 is printed escaped.
    const auto western = RunCli({"tree", dir.Archive()});
    // Traced for the first name: 83 is ƒ, 5C cuts, 81 5B 83 58 is the next folder, 5C cuts, 95 is
    // the bullet, 5C cuts, and the rest is the file name. "x.txt" stops one folder earlier, which
    // gives that folder its count of 1.
    EXPECT_EQ(western.Out, "archive.rcf (1)\n  \u0192 (0)\n    \\xc2\\x81[\u0192X (1)\n      \u2022 (1)\n");

    // The pattern has no separator, so it is held against the file name 表示.txt alone, not against
    // the folder part.
    const auto matched = RunCli({"list", "--encoding", "shift-jis", "--match", "表*", dir.Archive()});
    EXPECT_EQ(matched.ExitCode, 0) << matched.Err;
    EXPECT_EQ(matched.Out, "ソース\\表示.txt\n");

    const auto info = RunCli({"info", "--encoding", "shift-jis", dir.Archive()});
    EXPECT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_NE(info.Out.find("folders: 1\n"), std::string::npos) << info.Out;
}

TEST(Encoding, ShiftJisNamesAreExtractedAndFoundAsTyped) {
    TArchiveDir dir(kJapanese);
    const std::string all = dir.Path("all");
    // Two threads may finish in either order; ListTree returns a map sorted by path, so the
    // comparison does not depend on it.
    const auto run = RunCli({"extract", "--encoding", "shift-jis", "-j", "2", dir.Archive(), all});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(
        extracttest::ListTree(all),
        (Contents{
            {"ソース", "<dir>"}, {"ソース/表示.txt", "show"}, {"ソース/x.txt", "x"}, {"top.txt", "top"}}));

    const std::string folder = dir.Path("folder");
    // A named folder's contents land directly in the destination, so ソース itself is absent from the
    // expected tree.
    const auto typed = RunCli({"extract", "--encoding", "shift-jis", dir.Archive(), folder, "ソース"});
    EXPECT_EQ(typed.ExitCode, 0) << typed.Err;
    EXPECT_EQ(extracttest::ListTree(folder), (Contents{{"表示.txt", "show"}, {"x.txt", "x"}}));

    // An entry may be typed with either separator, although the archive stores a backslash.
    for (const std::string name : {"ソース/表示.txt", "ソース\\表示.txt"}) {
        const auto cat = RunCli({"cat", "--encoding", "shift-jis", dir.Archive(), name});
        EXPECT_EQ(cat.ExitCode, 0) << name << ": " << cat.Err;
        EXPECT_EQ(cat.Out, "show") << name;
    }
    // The message repeats the name as typed, slash included. A failed lookup exits 1, unlike wrong
    // usage, which exits 2.
    const auto missing = RunCli({"cat", "--encoding", "shift-jis", dir.Archive(), "ソース/無い"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Err, "vaultscope-cli: no entry is named \"ソース/無い\"\n");
}

TEST(Encoding, CyrillicNamesAndTextOutsideTheCodePage) {
    // Naming the vector type settles which of the two TArchiveDir constructors takes the brace
    // list.
    TArchiveDir dir(std::vector<rcftest::FileDescription>{{"\xCF\xF0\xE8\xE2\xE5\xF2\\\xF4.txt", "f", 0}});
    const auto list = RunCli({"list", "--encoding", "windows-1251", dir.Archive()});
    EXPECT_EQ(list.Out, "Привет\\ф.txt\n");
    const std::string out = dir.Path("out");
    const auto run = RunCli({"extract", "--encoding", "cp1251", dir.Archive(), out});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(extracttest::ListTree(out), (Contents{{"Привет", "<dir>"}, {"Привет/ф.txt", "f"}}));

    // 表 has no byte in Windows-1251, so no stored name could equal it; the user is told that
    // instead of getting a plain "not found".
    const auto foreign = RunCli({"extract", "--encoding", "windows-1251", dir.Archive(), out, "表"});
    EXPECT_EQ(foreign.ExitCode, 1);
    EXPECT_EQ(
        foreign.Err,
        "vaultscope-cli: \"表\" cannot be an archive name: it holds a character outside Windows-1251\n");
}

TEST(Encoding, AnUnknownEncodingIsWrongUsageOnEveryCommand) {
    TArchiveDir dir(kJapanese);
    const std::vector<std::vector<std::string>> cases = {
        {"list", "--encoding", "bogus", dir.Archive()},
        {"tree", "--encoding", "bogus", dir.Archive()},
        {"extract", "--encoding", "bogus", dir.Archive(), dir.Path("out")},
        {"cat", "--encoding", "bogus", dir.Archive(), "top.txt"},
        {"info", "--encoding", "bogus", dir.Archive()},
    };
    for (const auto& args : cases) {
        const auto run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 2) << args.front();
        EXPECT_EQ(run.Out, "") << args.front();
        // The text is searched for, not compared whole, so other words may surround it. The list
        // of known encodings is pinned in its order: adding an encoding means changing this
        // string.
        EXPECT_NE(run.Err.find("unknown encoding \"bogus\"; known: windows-1252, windows-1250, windows-1251, "
                               "windows-1253, windows-1254, shift-jis, gbk, windows-949, big5, utf-8"),
                  std::string::npos)
            << args.front() << ": " << run.Err;
    }
}

} // namespace
