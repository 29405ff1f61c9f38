/*
 * Extracts built archives into folders of their own and compares what lands on disk, what the run
 * reports and what it raises. The cases cover runs ended by a stop, an exception, a failed read or
 * a failed write, names that already exist, names the host refuses, and the path and system reason
 * of a failure. Several tests repeat each case with one job and with four and expect the same
 * result from both. TOpenArchive supplies the reader and the target folders, the run fills a
 * TExtractReport passed by reference, which can therefore be read after a throw, and ListTree
 * reads the folder back for comparison with an expected Tree.
 */
#include "core/archive/FileErrors.h"
#include "core/archive/FileLayer.h"
#include "core/extract/ExtractEngine.h"
#include "tests/core/SystemReasons.h"
#ifndef _WIN32
#include "testing/FileSizeLimit.h"
#endif
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;
using extracttest::ListTree;
using extracttest::TOpenArchive;
using extracttest::TRecorder;
using Tree = std::map<std::string, std::string>;

// Fills a file with a pattern that shows misplaced data. i * 167 repeats after 256 bytes, so i >>
// 10 adds one more per KiB to tell blocks apart: with seed 1, byte 0 is 13, byte 1 is 180 and byte
// 1024 is 14.
std::string Bytes(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 167 + seed * 13 + (i >> 10)) & 0xFF);
    return data;
}

// A name the run gives a file while it is being written.
bool IsPartFile(const std::string& relative) {
    // Only the last component is tested, so a file inside a folder of such a name does not count.
    // rfind from position 0 can match nowhere but at the start.
    const std::string leaf = fs::path(relative).filename().string();
    return leaf.rfind(".vaultscope-", 0) == 0 && leaf.size() > 5 && leaf.ends_with(".part");
}

// Every file below `out` holds exactly the bytes `expected` gives for its
// name, and no part file is left: a final name is whole or absent.
void ExpectOnlyWholeFiles(const std::string& out, const Tree& expected) {
    // Expected files that are absent raise no failure here; callers that need them present check
    // the count or the tree themselves. The bytes are compared inside EXPECT_TRUE, so a mismatch
    // prints the path and not the file's contents.
    for (const auto& [path, bytes] : ListTree(out)) {
        // ListTree also names folders, which have no expected bytes. symlink_status does not
        // follow links, so a link to a folder is not passed over as if it were one.
        if (fs::is_directory(fs::symlink_status(out + "/" + path))) continue;
        EXPECT_FALSE(IsPartFile(path)) << path;
        const auto wanted = expected.find(path);
        if (wanted == expected.end())
            ADD_FAILURE() << "unexpected file " << path;
        else
            EXPECT_TRUE(bytes == wanted->second) << path << " is not whole";
    }
}

// Goes by file type alone, so a leftover part file is counted too and upsets the comparison with
// report.Written. `out` must exist, since the iterator throws on a missing folder.
int FilesBelow(const std::string& out) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.is_regular_file()) ++files;
    return files;
}

// The core error `run` raises, as "core error: MESSAGE", or the message of
// any other exception; empty when it raises none.
std::string Outcome(const std::function<void()>& run) {
    // Handlers are tried in order, so the core error's stands before the general one to get its
    // own prefix. The prefixes also keep an exception with an empty message apart from a run that
    // raised nothing.
    try {
        run();
    } catch (const ECoreError& error) {
        return std::string("core error: ") + error.what();
    } catch (const std::exception& error) {
        return std::string("exception: ") + error.what();
    }
    return {};
}

#ifndef _WIN32
// Windows has no limit of a process's file sizes, and so no short write to
// make on demand: the cases of one are POSIX's.
using rcftest::TFileSizeLimit;
#endif

// Lies between the largest ordinary file of Spread(), entry 14 with 20000 + 14 * 7000 = 118000
// bytes, and the failing entry's 300000, so that only the latter runs into the limit.
constexpr std::size_t kSizeLimit = 200000;
constexpr int kSpreadFiles = 16;
// The last in the data, so that a cut archive ends inside it.
constexpr std::int32_t kFailingEntry = kSpreadFiles - 1;
// The sixth announcement ends the run, and the file it announces is not written: five files are
// expected to be complete.
constexpr std::size_t kStopAt = 6;
// Must be smaller than the failing entry, so that the cut archive still holds part of it: 299900
// of 300000 bytes.
constexpr std::size_t kCutBytes = 100;

