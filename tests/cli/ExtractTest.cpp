/*
 * Tests the extract command as a user meets it: whole archives, chosen folders, hostile names,
 * failures, progress, several jobs and Windows names. Each test builds an archive, runs the
 * program into a folder next to it, and compares the tree on disk and the messages with what is
 * expected. Across these tests status 0 means all went well, 1 that the run was given up, and 3
 * that it finished but left entries out. Tests that need a terminal, for the progress bar, are
 * built only where RunCliOnTerminal exists.
 */
#include "testing/Links.h"
#include "tests/cli/CliRunner.h"
#include "tests/core/SystemReasons.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using clitest::Pattern;
using clitest::RunCli;
#ifndef _WIN32
using clitest::RunCliOnTerminal;
#endif
using clitest::TArchiveDir;
using Contents = std::map<std::string, std::string>;

// The tree below a folder, as the engine's own tests see it.
Contents FolderContents(const std::string& root) {
    return extracttest::ListTree(root);
}

// Other tests lean on this list: readme.txt must stay first, as the progress bar test expects it
// to be drawn first, and that test also counts six files in six folders.
const std::vector<rcftest::FileDescription> kFiles = {
    {"readme.txt", "read me\n", 0},
    {"art\\tex\\stone.tex", Pattern(61441, 1), 0}, // crosses a copy chunk
    {"art\\tex\\empty.tex", "", 0},
    {"art\\models\\crate.mdl", Pattern(3000, 2), 0},
    {"sound\\fx\\door.wav", Pattern(200000, 3), 0},
    {"text\\Caf\xE9.txt", "caf\xE9", 0},
};

TEST(Extract, AllEntriesByteForByteAndQuietWhenNoTerminal) {
    TArchiveDir dir(kFiles);
    const std::string dest = dir.Path("out/new"); // missing folders are made
    const auto run = RunCli({"extract", dir.Archive(), dest});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
    // The name's byte E9 becomes the character é in UTF-8 on the host, while the same byte in the
    // file's contents must stay as it is.
    const Contents expected = {
        {"readme.txt", "read me\n"},
        {"art", "<dir>"},
        {"art/tex", "<dir>"},
        {"art/tex/stone.tex", Pattern(61441, 1)},
        {"art/tex/empty.tex", ""},
        {"art/models", "<dir>"},
        {"art/models/crate.mdl", Pattern(3000, 2)},
        {"sound", "<dir>"},
        {"sound/fx", "<dir>"},
        {"sound/fx/door.wav", Pattern(200000, 3)},
        {"text", "<dir>"},
        {"text/Caf\u00e9.txt", "caf\xE9"},
    };
    // A bool comparison, so that a failure does not print some 264000 bytes of test data.
    EXPECT_TRUE(FolderContents(dest) == expected);
}

TEST(Extract, NamedFoldersLandDirectlyInTheDestination) {
    TArchiveDir dir(kFiles);
    struct TCase {
        std::vector<std::string> Folders;
        Contents Expected;
    };
    const Contents texAndFx = {
        {"stone.tex", Pattern(61441, 1)}, {"empty.tex", ""}, {"door.wav", Pattern(200000, 3)}};
    // The path of the named folder itself is dropped: "art" gives tex/stone.tex, not
    // art/tex/stone.tex. Several folders are merged into one destination, and slashes, backslashes
    // and separators at either end make no difference.
    const std::vector<TCase> cases = {
        {{"art"},
         {{"tex", "<dir>"},
          {"tex/stone.tex", Pattern(61441, 1)},
          {"tex/empty.tex", ""},
          {"models", "<dir>"},
          {"models/crate.mdl", Pattern(3000, 2)}}},
        {{"art\\tex", "sound\\fx\\"}, texAndFx},
        {{"/art/tex/", "sound/fx"}, texAndFx},
        {{"text"}, {{"Caf\u00e9.txt", "caf\xE9"}}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        const std::string dest = dir.Path("out" + std::to_string(n++));
        std::vector<std::string> args{"extract", "--quiet", dir.Archive(), dest};
        args.insert(args.end(), c.Folders.begin(), c.Folders.end());
        const auto run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 0) << c.Folders.front() << ": " << run.Err;
        EXPECT_TRUE(FolderContents(dest) == c.Expected) << c.Folders.front();
    }
}

