/*
 * Checks the extraction of one folder of the archive's tree, with names cut relative to that
 * folder. Most tests go through RunDirectory, which counts the files of a node, extracts it into a
 * fresh sandbox and returns what was announced, reported and written as one TRun. The shared
 * kFiles uses each entry's index as its content, so a listing tells which entry landed where.
 * Other tests drive TDirectoryExtraction or ExtractEntriesBelow directly to cover a missing node,
 * very deep trees, several threads and runs that continue after a failure.
 */
#include "core/archive/FileErrors.h"
#include "core/extract/ExtractEngine.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using extracttest::ListTree;
using extracttest::NodeAt;
using extracttest::TOpenArchive;
using extracttest::TRecorder;
using Tree = std::map<std::string, std::string>;

// Index order differs from tree order: folders appear in the order their
// first entry comes, and a node's own files come before its children's.
const std::vector<rcftest::FileDescription> kFiles = {
    {"b\\x.txt", "0", 0},          {"a\\y.txt", "1", 0},
    {"b\\a\\z.txt", "2", 0},       {"r.txt", "3", 0},
    {"a\\b\\c\\d.txt", "4", 0},    {"a\\b\\e.txt", "5", 0},
    {"a\\b:c.txt", "6", 0},        {"x:y.txt", "7", 0},
    {"only\\sub1\\f.txt", "8", 0}, {"only\\sub2\\g\\h.txt", "9", 0},
};

// Where "a\\b:c.txt" lands from the folder "a": Windows, whose runs take its
// own names by default, cannot take the colon.
#ifdef _WIN32
const std::string kColonBelowA = "out/b%3Ac.txt";
#else
// Other hosts accept a colon in a file name, so it stays as it is.
const std::string kColonBelowA = "out/b:c.txt";
#endif

// The order in which a walk from the root announces kFiles. Folder "b" precedes "a" because entry
// 0 lies in it, and "a\\b\\e.txt" (entry 5) precedes "a\\b\\c\\d.txt" (entry 4) because it is a
// file of "a\\b" itself.
const std::vector<std::string> kTreeOrder = {
    "r.txt",      "x:y.txt",     "b\\x.txt",       "b\\a\\z.txt",       "a\\y.txt",
    "a\\b:c.txt", "a\\b\\e.txt", "a\\b\\c\\d.txt", "only\\sub1\\f.txt", "only\\sub2\\g\\h.txt",
};

// Everything a test may want to know of one run, copied out so that it outlives the archive and
// its sandbox.
struct TRun {
    std::vector<std::string> Announced;
    // Starts at -1, which no count can be, so that an unset total is not mistaken for an empty
    // folder.
    std::int32_t FileTotal = -1;
    TExtractReport Report;
    Tree Files;
    // Held without the sandbox path in front, which differs from run to run.
    std::string DestinationFolder;
    // Characters cut from the front of each entry name, the closing backslash included.
    std::size_t PrefixLength = 0;
};

// A directory extraction of the node at `nodePath` into sandbox/out, stopping
// at the `stopAt`-th announcement (0: never).
TRun RunDirectory(const std::vector<rcftest::FileDescription>& files, const std::string& nodePath,
                  std::size_t stopAt = 0) {
    TOpenArchive archive(files);
    const TDirectoryNode& root = archive.Root();
    TRecorder recorder(stopAt);
    TDirectoryExtraction extraction(archive.Reader(), recorder.Callback());
    TRun run;
    // Counting comes before extracting so that the two checks below see the effects of the count
    // alone.
    run.FileTotal = extraction.CountFiles(NodeAt(root, nodePath));
    // Counting announces nothing and touches no file.
    EXPECT_TRUE(recorder.Texts.empty());
    EXPECT_TRUE(ListTree(archive.Sandbox()).empty());
    extraction.ExtractTo(NodeAt(root, nodePath), archive.Target("out"), run.Report);
    run.Announced = recorder.Texts;
    run.Files = ListTree(archive.Sandbox());
    // Cutting exactly the sandbox path leaves the slash that follows it, hence "/out/" in the root
    // test.
    run.DestinationFolder = extraction.DestinationFolder().substr(archive.Sandbox().size());
    run.PrefixLength = extraction.PrefixLength();
    return run;
}

// At the root nothing is cut from the names, so the result must equal a plain ExtractFilesTo of
// the same archive. Only the final trees are compared, since this run follows the tree and not the
// index.
TEST(DirectoryExtraction, RootWritesWhatExtractFilesToWritesInTreeOrder) {
    const TRun run = RunDirectory(kFiles, "");
    EXPECT_EQ(run.FileTotal, static_cast<std::int32_t>(kFiles.size()));
    EXPECT_EQ(run.PrefixLength, 0u);
    EXPECT_EQ(run.DestinationFolder, "/out/");
    EXPECT_EQ(run.Announced, kTreeOrder);
    EXPECT_EQ(run.Report.Written, run.FileTotal);

    TOpenArchive all(kFiles);
    TExtractReport report;
    ExtractFilesTo(all.Reader(), all.Target("out"), {}, report);
    EXPECT_EQ(run.Files, ListTree(all.Sandbox()));
    EXPECT_EQ(run.Files.at("out/a/b/c/d.txt"), "4");
}