// Files in four folders; the failing entry is larger than kSizeLimit, the
// rest smaller.
std::vector<rcftest::FileDescription> Spread() {
    std::vector<rcftest::FileDescription> files;
    // Entry 5, for example, is d1\f5.bin with 55000 bytes. The index is also the seed, so a file
    // that received another entry's data does not match.
    for (int i = 0; i < kSpreadFiles; ++i)
        files.push_back({"d" + std::to_string(i % 4) + "\\f" + std::to_string(i) + ".bin",
                         Bytes(i == kFailingEntry ? 300000 : 20000 + static_cast<std::size_t>(i) * 7000,
                               static_cast<unsigned>(i)),
                         0});
    return files;
}

// The same files as Spread(), keyed by the path they get on disk, for ExpectOnlyWholeFiles.
Tree SpreadTree() {
    Tree tree;
    for (const rcftest::FileDescription& file : Spread()) {
        std::string path = file.Name;
        // Index 2 is the backslash after the two-character folder name: d3\f15.bin becomes
        // d3/f15.bin. Folder names of another length would need a search instead.
        path[2] = '/';
        tree[path] = file.Data;
    }
    return tree;
}

// The archive with its name table before the data, so that nothing follows
// the failing entry's data; `cut` ends the file inside them.
std::string SpreadArchive(bool cut) {
    const std::vector<rcftest::FileDescription> files = Spread();
    // The layout's sizes: the header, one directory record, the name table's
    // count, and one name record without its characters.
    constexpr std::uint32_t kHeaderBytes = 60;
    constexpr std::uint32_t kDirectoryRecordBytes = 12;
    constexpr std::uint32_t kNameTableCountBytes = 4;
    constexpr std::uint32_t kNameRecordBytes = 20;
    rcftest::ArchiveDesc desc;
    // The name table starts right after the directory: 60 + 16 * 12 = 252.
    const auto table = static_cast<std::uint32_t>(kHeaderBytes + files.size() * kDirectoryRecordBytes);
    // Becomes the offset of the first blob once the loop has added every name record. It starts at
    // 252 + 4 = 256; the sixteen records add 16 * 20 bytes and 150 characters, which gives 726.
    std::uint32_t data = table + kNameTableCountBytes;
    for (const rcftest::FileDescription& file : files) {
        desc.Names.push_back(rcftest::NameRecord::Of(file.Name));
        data += kNameRecordBytes + static_cast<std::uint32_t>(file.Name.size());
    }
    desc.NameTableOffset = table;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto size = static_cast<std::uint32_t>(files[i].Data.size());
        // Directory entries, name records and blobs must keep the order of `files`, because the
        // tests refer to an entry by its index.
        desc.Directory.push_back({0, data, size});
        // Only the blob is shortened. The directory record above still states the full size, so
        // the reader runs out of data in the middle of this entry.
        const bool shortened = cut && static_cast<std::int32_t>(i) == kFailingEntry;
        desc.Blobs.emplace_back(data, shortened ? files[i].Data.substr(0, size - kCutBytes) : files[i].Data);
        data += size;
    }
    return rcftest::Build(desc);
}

