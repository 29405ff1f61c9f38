// Another process changing the destination while a run writes into it: a
// folder or file swapped for a symbolic link must never lead a write outside.
#include "core/extract/ExtractEngine.h"
#include "testing/Links.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using extracttest::ListTree;
using extracttest::TOpenArchive;
using Tree = std::map<std::string, std::string>;
namespace fs = std::filesystem;

struct TSwapCase {
    const char* What;
    std::size_t AtAnnouncement; // 1-based
    // Changes the destination `out`, with `outside` a folder beside it.
    std::function<void(const std::string& out, const std::string& outside)> Change;
    Tree Out;                           // what `out` holds afterwards
    std::vector<std::int32_t> Passed;   // entries passed over for a link
    std::vector<std::string> Announced; // every announcement
};

const std::vector<rcftest::FileDescription> kEntries = {
    {"sub\\a.txt", "a", 0}, {"sub\\b.txt", "b", 0}, {"sub\\deep\\c.txt", "c", 0}, {"top.txt", "t", 0}};

// The callback runs after the look for links and before the write, where
// another process may change anything.
const std::vector<TSwapCase> kSwaps = {
    {"a link where the folder is about to be made",
     1,
     [](const std::string& out, const std::string& outside) {
         fs::create_directories(out);
         EXPECT_TRUE(rcftest::MakeSymbolicLink(outside, out + "/sub", true));
     },
     {{"sub", "<link>"}, {"top.txt", "t"}},
     {0, 1, 2},
     {"sub\\a.txt", "top.txt"}},
    {"a link where the file is about to be made",
     2,
     [](const std::string& out, const std::string& outside) {
         EXPECT_TRUE(rcftest::MakeSymbolicLink(outside + "/b.txt", out + "/sub/b.txt", false));
     },
     {{"sub", "<dir>"},
      {"sub/a.txt", "a"},
      {"sub/b.txt", "<link>"},
      {"sub/deep", "<dir>"},
      {"sub/deep/c.txt", "c"},
      {"top.txt", "t"}},
     {1},
     {"sub\\a.txt", "sub\\b.txt", "sub\\deep\\c.txt", "top.txt"}},
    {"the folder written into moved away and a link put in its place",
     2,
     [](const std::string& out, const std::string& outside) {
         fs::rename(out + "/sub", out + "/moved");
         EXPECT_TRUE(rcftest::MakeSymbolicLink(outside, out + "/sub", true));
     },
     // The folder already open keeps its files; the link is not followed.
     {{"moved", "<dir>"}, {"moved/a.txt", "a"}, {"moved/b.txt", "b"}, {"sub", "<link>"}, {"top.txt", "t"}},
     {2},
     {"sub\\a.txt", "sub\\b.txt", "top.txt"}},
};

TEST(LinkRace, ALinkPutInPlaceAfterTheLookIsNotFollowed) {
    if (!rcftest::SystemMakesLinks()) GTEST_SKIP() << rcftest::kNoLinksHere;
    for (const TSwapCase& c : kSwaps) {
        TOpenArchive archive(kEntries);
        const std::string out = archive.Target("out");
        const std::string outside = archive.Target("outside");
        fs::create_directories(outside);
        std::vector<std::string> announced;
        const TStepProgress callback = [&](const std::string& text) {
            announced.push_back(text);
            if (announced.size() == c.AtAnnouncement) c.Change(out, outside);
            return false;
        };
        TExtractReport report;
        ExtractFilesTo(archive.Reader(), out, callback, report);
        EXPECT_EQ(ListTree(outside), Tree{}) << c.What;
        EXPECT_EQ(ListTree(out), c.Out) << c.What;
        std::vector<std::int32_t> passed;
        for (const TPassedOver& p : report.PassedOver) {
            passed.push_back(p.Index);
            EXPECT_EQ(p.Reason, TRefusal::SymbolicLink) << c.What;
        }
        EXPECT_EQ(passed, c.Passed) << c.What;
        EXPECT_EQ(announced, c.Announced) << c.What;
        EXPECT_EQ(report.Written + static_cast<std::int32_t>(passed.size()), 4) << c.What;
    }
}

