#include "core/extract/ExtractEngine.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using extracttest::ListTree;
using extracttest::NodeAt;
using extracttest::TOpenArchive;
using Tree = std::map<std::string, std::string>;

TExtractRunOptions WindowsRules(const TOpenArchive& archive, unsigned jobs) {
    TExtractRunOptions options;
    options.Names = &archive.Names();
    options.Jobs = jobs;
    options.WindowsNames = true;
    return options;
}

TEST(WindowsNamesExtract, AreOffByDefaultOffWindows) {
#ifdef _WIN32
    EXPECT_TRUE(TExtractRunOptions{}.WindowsNames);
#else
    EXPECT_FALSE(TExtractRunOptions{}.WindowsNames);
#endif
}

// With Windows' rules every name lands where Windows would take it, in each
// code page: a "%" of the archive is never read as an escape, whether the code
// page escapes bytes itself or not.
TEST(WindowsNamesExtract, NamesWindowsCannotTakeLandEscaped) {
    struct TCase {
        ECodePage Page;
        std::vector<std::string> Names;
        Tree Written; // below the sandbox, by entry index
    };
    const TCase cases[] = {
        {ECodePage::Windows1252,
         {"CON.txt", "data\\a:b.txt", "aux\\x.txt", "trail.", "%41.txt", "Nul.tar.gz"},
         {{"out", "<dir>"},
          {"out/CO%4E.txt", "0"},
          {"out/data", "<dir>"},
          {"out/data/a%3Ab.txt", "1"},
          {"out/au%78", "<dir>"},
          {"out/au%78/x.txt", "2"},
          {"out/trail%2E", "3"},
          {"out/%2541.txt", "4"},
          {"out/Nu%6C.tar.gz", "5"}}},
        {ECodePage::ShiftJis,
         {"%41.txt", "\x80?.txt", "lpt1"},
         {{"out", "<dir>"}, {"out/%2541.txt", "0"}, {"out/%80%3F.txt", "1"}, {"out/lpt%31", "2"}}},
    };
    for (const TCase& c : cases) {
        for (const unsigned jobs : {1u, 4u}) {
            SCOPED_TRACE("code page " + std::to_string(static_cast<int>(c.Page)) + ", jobs " +
                         std::to_string(jobs));
            std::vector<rcftest::FileDescription> files;
            for (std::size_t i = 0; i < c.Names.size(); ++i)
                files.push_back({c.Names[i], std::to_string(i), 0});
            TOpenArchive archive(files, c.Page);
            TExtractReport report;
            ExtractFilesTo(archive.Reader(), archive.Target("out"), {}, report, WindowsRules(archive, jobs));
            EXPECT_EQ(report.Written, static_cast<std::int32_t>(files.size()));
            EXPECT_TRUE(report.CaseTwins.empty());
            EXPECT_EQ(ListTree(archive.Sandbox()), c.Written);
        }
    }
}

// A ".." stays a reference under Windows' rules and is refused as before.
TEST(WindowsNamesExtract, ParentComponentsAreStillRefused) {
    TOpenArchive archive({{"a\\..\\..\\x.txt", "x", 0}, {"ok", "o", 0}});
    TExtractReport report;
    ExtractFilesTo(archive.Reader(), archive.Target("out"), {}, report, WindowsRules(archive, 1));
    ASSERT_EQ(report.PassedOver.size(), 1u);
    EXPECT_EQ(report.PassedOver[0].Reason, TRefusal::ParentComponent);
    EXPECT_EQ(ListTree(archive.Sandbox()), (Tree{{"out", "<dir>"}, {"out/ok", "o"}}));
}

// Entries 1 and 4 meet entries 0 and 3 ignoring case; entries 2, 3 and 5 lie
// in folders that are one folder ignoring case, spelt as entry 2 spells it.
const std::vector<rcftest::FileDescription> kTwins = {
    {"A.txt", "first", 0},         {"a.txt", "second", 0},        {"Data\\x.txt", "x", 0},
    {"data\\Sub\\p.txt", "p1", 0}, {"DATA\\SUB\\P.txt", "p2", 0}, {"other\\y.txt", "y", 0},
    {"data\\y.txt", "y2", 0},
};

enum class TKind { Files, Directory };