// Each way a run can end early, on one thread and on four: afterwards every
// final name holds the whole file or is absent, and no part file is left.
TEST(WholeFiles, EveryWayOfEndingEarlyLeavesOnlyWholeFilesAndNoPartFile) {
    // One way of ending a run early. Limit and StopAt are alternatives here, and a case with
    // neither relies on the cut archive to fail.
    struct TCase {
        const char* What;
        bool Cut;
        std::size_t StopAt;               // of the callback; 0 never
        bool Raise;                       // at StopAt: an exception instead of a stop
        std::optional<std::size_t> Limit; // of the file size
        std::string Outcome;              // what the run raises; empty: a stop
        std::string Reason;               // of the core error
    };
    const std::vector<TCase> cases = {
#ifndef _WIN32
        {"no space", false, 0, false, kSizeLimit, "core error: Stream-Schreibfehler", "File too large"},
#endif
        {"read error", true, 0, false, std::nullopt, "core error: Stream-Lesefehler", ""},
        {"stop", false, kStopAt, false, std::nullopt, "", ""},
        {"exception", false, kStopAt, true, std::nullopt, "exception: gone", ""},
    };
    // Both archives are shared by the cases. Each combination of case and job count extracts to a
    // target of its own, so the file counts below do not mix.
    TOpenArchive whole(SpreadArchive(false));
    TOpenArchive cut(SpreadArchive(true));
    const std::string failing = "d3/f" + std::to_string(kFailingEntry) + ".bin";
    const Tree expected = SpreadTree();
    for (const TCase& c : cases)
        for (const unsigned jobs : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.What) + ", " + std::to_string(jobs) + " jobs");
            TOpenArchive& archive = c.Cut ? cut : whole;
            const std::string out = archive.Target(std::string(c.What) + std::to_string(jobs));
            std::size_t announced = 0;
            std::mutex lock;
            // With several jobs the callback can be entered from more than one thread, hence the
            // lock around the count. The count is raised before it is compared, so it starts at 1
            // and a StopAt of 0 never matches. Returning true asks for a stop; on a throw the
            // guard releases the mutex.
            const TStepProgress callback = [&](const std::string&) {
                const std::lock_guard guard(lock);
                if (++announced != c.StopAt) return false;
                if (c.Raise) throw std::runtime_error("gone");
                return true;
            };
            TExtractReport report;
            std::string reason;
            std::string path;
            const std::string outcome = Outcome([&] {
#ifndef _WIN32
                // Local to the lambda, so that the limit is gone before the checks below run,
                // whether the extraction returns or throws.
                std::optional<TFileSizeLimit> limit;
                if (c.Limit) limit.emplace(*c.Limit);
#endif
                try {
                    ExtractFilesTo(archive.Reader(), out, callback, report, {false, jobs});
                } catch (const ECoreError& error) {
                    // Outcome() returns only the message, so the reason and the path are kept here
                    // before the error goes on to it.
                    reason = error.Reason();
                    path = error.Path();
                    throw;
                }
            });
            EXPECT_EQ(outcome, c.Outcome);
            EXPECT_EQ(reason, c.Reason);
            // The read error carries no system reason, so its path is not checked here.
            if (!c.Reason.empty()) {
                EXPECT_EQ(path, out + "/" + failing);
            }
            // Stopped is set for a stop asked for by the callback, and stays false when an error
            // or exception ended the run.
            EXPECT_EQ(report.Stopped, c.Outcome.empty());
            if (c.StopAt != 0) {
                // 6 - 1 = 5 with four jobs as well: files announced before the stop are still
                // finished, and the one whose announcement ended the run is not counted.
                EXPECT_EQ(report.Written, static_cast<std::int32_t>(c.StopAt) - 1);
            }
            // The cases where the engine itself fails. How many files four jobs finish before that
            // depends on timing, so only the upper bound of 16 is checked.
            if (!c.Outcome.empty() && c.StopAt == 0) {
                EXPECT_FALSE(fs::exists(out + "/" + failing));
                EXPECT_LT(report.Written, kSpreadFiles);
            }
            // The report has to agree with the disk after a throw too, so Written must count a
            // file only once it stands under its final name.
            EXPECT_EQ(FilesBelow(out), report.Written);
            ExpectOnlyWholeFiles(out, expected);
        }
}

// The name is replaced, not the file it named: a hard link's other names
// keep their bytes.
TEST(WholeFiles, ReplacingAHardLinkedFileLeavesItsOtherNamesAlone) {
    TOpenArchive archive({{"data\\a.txt", "new bytes", 0}});
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        const std::string outside = archive.Target("outside" + std::to_string(jobs) + ".txt");
        const std::string out = archive.Target("d" + std::to_string(jobs));
        rcftest::WriteBytes(outside, "old bytes");
        fs::create_directories(out + "/data");
        // Both names now share one file with a link count of 2. Writing into that file would
        // change `outside` as well and leave the count at 2; putting a new file under the name
        // leaves "old bytes" there and brings the count down to 1.
        fs::create_hard_link(outside, out + "/data/a.txt");
        TExtractReport report;
        ExtractFilesTo(archive.Reader(), out, {}, report, {false, jobs});
        EXPECT_EQ(report.Written, 1);
        EXPECT_EQ(rcftest::ReadBytes(outside), "old bytes");
        EXPECT_EQ(rcftest::ReadBytes(out + "/data/a.txt"), "new bytes");
        EXPECT_EQ(fs::hard_link_count(outside), 1u);
        ExpectOnlyWholeFiles(out, {{"data/a.txt", "new bytes"}});
    }
}

