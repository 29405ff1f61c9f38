/*
 * Checks how --match picks entries for the list and extract commands. One set of entries with
 * nested folders, mixed case and an accented name serves most tests, and each pattern is judged by
 * the names listed or the files that appear on disk. Exit code 1 means no match and 2 wrong usage,
 * while extract gives 3 when it ran to its end but left entries out. The tests also look at what
 * must not happen: no destination folder after a bad or fruitless pattern, and no file outside the
 * destination.
 */
#include "tests/cli/CliRunner.h"
#include "tests/core/SystemReasons.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using clitest::Pattern;
using clitest::RunCli;
#ifndef _WIN32
using clitest::RunCliOnTerminal;
#endif
using clitest::TArchiveDir;
using Contents = std::map<std::string, std::string>;

// "ui" is also the end of "gui", which separates a search anywhere in the name from a glob that
// must match from its start. The byte 0xE9 is an accented e in the archive's code page: names are
// printed in UTF-8, contents stay as they are.
const std::vector<rcftest::FileDescription> kFiles = {
    {"readme.txt", "read me\n", 0},      {"ui\\menu.tex", Pattern(61441, 1), 0}, // crosses a copy chunk
    {"ui\\sub\\Back.TEX", "back", 0},    {"gui\\main.tex", "main", 0},
    {"text\\Caf\xE9.txt", "caf\xE9", 0}, {"sound\\fx\\door.wav", Pattern(3000, 2), 0},
};

// The options follow the archive here, so index 1 of a case's own arguments is its first pattern,
// which the failure messages show.
std::vector<std::string> ListArgs(const TArchiveDir& dir, const std::vector<std::string>& matchArgs) {
    std::vector<std::string> args{"list", dir.Archive()};
    args.insert(args.end(), matchArgs.begin(), matchArgs.end());
    return args;
}

TEST(Match, ListTakesEntriesThatAnyPatternMatches) {
    TArchiveDir dir(kFiles);
    struct TCase {
        std::vector<std::string> Args;
        std::string Out;
    };
    const std::vector<TCase> cases = {
        // a glob without a separator looks at the file name only
        {{"--match", "*.tex"}, "ui\\menu.tex\nui\\sub\\Back.TEX\ngui\\main.tex\n"},
        {{"--match", "*.tex", "--case-sensitive"}, "ui\\menu.tex\ngui\\main.tex\n"},
        // with a separator, the whole name; a slash is the archive's backslash
        {{"--match", "ui/*"}, "ui\\menu.tex\nui\\sub\\Back.TEX\n"},
        {{"-m", "ui\\*"}, "ui\\menu.tex\nui\\sub\\Back.TEX\n"},
        {{"-m", "*/*/*"}, "ui\\sub\\Back.TEX\nsound\\fx\\door.wav\n"},
        // a plain text anywhere, folder part included
        {{"-m", "UI"}, "ui\\menu.tex\nui\\sub\\Back.TEX\ngui\\main.tex\n"},
        {{"-m", "ui/m"}, "ui\\menu.tex\ngui\\main.tex\n"},
        // accented letters fold too, unless told otherwise
        {{"-m", "CAF\u00c9"}, "text\\Caf\u00e9.txt\n"},
        {{"-m", "caf[\u00c9]*"}, "text\\Caf\u00e9.txt\n"},
        // several patterns: entry-index order, each entry once
        {{"-m", "door", "-m", "*.txt", "-m", "*.wav"},
         "readme.txt\ntext\\Caf\u00e9.txt\nsound\\fx\\door.wav\n"},
        {{"-m", "[a-m]*.t?x"}, "ui\\menu.tex\nui\\sub\\Back.TEX\ngui\\main.tex\n"},
        {{"-m", "[!a-d]*"}, "readme.txt\nui\\menu.tex\ngui\\main.tex\n"},
    };
    for (const TCase& c : cases) {
        const auto run = RunCli(ListArgs(dir, c.Args));
        EXPECT_EQ(run.ExitCode, 0) << c.Args[1] << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Out) << c.Args[1];
        EXPECT_EQ(run.Err, "") << c.Args[1];
    }
}

TEST(Match, ListWithNoMatchPrintsNothingAndExitsOne) {
    TArchiveDir dir(kFiles);
    // Even with --json nothing is printed when no entry matches, not an empty document.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-m", "nothing"},
             {"-m", "CAF\u00c9", "--case-sensitive"},
             {"-m", "u?"}, // a glob without a separator never sees "ui\"
             {"-m", "*.tex?", "--json"},
             {"-m", "\u65e5"}, // no name can hold a character outside Windows-1252
         }) {
        const auto run = RunCli(ListArgs(dir, args));
        EXPECT_EQ(run.ExitCode, 1) << args[1];
        EXPECT_EQ(run.Out, "") << args[1];
        EXPECT_EQ(run.Err, "") << args[1];
    }
}

