/*
 * Checks what extract does when files already stand in the destination and when an entry's name
 * cannot be used on the host. The overwrite tests put old files in place first, run the program
 * over them, and compare both the tree and the summary on standard error. Skipping or renaming is
 * a success with status 0, while an entry passed over for its name gives status 3.
 */
#include "tests/cli/CliRunner.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clitest::Pattern;
using clitest::RunCli;
using clitest::TArchiveDir;
using Contents = std::map<std::string, std::string>;

// The first two entries meet files from PlaceOldFiles; fresh.txt meets none and must be written
// under each choice.
const std::vector<rcftest::FileDescription> kExisting = {
    {"a.txt", "new a", 0}, {"data\\b.tar.gz", "new b", 0}, {"fresh.txt", "fresh", 0}};

// Must run before the extraction. The old contents are as long as the new ones, so only the bytes
// tell which file survived.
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
    // Without a flag the result equals replace, and both are silent. Rename puts its number before
    // the last extension only, so b.tar.gz becomes "b.tar (2).gz".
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
            // Four cases with two job counts make eight runs, out0 to out7, so that no run finds
            // the files of another.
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
            // Each search starts again at the front, so the loop ends only because dest does not
            // itself contain "DEST".
            for (std::size_t at = err.find("DEST"); at != std::string::npos; at = err.find("DEST"))
                err.replace(at, 4, dest);
            // The same text is expected for one job and for four, so the order of the list must
            // not depend on which thread finishes first.
            EXPECT_EQ(run.Err, err);
            EXPECT_EQ(extracttest::ListTree(dest), c.Expected);
        }
    // An unknown choice is wrong usage, status 2, and is found before the destination is made.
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
    // The number is written out here and must follow kSkippedFiles. The line ends without a colon,
    // as no names come after it.
    EXPECT_EQ(run.Err, "vaultscope-cli: 25 existing files skipped\n");
}

// An entry without a file name is passed over like one with "..": the rest
// is written and the exit status says that something was left out.
TEST(ExtractOddNames, NamesTheHostCannotTakeArePassedOverWithTheirReason) {
    // "dir\" has nothing after its last separator, and 256 characters are one more than the 255
    // that common file systems allow. Good entries stand on both sides to show that the run goes
    // on.
    TArchiveDir dir(
        {{"ok1.txt", "one", 0}, {"dir\\", "x", 0}, {std::string(256, 'n'), "x", 0}, {"ok2.txt", "two", 0}});
    const std::string dest = dir.Path("out");
    const auto run = RunCli({"extract", dir.Archive(), dest});
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Err, "vaultscope-cli: These entries were not extracted:\n"
                       "dir\\ (it has no file name)\n" +
                           std::string(256, 'n') + " (a name on its path is longer than the host allows)\n");
    // No "dir" folder is expected: an entry passed over leaves no empty parent behind.
    EXPECT_EQ(extracttest::ListTree(dest), (Contents{{"ok1.txt", "one"}, {"ok2.txt", "two"}}));
}

} // namespace
