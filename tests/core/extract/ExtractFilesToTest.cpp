/*
 * Extracts archives built by the test code with ExtractFilesTo and checks the outcome from
 * outside: the announced names, the report and the tree left on disk. A test opens a TOpenArchive,
 * passes its reader and a target below its sandbox to the run, and then compares ListTree's map
 * with the one it expects. Comparing whole maps also catches files and folders that should not be
 * there. Runs that end in an error go through CoreErrorOf, and the recorder and report, which live
 * outside the call, still show how far the run came. The last test lowers the process's descriptor
 * limit and samples the open descriptors from the callback.
 */
#include "core/archive/FileErrors.h"
#include "core/extract/ExtractEngine.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <vector>

namespace {

using extracttest::ListTree;
using extracttest::TOpenArchive;
using extracttest::TRecorder;
using Tree = std::map<std::string, std::string>;

// The first term repeats every 256 bytes, so `i >> 9` adds one per 512 bytes to make a block
// written at the wrong place visible. With seed 1, bytes 0 and 256 are both 7, but byte 512 is 8.
// The seed shifts all values, so that two files' contents differ from the first byte.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return data;
}

// The message of the core error that `run` raises; empty when it raises none.
template <class F> std::string CoreErrorOf(F run) {
    // Only ECoreError is turned into text. An exception of another type passes through and fails
    // the test, so it cannot be mistaken for a run without an error.
    try {
        run();
    } catch (const ECoreError& error) {
        return error.what();
    }
    return {};
}

// The two files in data\maps are the second and the last entry, so a run has to come back to a
// folder after working in others. The names with \xC4 and \x80 are Windows-1252 bytes, the
// fixture's default code page.
const std::vector<rcftest::FileDescription> kMixed = {
    {"readme.txt", "hello", 0},
    {"data\\maps\\one.map", Pattern(61441, 1), 0}, // one whole chunk and one byte
    {"data\\empty.bin", "", 0},
    {"x:y.txt", "colon", 0},
    {"data\\b:c.txt", "colon below", 0},
    {"\xC4rger\\\x80uro.txt", "code page", 0},
    {"data\\maps\\two.map", Pattern(1000, 2), 0},
};

// The host tree that kMixed extracts to: Windows, whose runs take its own
// names by default, cannot take a colon in a name.
const Tree kMixedTree = {
    {"out", "<dir>"},
    {"out/readme.txt", "hello"},
    {"out/data", "<dir>"},
    {"out/data/maps", "<dir>"},
    {"out/data/maps/one.map", Pattern(61441, 1)},
    {"out/data/maps/two.map", Pattern(1000, 2)},
    {"out/data/empty.bin", ""},
#ifdef _WIN32
    {"out/x%3Ay.txt", "colon"},
    {"out/data/b%3Ac.txt", "colon below"},
#else
    {"out/x:y.txt", "colon"},
    {"out/data/b:c.txt", "colon below"},
#endif
    {"out/\xC3\x84rger", "<dir>"},
    {"out/\xC3\x84rger/\xE2\x82\xACuro.txt", "code page"},
};

TEST(ExtractFilesTo, WritesEveryEntryByteForByteAndAnnouncesInIndexOrder) {
    // Without a trailing separator, with one and with several: the same paths.
    for (const std::string suffix : {"", "/", "//"}) {
        TOpenArchive archive(kMixed);
        TRecorder recorder;
        TExtractReport report;
        ExtractFilesTo(archive.Reader(), archive.Target("out") + suffix, recorder.Callback(), report);

        EXPECT_EQ(ListTree(archive.Sandbox()), kMixedTree) << suffix;
        // Announcements keep the archive's backslashes and its colons on every host, but are
        // UTF-8: the single byte \xC4 arrives as \xC3\x84.
        const std::vector<std::string> announced = {"readme.txt",         "data\\maps\\one.map",
                                                    "data\\empty.bin",    "x:y.txt",
                                                    "data\\b:c.txt",      "\xC3\x84rger\\\xE2\x82\xACuro.txt",
                                                    "data\\maps\\two.map"};
        EXPECT_EQ(recorder.Texts, announced);
        // Counts files, the empty one included, but not the four folders that the tree also lists.
        EXPECT_EQ(report.Written, 7);
        EXPECT_FALSE(report.Stopped);
        EXPECT_TRUE(report.PassedOver.empty());
    }
}

TEST(ExtractFilesTo, EmptyArchiveAnnouncesNothingAndCreatesNothing) {
    // The type is spelled out because a bare {} would fit both the vector and the string
    // constructor.
    TOpenArchive archive(std::vector<rcftest::FileDescription>{});
    TRecorder recorder;
    TExtractReport report;
    // Neither level of the target exists beforehand, so an empty sandbox shows that not even the
    // parent was made.
    ExtractFilesTo(archive.Reader(), archive.Target("out/deeper"), recorder.Callback(), report);
    EXPECT_TRUE(recorder.Texts.empty());
    EXPECT_TRUE(ListTree(archive.Sandbox()).empty());
    EXPECT_EQ(report.Written, 0);
}