TEST(Extract, AnUnknownFolderWritesNothing) {
    TArchiveDir dir(kFiles);
    const std::string dest = dir.Path("out");
    // "art" exists and "Art" does not, so folder names are matched with their case. Since not even
    // "art" is written, all the folders must be looked up before the first file is made.
    const auto run = RunCli({"extract", dir.Archive(), dest, "art", "Art"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "vaultscope-cli: the archive has no folder \"Art\"\n");
    EXPECT_FALSE(std::filesystem::exists(dest));
}

TEST(Extract, HostileNamesArePassedOverReportedAndExitThree) {
    // Without the right to make links the setup below cannot be built, so the test is skipped and
    // does not fail.
    if (!rcftest::SystemMakesLinks()) GTEST_SKIP() << rcftest::kNoLinksHere;
    // The length 9 is needed to carry the zero byte and what follows it into the name. That name
    // also holds "..", but the zero byte is the reason reported.
    TArchiveDir dir({{"..\\escape.txt", "x", 0},
                     {"ok\\inside.txt", "ok", 0},
                     {"a\\..\\..\\up.txt", "x", 0},
                     {std::string("nul\0/../x", 9), "x", 0},
                     {"link\\through.txt", "x", 0},
                     {"last.txt", "last", 0}});
    const std::string dest = dir.Path("sandbox/out");
    std::filesystem::create_directories(dest);
    // The link leads to the parent of the destination. A file written through it would land in
    // sandbox, just as "..\escape.txt" would, and that is why the final check lists sandbox and
    // not only the destination.
    EXPECT_TRUE(rcftest::MakeSymbolicLink(dir.Path("sandbox"), dest + "/link", true));

    const auto run = RunCli({"extract", dir.Archive(), dest});
    EXPECT_EQ(run.ExitCode, 3);
    // The report keeps the order of the archive and shows the zero byte as \x00, so the message
    // itself stays printable.
    EXPECT_EQ(run.Err, "vaultscope-cli: These entries were not extracted because they would not stay inside "
                       "the destination folder:\n"
                       "..\\escape.txt (its path contains \"..\")\n"
                       "a\\..\\..\\up.txt (its path contains \"..\")\n"
                       "nul\\x00/../x (its name contains a zero byte)\n"
                       "link\\through.txt (its path leads through a symbolic link)\n");
    // Nothing left the destination, and the rest was written.
    EXPECT_EQ(FolderContents(dir.Path("sandbox")), (Contents{{"out", "<dir>"},
                                                             {"out/link", "<link>"},
                                                             {"out/ok", "<dir>"},
                                                             {"out/ok/inside.txt", "ok"},
                                                             {"out/last.txt", "last"}}));
}

// "x" is a file, so "x\y" cannot be created below it - when "x" comes first,
// which only one thread promises: these runs take --jobs 1.
const std::vector<rcftest::FileDescription> kBlocked = {
    {"x", "file", 0}, {"x\\y", "blocked", 0}, {"z\\after.txt", "after", 0}, {"x\\w", "blocked too", 0}};

TEST(Extract, AFailureEndsTheRunNamingTheFileAndTheSystemsReason) {
    TArchiveDir dir(kBlocked);
    const std::string dest = dir.Path("out");
    const auto run = RunCli({"extract", "--jobs", "1", dir.Archive(), dest});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "vaultscope-cli: " + dest + "/x/y: " + rcftest::NotAFolderReason() + "\n");
    // "z" is absent although nothing blocks it: the run ends at the second entry and never reaches
    // the third.
    EXPECT_EQ(FolderContents(dest), (Contents{{"x", "file"}}));
}

