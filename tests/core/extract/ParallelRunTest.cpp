/*
 * Extracts one generated 60-entry archive with several thread counts and checks the files on disk,
 * the report and the recorded announcements. Spread supplies the entries, TOpenArchive the reader
 * and target folders, and TRecorder the callback that collects announcements and can stop the run.
 * The cases cover a full run, a stop through the callback and files that cannot be created, and
 * none of them relies on which thread finishes first.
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

// 60 entries in 6 folders, each in two subfolders, interleaved in index order.
std::vector<rcftest::FileDescription> Spread() {
    // Length and letter depend on the index, so contents written to the wrong file would show.
    // Entry 27 is top\d3\s1\f27 with 837 % 700 = 137 times "b"; entry 0 is an empty file.
    std::vector<rcftest::FileDescription> files;
    for (int i = 0; i < 60; ++i)
        files.push_back(
            {"top\\d" + std::to_string(i % 6) + "\\s" + std::to_string(i % 2) + "\\f" + std::to_string(i),
             std::string(static_cast<std::size_t>(i * 31 % 700), static_cast<char>('a' + i % 26)), 0});
    return files;
}

TEST(ParallelRun, ThreadsWriteWhatOneThreadWritesInBothKindsOfRun) {
    TOpenArchive archive(Spread());
    const TDirectoryNode* top = NodeAt(archive.Root(), "top");
    // One job must come first: its folders all1 and top1 are the reference for the later passes.
    for (const unsigned jobs : {1u, 2u, 4u}) {
        const std::string suffix = std::to_string(jobs);
        TRecorder all;
        TExtractReport report;
        ExtractFilesTo(archive.Reader(), archive.Target("all" + suffix), all.Callback(), report,
                       {false, jobs});
        EXPECT_EQ(report.Written, 60);
        TRecorder some;
        TDirectoryExtraction extraction(archive.Reader(), some.Callback(), {false, jobs});
        EXPECT_EQ(extraction.CountFiles(top), 60);
        extraction.ExtractTo(top, archive.Target("top" + suffix), report);
        // The same report was passed again, so a count carried over would show 120 here.
        EXPECT_EQ(report.Written, 60);
        // Every file announced once, in whatever order the threads met them.
        std::sort(all.Texts.begin(), all.Texts.end());
        std::sort(some.Texts.begin(), some.Texts.end());
        EXPECT_EQ(all.Texts.size(), 60u);
        EXPECT_EQ(std::adjacent_find(all.Texts.begin(), all.Texts.end()), all.Texts.end());
        EXPECT_EQ(some.Texts.size(), 60u);
        if (jobs == 1) continue;
        EXPECT_EQ(ListTree(archive.Target("all" + suffix)), ListTree(archive.Target("all1"))) << jobs;
        EXPECT_EQ(ListTree(archive.Target("top" + suffix)), ListTree(archive.Target("top1"))) << jobs;
    }
}

TEST(ParallelRun, AStopAtTheNthAnnouncementLeavesNMinusOneFiles) {
    TOpenArchive archive(Spread());
    TRecorder recorder(10);
    TExtractReport report;
    ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report, {false, 3});
    EXPECT_TRUE(report.Stopped);
    EXPECT_EQ(recorder.Texts.size(), 10u);
    EXPECT_EQ(report.Written, 9);
    // ListTree marks folders with "<dir>", a text no entry holds, since each repeats a single
    // letter.
    std::size_t files = 0;
    for (const auto& [path, contents] : ListTree(archive.Target("out")))
        files += contents != "<dir>";
    EXPECT_EQ(files, 9u);
}

TEST(ParallelRun, TheFirstFailureEndsEveryThreadUnlessKeepGoing) {
    TOpenArchive archive(Spread());
    for (const bool keepGoing : {false, true}) {
        const std::string out = archive.Target(keepGoing ? "going" : "ending");
        // Folders standing where f5 and f1 belong make the creation of those two files fail.
        std::filesystem::create_directories(out + "/top/d5/s1/f5");
        std::filesystem::create_directories(out + "/top/d1/s1/f1");
        TRecorder recorder;
        TExtractReport report;
        std::string message;
        try {
            ExtractFilesTo(archive.Reader(), out, recorder.Callback(), report, {keepGoing, 3});
        } catch (const ECoreError& error) {
            message = error.what();
        }
        if (keepGoing) {
            EXPECT_EQ(message, "");
            // Failures are expected in index order, whichever thread failed first, and 58 is 60
            // less these two.
            ASSERT_EQ(report.Failures.size(), 2u);
            EXPECT_EQ(report.Failures[0].Index, 1);
            EXPECT_EQ(report.Failures[1].Index, 5);
            EXPECT_EQ(report.Written, 58);
            continue;
        }
        EXPECT_TRUE(message == "Datei " + out + "/top/d1/s1/f1 kann nicht erstellt werden" ||
                    message == "Datei " + out + "/top/d5/s1/f5 kann nicht erstellt werden")
            << message;
        // Each thread ends after the file it is writing: far from all 60.
        EXPECT_LT(report.Written, 58);
        // The file that failed was announced but not written, hence the added one.
        EXPECT_LE(static_cast<std::size_t>(report.Written) + 1, recorder.Texts.size());
    }
}

} // namespace
