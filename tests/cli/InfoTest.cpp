/*
 * Checks the report of the info command: the totals of an archive, then its findings grouped by
 * kind, each with examples. Findings alone leave the exit code at 0; the option --check turns them
 * into 1. The tests go from an archive with nothing to report to one laid out by hand with each
 * kind of finding, and then to the limits that keep a report short unless --all is given. Expected
 * texts are compared literally, so wording, spacing and order of the report are fixed here.
 */
#include "tests/cli/CliRunner.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using clitest::RunCli;
using clitest::TArchiveDir;

TEST(Info, CountsAWellFormedArchiveAndFindsNothing) {
    // The folders are a, a\b and c, so a parent that is named just as part of a path counts once.
    // The bytes are 5 + 3 + 0 + 1 = 9.
    TArchiveDir dir({{"a\\b\\one", "12345", 0}, {"a\\two", "678", 0}, {"three", "", 0}, {"c\\four", "9", 0}});
    const std::uint64_t fileSize = rcftest::ReadBytes(dir.Archive()).size();
    // With no findings, --check changes neither the output nor the exit code.
    for (const bool check : {false, true}) {
        std::vector<std::string> args{"info", dir.Archive()};
        if (check) args.push_back("--check");
        const auto run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, "archive: " + dir.Archive() + "\n" + "file size: " + std::to_string(fileSize) +
                               " bytes\n"
                               "entries: 4\n"
                               "folders: 3\n"
                               "total bytes: 9\n"
                               "integrity:\n"
                               "  data partly outside the file: 0\n"
                               "  data wholly outside the file: 0\n"
                               "  overlapping data: 0\n"
                               "  duplicate names: 0\n"
                               "  names extraction would pass over: 0\n"
                               "  names without a file part: 0\n"
                               "no findings\n");
    }
}

