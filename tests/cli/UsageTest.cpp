/*
 * Checks how the command line program answers requests for help and version, wrong usage and
 * archives it cannot read. The exit code tells these apart: 0 for an answer that was asked for, 2
 * for a command line it does not accept, 1 for an archive that fails. Answers go to standard
 * output, and in the other two cases that stays empty and the message goes to standard error.
 */
#include "core/Version.h"
#include "tests/cli/CliRunner.h"
#include "tests/core/SystemReasons.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using clitest::RunCli;
using clitest::TArchiveDir;

TEST(Usage, HelpAndVersionGoToStandardOutput) {
    const auto version = RunCli({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // The whole string has to match: "1.2" and "1.2.3" pass, "1" and "1.2-rc" do not.
    EXPECT_TRUE(std::regex_match(kProgramVersion, std::regex(R"(\d+\.\d+(\.\d+)*)"))) << kProgramVersion;
    EXPECT_EQ(version.Out, std::string("vaultscope-cli ") + kProgramVersion + "\n");

    struct TCase {
        std::vector<std::string> Args;
        std::string Usage;
    };
    const std::vector<TCase> cases = {
        {{"--help"}, "Usage: vaultscope-cli [OPTIONS] SUBCOMMAND"},
        {{"list", "--help"}, "Usage: vaultscope-cli list [OPTIONS] ARCHIVE"},
        {{"tree", "-h"}, "Usage: vaultscope-cli tree [OPTIONS] ARCHIVE"},
        {{"extract", "--help"}, "Usage: vaultscope-cli extract [OPTIONS] ARCHIVE [DEST] [FOLDER...]"},
        {{"cat", "--help"}, "Usage: vaultscope-cli cat [OPTIONS] ARCHIVE NAME"},
        {{"info", "--help"}, "Usage: vaultscope-cli info [OPTIONS] ARCHIVE"},
    };
    for (const TCase& c : cases) {
        const auto run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, 0) << c.Args.front();
        EXPECT_NE(run.Out.find(c.Usage), std::string::npos) << run.Out;
        EXPECT_EQ(run.Err, "");
    }
}

TEST(Usage, WrongUsageExitsTwoWithAMessageOnStandardError) {
    TArchiveDir dir(std::vector<rcftest::FileDescription>{{"a", "a", 0}});
    // In the row with only "-o" and a path, the path is taken as the destination, so the archive
    // is what is missing.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"unpack", dir.Archive()},
        {"list"},
        {"list", "--bogus", dir.Archive()},
        {"list", "--long", "--json", dir.Archive()},
        {"cat", dir.Archive()},
        {"extract", dir.Archive()},
        {"extract", dir.Archive(), ""},
        {"info"},
        {"tree"},
        {"extract", "-o", dir.Path("out")},
        {"extract", "-o", "", dir.Archive()},
        {"extract", "--match", "a", dir.Archive(), dir.Path("out"), "folder"},
    };
    for (const auto& args : cases) {
        const auto run = RunCli(args);
        // An empty argument list has no front to show.
        const std::string shown = args.empty() ? "(none)" : args.front();
        EXPECT_EQ(run.ExitCode, 2) << shown;
        EXPECT_EQ(run.Out, "") << shown;
        // Searching backwards from position 0 can only match at the very start, so this checks the
        // prefix and leaves the wording open.
        EXPECT_EQ(run.Err.rfind("vaultscope-cli: ", 0), 0u) << shown << ": " << run.Err;
    }
}

TEST(Usage, UnreadableArchivesFailWithTheSystemsReasonOrTheReadersMessage) {
    TArchiveDir dir(std::vector<rcftest::FileDescription>{{"a", "a", 0}});
    const std::string missing = dir.Path("missing.rcf");
    std::string negative(60, '\0');
    // Four bytes of 0xFF read as -1 in either byte order. The file is long enough to reach the
    // count, unlike short.rcf, so the range check answers and not the stream.
    negative[56] = negative[57] = negative[58] = negative[59] = '\xFF'; // EntryCount -1
    rcftest::WriteBytes(dir.Path("negative.rcf"), negative);
    rcftest::WriteBytes(dir.Path("short.rcf"), std::string(30, '\0'));
    struct TCase {
        std::string Archive;
        std::string Message;
    };
    // The system's reasons come with the path before them, the reader's own messages without it.
    const std::vector<TCase> cases = {
        {missing, missing + ": " + rcftest::MissingReason()},
        {dir.Path(""), dir.Path("") + ": " + rcftest::IsAFolderReason()}, // a folder
        {dir.Path("negative.rcf"), "Fehler bei Bereichspr\u00fcfung"},
        {dir.Path("short.rcf"), "Stream-Lesefehler"},
    };
    for (const TCase& c : cases) {
        // Five commands on four paths, less the three that accept a folder, make 17 runs.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"list", c.Archive},
                                                   {"tree", c.Archive},
                                                   {"info", c.Archive},
                                                   {"cat", c.Archive, "a"},
                                                   {"extract", c.Archive, dir.Path("out")}}) {
            // A host folder is a folder of archives to list, tree and info.
            if (c.Archive == dir.Path("") && args.front() != "cat" && args.front() != "extract") continue;
            const auto run = RunCli(args);
            EXPECT_EQ(run.ExitCode, 1) << args.front() << " " << c.Archive;
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err, "vaultscope-cli: " + c.Message + "\n");
        }
    }
}

} // namespace