TEST(Match, LongAndJsonListOnlyTheMatches) {
    TArchiveDir dir({{"a.txt", "hello", 1}, {"big\\b.bin", std::string(70000, 'b'), 7}, {"c.txt", "", 2}});
    const auto listed = RunCli(ListArgs(dir, {"--long", "-m", "*.txt"}));
    // The size column is one digit wide although b.bin has 70000 bytes, because that entry is not
    // listed. Index and offset remain those of the archive: c.txt is entry 2 and starts at 96 + 5
    // + 70000 = 70101.
    EXPECT_EQ(listed.ExitCode, 0);
    // Columns as wide as the listed entries need.
    EXPECT_EQ(listed.Out, "0  5     96  0x00000001  a.txt\n"
                          "2  0  70101  0x00000002  c.txt\n");

    const auto json = RunCli(ListArgs(dir, {"--json", "-m", "*.bin"}));
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const auto doc = nlohmann::json::parse(json.Out);
    EXPECT_EQ(doc["count"], 3); // the archive's count
    ASSERT_EQ(doc["entries"].size(), 1u);
    EXPECT_EQ(doc["entries"][0]["index"], 1);
    EXPECT_EQ(doc["entries"][0]["name"], "big\\b.bin");

    const auto nul = RunCli(ListArgs(dir, {"--null", "-m", "*.txt"}));
    // Each name ends with a zero byte, the last one too: 6 + 6 = 12. The length must be given, or
    // the string would stop at the first zero.
    EXPECT_EQ(nul.Out, std::string("a.txt\0c.txt\0", 12));
}

TEST(Match, AMalformedPatternIsWrongUsage) {
    TArchiveDir dir(kFiles);
    const std::string dest = dir.Path("out");
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    };
    // In "x[]" the bracket right after the opening one does not close the set, so the pattern
    // counts as unclosed. With two patterns the message quotes the malformed one, even when it
    // comes second.
    const std::vector<TCase> cases = {
        {{"list", dir.Archive(), "-m", "a["},
         "vaultscope-cli: the pattern \"a[\" has a \"[\" without its \"]\"\n"},
        {{"list", dir.Archive(), "-m", "*.tex", "-m", "[!"},
         "vaultscope-cli: the pattern \"[!\" has a \"[\" without its \"]\"\n"},
        {{"extract", dir.Archive(), dest, "-m", "x[]"},
         "vaultscope-cli: the pattern \"x[]\" has a \"[\" without its \"]\"\n"},
        // even before the archive is looked at
        {{"list", dir.Path("missing.rcf"), "-m", "["},
         "vaultscope-cli: the pattern \"[\" has a \"[\" without its \"]\"\n"},
    };
    for (const TCase& c : cases) {
        const auto run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, 2) << c.Args.back();
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.Err);
    }
    // The patterns are checked before anything is written, so the destination does not exist yet.
    EXPECT_FALSE(std::filesystem::exists(dest));

    // Options that do not go together are wrong usage too.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list", dir.Archive(), "--case-sensitive"},
             {"extract", dir.Archive(), dest, "--case-sensitive"},
             {"extract", dir.Archive(), dest, "ui", "-m", "*.tex"},
             {"list", dir.Archive(), "-m"},
         }) {
        const auto run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 2) << args.back();
        // rfind from position 0 finds the prefix at the very start or not at all.
        EXPECT_EQ(run.Err.rfind("vaultscope-cli: ", 0), 0u) << run.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(dest));
}

TEST(Match, ExtractWritesTheMatchesWithTheirFolders) {
    TArchiveDir dir(kFiles);
    struct TCase {
        std::vector<std::string> Match;
        Contents Expected;
    };
    // Paths are relative to the destination, and "<dir>" stands for a folder. Folders appear just
    // where a match needs them: "*.tex" creates ui, ui/sub and gui, but neither text nor sound.
    const std::vector<TCase> cases = {
        {{"-m", "*.tex"},
         {{"ui", "<dir>"},
          {"ui/menu.tex", Pattern(61441, 1)},
          {"ui/sub", "<dir>"},
          {"ui/sub/Back.TEX", "back"},
          {"gui", "<dir>"},
          {"gui/main.tex", "main"}}},
        {{"-m", "ui/sub/*", "-m", "*.wav"},
         {{"ui", "<dir>"},
          {"ui/sub", "<dir>"},
          {"ui/sub/Back.TEX", "back"},
          {"sound", "<dir>"},
          {"sound/fx", "<dir>"},
          {"sound/fx/door.wav", Pattern(3000, 2)}}},
        {{"-m", "caf\u00e9"}, {{"text", "<dir>"}, {"text/Caf\u00e9.txt", "caf\xE9"}}},
        {{"-m", "readme"}, {{"readme.txt", "read me\n"}}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        // Each case gets a destination of its own, as files left by an earlier one would show up
        // in the tree.
        const std::string dest = dir.Path("out" + std::to_string(n++));
        std::vector<std::string> args{"extract", dir.Archive(), dest};
        args.insert(args.end(), c.Match.begin(), c.Match.end());
        const auto run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 0) << c.Match[1] << ": " << run.Err;
        EXPECT_EQ(run.Err, "");
        // Comparing inside EXPECT_TRUE keeps a failure from printing both maps, which can hold
        // 61441 bytes of content.
        EXPECT_TRUE(extracttest::ListTree(dest) == c.Expected) << c.Match[1];
    }
}

