/*
 * Runs the grep command of the command-line program on small archives built for each test and
 * checks exit code, standard output and standard error. The exit code carries the verdict as in
 * grep: 0 when something was found, 1 when nothing was, 2 for wrong usage or an archive that could
 * not be read. The first two tests put the pattern last among their options, and GrepArgs appends
 * the archive behind it. The later ones cover several archives in one run, folders holding damaged
 * ones, and the number of threads.
 */
#include "testing/Utf16Text.h"
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using clitest::RunCli;
using clitest::TArchiveDir;
using rcftest::Utf16LeOfAscii;

// The expected offsets count bytes in these contents, so a changed text changes them. In
// readme.txt "Health" starts at byte 8 and "health" at 20; in player.lua "health" follows the
// seven bytes of "player_" and comes again at 23. strings.bin has two bytes, then twelve of
// UTF-16, which puts 0xFF at 14.
const std::vector<rcftest::FileDescription> kFiles = {
    {"readme.txt", "see the Health bar; health is shown at the top", 0},
    {"scripts\\player.lua", "player_health = 100 -- health", 0},
    {"ui\\strings.bin", "\x01\x02" + Utf16LeOfAscii("Health") + "\xFF", 0},
    {"empty.dat", "", 0},
    {"text\\Caf\xE9.txt", "\xCA\xFE\xBA\xBE health", 0},
};

std::vector<std::string> GrepArgs(const std::vector<std::string>& options, const std::string& archive) {
    std::vector<std::string> args{"grep"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(archive);
    return args;
}

TEST(Grep, PrintsEachEntryWithAHitInItsFormAndExitsAsGrep) {
    TArchiveDir dir(kFiles);
    const std::string a = dir.Archive() + ":";
    struct TCase {
        std::vector<std::string> Options;
        int Exit;
        std::string Out;
    };
    // Without -c or -l a line gives the offset of an entry's first hit: player.lua holds "health"
    // twice and is printed once, with 7. --utf16 adds the UTF-16 form to the plain bytes, since
    // readme.txt is still found. The last case exits 1 because strings.bin holds its word in
    // UTF-16 alone.
    const std::vector<TCase> cases =
    { {{"health"}, 0, a + "readme.txt:20\n" + a + "scripts\\player.lua:7\n" + a + "text\\Caf\u00e9.txt:5\n"},
      {{"-i", "HEALTH"},
       0,
       a + "readme.txt:8\n" + a + "scripts\\player.lua:7\n" + a + "text\\Caf\u00e9.txt:5\n"},
      {{"-c", "health"},
       0,
       a + "readme.txt:1\n" + a + "scripts\\player.lua:2\n" + a + "text\\Caf\u00e9.txt:1\n"},
      {{"-l", "-i", "health"},
       0,
       a + "readme.txt\n" + a + "scripts\\player.lua\n" + a + "text\\Caf\u00e9.txt\n"},
      {{"--utf16", "Health"}, 0, a + "readme.txt:8\n" + a + "ui\\strings.bin:2\n"},
      {{"--utf16", "-i", "-c", "health"},
       0,
       a + "readme.txt:2\n" + a + "scripts\\player.lua:2\n" + a + "ui\\strings.bin:1\n" + a +
           "text\\Caf\u00e9.txt:1\n"},
      {{"--hex", "ca fe BABE"}, 0, a + "text\\Caf\u00e9.txt:0\n"},
      {{"--hex", "ff"}, 0, a + "ui\\strings.bin:14\n"},
      {{"--match", "*.lua", "-c", "health"}, 0, a + "scripts\\player.lua:2\n"},
      {{"-m", "*.txt", "-m", "ui/*", "-l", "--utf16", "Health"},
       0,
       a + "readme.txt\n" + a + "ui\\strings.bin\n"},
#if VS_WITH_ICU
      // the entry name in the code page asked for
      {{"--encoding", "windows-1251", "-l", "--hex", "CAFE"}, 0, a + "text\\Caf\u0439.txt\n"},
#endif
      {{"--jobs", "1", "-l", "player_"}, 0, a + "scripts\\player.lua\n"},
      {{"nowhere"}, 1, ""},
      {{"--match", "*.bin", "health"}, 1, ""},
    };
    for (const TCase& c : cases) {
        const auto run = RunCli(GrepArgs(c.Options, dir.Archive()));
        // Each case ends with its pattern, so the last option tells the cases apart in a failure
        // message.
        const std::string shown = c.Options.back();
        EXPECT_EQ(run.ExitCode, c.Exit) << shown << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Out) << shown;
        EXPECT_EQ(run.Err, "") << shown;
    }
}

TEST(Grep, WrongPatternsAndOptionsAreWrongUsage) {
    TArchiveDir dir(kFiles);
    struct TCase {
        std::vector<std::string> Options;
        std::string Err;
    };
    // The messages name options by their long form even when the short one was given, as for -l
    // and -c. Positions count from 1: in "4G" the G is at 2.
    const std::vector<TCase> cases = {
        {{"--hex", "48 6"}, "vaultscope-cli: \"48 6\": the group \"6\" has an odd number of hex digits\n"},
        {{"--hex", "4G"}, "vaultscope-cli: \"4G\": \"G\" at position 2 is no hex digit\n"},
        {{""}, "vaultscope-cli: the pattern is empty\n"},
        {{"--hex", "--utf16", "41"}, "vaultscope-cli: --hex excludes --utf16\n"},
        {{"-l", "-c", "x"}, "vaultscope-cli: --files-with-matches excludes --count\n"},
        {{"--json", "-c", "x"}, "vaultscope-cli: --count excludes --json\n"},
        {{"-m", "[a", "x"}, "vaultscope-cli: the pattern \"[a\" has a \"[\" without its \"]\"\n"},
    };
    for (const TCase& c : cases) {
        const auto run = RunCli(GrepArgs(c.Options, dir.Archive()));
        EXPECT_EQ(run.ExitCode, 2) << c.Options.back();
        EXPECT_EQ(run.Out, "") << c.Options.back();
        // Just the start is compared, so more text may follow the message.
        EXPECT_TRUE(run.Err.starts_with(c.Err)) << run.Err;
    }
}