// The number goes before the last dot, so a.tar.gz becomes a.tar (2).gz. A dot at position 0 does
// not begin an extension unless another follows: .profile gets its number at the end, .a.b before
// the second dot.
TEST(ExistingFiles, NumberedNamesGoBeforeTheLastDotUnlessTheOnlyDotStartsTheName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.txt", "a (2).txt"}, {"a.tar.gz", "a.tar (2).gz"}, {".profile", ".profile (2)"},
        {"noext", "noext (2)"}, {".a.b", ".a (2).b"},         {"a.", "a (2)."},
    };
    for (const auto& [name, numbered] : cases)
        EXPECT_EQ(NumberedFileName(name, 2), numbered) << name;
    EXPECT_EQ(NumberedFileName("a.txt", 12), "a (12).txt");
}

// The order matters: the expected Skipped and Renamed lists name entries by index, 0 to 2 for
// those that meet an existing file. Entry 3, fresh.txt, meets none and is written under each
// choice.
const std::vector<rcftest::FileDescription> kExisting = {{"a.txt", "new a", 0},
                                                         {"data\\b.tar.gz", "new b", 0},
                                                         {".profile", "new p", 0},
                                                         {"fresh.txt", "fresh", 0}};

// What stands in the destination before each run: three of the names, and
// the first number a.txt would get.
void PlaceOldFiles(const std::string& out) {
    fs::create_directories(out + "/data");
    rcftest::WriteBytes(out + "/a.txt", "old a");
    // Makes KeepBoth go on to a (3).txt, while the other two existing names get by with 2.
    rcftest::WriteBytes(out + "/a (2).txt", "old a2");
    rcftest::WriteBytes(out + "/data/b.tar.gz", "old b");
    rcftest::WriteBytes(out + "/.profile", "old p");
}

// Reduces report.Skipped and report.Renamed, whatever their element type, to comparable pairs. The
// order is kept, so the tests also require entry order in the report, with four jobs as with one.
std::vector<std::pair<std::int32_t, std::string>> Listed(const auto& files) {
    std::vector<std::pair<std::int32_t, std::string>> listed;
    for (const auto& file : files)
        listed.emplace_back(file.Index, file.Path);
    return listed;
}