TEST(Extract, KeepGoingWritesTheRestAndListsEveryFailure) {
    TArchiveDir dir(kBlocked);
    // The second round names the archive's root as the folder, "\", which must give the same files
    // and messages as naming no folder.
    for (const bool folder : {false, true}) {
        const std::string dest = dir.Path(folder ? "folder" : "all");
        std::vector<std::string> args{"extract", "--keep-going", "--jobs", "1", dir.Archive(), dest};
        if (folder) args.push_back("\\");
        const auto run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 3);
        // #1 and #3 are positions in the archive, not a count of failures; entry #2 between them
        // was written.
        EXPECT_EQ(run.Err, "vaultscope-cli: 2 entries could not be extracted:\n"
                           "#1 \"x\\y\": " +
                               dest + "/x/y: " + rcftest::NotAFolderReason() + "\n" + "#3 \"x\\w\": " + dest +
                               "/x/w: " + rcftest::NotAFolderReason() + "\n");
        EXPECT_EQ(FolderContents(dest), (Contents{{"x", "file"}, {"z", "<dir>"}, {"z/after.txt", "after"}}));
    }
}

#ifndef _WIN32
// The console of Windows cannot be held by a test under Wine, whose pseudo
// consoles pass nothing on.
TEST(Extract, ProgressBarOnlyOnATerminalAndNotWithQuiet) {
    TArchiveDir dir(kFiles);
    // One thread, so that the first file drawn is the first entry.
    const auto shown = RunCliOnTerminal({"extract", "--jobs", "1", dir.Archive(), dir.Path("shown")});
    EXPECT_EQ(shown.ExitCode, 0);
    // The first file is drawn at once, the last state when the run ends.
    EXPECT_NE(shown.Err.find("\r[------------------------] 0/6 readme.txt"), std::string::npos) << shown.Err;
    // The carriage return redraws the bar on its own line, so the captured text holds earlier
    // states as well; searching finds the last one among them.
    EXPECT_NE(shown.Err.find("\r[########################] 6/6"), std::string::npos) << shown.Err;
    // Six files and six folders: art, art/tex, art/models, sound, sound/fx and text.
    EXPECT_EQ(FolderContents(dir.Path("shown")).size(), 12u);

    // Run on a terminal too, so that the silence comes from --quiet and not from the lack of a
    // terminal.
    const auto quiet = RunCliOnTerminal({"extract", "--quiet", dir.Archive(), dir.Path("quiet")});
    EXPECT_EQ(quiet.ExitCode, 0);
    EXPECT_EQ(quiet.Err, "");
}