// For the node "a/b" the prefix is "a\\b\\", four characters, so "a\\b\\c\\d.txt" is announced as
// "c\\d.txt" and lands in out/c without the folders a and b.
TEST(DirectoryExtraction, RelativeNamesDropTheSelectedFoldersPrefix) {
    const TRun run = RunDirectory(kFiles, "a/b");
    EXPECT_EQ(run.PrefixLength, 4u);
    EXPECT_EQ(run.FileTotal, 2);
    EXPECT_EQ(run.Announced, (std::vector<std::string>{"e.txt", "c\\d.txt"}));
    EXPECT_EQ(run.Files,
              (Tree{{"out", "<dir>"}, {"out/e.txt", "5"}, {"out/c", "<dir>"}, {"out/c/d.txt", "4"}}));

    // A name with a colon is filed by its backslashes only and keeps the colon
    // where the host takes it.
    const TRun a = RunDirectory(kFiles, "a");
    // "b:c.txt" comes before "b\\e.txt" because it is a file of "a" itself; the colon opens no
    // folder.
    EXPECT_EQ(a.Announced, (std::vector<std::string>{"y.txt", "b:c.txt", "b\\e.txt", "b\\c\\d.txt"}));
    EXPECT_EQ(a.Files.at(kColonBelowA), "6");
}

// The folder "only" holds no file directly, just two subfolders, so both the count and the walk
// have to descend to find anything.
TEST(DirectoryExtraction, FolderWithoutOwnFilesCountsAndWritesItsSubfolders) {
    const TRun run = RunDirectory(kFiles, "only");
    EXPECT_EQ(run.FileTotal, 2);
    EXPECT_EQ(run.Announced, (std::vector<std::string>{"sub1\\f.txt", "sub2\\g\\h.txt"}));
    EXPECT_EQ(run.Files, (Tree{{"out", "<dir>"},
                               {"out/sub1", "<dir>"},
                               {"out/sub1/f.txt", "8"},
                               {"out/sub2", "<dir>"},
                               {"out/sub2/g", "<dir>"},
                               {"out/sub2/g/h.txt", "9"}}));
}

// Stops at each possible announcement in turn. A stop deep inside a subfolder has to end the walk
// in the parent folders too, or more names would be announced afterwards.
TEST(DirectoryExtraction, StopEndsTheWholeWalkBeforeTheAnnouncedFile) {
    for (std::size_t n = 1; n <= kTreeOrder.size(); ++n) {
        const TRun run = RunDirectory(kFiles, "", n);
        EXPECT_TRUE(run.Report.Stopped);
        EXPECT_EQ(run.Announced, std::vector<std::string>(kTreeOrder.begin(), kTreeOrder.begin() + n));
        EXPECT_EQ(run.Report.Written, static_cast<std::int32_t>(n - 1));
        std::size_t files = 0;
        // The comparison adds 1 for each listed path that is not a folder, which counts the files.
        for (const auto& [path, content] : run.Files)
            files += content != "<dir>";
        EXPECT_EQ(files, n - 1) << "stop at " << n;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // The announced names use backslashes and may hold characters the host refuses.
            // RunHostPath turns them into the path a run with default options writes, so the
            // lookup holds on Windows as well.
            EXPECT_EQ(run.Files.count("out/" + RunHostPath(kTreeOrder[i], TExtractRunOptions{})), 1u)
                << kTreeOrder[i];
        }
        // Stopping at the first file leaves not even the destination folder behind.
        if (n == 1) {
            EXPECT_TRUE(run.Files.empty());
        }
    }
}

// A null node is a valid argument for both calls and behaves like a folder without files; the
// destination is not created either.
TEST(DirectoryExtraction, NoNodeCountsNothingAndWritesNothing) {
    TOpenArchive archive(kFiles);
    TRecorder recorder;
    TDirectoryExtraction extraction(archive.Reader(), recorder.Callback());
    EXPECT_EQ(extraction.CountFiles(nullptr), 0);
    TExtractReport report;
    extraction.ExtractTo(nullptr, archive.Target("out"), report);
    EXPECT_TRUE(recorder.Texts.empty());
    EXPECT_TRUE(ListTree(archive.Sandbox()).empty());
}