// A folder the run made itself is not looked at for links file by file: a
// link another process puts there ahead of a later file is refused by the
// create, which never follows one, on one thread and on several.
TEST(LinkRace, ALinkPutAheadInAFolderTheRunMadeIsNotFollowed) {
    if (!rcftest::SystemMakesLinks()) GTEST_SKIP() << rcftest::kNoLinksHere;
    for (const unsigned jobs : {1u, 2u}) {
        TOpenArchive archive({{"sub\\a.txt", "a", 0}, {"sub\\b.txt", "b", 0}, {"sub\\c.txt", "c", 0}});
        const std::string out = archive.Target("out");
        const std::string outside = archive.Target("outside");
        fs::create_directories(outside);
        std::atomic<int> announced = 0;
        const TStepProgress callback = [&](const std::string&) {
            // By the second announcement the run has made "sub".
            if (++announced == 2 && fs::is_directory(out + "/sub")) {
                std::error_code ignored;
                rcftest::MakeSymbolicLink(outside + "/c.txt", out + "/sub/c.txt", false);
            }
            return false;
        };
        TExtractRunOptions options;
        options.Jobs = jobs;
        TExtractReport report;
        ExtractFilesTo(archive.Reader(), out, callback, report, options);
        EXPECT_EQ(ListTree(outside), Tree{}) << jobs << " jobs";
        const Tree written = ListTree(out);
        // One thread goes in entry order: the link is always there first.
        if (jobs == 1) {
            EXPECT_EQ(written.at("sub/c.txt"), "<link>");
        }
        if (written.at("sub/c.txt") == "<link>") {
            ASSERT_EQ(report.PassedOver.size(), 1u) << jobs << " jobs";
            EXPECT_EQ(report.PassedOver[0].Index, 2) << jobs << " jobs";
            EXPECT_EQ(report.PassedOver[0].Reason, TRefusal::SymbolicLink) << jobs << " jobs";
        } else {
            // With two threads c.txt may have been written before the link came.
            EXPECT_EQ(written.at("sub/c.txt"), "c") << jobs << " jobs";
        }
        EXPECT_EQ(written.at("sub/a.txt"), "a") << jobs << " jobs";
        EXPECT_EQ(written.at("sub/b.txt"), "b") << jobs << " jobs";
    }
}

// Swaps `folder` between a real folder and a link to an outside folder, two
// renames each way, until told to stop. Between the renames the name is free
// and the run may make a folder there itself; that one is moved aside so that
// the swaps go on.
class TSwapper {
  public:
    TSwapper(std::string folder, std::string outside)
        : FFolder(std::move(folder)), FOutside(std::move(outside)) {
        fs::create_directories(FFolder);
        FThread = std::thread([this] { Run(); });
    }
    ~TSwapper() {
        FStop = true;
        FThread.join();
    }
    std::int64_t Swaps() const { return FSwaps; }

  private:
    void Run() {
        const std::string real = FFolder + ".real";
        const std::string link = FFolder + ".link";
        std::error_code ignored;
        while (!FStop) {
            rcftest::MakeSymbolicLink(FOutside, link, true);
            std::rename(FFolder.c_str(), real.c_str());
            std::rename(link.c_str(), FFolder.c_str());
            std::rename(FFolder.c_str(), link.c_str());
            if (std::rename(real.c_str(), FFolder.c_str()) != 0) {
                const std::string aside = FFolder + ".made" + std::to_string(FSwaps);
                std::rename(FFolder.c_str(), aside.c_str());
                std::rename(real.c_str(), FFolder.c_str());
            }
            ++FSwaps;
            // Leaves the run a share of the folder's lock on a small machine.
            std::this_thread::yield();
        }
    }

    const std::string FFolder;
    const std::string FOutside;
    std::atomic<bool> FStop{false};
    std::atomic<std::int64_t> FSwaps{0};
    std::thread FThread;
};

TEST(LinkRace, AFolderSwappedForALinkDuringARunLetsNothingOut) {
    if (!rcftest::SystemMakesLinks()) GTEST_SKIP() << rcftest::kNoLinksHere;
    // Many folders below the swapped one, so that the run keeps opening
    // folders anew while the swaps go on.
    std::vector<rcftest::FileDescription> files;
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        files.push_back(
            {i % 3 == 0 ? "swapped\\f" + n : "swapped\\d" + std::to_string(i % 40) + "\\f" + n, n, 0});
    }
    TOpenArchive archive(files);
    const std::string outside = archive.Target("outside");
    fs::create_directories(outside);

    // Each run into a fresh folder, with a swapper already going: one run,
    // more while the swaps have yet to meet one.
    std::int64_t passedOver = 0;
    int runs = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (runs < 1 || (passedOver == 0 && std::chrono::steady_clock::now() < deadline)) {
        const std::string out = archive.Target("out" + std::to_string(runs++));
        TSwapper swapper(out + "/swapped", outside);
        while (swapper.Swaps() < 3)
            std::this_thread::yield();
        TExtractReport report;
        ExtractFilesTo(archive.Reader(), out, {}, report, TExtractRunOptions{true});
        for (const TPassedOver& p : report.PassedOver)
            EXPECT_EQ(p.Reason, TRefusal::SymbolicLink) << p.Name;
        passedOver += static_cast<std::int64_t>(report.PassedOver.size());
        EXPECT_EQ(report.Written +
                      static_cast<std::int32_t>(report.PassedOver.size() + report.Failures.size()),
                  2000);
        ASSERT_TRUE(fs::is_empty(outside))
            << "run " << runs << " wrote outside, e.g. " << fs::directory_iterator(outside)->path();
    }
    EXPECT_GT(passedOver, 0) << "the swaps never met a run";
    // Everything the runs made stayed in their folders, next to `outside`.
    for (const fs::directory_entry& entry : fs::directory_iterator(archive.Sandbox())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "outside" ||
                    (name.starts_with("out") && entry.is_directory() && !entry.is_symlink()))
            << name;
    }
}

} // namespace