void RunKind(TOpenArchive& archive, TKind kind, const TExtractRunOptions& options, TExtractReport& report) {
    if (kind == TKind::Files) {
        ExtractFilesTo(archive.Reader(), archive.Target("out"), {}, report, options);
        return;
    }
    TDirectoryExtraction extraction(archive.Reader(), {}, options);
    extraction.ExtractTo(&archive.Root(), archive.Target("out"), report);
}

std::vector<std::int32_t> IndicesOf(const auto& list) {
    std::vector<std::int32_t> indices;
    for (const auto& item : list)
        indices.push_back(item.Index);
    return indices;
}

// Names equal ignoring case are one file under Windows' rules, handled as a
// file that exists, by the choice or by the question, on one thread or
// several, in both kinds of run; the report lists the twins.
TEST(WindowsNamesExtract, CaseTwinsMeetAsExistingFiles) {
    const Tree folders = {{"out", "<dir>"},        {"out/Data", "<dir>"},    {"out/Data/Sub", "<dir>"},
                          {"out/other", "<dir>"},  {"out/other/y.txt", "y"}, {"out/Data/x.txt", "x"},
                          {"out/Data/y.txt", "y2"}};
    struct TCase {
        TExistingFile Choice;
        Tree Files;
        std::vector<std::int32_t> Skipped;
        std::vector<std::int32_t> Renamed;
        std::vector<std::string> RenamedTo; // below out/
    };
    const TCase cases[] = {
        {TExistingFile::Replace, {{"out/A.txt", "second"}, {"out/Data/Sub/p.txt", "p2"}}, {}, {}, {}},
        {TExistingFile::Skip, {{"out/A.txt", "first"}, {"out/Data/Sub/p.txt", "p1"}}, {1, 4}, {}, {}},
        {TExistingFile::KeepBoth,
         {{"out/A.txt", "first"},
          {"out/a (2).txt", "second"},
          {"out/Data/Sub/p.txt", "p1"},
          {"out/Data/Sub/P (2).txt", "p2"}},
         {},
         {1, 4},
         {"a (2).txt", "Data/Sub/P (2).txt"}},
    };
    for (const TCase& c : cases) {
        for (const unsigned jobs : {1u, 4u}) {
            for (const TKind kind : {TKind::Files, TKind::Directory}) {
                for (const bool asked : {false, true}) {
                    SCOPED_TRACE("choice " + std::to_string(static_cast<int>(c.Choice)) + ", jobs " +
                                 std::to_string(jobs) + (kind == TKind::Files ? ", files" : ", directory") +
                                 (asked ? ", asked" : ""));
                    TOpenArchive archive(kTwins);
                    TExtractRunOptions options = WindowsRules(archive, jobs);
                    std::mutex askedLock;
                    std::set<std::string> askedPaths;
                    if (asked)
                        options.AskExisting = [&](const std::string& path) -> std::optional<TExistingFile> {
                            const std::lock_guard lock(askedLock);
                            askedPaths.insert(path);
                            return c.Choice;
                        };
                    else
                        options.Existing = c.Choice;
                    TExtractReport report;
                    RunKind(archive, kind, options, report);

                    Tree expected = folders;
                    expected.insert(c.Files.begin(), c.Files.end());
                    EXPECT_EQ(ListTree(archive.Sandbox()), expected);
                    EXPECT_EQ(IndicesOf(report.CaseTwins), (std::vector<std::int32_t>{1, 4}));
                    if (report.CaseTwins.size() == 2) {
                        EXPECT_EQ(report.CaseTwins[0].Path, archive.Target("out/A.txt"));
                        EXPECT_EQ(report.CaseTwins[1].Path, archive.Target("out/Data/Sub/p.txt"));
                    }
                    EXPECT_EQ(IndicesOf(report.Skipped), c.Skipped);
                    EXPECT_EQ(IndicesOf(report.Renamed), c.Renamed);
                    for (std::size_t i = 0; i < c.RenamedTo.size() && i < report.Renamed.size(); ++i)
                        EXPECT_EQ(report.Renamed[i].Path, archive.Target("out/" + c.RenamedTo[i]));
                    EXPECT_EQ(report.Written + static_cast<std::int32_t>(report.Skipped.size()),
                              static_cast<std::int32_t>(kTwins.size()));
                    const std::set<std::string> twinPaths = {archive.Target("out/A.txt"),
                                                             archive.Target("out/Data/Sub/p.txt")};
                    EXPECT_EQ(askedPaths, asked ? twinPaths : std::set<std::string>{});
                    EXPECT_FALSE(CaseTwinsMessage(report).empty());
                }
            }
        }
    }
}