// One entry lies 200000 folders deep, so a walk with one call per level would exhaust the stack.
// Counting and extracting both have to cope with it.
TEST(DirectoryExtraction, WalksATreeFarDeeperThanTheStackCouldRecurse) {
    std::string name;
    for (int level = 0; level < 200000; ++level)
        name += "d\\";
    name += "f.txt";
    TOpenArchive archive({{name, "deep", 0}});
    TRecorder recorder;
    TDirectoryExtraction extraction(archive.Reader(), recorder.Callback());
    EXPECT_EQ(extraction.CountFiles(&archive.Root()), 1);
    // The host cannot hold a path this long; the walk reaches the entry all
    // the same and ends with the reader's error.
    TExtractReport report;
    // The name is announced before the file is created, so it is recorded although the creation
    // fails.
    EXPECT_THROW(extraction.ExtractTo(&archive.Root(), archive.Target("out"), report), EFCreateError);
    EXPECT_EQ(recorder.Texts, std::vector<std::string>{name});
}

// Windows' rules compare every folder of the run ignoring case: what they
// learn of the names must not grow with the depth squared either.
TEST(DirectoryExtraction, WindowsNamesWalkATreeFarDeeperThanTheStackCouldRecurse) {
    // The levels alternate between "d" and "D", so that a comparison ignoring case meets equal
    // folder names all the way down.
    std::string name;
    for (int level = 0; level < 200000; ++level)
        name += (level % 2 == 0 ? "d\\" : "D\\");
    name += "f.txt";
    TOpenArchive archive({{name, "deep", 0}, {"d\\g.txt", "shallow", 0}});
    TRecorder recorder;
    TExtractRunOptions options;
    options.WindowsNames = true;
    TDirectoryExtraction extraction(archive.Reader(), recorder.Callback(), options);
    EXPECT_EQ(extraction.CountFiles(&archive.Root()), 2);
    TExtractReport report;
    EXPECT_THROW(extraction.ExtractTo(&archive.Root(), archive.Target("out"), report), EFCreateError);
    // "d\\g.txt" has the higher index but is a file of the top folder "d", so it is announced and
    // written before the deep entry fails.
    EXPECT_EQ(recorder.Texts, (std::vector<std::string>{"d\\g.txt", name}));
    EXPECT_EQ(rcftest::ReadBytes(archive.Target("out/d/g.txt")), "shallow");
}

TEST(DirectoryExtraction, ContainmentIsJudgedOnTheRelativeName) {
    // Loading files this name under the nodes a, "..", "..": from a the
    // relative name climbs out, from the lowest ".." it is a plain file name.
    const std::vector<rcftest::FileDescription> files = {{"a\\..\\..\\evil.txt", "e", 0},
                                                         {"a\\fine.txt", "f", 0}};
    // Cutting "a\\" leaves "..\\..\\evil.txt", which is refused, while the report still gives the
    // full name from the archive.
    const TRun fromA = RunDirectory(files, "a");
    // The count includes the entry that is refused later, so it can exceed the number of files
    // written.
    EXPECT_EQ(fromA.FileTotal, 2);
    EXPECT_EQ(fromA.Announced, (std::vector<std::string>{"fine.txt"}));
    ASSERT_EQ(fromA.Report.PassedOver.size(), 1u);
    EXPECT_EQ(fromA.Report.PassedOver[0].Index, 0);
    EXPECT_EQ(fromA.Report.PassedOver[0].Name, "a\\..\\..\\evil.txt");
    EXPECT_EQ(fromA.Report.PassedOver[0].Reason, TRefusal::ParentComponent);
    EXPECT_EQ(fromA.Files, (Tree{{"out", "<dir>"}, {"out/fine.txt", "f"}}));

    const TRun fromBelow = RunDirectory(files, "a/../..");
    // The prefix is "a\\..\\..\\", that is 2 + 3 + 3 characters, which leaves the plain name
    // "evil.txt".
    EXPECT_EQ(fromBelow.PrefixLength, 8u);
    EXPECT_EQ(fromBelow.Announced, (std::vector<std::string>{"evil.txt"}));
    EXPECT_EQ(fromBelow.Files, (Tree{{"out", "<dir>"}, {"out/evil.txt", "e"}}));
}