TEST(ExistingFiles, EachChoiceTreatsEveryExistingNameAlikeAndReportsIt) {
    using TListed = std::vector<std::pair<std::int32_t, std::string>>;
    // Expected is the whole destination afterwards, old files included. Renamed holds the new name
    // an entry was given, not the one that was taken.
    struct TCase {
        TExistingFile Choice;
        const char* What;
        Tree Expected;
        TListed Skipped;
        TListed Renamed; // relative to the destination
    };
    const std::vector<TCase> cases = {
        {TExistingFile::Replace,
         "replace",
         {{"a.txt", "new a"},
          {"a (2).txt", "old a2"},
          {"data/b.tar.gz", "new b"},
          {".profile", "new p"},
          {"fresh.txt", "fresh"}},
         {},
         {}},
        {TExistingFile::Skip,
         "skip",
         {{"a.txt", "old a"},
          {"a (2).txt", "old a2"},
          {"data/b.tar.gz", "old b"},
          {".profile", "old p"},
          {"fresh.txt", "fresh"}},
         {{0, "a.txt"}, {1, "data/b.tar.gz"}, {2, ".profile"}},
         {}},
        {TExistingFile::KeepBoth,
         "keep both",
         {{"a.txt", "old a"},
          {"a (2).txt", "old a2"},
          {"a (3).txt", "new a"},
          {"data/b.tar.gz", "old b"},
          {"data/b.tar (2).gz", "new b"},
          {".profile", "old p"},
          {".profile (2)", "new p"},
          {"fresh.txt", "fresh"}},
         {},
         {{0, "a (3).txt"}, {1, "data/b.tar (2).gz"}, {2, ".profile (2)"}}},
    };
    TOpenArchive archive(kExisting);
    for (const TCase& c : cases)
        for (const unsigned jobs : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.What) + ", " + std::to_string(jobs) + " jobs");
            const std::string out = archive.Target(std::string(c.What) + std::to_string(jobs));
            PlaceOldFiles(out);
            TExtractRunOptions options{false, jobs};
            options.Existing = c.Choice;
            TRecorder recorder;
            TExtractReport report;
            ExtractFilesTo(archive.Reader(), out, recorder.Callback(), report, options);
            Tree tree = ListTree(out);
            // ListTree lists the folder itself as well, and Expected names only files.
            tree.erase("data");
            EXPECT_EQ(tree, c.Expected);
            // The report gives paths with the destination in front. The list is taken by value, so
            // the case table keeps its relative names for the next job count.
            auto inOut = [&](TListed listed) {
                for (auto& [index, path] : listed)
                    path = out + "/" + path;
                return listed;
            };
            EXPECT_EQ(Listed(report.Skipped), inOut(c.Skipped));
            EXPECT_EQ(Listed(report.Renamed), inOut(c.Renamed));
            // Skipped files are neither announced nor written.
            EXPECT_EQ(static_cast<std::size_t>(report.Written), kExisting.size() - c.Skipped.size());
            // One announcement per written file: 4 for Replace and KeepBoth, 1 for Skip, where the
            // other three entries appear in Skipped instead.
            EXPECT_EQ(recorder.Texts.size(), static_cast<std::size_t>(report.Written));
            EXPECT_EQ(report.Written + static_cast<std::int32_t>(report.Skipped.size()),
                      static_cast<std::int32_t>(kExisting.size()));
            EXPECT_FALSE(report.Stopped);
        }
}

// The question is asked once for each existing name and for no other, never
// by two threads at once, and its answer wins over Existing.
TEST(ExistingFiles, TheQuestionIsAskedOnceForEachExistingNameAndItsAnswerIsDone) {
    TOpenArchive archive(kExisting);
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        const std::string out = archive.Target("asked" + std::to_string(jobs));
        PlaceOldFiles(out);
        // One entry for each choice, so that an answer applied to the wrong file shows up in the
        // tree. fresh.txt is left out on purpose: at() throws for a name not listed here, so a
        // question about it would end the run.
        const std::map<std::string, TExistingFile> answers = {
            {out + "/a.txt", TExistingFile::Skip},
            {out + "/data/b.tar.gz", TExistingFile::KeepBoth},
            {out + "/.profile", TExistingFile::Replace}};
        // A multiset, because a set would hide a name that was asked about twice.
        std::multiset<std::string> asked;
        // Counts the threads inside the question; a value above 1 means that two were in it
        // together.
        std::atomic<int> asking{0};
        bool together = false;
        TExtractRunOptions options{false, jobs};
        options.Existing = TExistingFile::Skip; // the answers win
        options.AskExisting = [&](const std::string& path) -> std::optional<TExistingFile> {
            together = together || ++asking > 1;
            asked.insert(path);
            --asking;
            return answers.at(path);
        };
        TExtractReport report;
        ExtractFilesTo(archive.Reader(), out, {}, report, options);
        EXPECT_FALSE(together);
        EXPECT_EQ(asked,
                  (std::multiset<std::string>{out + "/a.txt", out + "/data/b.tar.gz", out + "/.profile"}));
        Tree tree = ListTree(out);
        tree.erase("data");
        EXPECT_EQ(tree, (Tree{{"a.txt", "old a"},
                              {"a (2).txt", "old a2"},
                              {"data/b.tar.gz", "old b"},
                              {"data/b.tar (2).gz", "new b"},
                              {".profile", "new p"},
                              {"fresh.txt", "fresh"}}));
        EXPECT_EQ(Listed(report.Skipped),
                  (std::vector<std::pair<std::int32_t, std::string>>{{0, out + "/a.txt"}}));
        EXPECT_EQ(Listed(report.Renamed),
                  (std::vector<std::pair<std::int32_t, std::string>>{{1, out + "/data/b.tar (2).gz"}}));
        // b.tar.gz under its numbered name, .profile in place of the old one, and fresh.txt; a.txt
        // was skipped.
        EXPECT_EQ(report.Written, 3);
    }
}