// Without Windows' rules a disk that tells case apart keeps every file; one
// that does not, as Windows' disks, merges the twins itself: the run sees the
// later twin as a file that exists, not as a twin of the run's own names, and
// the folders keep the spelling of the first entry that made them.
TEST(WindowsNamesExtract, CaseTwinsStayApartOtherwise) {
    TOpenArchive archive(kTwins);
    TExtractRunOptions options;
    options.WindowsNames = false;
    options.Existing = TExistingFile::Skip;
    TExtractReport report;
    ExtractFilesTo(archive.Reader(), archive.Target("out"), {}, report, options);
#ifdef _WIN32
    EXPECT_EQ(report.Written, static_cast<std::int32_t>(kTwins.size()) - 2);
    EXPECT_TRUE(report.CaseTwins.empty());
    EXPECT_EQ(IndicesOf(report.Skipped), (std::vector<std::int32_t>{1, 4}));
    EXPECT_TRUE(CaseTwinsMessage(report).empty());
    EXPECT_EQ(ListTree(archive.Sandbox()), (Tree{{"out", "<dir>"},
                                                 {"out/A.txt", "first"},
                                                 {"out/Data", "<dir>"},
                                                 {"out/Data/x.txt", "x"},
                                                 {"out/Data/Sub", "<dir>"},
                                                 {"out/Data/Sub/p.txt", "p1"},
                                                 {"out/Data/y.txt", "y2"},
                                                 {"out/other", "<dir>"},
                                                 {"out/other/y.txt", "y"}}));
#else
    EXPECT_EQ(report.Written, static_cast<std::int32_t>(kTwins.size()));
    EXPECT_TRUE(report.CaseTwins.empty());
    EXPECT_TRUE(report.Skipped.empty());
    EXPECT_TRUE(CaseTwinsMessage(report).empty());
    const Tree tree = ListTree(archive.Sandbox());
    for (const char* path : {"out/A.txt", "out/a.txt", "out/Data/x.txt", "out/data/Sub/p.txt",
                             "out/DATA/SUB/P.txt", "out/data/y.txt"})
        EXPECT_EQ(tree.count(path), 1u) << path;
#endif
}

// A file that exists from before is not compared ignoring case: only the
// run's own names are; and a name written twice alike is no twin.
TEST(WindowsNamesExtract, OnlyTheRunsOwnNamesAreCompared) {
    TOpenArchive archive({{"A.txt", "1", 0}, {"A.txt", "2", 0}});
    rcftest::WriteBytes(archive.Target("a.txt"), "old");
    TExtractRunOptions options = WindowsRules(archive, 1);
    options.Existing = TExistingFile::KeepBoth;
    TExtractReport report;
    ExtractFilesTo(archive.Reader(), archive.Sandbox(), {}, report, options);
    EXPECT_TRUE(report.CaseTwins.empty());
#ifdef _WIN32
    // Windows' disk itself takes "A.txt" for the "a.txt" from before, so the
    // first entry is kept beside it as well; it is still no twin of the run.
    EXPECT_EQ(IndicesOf(report.Renamed), (std::vector<std::int32_t>{0, 1}));
    ASSERT_EQ(report.Renamed.size(), 2u);
    EXPECT_EQ(report.Renamed[0].Path, archive.Target("A (2).txt"));
    EXPECT_EQ(report.Renamed[1].Path, archive.Target("A (3).txt"));
    EXPECT_EQ(rcftest::ReadBytes(archive.Target("A (2).txt")), "1");
    EXPECT_EQ(rcftest::ReadBytes(archive.Target("A (3).txt")), "2");
#else
    ASSERT_EQ(report.Renamed.size(), 1u);
    EXPECT_EQ(report.Renamed[0].Path, archive.Target("A (2).txt"));
#endif
    EXPECT_EQ(rcftest::ReadBytes(archive.Target("a.txt")), "old");
}

} // namespace