TEST(Grep, JsonIsOneArrayOfEveryHitAcrossArchives) {
    TArchiveDir first(kFiles);
    TArchiveDir second({{"b\\one.txt", "health, health and health", 0}, {"b\\two.txt", "none", 0}});
    const auto run = RunCli({"grep", "--json", "health", first.Archive(), second.Archive()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // An entry gives one element with its first offset and its number of hits: "health, health and
    // health" becomes offset 0 and hits 3, while two.txt has no hit and no element.
    const nlohmann::json expected = {
        {{"archive", first.Archive()}, {"entry", "readme.txt"}, {"offset", 20}, {"hits", 1}},
        {{"archive", first.Archive()}, {"entry", "scripts\\player.lua"}, {"offset", 7}, {"hits", 2}},
        {{"archive", first.Archive()}, {"entry", "text\\Caf\u00e9.txt"}, {"offset", 5}, {"hits", 1}},
        {{"archive", second.Archive()}, {"entry", "b\\one.txt"}, {"offset", 0}, {"hits", 3}},
    };
    EXPECT_EQ(nlohmann::json::parse(run.Out), expected);

    // With nothing found the output must still parse as JSON, so an empty array is printed along
    // with exit code 1.
    const auto none = RunCli({"grep", "--json", "nowhere", first.Archive(), second.Archive()});
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_EQ(nlohmann::json::parse(none.Out), nlohmann::json::array());
}

TEST(Grep, ABrokenArchiveInAFolderIsReportedAndTheOthersAreSearched) {
    rcftest::TempDir dir;
    std::filesystem::create_directories(dir.File("set/sub"));
    // The folder is searched downwards, and B.RCF must be found in spite of its upper-case
    // extension.
    const std::string a = dir.File("set/a.rcf");
    const std::string b = dir.File("set/sub/B.RCF");
    const std::string broken = dir.File("set/broken.rcf");
    rcftest::WriteBytes(a, rcftest::BuildSimple({{"a.txt", "the key is here", 0}}));
    rcftest::WriteBytes(b, rcftest::BuildSimple({{"b.txt", "no", 0}, {"c.txt", "key", 0}}));
    rcftest::WriteBytes(broken, std::string(30, '\0'));
    // Data cut short: the directory promises more than the file holds.
    rcftest::ArchiveDesc cut;
    cut.NameTableOffset = 100;
    cut.Names = {rcftest::NameRecord::Of("cut.txt")};
    // The entry claims 5000 bytes from offset 200, up to 5200, but its data ends at 300.
    cut.Directory = {{0, 200, 5000}};
    cut.Blobs.emplace_back(200, std::string(100, 'k'));
    const std::string cutPath = dir.File("set/cut.rcf");
    rcftest::WriteBytes(cutPath, rcftest::Build(cut));

    const auto run = RunCli({"grep", "key", dir.File("set")});
    // Trouble outranks success: hits are printed from both readable archives, yet the code is 2.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, a + ":a.txt:4\n" + b + ":c.txt:0\n");
    EXPECT_EQ(run.Err, "vaultscope-cli: " + broken + ": Stream-Lesefehler\nvaultscope-cli: " + cutPath +
                           ": Stream-Lesefehler\n");

    // Nothing found but trouble is still trouble; without the broken ones,
    // nothing found is 1.
    EXPECT_EQ(RunCli({"grep", "nowhere", dir.File("set")}).ExitCode, 2);
    EXPECT_EQ(RunCli({"grep", "nowhere", a, b}).ExitCode, 1);
    const auto missing = RunCli({"grep", "key", a, dir.File("missing.rcf")});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_EQ(missing.Out, a + ":a.txt:4\n");
    // Archives come out in the order of the arguments, so the folder's hit precedes that of a.rcf.
    EXPECT_EQ(RunCli({"grep", "key", dir.File("set/sub"), dir.File("set/a.rcf")}).Out,
              b + ":c.txt:0\n" + a + ":a.txt:4\n");
}

TEST(Grep, ManyEntriesGiveTheSameOutputOnOneThreadAsOnEight) {
    std::vector<rcftest::FileDescription> files;
    // Sizes run from 0 to 96 * 40 = 3840 bytes, so entries take unequal work and threads may
    // finish them out of order.
    for (int i = 0; i < 2000; ++i)
        files.push_back(
            {"f" + std::to_string(i), clitest::Pattern(static_cast<std::size_t>(i % 97) * 40, i), 0});
    TArchiveDir dir(files);
    const auto one = RunCli({"grep", "-c", "--hex", "00 83", "--jobs", "1", dir.Archive()});
    const auto eight = RunCli({"grep", "-c", "--hex", "00 83", "--jobs", "8", dir.Archive()});
    EXPECT_EQ(one.ExitCode, 0) << one.Err;
    // Enough lines must be there for the comparison of the two outputs to mean something.
    EXPECT_GT(std::count(one.Out.begin(), one.Out.end(), '\n'), 10);
    EXPECT_EQ(eight.Out, one.Out);
    EXPECT_EQ(eight.ExitCode, 0);
}

} // namespace