TEST(ExtractFilesTo, StopAtTheNthAnnouncementWritesTheFilesBeforeIt) {
    // Runs up to the last entry: a stop there still counts as stopped, with six of the seven files
    // written.
    for (std::size_t n = 1; n <= kMixed.size(); ++n) {
        TOpenArchive archive(kMixed);
        TRecorder recorder(n);
        TExtractReport report;
        ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report);

        EXPECT_EQ(recorder.Texts.size(), n);
        EXPECT_TRUE(report.Stopped);
        EXPECT_EQ(report.Written, static_cast<std::int32_t>(n - 1));
        const Tree tree = ListTree(archive.Sandbox());
        for (std::size_t i = 0; i < kMixed.size(); ++i) {
            // Asking RunHostPath for the name keeps the check valid on Windows, where the default
            // options change the colons.
            const std::string host = "out/" + RunHostPath(kMixed[i].Name, TExtractRunOptions{});
            // `i` counts from 0 and `n` from 1. With n = 3, entries 0 and 1 are on disk, while
            // entry 2 was announced but not written.
            EXPECT_EQ(tree.count(host), i + 1 < n ? 1u : 0u) << "stop at " << n << ", entry " << i;
        }
        // A stop at the first file leaves no trace, not even the destination.
        if (n == 1) {
            EXPECT_TRUE(tree.empty());
        }
    }
}

TEST(ExtractFilesTo, SameNameTwiceAndExistingFilesAreReplacedInOrder) {
    // The second "a\\same.txt" is shorter than the first, so writing over the old bytes without
    // dropping the rest would leave a visible tail. The older other.txt below is longer than its
    // replacement for the same reason.
    TOpenArchive archive(
        {{"a\\same.txt", "first, longer", 0}, {"other.txt", "new", 0}, {"a\\same.txt", "second", 0}});
    std::filesystem::create_directory(archive.Target("out"));
    rcftest::WriteBytes(archive.Target("out/other.txt"), "an older and much longer text");
    TRecorder recorder;
    TExtractReport report;
    ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report);

    EXPECT_EQ(recorder.Texts, (std::vector<std::string>{"a\\same.txt", "other.txt", "a\\same.txt"}));
    // Counts entries written, not files left: three writes end in two files.
    EXPECT_EQ(report.Written, 3);
    EXPECT_EQ(
        ListTree(archive.Sandbox()),
        (Tree{{"out", "<dir>"}, {"out/a", "<dir>"}, {"out/a/same.txt", "second"}, {"out/other.txt", "new"}}));
}

TEST(ExtractFilesTo, AFolderWhereAFileMustGoEndsTheRunNamingTheFullPath) {
    TOpenArchive archive({{"first.txt", "1", 0}, {"sub\\blocked", "2", 0}, {"last.txt", "3", 0}});
    // A folder already has the path of the second entry, so that file cannot be created.
    std::filesystem::create_directories(archive.Target("out/sub/blocked"));
    TRecorder recorder;
    TExtractReport report;
    EXPECT_EQ(CoreErrorOf([&] {
                  ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report);
              }),
              "Datei " + archive.Target("out/sub/blocked") + " kann nicht erstellt werden");
    // An entry is announced before its file is created, so the blocked one appears here although
    // Written stays at 1. The entry after it is not even announced.
    EXPECT_EQ(recorder.Texts, (std::vector<std::string>{"first.txt", "sub\\blocked"}));
    EXPECT_EQ(report.Written, 1);
    EXPECT_EQ(
        ListTree(archive.Sandbox()),
        (Tree{{"out", "<dir>"}, {"out/first.txt", "1"}, {"out/sub", "<dir>"}, {"out/sub/blocked", "<dir>"}}));
}

