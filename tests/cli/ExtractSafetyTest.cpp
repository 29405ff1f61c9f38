#include "testing/FileSizeLimit.h"
#include "tests/cli/CliRunner.h"
#include "tests/cli/HeldTerminal.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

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

const std::vector<rcftest::FileDescription> kExisting = {
    {"a.txt", "new a", 0}, {"data\\b.tar.gz", "new b", 0}, {"fresh.txt", "fresh", 0}};

void PlaceOldFiles(const std::string& dest) {
    fs::create_directories(dest + "/data");
    rcftest::WriteBytes(dest + "/a.txt", "old a");
    rcftest::WriteBytes(dest + "/data/b.tar.gz", "old b");
}

TEST(ExtractOverwrite, EachChoiceIsDoneAndWhatWasSkippedOrRenamedIsSaid) {
    TArchiveDir dir(kExisting);
    struct TCase {
        std::vector<std::string> Flag;
        Contents Expected;
        std::string Err; // with the destination as "DEST"
    };
    const std::vector<TCase> cases = {
        {{}, {{"a.txt", "new a"}, {"data", "<dir>"}, {"data/b.tar.gz", "new b"}, {"fresh.txt", "fresh"}}, ""},
        {{"--overwrite=replace"},
         {{"a.txt", "new a"}, {"data", "<dir>"}, {"data/b.tar.gz", "new b"}, {"fresh.txt", "fresh"}},
         ""},
        {{"--overwrite", "skip"},
         {{"a.txt", "old a"}, {"data", "<dir>"}, {"data/b.tar.gz", "old b"}, {"fresh.txt", "fresh"}},
         "vaultscope-cli: 2 existing files skipped:\nDEST/a.txt\nDEST/data/b.tar.gz\n"},
        {{"--overwrite=rename"},
         {{"a.txt", "old a"},
          {"a (2).txt", "new a"},
          {"data", "<dir>"},
          {"data/b.tar.gz", "old b"},
          {"data/b.tar (2).gz", "new b"},
          {"fresh.txt", "fresh"}},
         "vaultscope-cli: 2 files written under new names:\nDEST/a (2).txt\nDEST/data/b.tar (2).gz\n"},
    };
    int n = 0;
    for (const TCase& c : cases)
        for (const char* jobs : {"1", "4"}) {
            const std::string dest = dir.Path("out" + std::to_string(n++));
            SCOPED_TRACE((c.Flag.empty() ? "default" : c.Flag.back()) + ", " + jobs + " jobs");
            PlaceOldFiles(dest);
            std::vector<std::string> args{"extract", "--jobs", jobs};
            args.insert(args.end(), c.Flag.begin(), c.Flag.end());
            args.push_back(dir.Archive());
            args.push_back(dest);
            const auto run = RunCli(args);
            EXPECT_EQ(run.ExitCode, 0) << run.Err;
            std::string err = c.Err;
            for (std::size_t at = err.find("DEST"); at != std::string::npos; at = err.find("DEST"))
                err.replace(at, 4, dest);
            EXPECT_EQ(run.Err, err);
            EXPECT_EQ(extracttest::ListTree(dest), c.Expected);
        }
    const auto wrong = RunCli({"extract", "--overwrite=never", dir.Archive(), dir.Path("wrong")});
    EXPECT_EQ(wrong.ExitCode, 2);
    EXPECT_FALSE(fs::exists(dir.Path("wrong")));
}

TEST(ExtractOverwrite, ManySkippedFilesAreCountedNotListed) {
    // More than the summary lists by name.
    constexpr int kSkippedFiles = 25;
    std::vector<rcftest::FileDescription> files;
    for (int i = 0; i < kSkippedFiles; ++i)
        files.push_back({"f" + std::to_string(i), "new", 0});
    TArchiveDir dir(files);
    const std::string dest = dir.Path("out");
    fs::create_directories(dest);
    for (const auto& file : files)
        rcftest::WriteBytes(dest + "/" + file.Name, "old");
    const auto run = RunCli({"extract", "--overwrite=skip", dir.Archive(), dest});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "vaultscope-cli: 25 existing files skipped\n");
}

// An entry without a file name is passed over like one with "..": the rest
// is written and the exit status says that something was left out.
TEST(ExtractOddNames, NamesTheHostCannotTakeArePassedOverWithTheirReason) {
    TArchiveDir dir(
        {{"ok1.txt", "one", 0}, {"dir\\", "x", 0}, {std::string(256, 'n'), "x", 0}, {"ok2.txt", "two", 0}});
    const std::string dest = dir.Path("out");
    const auto run = RunCli({"extract", dir.Archive(), dest});
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Err, "vaultscope-cli: These entries were not extracted:\n"
                       "dir\\ (it has no file name)\n" +
                           std::string(256, 'n') + " (a name on its path is longer than the host allows)\n");
    EXPECT_EQ(extracttest::ListTree(dest), (Contents{{"ok1.txt", "one"}, {"ok2.txt", "two"}}));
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