TEST(Info, ReportsEveryKindOfFindingAndCheckFails) {
    // Layout: header and 9 records end at 168; data from 200; the name table
    // at 400; the file ends behind the names (well below 5000). Offsets rise
    // with the index, so records, names and indices line up.
    rcftest::ArchiveDesc desc;
    // The sizes add up to 593, the 500 and 10 bytes that are not in the file included. #1 begins
    // at 240, before #0 ends at 250; #2 begins at 260, just where #1 ends, and that is no overlap.
    desc.Directory = {
        {0, 200, 50},  // #0 a.txt
        {0, 240, 20},  // #1 b.txt overlaps #0, which ends at 250
        {0, 260, 10},  // #2 a.txt again
        {0, 270, 1},   // #3 ..\escape
        {0, 271, 1},   // #4 a zero byte
        {0, 272, 1},   // #5 folder\ (no file part)
        {0, 300, 500}, // #6 runs past the end of the file
        {0, 5000, 10}, // #7 begins behind the end
        {0, 5100, 0},  // #8 empty and behind the end: nothing to copy
    };
    // The length 9 keeps the text behind the zero byte, where a plain literal would end at "zero".
    for (const std::string& name :
         {std::string("a.txt"), std::string("b.txt"), std::string("a.txt"), std::string("..\\escape"),
          std::string("zero\0byte", 9), std::string("folder\\"), std::string("long"), std::string("beyond"),
          std::string("empty")})
        desc.Names.push_back(rcftest::NameRecord::Of(name));
    desc.NameTableOffset = 400;
    // These 73 bytes reach from 200 to 273, the end of #5, so the first six entries have their
    // data in the file.
    desc.Blobs = {{200, std::string(73, 'd')}};
    TArchiveDir dir(desc);
    const std::uint64_t fileSize = rcftest::ReadBytes(dir.Archive()).size();
    ASSERT_LT(fileSize, 5000u);

    const auto run = RunCli({"info", dir.Archive()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The two folders are ".." and "folder". #6 would end at 300 + 500 = 800, which gives the
    // number of bytes behind the end. The kinds add up to 1 + 1 + 1 + 1 + 2 + 1 = 7, with the
    // shared name a.txt counted once and #8 not at all.
    const std::string expected =
        "entries: 9\n"
        "folders: 2\n"
        "total bytes: 593\n"
        "integrity:\n"
        "  data partly outside the file: 1\n"
        "    #6 \"long\": offset 300, size 500, ends " +
        std::to_string(800 - fileSize) +
        " bytes behind the end\n"
        "  data wholly outside the file: 1\n"
        "    #7 \"beyond\": offset 5000, size 10\n"
        "  overlapping data: 1\n"
        "    #1 \"b.txt\" (offset 240, size 20) overlaps #0 \"a.txt\" (offset 200, size 50)\n"
        "  duplicate names: 1\n"
        "    \"a.txt\": #0 #2\n"
        "  names extraction would pass over: 2\n"
        "    #3 \"..\\escape\": its path contains \"..\"\n"
        "    #4 \"zero\\x00byte\": its name contains a zero byte\n"
        "  names without a file part: 1\n"
        "    #5 \"folder\\\"\n"
        "7 findings\n";
    // The report opens with path and file size, so its tail is compared. A shorter output would
    // make the subtraction below wrap around.
    ASSERT_GE(run.Out.size(), expected.size());
    EXPECT_EQ(run.Out.substr(run.Out.size() - expected.size()), expected);

    EXPECT_EQ(RunCli({"info", "--check", dir.Archive()}).ExitCode, 1);
}

TEST(Info, ShowsTenExamplesOfAKindUnlessAllAreAsked) {
    std::vector<rcftest::FileDescription> files;
    // Twelve distinct, empty entries whose path leads upwards: each is one finding of the same
    // kind, so #0 to #9 are shown and two are counted.
    for (int i = 0; i < 12; ++i)
        files.push_back({"..\\" + std::to_string(i), "", 0});
    TArchiveDir dir(files);
    const auto some = RunCli({"info", dir.Archive()});
    EXPECT_NE(some.Out.find("    #9 \"..\\9\""), std::string::npos);
    EXPECT_EQ(some.Out.find("#10 "), std::string::npos);
    EXPECT_NE(some.Out.find("    ... and 2 more (--all)\n"), std::string::npos);
    const auto all = RunCli({"info", "--all", dir.Archive()});
    EXPECT_NE(all.Out.find("    #11 \"..\\11\": its path contains \"..\"\n"), std::string::npos);
    EXPECT_EQ(all.Out.find("more (--all)"), std::string::npos);
}

// One name shared by many entries: without --all its line names the first
// few and counts the rest, so that no line grows with the archive.
TEST(Info, ShowsTheFirstFewEntriesOfADuplicateNameUnlessAllAreAsked) {
    constexpr std::size_t kLongestLine = 1000;
    struct TCase {
        const char* What;
        int Entries;
        bool All;
        int Shown;
        int More;
    };
    // Shown and More add up to Entries: 100000 entries give 5 shown and 99995 counted.
    for (const TCase& c : {
             TCase{"two entries", 2, false, 2, 0},
             TCase{"exactly five", 5, false, 5, 0},
             TCase{"one more than five", 6, false, 5, 1},
             TCase{"a hundred thousand", 100000, false, 5, 99995},
             TCase{"one more than five, --all", 6, true, 6, 0},
             TCase{"a hundred thousand, --all", 100000, true, 100000, 0},
         }) {
        SCOPED_TRACE(c.What);
        TArchiveDir dir(
            std::vector<rcftest::FileDescription>(static_cast<std::size_t>(c.Entries), {"same.txt", "", 0}));
        std::vector<std::string> args{"info", dir.Archive()};
        if (c.All) args.push_back("--all");
        const auto run = RunCli(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;

        // For six entries without --all this becomes "same.txt": #0 #1 #2 #3 #4 ... and 1 more
        // (--all).
        std::string expected = "    \"same.txt\":";
        for (int i = 0; i < c.Shown; ++i)
            expected += " #" + std::to_string(i);
        if (c.More > 0) expected += " ... and " + std::to_string(c.More) + " more (--all)";
        std::istringstream lines(run.Out);
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("    \"same.txt\":")) found.push_back(line);
            // With --all the line may grow with the archive, so the limit holds for the short form
            // alone.
            if (!c.All) {
                EXPECT_LE(line.size(), kLongestLine) << line.substr(0, 80);
            }
        }
        // However many entries share the name, they make one line and one finding.
        ASSERT_EQ(found.size(), 1u) << run.Out.substr(0, 2000);
        EXPECT_EQ(found[0], expected);
        EXPECT_NE(run.Out.find("\n  duplicate names: 1\n"), std::string::npos);
        EXPECT_TRUE(run.Out.ends_with("\n1 findings\n"));
    }
}

} // namespace