TEST(ExtractFilesTo, DataCutShortEndsTheRunAndLeavesNoPartOfTheFile) {
    // The second entry claims 100000 bytes, but the file ends 10 bytes early;
    // the reader copies whole chunks before it notices, all of them to a file
    // that never gets its final name. The name table stands
    // before the data so that nothing follows the cut.
    rcftest::ArchiveDesc desc;
    desc.Names = {rcftest::NameRecord::Of("whole.txt"), rcftest::NameRecord::Of("dir\\cut.bin"),
                  rcftest::NameRecord::Of("after.txt")};
    const std::uint32_t table = 60 + 3 * 12;
    // Summed from the name records, so that the data still starts right behind the table when a
    // name changes.
    std::uint32_t data = table + 4;
    for (const rcftest::NameRecord& name : desc.Names)
        data += 20 + static_cast<std::uint32_t>(name.Chars.size());
    desc.NameTableOffset = table;
    // The first entry's 8 bytes are "complete", and the second starts right after them. The third
    // points into bytes that do exist, so only the end of the run can keep after.txt from being
    // written.
    desc.Directory = {{0, data, 8}, {0, data + 8, 100000}, {0, data + 9, 5}};
    desc.Blobs = {{data, "complete"}, {data + 8, Pattern(100000 - 10, 3)}};
    TOpenArchive archive(rcftest::Build(desc));
    // Makes sure that the table built by hand is read as intended, since the checks below rely on
    // entry 1 being the cut one.
    ASSERT_EQ(archive.Reader().FileName(1), "dir\\cut.bin");

    TRecorder recorder;
    TExtractReport report;
    EXPECT_EQ(CoreErrorOf([&] {
                  ExtractFilesTo(archive.Reader(), archive.Target("out"), recorder.Callback(), report);
              }),
              "Stream-Lesefehler");
    EXPECT_EQ(recorder.Texts, (std::vector<std::string>{"whole.txt", "dir\\cut.bin"}));
    EXPECT_EQ(report.Written, 1);
    // The folder "dir" stays behind, empty: it was made for the file before the missing data was
    // noticed.
    EXPECT_EQ(ListTree(archive.Sandbox()),
              (Tree{{"out", "<dir>"}, {"out/whole.txt", "complete"}, {"out/dir", "<dir>"}}));
}

} // namespace

namespace {

#ifndef _WIN32
// The listing itself holds a descriptor while it reads, so the count includes that one. It also
// needs a free descriptor: with none left, the iterator's constructor throws.
std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

// Lowers the soft limit on open descriptors while it lives.
class TDescriptorLimit {
  public:
    explicit TDescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &FSaved);
        // Only the soft limit changes. The hard limit stays as it was, because an unprivileged
        // process could not raise it again and the destructor could then not restore the old soft
        // limit if that was higher.
        rlimit lowered = FSaved;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~TDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &FSaved); }
    // A copy would restore the limit a second time, possibly while another guard is meant to hold
    // it down.
    TDescriptorLimit(const TDescriptorLimit&) = delete;
    TDescriptorLimit& operator=(const TDescriptorLimit&) = delete;

  private:
    rlimit FSaved{};
};
#endif

} // namespace

#ifndef _WIN32
// Folders stay open between files, but never so many that the process runs
// out of descriptors: an archive whose order jumps over more folders than the
// limit allows, visiting each twice, still comes out whole.
TEST(ExtractFilesTo, FoldersInJumpingOrderStayWithinTheDescriptorLimit) {
    // The first pass visits all 200 folders before the second returns to them, which makes 400
    // entries. Folder 3 in pass 1 gives "d3\\sub\\f1.txt" with the content "31", and no two
    // entries share a content.
    std::vector<rcftest::FileDescription> files;
    for (int pass = 0; pass < 2; ++pass)
        for (int folder = 0; folder < 200; ++folder)
            files.push_back({"d" + std::to_string(folder) + "\\sub\\f" + std::to_string(pass) + ".txt",
                             std::to_string(folder * 10 + pass), 0});
    TOpenArchive archive(files);
    for (const unsigned jobs : {1u, 2u, 8u}) {
        SCOPED_TRACE(jobs);
        const std::string out = archive.Target("out" + std::to_string(jobs));
        constexpr rlim_t kLimit = 128;
        std::size_t most = 0;
        TExtractReport report;
        TExtractRunOptions options;
        options.Jobs = jobs;
        {
            // The inner block ends the lowered limit before the results are checked.
            const TDescriptorLimit limit(kLimit);
            std::mutex counting;
            ExtractFilesTo(
                archive.Reader(), out,
                [&](const std::string&) {
                    // With several jobs the callback may run on more than one thread. The lock
                    // guards `most` and lets only one count at a time hold a descriptor of its
                    // own.
                    const std::lock_guard lock(counting);
                    most = std::max(most, OpenDescriptors());
                    return false;
                },
                report, options);
        }
        EXPECT_EQ(report.Written, 400);
        EXPECT_LT(most, kLimit);
        const Tree tree = ListTree(out);
        for (int folder = 0; folder < 200; ++folder)
            for (int pass = 0; pass < 2; ++pass) {
                const std::string path =
                    "d" + std::to_string(folder) + "/sub/f" + std::to_string(pass) + ".txt";
                // Must be an ASSERT, since `at` below throws for a path that is not in the tree.
                ASSERT_EQ(tree.count(path), 1u) << path;
                EXPECT_EQ(tree.at(path), std::to_string(folder * 10 + pass)) << path;
            }
    }
}
#endif