TEST(Extract, JobsWriteWhatOneThreadWritesCountEveryFileAndListFailuresInIndexOrder) {
    std::vector<rcftest::FileDescription> files;
    // Since 7 and 3 share no factor, the 120 entries reach all 21 pairs of folders. Sizes run from
    // 0 to below 5000 bytes, entry 0 being empty.
    for (int i = 0; i < 120; ++i)
        files.push_back(
            {"d" + std::to_string(i % 7) + "\\s" + std::to_string(i % 3) + "\\f" + std::to_string(i),
             Pattern(static_cast<std::size_t>(i * 97 % 5000), static_cast<unsigned>(i)), 0});
    TArchiveDir dir(files);
    // Folders where entries 3 and 100 must go fail them whatever the order.
    auto blocked = [&](const std::string& dest) {
        // Entry 3 goes to d3/s0 because 3 % 7 = 3 and 3 % 3 = 0; entry 100 goes to d2/s1 because
        // 100 % 7 = 2 and 100 % 3 = 1. A change to the naming above must be carried over here.
        std::filesystem::create_directories(dest + "/d3/s0/f3");
        std::filesystem::create_directories(dest + "/d2/s1/f100");
        return dest;
    };
    const auto one =
        RunCli({"extract", "--keep-going", "--jobs", "1", dir.Archive(), blocked(dir.Path("one"))});
    EXPECT_EQ(one.ExitCode, 3);
    // The two blocked entries still count, as the folders standing in their places: 118 files and
    // 2 such folders make the 120, beside 7 outer and 21 inner folders.
    EXPECT_EQ(FolderContents(dir.Path("one")).size(), 120u + 7u + 21u);
    for (const char* jobs : {"2", "5"}) {
        const std::string dest = blocked(dir.Path(std::string("jobs") + jobs));
        const auto run = RunCliOnTerminal({"extract", "--keep-going", "--jobs", jobs, dir.Archive(), dest});
        EXPECT_EQ(run.ExitCode, 3) << jobs;
        EXPECT_EQ(FolderContents(dest), FolderContents(dir.Path("one"))) << jobs;
        // Failed entries count as done, otherwise the bar would stop at 118/120.
        EXPECT_NE(run.Err.find("[########################] 120/120"), std::string::npos) << run.Err;
        const std::size_t first = run.Err.find("#3 \"d3\\s0\\f3\": " + dest + "/d3/s0/f3: Is a directory");
        const std::size_t second = run.Err.find("#100 \"d2\\s1\\f100\": " + dest + "/d2/s1/f100: Is a");
        EXPECT_NE(first, std::string::npos) << run.Err;
        EXPECT_NE(second, std::string::npos) << run.Err;
        // Entry 100 may fail before entry 3 when several threads work, so the failures have to be
        // put in index order before they are printed.
        EXPECT_LT(first, second) << run.Err;
    }
}
#endif

} // namespace

namespace {

// --windows-names writes what Windows can take and merges case twins as
// --overwrite says, listing them; without it this host keeps the names, but
// Windows takes its own names by default and replaces the twin.
TEST(Extract, WindowsNamesEscapeAndMergeCaseTwins) {
    // One entry for each rule: CON is a device name on Windows, a colon is not allowed in a file
    // name there, and the last two names differ only in case.
    const std::vector<rcftest::FileDescription> files = {
        {"CON.txt", "device", 0}, {"a:b", "colon", 0}, {"Read.me", "1", 0}, {"READ.ME", "2", 0}};
    TArchiveDir dir(files);
    const std::string windows = dir.Path("windows");
    const auto run = RunCli({"extract", "--windows-names", "--overwrite=skip", dir.Archive(), windows});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // The offending character is replaced by a percent sign and its hexadecimal code: N is 4E and
    // the colon 3A. With skip the first twin keeps its place, so Read.me holds "1".
    EXPECT_EQ(FolderContents(windows),
              (Contents{{"CO%4E.txt", "device"}, {"a%3Ab", "colon"}, {"Read.me", "1"}}));
    EXPECT_NE(run.Err.find("1 file met one whose name differs only in case:\n" + windows + "/Read.me"),
              std::string::npos)
        << run.Err;
    // The skipped twin is told twice, as a case twin and as an existing file, so the test looks
    // for both parts.
    EXPECT_NE(run.Err.find("1 existing file skipped"), std::string::npos) << run.Err;

    const std::string here = dir.Path("here");
    const auto plain = RunCli({"extract", dir.Archive(), here});
    EXPECT_EQ(plain.ExitCode, 0) << plain.Err;
#ifdef _WIN32
    EXPECT_EQ(plain.Err,
              "vaultscope-cli: 1 file met one whose name differs only in case:\n" + here + "/Read.me\n");
    // The second twin replaces the contents but not the spelling: the file is still called Read.me
    // and now holds "2".
    EXPECT_EQ(FolderContents(here),
              (Contents{{"CO%4E.txt", "device"}, {"a%3Ab", "colon"}, {"Read.me", "2"}}));
#else
    // Here both twins are expected side by side, which takes a file system that tells upper from
    // lower case.
    EXPECT_EQ(plain.Err, "");
    EXPECT_EQ(FolderContents(here),
              (Contents{{"CON.txt", "device"}, {"a:b", "colon"}, {"Read.me", "1"}, {"READ.ME", "2"}}));
#endif
}

} // namespace