// Some of a folder's files land where the folder's extraction puts them, on
// one thread or several.
TEST(DirectoryExtraction, EntriesBelowAFolderDropItsPrefixAsItsExtractionDoes) {
    // A folder, some indexes of entries below it and the result expected for just these. Node is
    // written with slashes, as NodeAt takes it, and is empty for the root.
    struct TCase {
        const char* Node;
        std::vector<std::int32_t> Entries;
        std::vector<std::string> Announced; // sorted
        Tree Files;
    };
    const std::vector<TCase> cases = {
        {"a/b", {5}, {"e.txt"}, {{"out", "<dir>"}, {"out/e.txt", "5"}}},
        {"a", {1, 6}, {"b:c.txt", "y.txt"}, {{"out", "<dir>"}, {"out/y.txt", "1"}, {kColonBelowA, "6"}}},
        {"",
         {0, 2, 3},
         {"b\\a\\z.txt", "b\\x.txt", "r.txt"},
         {{"out", "<dir>"},
          {"out/r.txt", "3"},
          {"out/b", "<dir>"},
          {"out/b/x.txt", "0"},
          {"out/b/a", "<dir>"},
          {"out/b/a/z.txt", "2"}}},
    };
    for (const TCase& c : cases)
        for (const unsigned jobs : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.Node) + ", " + std::to_string(jobs) + " jobs");
            TOpenArchive archive(kFiles);
            TRecorder recorder;
            TExtractRunOptions options;
            options.Jobs = jobs;
            TExtractReport report;
            std::filesystem::create_directory(archive.Target("out"));
            // The function receives the length of the prefix instead of a node. For "a" that is 2,
            // so entry 6, "a\\b:c.txt", becomes "b:c.txt". The entries passed must therefore lie
            // below that folder.
            ExtractEntriesBelow(archive.Reader(), archive.Target("out"),
                                NodePrefixLength(*NodeAt(archive.Root(), c.Node)), c.Entries,
                                recorder.Callback(), report, options);
            // With four jobs the order of the announcements is not fixed, so they are sorted to
            // match the table.
            std::sort(recorder.Texts.begin(), recorder.Texts.end());
            EXPECT_EQ(recorder.Texts, c.Announced);
            EXPECT_EQ(ListTree(archive.Sandbox()), c.Files);
            EXPECT_EQ(report.Written, static_cast<std::int32_t>(c.Entries.size()));
        }
}

} // namespace

namespace {

// Runs the same extraction twice over the same obstacles, first ending at the first failure, then
// continuing past each one.
TEST(DirectoryExtraction, KeepGoingWritesTheRestAndListsFailuresInIndexOrder) {
    // Tree order meets index 2 before index 1; "held.rcf" is the archive of
    // another reader, which stands for a process that has it open.
    TOpenArchive archive({{"b\\x.txt", "0", 0},
                          {"a\\blocked", "1", 0},
                          {"b\\blocked", "2", 0},
                          {"a\\y.txt", "3", 0},
                          {"held.rcf", "4", 0}});
    const std::string out = archive.Target("out");
    // A folder already stands where each "blocked" file should go, so creating that file fails.
    std::filesystem::create_directories(out + "/a/blocked");
    std::filesystem::create_directories(out + "/b/blocked");
    rcftest::WriteBytes(out + "/held.rcf", rcftest::BuildSimple({{"inside", "held"}}));
    // Taken before the runs, to prove at the end that neither of them altered the file in use.
    const std::string held = rcftest::ReadBytes(out + "/held.rcf");
    TRcfReader holder;
    holder.Open(out + "/held.rcf");

    // The ending run has to come first: it fails on "held.rcf", a file of the root and thus first
    // in tree order. The files checked after the loop are owed to the second run.
    for (const bool keepGoing : {false, true}) {
        TRecorder recorder;
        TDirectoryExtraction extraction(archive.Reader(), recorder.Callback(), TExtractRunOptions{keepGoing});
        extraction.CountFiles(&archive.Root());
        TExtractReport report;
        std::string message;
        try {
            extraction.ExtractTo(&archive.Root(), out, report);
        } catch (const ECoreError& error) {
            message = error.what();
        }
        std::vector<std::pair<std::int32_t, std::string>> failures;
        for (const TEntryFailure& failure : report.Failures)
            failures.emplace_back(failure.Index, failure.Message);
        if (!keepGoing) {
            EXPECT_EQ(message, "Datei " + out + "/held.rcf kann nicht erstellt werden");
            EXPECT_TRUE(failures.empty());
            continue;
        }
        EXPECT_EQ(message, "");
        // The walk meets the failures as 4, 2, 1, whereas the report lists them as 1, 2, 4.
        EXPECT_EQ(failures, (std::vector<std::pair<std::int32_t, std::string>>{
                                {1, "Datei " + out + "/a/blocked kann nicht erstellt werden"},
                                {2, "Datei " + out + "/b/blocked kann nicht erstellt werden"},
                                {4, "Datei " + out + "/held.rcf kann nicht erstellt werden"}}));
        EXPECT_EQ(report.Written, 2);
        // All five entries are announced, the three failing ones included, though only two are
        // written. This differs from refused entries, which are not announced.
        EXPECT_EQ(recorder.Texts.size(), 5u);
    }
    EXPECT_EQ(rcftest::ReadBytes(out + "/held.rcf"), held);
    EXPECT_EQ(rcftest::ReadBytes(out + "/b/x.txt"), "0");
    EXPECT_EQ(rcftest::ReadBytes(out + "/a/y.txt"), "3");
}

} // namespace
