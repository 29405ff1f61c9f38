/*
 * Checks that an extraction run stays inside its destination folder, whether an entry's name or a
 * symbolic link already on disk would lead it out. The tests that run an extraction build an
 * archive in a sandbox, let ExtractFilesTo write below it, and compare the names told to a
 * TRecorder, the report and the listing of the resulting tree. A refused entry has to appear in
 * the report but not among the announcements, and it must not end the run. PassedOverMessage,
 * which turns the report into text for the user, is checked on a real run and on hand-made
 * reports.
 */
#include "core/extract/ExtractEngine.h"
#include "testing/Links.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using extracttest::ListTree;
using extracttest::TOpenArchive;
using extracttest::TRecorder;
using Tree = std::map<std::string, std::string>;
namespace fs = std::filesystem;

// One entry name with the single outcome it may have. Written is read only when Refusal is empty;
// it then starts with "out/in/", which the loop over parent folders in the test below relies on to
// end.
struct THostileCase {
    std::string Name;
    std::optional<TRefusal> Refusal; // else written at...
    std::string Written;             // ... this path below the sandbox
};

// Extraction goes to sandbox/out/in, two levels deep, so that every escape
// would show up in the sandbox listing.
const std::vector<THostileCase> kHostile = {
    {"..", TRefusal::ParentComponent, ""},
    {"..\\x.txt", TRefusal::ParentComponent, ""},
    {"\\..", TRefusal::ParentComponent, ""},
    {"a\\..\\..\\x.txt", TRefusal::ParentComponent, ""},
    {"a/../../x.txt", TRefusal::ParentComponent, ""},
    {"a\\b/..\\..\\..\\x.txt", TRefusal::ParentComponent, ""},
    {"a\\..\\stays-inside.txt", TRefusal::ParentComponent, ""},
    {"..\\in\\back.txt", TRefusal::ParentComponent, ""},
    {"sub\\..", TRefusal::ParentComponent, ""},
    {std::string("nul\0/../../x.txt", 16), TRefusal::ZeroByte, ""},
    {std::string("a\\\0", 3), TRefusal::ZeroByte, ""},
#ifndef _WIN32
    // Windows cuts a name's last dots, which the host's own name rules take
    // up.
    {"...", std::nullopt, "out/in/..."},
    {"..x\\y..", std::nullopt, "out/in/..x/y.."},
#endif
    {".\\dot.txt", std::nullopt, "out/in/dot.txt"},
    {"./slash-dot.txt", std::nullopt, "out/in/slash-dot.txt"},
    {"c\\.\\d.txt", std::nullopt, "out/in/c/d.txt"},
    {"/etc/abs.txt", std::nullopt, "out/in/etc/abs.txt"},
    {"\\etc\\back.txt", std::nullopt, "out/in/etc/back.txt"},
    {"s/t/u.txt", std::nullopt, "out/in/s/t/u.txt"},
    {"ok.txt", std::nullopt, "out/in/ok.txt"},
};

// Puts every row of kHostile into one archive, so that a refusal in the middle also has to leave
// the later rows untouched. Expectations are derived from the table; a new row needs no change
// here unless it becomes the first refused one, which the message check names.
TEST(Containment, HostileNamesArePassedOverAndTheRunGoesOn) {
    std::vector<rcftest::FileDescription> files;
    // Each file's content is its row number, so comparing the trees also reveals an entry that
    // landed under another entry's path.
    for (std::size_t i = 0; i < kHostile.size(); ++i)
        files.push_back({kHostile[i].Name, std::to_string(i), 0});
    TOpenArchive archive(files);
    TRecorder recorder;
    TExtractReport report;
    ExtractFilesTo(archive.Reader(), archive.Target("out/in"), recorder.Callback(), report);

    std::vector<std::string> announced;
    std::vector<std::pair<std::int32_t, TRefusal>> passed;
    // The two destination levels are entered by hand because the loop below stops short of them.
    Tree expected = {{"out", "<dir>"}, {"out/in", "<dir>"}};
    for (std::size_t i = 0; i < kHostile.size(); ++i) {
        const THostileCase& c = kHostile[i];
        if (c.Refusal) {
            passed.emplace_back(static_cast<std::int32_t>(i), *c.Refusal);
            continue;
        }
        announced.push_back(c.Name);
        expected[c.Written] = std::to_string(i);
        // Adds the folders between the destination and the file. Index 6 is the slash right after
        // "out/in": for "out/in/s/t/u.txt" the slashes at 10 and 8 yield "out/in/s/t" and
        // "out/in/s", and the one at 6 ends the loop.
        for (auto slash = c.Written.rfind('/'); slash > 6; slash = c.Written.rfind('/', slash - 1))
            expected.emplace(c.Written.substr(0, slash), "<dir>");
    }
    EXPECT_EQ(recorder.Texts, announced);
    EXPECT_EQ(report.Written, static_cast<std::int32_t>(announced.size()));
    std::vector<std::pair<std::int32_t, TRefusal>> reported;
    for (const TPassedOver& p : report.PassedOver) {
        reported.emplace_back(p.Index, p.Reason);
        // The report keeps the name as the archive has it, zero byte included; escaping is left to
        // the message.
        EXPECT_EQ(p.Name, kHostile[static_cast<std::size_t>(p.Index)].Name);
    }
    EXPECT_EQ(reported, passed);
    EXPECT_EQ(ListTree(archive.Sandbox()), expected);

    const std::string message = PassedOverMessage(report);
    // The inner find gives the first line break and the outer one the second, so this compares the
    // heading and the first listed entry only.
    EXPECT_EQ(message.substr(0, message.find('\n', message.find('\n') + 1)),
              "These entries were not extracted because they would not stay inside the destination "
              "folder:\n.. (its path contains \"..\")");
    // A raw zero byte could cut the text short where it is shown as a C string, so the message
    // spells it as \x00.
    EXPECT_NE(message.find("\nnul\\x00/../../x.txt (its name contains a zero byte)"), std::string::npos);
}