TEST(Match, ExtractWithNoMatchSaysSoAndWritesNothing) {
    TArchiveDir dir(kFiles);
    // Two levels that do not exist yet: the check at the end on "new" shows that not even the
    // parent was created.
    const std::string dest = dir.Path("new/out");
    const auto one = RunCli({"extract", dir.Archive(), dest, "-m", "*.png"});
    EXPECT_EQ(one.ExitCode, 1);
    EXPECT_EQ(one.Out, "");
    EXPECT_EQ(one.Err, "vaultscope-cli: no entry matches \"*.png\"\n");
    // Without --case-sensitive the second pattern would fold its letters and match the accented
    // name.
    const auto two =
        RunCli({"extract", dir.Archive(), dest, "-m", "*.png", "--match", "CAF\u00c9", "--case-sensitive"});
    EXPECT_EQ(two.ExitCode, 1);
    EXPECT_EQ(two.Err, "vaultscope-cli: no entry matches any of \"*.png\", \"CAF\u00c9\"\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new")));
}

// The rules of extraction hold for matched entries: names that would leave
// the destination are passed over, a failure ends the run unless told to go
// on.
TEST(Match, ExtractKeepsEveryRuleOfExtraction) {
    TArchiveDir hostile(
        {{"..\\escape.txt", "x", 0}, {"ok\\inside.txt", "ok", 0}, {"a\\..\\..\\up.txt", "x", 0}});
    // The destination is one level below the sandbox. Both hostile names would land in the sandbox
    // itself, for example out/a/../../up.txt, and would then appear in its listing.
    const std::string sandbox = hostile.Path("sandbox");
    const auto passed = RunCli({"extract", hostile.Archive(), sandbox + "/out", "-m", "*.txt"});
    EXPECT_EQ(passed.ExitCode, 3);
    EXPECT_EQ(passed.Err,
              "vaultscope-cli: These entries were not extracted because they would not stay inside "
              "the destination folder:\n"
              "..\\escape.txt (its path contains \"..\")\n"
              "a\\..\\..\\up.txt (its path contains \"..\")\n");
    EXPECT_EQ(extracttest::ListTree(sandbox),
              (Contents{{"out", "<dir>"}, {"out/ok", "<dir>"}, {"out/ok/inside.txt", "ok"}}));

    // "x" is a file, so "x\y" cannot be created below it. Which of the
    // colliding names wins is the entry order only on one thread: --jobs 1.
    TArchiveDir blocked(
        {{"x", "file", 0}, {"x\\y", "blocked", 0}, {"z\\after.txt", "after", 0}, {"x\\w", "blocked too", 0}});
    // The first failure ends the run: x is there, x\y fails, and z\after.txt, which comes later,
    // is not written.
    const std::string stop = blocked.Path("stop");
    const auto stopped = RunCli({"extract", "--jobs", "1", blocked.Archive(), stop, "-m", "*"});
    EXPECT_EQ(stopped.ExitCode, 1);
    EXPECT_EQ(stopped.Err, "vaultscope-cli: " + stop + "/x/y: " + rcftest::NotAFolderReason() + "\n");
    EXPECT_EQ(extracttest::ListTree(stop), (Contents{{"x", "file"}}));

    // With --keep-going the same archive yields z\after.txt as well, and both failures are
    // reported at the end under their index in the archive, #1 and #3.
    const std::string on = blocked.Path("on");
    const auto goneOn = RunCli({"extract", "--keep-going", "--jobs", "1", blocked.Archive(), on, "-m", "*"});
    EXPECT_EQ(goneOn.ExitCode, 3);
    EXPECT_EQ(goneOn.Err, "vaultscope-cli: 2 entries could not be extracted:\n"
                          "#1 \"x\\y\": " +
                              on + "/x/y: " + rcftest::NotAFolderReason() + "\n" + "#3 \"x\\w\": " + on +
                              "/x/w: " + rcftest::NotAFolderReason() + "\n");
    EXPECT_EQ(extracttest::ListTree(on), (Contents{{"x", "file"}, {"z", "<dir>"}, {"z/after.txt", "after"}}));
}

#ifndef _WIN32
// The console of Windows cannot be held by a test under Wine, whose pseudo
// consoles pass nothing on.
TEST(Match, ExtractProgressCountsOnlyTheMatches) {
    TArchiveDir dir(kFiles);
    const auto run =
        RunCliOnTerminal({"extract", "--jobs", "1", dir.Archive(), dir.Path("out"), "-m", "*.tex"});
    EXPECT_EQ(run.ExitCode, 0);
    // Three of the six entries match, so the total is 3. On one thread menu.tex comes first, with
    // none done yet.
    EXPECT_NE(run.Err.find("0/3 ui\\menu.tex"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("3/3"), std::string::npos) << run.Err;
}
#endif

} // namespace
