#include "testing/FileSizeLimit.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/HeldTerminal.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

// What the program does on a short write and on a stop signal, by the POSIX
// means of causing them; tests/core/platform/StopRequestsTest.cpp has the
// Windows side of stopping.
namespace {

namespace fs = std::filesystem;
using clitest::Pattern;
using clitest::RunCli;
using clitest::TArchiveDir;
using Contents = std::map<std::string, std::string>;

bool IsPartFile(const std::string& relative) {
    const std::string leaf = fs::path(relative).filename().string();
    return leaf.rfind(".vaultscope-", 0) == 0 && leaf.ends_with(".part");
}

using rcftest::TFileSizeLimit;

constexpr rlim_t kSizeLimit = 100000;

TEST(ExtractReasons, AFileThatDoesNotFitIsNamedWithTheSystemsReasonAndLeavesNoPart) {
    TArchiveDir dir({{"data\\f1.bin", Pattern(1000, 1), 0}, {"data\\f2.bin", Pattern(kSizeLimit + 1, 2), 0}});
    for (const bool keepGoing : {false, true}) {
        const std::string dest = dir.Path(keepGoing ? "on" : "out");
        clitest::TRun run;
        {
            const TFileSizeLimit limit(kSizeLimit);
            run = keepGoing ? RunCli({"extract", "--keep-going", "--jobs", "1", dir.Archive(), dest})
                            : RunCli({"extract", "--jobs", "1", dir.Archive(), dest});
        }
        EXPECT_EQ(run.ExitCode, keepGoing ? 3 : 1);
        EXPECT_EQ(run.Err, keepGoing
                               ? "vaultscope-cli: 1 entry could not be extracted:\n#1 \"data\\f2.bin\": " +
                                     dest + "/data/f2.bin: File too large\n"
                               : "vaultscope-cli: " + dest + "/data/f2.bin: File too large\n");
        EXPECT_EQ(extracttest::ListTree(dest),
                  (Contents{{"data", "<dir>"}, {"data/f1.bin", Pattern(1000, 1)}}));
    }
}

// SIGINT, SIGTERM and SIGHUP during a run: the file in hand is finished, no
// other is begun, and the program says how many it wrote and ends as the
// signal's status. The signal comes while the run waits inside its first
// announcement, so exactly one file is written, on one thread or on several.
TEST(ExtractSignals, AStopSignalEndsTheRunCleanlyWithItsStatus) {
    std::vector<rcftest::FileDescription> files;
    for (int i = 0; i < 40; ++i)
        files.push_back({"d" + std::to_string(i % 5) + "\\f" + std::to_string(i),
                         Pattern(70000, static_cast<unsigned>(i)), 0});
    TArchiveDir dir(files);
    std::map<std::string, std::string> bytesOf;
    for (const auto& file : files) {
        std::string path = file.Name;
        path[2] = '/';
        bytesOf[path] = file.Data;
    }
    struct TCase {
        int Signal;
        int Status;
    };
    const std::vector<TCase> cases = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    // The -o form over the archive twice stops before the second one begins.
    struct TForm {
        bool Output;
        std::string Below; // where the archive's files land below DEST
    };
    const std::vector<TForm> forms = {{false, ""}, {true, "archive/"}};
    int n = 0;
    for (const TCase& c : cases)
        for (const TForm& form : forms)
            for (const char* jobs : {"1", "4"}) {
                SCOPED_TRACE(std::string(strsignal(c.Signal)) + ", " + jobs + " jobs" +
                             (form.Output ? ", -o" : ""));
                const std::string dest = dir.Path("out" + std::to_string(n++));
                const std::vector<std::string> args =
                    form.Output ? std::vector<std::string>{"extract", "--jobs",      jobs,         "-o",
                                                           dest,      dir.Archive(), dir.Archive()}
                                : std::vector<std::string>{"extract", "--jobs", jobs, dir.Archive(), dest};
                const auto run = clitest::RunCliSignalledAtFirstAnnouncement(args, c.Signal);
                EXPECT_EQ(run.ExitCode, c.Status) << run.Err;
                const auto tree = extracttest::ListTree(dest);
                EXPECT_EQ(tree.count("archive (2)"), 0u);
                int written = 0;
                for (const auto& [path, bytes] : tree) {
                    if (bytes == "<dir>") continue;
                    EXPECT_FALSE(IsPartFile(path)) << path;
                    ++written;
                    ASSERT_EQ(path.rfind(form.Below, 0), 0u) << path;
                    const auto wanted = bytesOf.find(path.substr(form.Below.size()));
                    ASSERT_NE(wanted, bytesOf.end()) << path;
                    EXPECT_TRUE(bytes == wanted->second) << path << " is not whole";
                }
                // One thread stops at the announcement it is held at; with
                // several, another may have been writing a file meanwhile,
                // which it finishes: the message counts what is on disk.
                if (std::string(jobs) == "1")
                    EXPECT_EQ(written, 1);
                else
                    EXPECT_GE(written, 1);
                const std::string message = "vaultscope-cli: Interrupted: " + std::to_string(written) +
                                            (written == 1 ? " file" : " files") + " written\r\n";
                EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
            }
}

} // namespace