TEST(ExistingFiles, NoAnswerStopsTheRunWithoutWritingThatFile) {
    TOpenArchive archive(kExisting);
    const std::string out = archive.Target("unanswered");
    PlaceOldFiles(out);
    int asked = 0;
    TExtractRunOptions options;
    // No value means no decision, which is different from Skip: the run ends instead of going on
    // with the next entry. a.txt is entry 0 and already exists, so this happens before anything is
    // written.
    options.AskExisting = [&](const std::string&) -> std::optional<TExistingFile> {
        ++asked;
        return std::nullopt;
    };
    TRecorder recorder;
    TExtractReport report;
    ExtractFilesTo(archive.Reader(), out, recorder.Callback(), report, options);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(report.Stopped);
    EXPECT_EQ(report.Written, 0);
    // The question comes before the announcement, so a file that was never decided on is not
    // announced either.
    EXPECT_TRUE(recorder.Texts.empty());
    EXPECT_EQ(rcftest::ReadBytes(out + "/a.txt"), "old a");
    EXPECT_FALSE(fs::exists(out + "/fresh.txt"));
}

// Whatever would be chosen, the open archive itself, and a file another
// reader holds, is never replaced, and no one is asked about it.
TEST(ExistingFiles, TheOpenArchiveAndAHeldFileAreRefusedBeforeAnyChoice) {
    // The run below extracts to the parent of the target folder. There entry 0 lands on the open
    // archive, ../test.rcf as seen from the target, and entry 1 on held.rcf in the target folder
    // itself.
    TOpenArchive archive({{"test.rcf", "not the archive", 0}, {"sandbox\\held.rcf", "not held", 0}});
    const std::string before = rcftest::ReadBytes(archive.Target("../test.rcf"));
    rcftest::WriteBytes(archive.Target("held.rcf"), "held");
    // Has to stay open until the end of the test, since its lock is what marks the file as held.
    TFile held = TFile::OpenRead(archive.Target("held.rcf"));
    held.TakeSharedLock();
    for (const TExistingFile choice : {TExistingFile::Replace, TExistingFile::Skip, TExistingFile::KeepBoth})
        for (const bool ask : {false, true})
            for (const std::int32_t entry : {0, 1}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(choice)) + (ask ? " asked, " : ", ") +
                             (entry == 0 ? "archive" : "held"));
                int asked = 0;
                TExtractRunOptions options;
                options.Existing = choice;
                if (ask)
                    options.AskExisting = [&](const std::string&) -> std::optional<TExistingFile> {
                        ++asked;
                        return choice;
                    };
                const std::vector<std::int32_t> entries{entry};
                TExtractReport report;
                // A run that raises nothing gives an empty string, in which find() returns npos,
                // so this also fails when the entry is quietly skipped or given a numbered name.
                EXPECT_NE(Outcome([&] {
                              ExtractEntriesTo(archive.Reader(), archive.Target(".."), entries, {}, report,
                                               options);
                          }).find("kann nicht erstellt werden"),
                          std::string::npos);
                EXPECT_EQ(asked, 0);
                EXPECT_EQ(rcftest::ReadBytes(archive.Target("../test.rcf")), before);
                EXPECT_EQ(rcftest::ReadBytes(archive.Target("held.rcf")), "held");
                EXPECT_TRUE(report.Skipped.empty());
                EXPECT_TRUE(report.Renamed.empty());
            }
}