// The recorder stops the run at its second announcement. The refused ".." between the first two
// files is not announced, so that second call is for "two.txt", not for "..".
TEST(Containment, PassedOverEntriesAreNotAnnouncedSoAStopCountsOnlyWrittenFiles) {
    TOpenArchive archive(
        {{"one.txt", "1", 0}, {"..", "x", 0}, {"two.txt", "2", 0}, {"..\\y", "y", 0}, {"three", "3", 0}});
    TRecorder recorder(2);
    TExtractReport report;
    ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report);
    EXPECT_EQ(recorder.Texts, (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_EQ(report.Written, 1);
    EXPECT_TRUE(report.Stopped);
    // Entry 3 would be refused as well, but the run ended at entry 2 and never judged it.
    ASSERT_EQ(report.PassedOver.size(), 1u);
    EXPECT_EQ(report.PassedOver[0].Index, 1);
    EXPECT_EQ(ListTree(archive.Sandbox()), (Tree{{"out", "<dir>"}, {"out/one.txt", "1"}}));
}

// Plants links to a folder, to an existing file and to a missing file, plus one inside a real
// subfolder, and expects each entry that meets a link to be refused.
TEST(Containment, ExistingLinksBelowTheDestinationAreNeverFollowed) {
    if (!rcftest::SystemMakesLinks()) GTEST_SKIP() << rcftest::kNoLinksHere;
    TOpenArchive archive({{"link\\x.txt", "0", 0},
                          {"file.txt", "1", 0},
                          {"dangling", "2", 0},
                          {"inner\\ok.txt", "3", 0},
                          {"inner\\deep\\y.txt", "4", 0},
                          {"inner\\ok2.txt", "5", 0},
                          {"inner\\deep\\again.txt", "6", 0},
                          {"link/z.txt", "7", 0},
                          {"inner\\deep", "8", 0}});
    const std::string outside = archive.Target("outside");
    fs::create_directories(outside);
    rcftest::WriteBytes(outside + "/target.txt", "keep");
    // "inner" is a real folder that exists beforehand, so entries 3 and 5 show that existing
    // folders are still used, even between refusals.
    fs::create_directories(archive.Target("out/inner"));
    EXPECT_TRUE(rcftest::MakeSymbolicLink(outside, archive.Target("out/link"), true));
    EXPECT_TRUE(rcftest::MakeSymbolicLink(outside + "/target.txt", archive.Target("out/file.txt"), false));
    // The target does not exist. Opening this path for writing could create new.txt outside, which
    // the listing of "outside" would show.
    EXPECT_TRUE(rcftest::MakeSymbolicLink(outside + "/new.txt", archive.Target("out/dangling"), false));
    EXPECT_TRUE(rcftest::MakeSymbolicLink(outside, archive.Target("out/inner/deep"), true));

    TRecorder recorder;
    TExtractReport report;
    ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report);

    EXPECT_EQ(recorder.Texts, (std::vector<std::string>{"inner\\ok.txt", "inner\\ok2.txt"}));
    std::vector<std::int32_t> passed;
    for (const TPassedOver& p : report.PassedOver) {
        passed.push_back(p.Index);
        EXPECT_EQ(p.Reason, TRefusal::SymbolicLink) << p.Name;
    }
    // Entry 8 names the link "inner/deep" itself, the others of that folder lead through it; both
    // count as refused.
    EXPECT_EQ(passed, (std::vector<std::int32_t>{0, 1, 2, 4, 6, 7, 8}));
    EXPECT_EQ(ListTree(outside), (Tree{{"target.txt", "keep"}}));
    EXPECT_EQ(ListTree(archive.Target("out")), (Tree{{"link", "<link>"},
                                                     {"file.txt", "<link>"},
                                                     {"dangling", "<link>"},
                                                     {"inner", "<dir>"},
                                                     {"inner/deep", "<link>"},
                                                     {"inner/ok.txt", "3"},
                                                     {"inner/ok2.txt", "5"}}));
}

// With 25 entries, e0 to e19 are listed and the remaining five are only counted. An empty report
// gives an empty text.
TEST(Containment, MessageListsAFewEntriesAndCountsTheRest) {
    EXPECT_EQ(PassedOverMessage(TExtractReport{}), "");
    TExtractReport report;
    for (std::int32_t i = 0; i < 25; ++i)
        report.PassedOver.push_back({i, "e" + std::to_string(i), TRefusal::SymbolicLink});
    const std::string message = PassedOverMessage(report);
    EXPECT_NE(message.find("\ne19 (its path leads through a symbolic link)\n... and 5 more"),
              std::string::npos);
    EXPECT_EQ(message.find("e20"), std::string::npos);
}

} // namespace