// Names the host cannot take are passed over with their reason, and the run
// goes on.
TEST(OddNames, NamesTheHostCannotTakeArePassedOverAndTheRunGoesOn) {
    // 255 is the longest name that fits, and the cases with 256 are one past it. The limit holds
    // for folders too, and for the converted name: 128 characters of two bytes each in UTF-8 make
    // 256.
    const std::string longest(255, 'n');
    const std::vector<rcftest::FileDescription> files = {
        {"ok1.txt", "one", 0},
        {"dir\\", "no name", 0},
        {"", "empty", 0},
        {"dir\\.", "dot", 0},
        {std::string(256, 'n'), "too long", 0},
        {"deep\\" + std::string(256, 'm') + "\\x.txt", "folder too long", 0},
        {std::string(128, '\xE9'), "too long once UTF-8", 0},
        {longest, "just fits", 0},
        {"ok2.txt", "two", 0},
    };
    TOpenArchive archive(files);
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        const std::string out = archive.Target("odd" + std::to_string(jobs));
        TExtractReport report;
        // The first option, keep going, is off: a refused name is passed over and not counted as a
        // failure, so it does not end the run.
        ExtractFilesTo(archive.Reader(), out, {}, report, {false, jobs});
        // The tree holds no "dir" or "deep", so an entry that is passed over leaves no folder
        // behind.
        EXPECT_EQ(ListTree(out), (Tree{{"ok1.txt", "one"}, {longest, "just fits"}, {"ok2.txt", "two"}}));
        std::vector<std::pair<std::int32_t, TRefusal>> passed;
        for (const TPassedOver& entry : report.PassedOver)
            passed.emplace_back(entry.Index, entry.Reason);
        EXPECT_EQ(passed, (std::vector<std::pair<std::int32_t, TRefusal>>{{1, TRefusal::EmptyFileName},
                                                                          {2, TRefusal::EmptyFileName},
                                                                          {3, TRefusal::DotFileName},
                                                                          {4, TRefusal::NameTooLong},
                                                                          {5, TRefusal::NameTooLong},
                                                                          {6, TRefusal::NameTooLong}}));
        EXPECT_EQ(report.Written, 3);
        EXPECT_TRUE(report.Failures.empty());
    }
    EXPECT_STREQ(RefusalText(TRefusal::EmptyFileName), "it has no file name");
}

// The core's messages stay as they were; the path and the system's reason
// come beside them, also in the failures of a run that goes on.
TEST(FailureReasons, EachFailureNamesItsFileAndTheSystemsReason) {
    // One failure that is run twice, once raised as an ECoreError and once collected in
    // report.Failures; both must give the same message, path and reason.
    struct TCase {
        const char* What;
        std::vector<rcftest::FileDescription> Files;
        std::function<void(const std::string& out)> Prepare;
        TExistingFile Existing;
        std::optional<std::size_t> Limit;
        std::string Failing; // below the destination
        std::string Message; // what(), with the destination as "OUT"
        std::string Reason;
    };
    // Fits as it is, so the old file can be created, but " (2)" brings it to 257 characters, past
    // the limit of 255.
    const std::string name253(253, 'n');
    const std::vector<TCase> cases = {
        {"through a file",
         {{"x", "file", 0}, {"x\\y", "blocked", 0}},
         {},
         TExistingFile::Replace,
         std::nullopt,
         "x/y",
         "Datei OUT/x/y kann nicht erstellt werden",
         rcftest::NotAFolderReason()},
        {"over a folder",
         {{"a.txt", "a", 0}},
         [](const std::string& out) { fs::create_directories(out + "/a.txt"); },
         TExistingFile::Replace,
         std::nullopt,
         "a.txt",
         "Datei OUT/a.txt kann nicht erstellt werden",
         rcftest::IsAFolderReason()},
        {"numbered name too long",
         {{name253, "new", 0}},
         [&](const std::string& out) { rcftest::WriteBytes(out + "/" + name253, "old"); },
         TExistingFile::KeepBoth,
         std::nullopt,
         name253 + " (2)",
         "Datei OUT/" + name253 + " (2) kann nicht erstellt werden",
         rcftest::NameTooLongReason()},
#ifndef _WIN32
        {"file too large",
         {{"big.bin", Bytes(kSizeLimit + 1, 1), 0}},
         {},
         TExistingFile::Replace,
         kSizeLimit,
         "big.bin",
         "Stream-Schreibfehler",
         "File too large"},
#endif
    };
    // Numbers the destinations across both loops, so each run starts in a folder of its own.
    int runs = 0;
    for (const TCase& c : cases)
        for (const bool keepGoing : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (keepGoing ? ", keep going" : ""));
            TOpenArchive archive(c.Files);
            const std::string out = archive.Target("out" + std::to_string(runs++));
            fs::create_directories(out);
            if (c.Prepare) c.Prepare(out);
            std::string message = c.Message;
            // The destination is known only now. Messages without a path, such as the write
            // error's, contain no "OUT" and stay as they are.
            if (const std::size_t at = message.find("OUT"); at != std::string::npos)
                message.replace(at, 3, out);
            // One job, because the first case needs the file x in place before x\y is tried.
            TExtractRunOptions options{keepGoing, 1};
            options.Existing = c.Existing;
            TExtractReport report;
#ifndef _WIN32
            // Declared outside the try block so that the handler can lift it as well.
            std::optional<TFileSizeLimit> limit;
            if (c.Limit) limit.emplace(*c.Limit);
#endif
            // Called before the checks on both paths: the limit holds for the whole process, and
            // so also for a log the checks might write to.
            const auto liftLimit = [&] {
#ifndef _WIN32
                limit.reset();
#endif
            };
            try {
                ExtractFilesTo(archive.Reader(), out, {}, report, options);
                liftLimit();
                // ASSERT and not EXPECT, because the lines below read Failures[0], which must
                // exist.
                ASSERT_EQ(report.Failures.size(), 1u);
                EXPECT_TRUE(keepGoing);
                EXPECT_EQ(report.Failures[0].Message, message);
                EXPECT_EQ(report.Failures[0].Path, out + "/" + c.Failing);
                EXPECT_EQ(report.Failures[0].Reason, c.Reason);
            } catch (const ECoreError& error) {
                liftLimit();
                EXPECT_FALSE(keepGoing);
                EXPECT_EQ(error.what(), message);
                EXPECT_EQ(error.Path(), out + "/" + c.Failing);
                EXPECT_EQ(error.Reason(), c.Reason);
            }
            // Holds for both ways of failing: the part file is removed whether the run goes on or
            // throws.
            for (const auto& [path, bytes] : ListTree(out))
                EXPECT_FALSE(IsPartFile(path)) << path;
        }
}

#ifdef _WIN32
TEST(FailureReasons, TheSystemsReasonIsEnglishAndEmptyWithoutAnErrorCode) {
    // The system's English texts without their full stop and line break.
    EXPECT_EQ(SystemReason(ERROR_ACCESS_DENIED), "Access denied");
    EXPECT_EQ(SystemReason(0), "");
    // The std::string makes this a comparison of text; two character pointers would be compared by
    // address.
    EXPECT_EQ(EWriteError(ERROR_DISK_FULL).what(), std::string("Stream-Schreibfehler"));
    EXPECT_NE(EWriteError(ERROR_DISK_FULL).Reason(), "");
    EXPECT_EQ(EWriteError(ERROR_DISK_FULL).Reason().find('\n'), std::string::npos);
    EXPECT_EQ(EFCreateError("x/y", ERROR_ACCESS_DENIED).Path(), "x/y");
    EXPECT_EQ(EFCreateError("x/y", ERROR_ACCESS_DENIED).Reason(), "Access denied");
    // Without a code there is no reason to give, which is also what the cut archive's read error
    // shows above.
    EXPECT_EQ(EReadError().Reason(), "");
}
#else
// The reasons are compared word for word with the C library's English messages. Code 0 gives an
// empty reason instead of the library's text for success.
TEST(FailureReasons, TheSystemsReasonIsEnglishAndEmptyWithoutAnErrno) {
    EXPECT_EQ(SystemReason(ENOSPC), "No space left on device");
    EXPECT_EQ(SystemReason(EROFS), "Read-only file system");
    EXPECT_EQ(SystemReason(0), "");
    EXPECT_EQ(EWriteError(ENOSPC).Reason(), "No space left on device");
    EXPECT_EQ(EWriteError(ENOSPC).what(), std::string("Stream-Schreibfehler"));
    // The path is kept just as it was passed in, beside the reason and not merged into it.
    EXPECT_EQ(EFCreateError("x/y", EACCES).Path(), "x/y");
    EXPECT_EQ(EFCreateError("x/y", EACCES).Reason(), "Permission denied");
    EXPECT_EQ(EReadError().Reason(), "");
}
#endif

} // namespace
