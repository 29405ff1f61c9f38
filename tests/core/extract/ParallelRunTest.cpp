#include "core/archive/FileErrors.h"
#include "core/extract/ExtractEngine.h"
#include "testing/Links.h"
#include "tests/core/extract/ExtractFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using extracttest::ListTree;
using extracttest::NodeAt;
using extracttest::TOpenArchive;
using Tree = std::map<std::string, std::string>;

// 60 entries in 6 folders, each in two subfolders, interleaved in index order;
// a folder's subfolder is fixed by the folder (i % 6 fixes i % 2), so every
// subfolder that exists is one unit of 10 files. Two more entries, 60 and 61,
// lead above their folder and are passed over.
std::vector<rcftest::FileDescription> Spread() {
    std::vector<rcftest::FileDescription> files;
    for (int i = 0; i < 60; ++i)
        files.push_back(
            {"top\\d" + std::to_string(i % 6) + "\\s" + std::to_string(i % 2) + "\\f" + std::to_string(i),
             std::string(static_cast<std::size_t>(i * 31 % 700), static_cast<char>('a' + i % 26)), 0});
    files.push_back({"top\\d1\\..\\..\\up", "up", 0});
    files.push_back({"top\\..\\out", "out", 0});
    return files;
}
constexpr std::size_t kEntries = 62;
constexpr std::size_t kAnnounceable = 60;

// Both kinds of run the window starts, over every entry: the whole archive,
// or the folder "top", whose names are announced and written without "top\".
enum class TKind { Files, Directory };

const char* KindName(TKind kind) {
    return kind == TKind::Files ? "files" : "directory";
}

// The path below the destination of the entry announced as `text`.
std::string HostOf(const std::string& text) {
    std::string host = text;
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

// The folder below the destination that the kind writes the entries of top to.
std::string Prefix(TKind kind) {
    return kind == TKind::Files ? "top/" : "";
}

void RunKind(TOpenArchive& archive, TKind kind, const std::string& out, const TStepProgress& callback,
             TExtractReport& report, const TExtractRunOptions& options) {
    if (kind == TKind::Files) {
        ExtractFilesTo(archive.Reader(), out, callback, report, options);
        return;
    }
    const TDirectoryNode* top = NodeAt(archive.Root(), "top");
    TDirectoryExtraction extraction(archive.Reader(), callback, options);
    ASSERT_EQ(extraction.CountFiles(top), static_cast<std::int32_t>(kEntries));
    extraction.ExtractTo(top, out, report);
}

// The entry's bytes by the text it is announced with in `kind`.
std::map<std::string, std::string> DataByText(TKind kind) {
    std::map<std::string, std::string> data;
    for (const rcftest::FileDescription& file : Spread())
        data[kind == TKind::Files ? file.Name : file.Name.substr(4)] = file.Data;
    return data;
}

// How a run ended, one text for each way: no exception, out of memory, a
// core error, any other exception.
template <class F> std::string Outcome(F run) {
    try {
        run();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const ECoreError& error) {
        return std::string("core error: ") + error.what();
    } catch (const std::exception& error) {
        return std::string("exception: ") + error.what();
    }
    return "completed";
}

// A progress callback that records what the window relies on: every text,
// whether the file it names was there already when it was announced, and
// whether two calls ever overlapped. It answers true at the `stopAt`-th
// announcement and calls `raise` at the `raiseAt`-th (1-based; 0 never).
class TWatcher {
  public:
    explicit TWatcher(std::string out, std::size_t stopAt = 0, std::size_t raiseAt = 0,
                      std::function<void()> raise = {})
        : FOut(std::move(out)), FStopAt(stopAt), FRaiseAt(raiseAt), FRaise(std::move(raise)) {}

    TStepProgress Callback() {
        return [this](const std::string& text) {
            const bool alone = FInside.fetch_add(1) == 0;
            // Gives a second caller time to come in, should the run let one.
            std::this_thread::yield();
            std::size_t count = 0;
            {
                const std::lock_guard lock(FRecording);
                Overlapped = Overlapped || !alone;
                Texts.push_back(text);
                if (fs::exists(fs::symlink_status(FOut + "/" + HostOf(text)))) Existing.push_back(text);
                count = Texts.size();
                FInside.fetch_sub(1);
            }
            if (count == FRaiseAt) FRaise();
            return count == FStopAt;
        };
    }

    std::vector<std::string> Texts;
    std::vector<std::string> Existing;
    bool Overlapped = false;

  private:
    const std::string FOut;
    const std::size_t FStopAt;
    const std::size_t FRaiseAt;
    const std::function<void()> FRaise;
    std::atomic<int> FInside{0};
    std::mutex FRecording;
};

// The plain files below `out` are the announced ones but `unwritten`, each
// with its entry's bytes, and the ones the test `placed`: nothing was created
// that was not announced, and every announced file was finished. Only what
// the test put in the way of an unwritten file was there at its announcement.
void ExpectAnnouncedFilesWhole(TKind kind, const std::string& out, const TWatcher& watcher,
                               const std::set<std::string>& unwritten, const Tree& placed = {}) {
    const std::map<std::string, std::string> data = DataByText(kind);
    Tree expected = placed;
    for (const std::string& text : watcher.Texts)
        if (unwritten.count(text) == 0) expected[HostOf(text)] = data.at(text);
    Tree files;
    for (const auto& [path, contents] : ListTree(out))
        if (contents != "<dir>" && contents != "<link>") files[path] = contents;
    EXPECT_EQ(files, expected);
    for (const std::string& text : watcher.Existing)
        EXPECT_EQ(unwritten.count(text), 1u) << text << " existed when it was announced";
    EXPECT_FALSE(watcher.Overlapped);
}

struct TRunCase {
    unsigned Jobs;
    TKind Kind;
};
const std::vector<TRunCase> kRuns = {
    {4, TKind::Files}, {4, TKind::Directory}, {1, TKind::Files}, {1, TKind::Directory}};

std::string Trace(const TRunCase& run) {
    return std::string(KindName(run.Kind)) + ", jobs " + std::to_string(run.Jobs);
}

// A completed run accounts for every entry: written byte for byte, passed
// over (a ".." component, a link below the destination) or failed (a folder
// where a file must go, KeepGoing), the last two in entry-index order.
TEST(ParallelRun, ACompletedRunAccountsForEveryEntryAndWritesEachByteForByte) {
    if (!rcftest::SystemMakesLinks()) GTEST_SKIP() << rcftest::kNoLinksHere;
    TOpenArchive archive(Spread());
    for (const TRunCase& run : kRuns) {
        SCOPED_TRACE(Trace(run));
        const std::string out = archive.Target("out" + Trace(run));
        const std::string outside = archive.Target("outside" + Trace(run));
        fs::create_directories(outside);
        fs::create_directories(out + "/" + Prefix(run.Kind) + "d2");
        EXPECT_TRUE(rcftest::MakeSymbolicLink(outside, out + "/" + Prefix(run.Kind) + "d2/s0", true));
        fs::create_directories(out + "/" + Prefix(run.Kind) + "d1/s1/f1");
        fs::create_directories(out + "/" + Prefix(run.Kind) + "d4/s0/f4");
        TWatcher watcher(out);
        TExtractReport report;
        EXPECT_EQ(Outcome([&] {
                      RunKind(archive, run.Kind, out, watcher.Callback(), report, {true, run.Jobs});
                  }),
                  "completed");

        EXPECT_FALSE(report.Stopped);
        EXPECT_EQ(static_cast<std::size_t>(report.Written) + report.PassedOver.size() +
                      report.Failures.size(),
                  kEntries);
        std::vector<std::int32_t> passed;
        for (const TPassedOver& entry : report.PassedOver) {
            passed.push_back(entry.Index);
            EXPECT_EQ(entry.Reason, entry.Index < 60 ? TRefusal::SymbolicLink : TRefusal::ParentComponent)
                << entry.Name;
        }
        std::vector<std::int32_t> linked;
        for (std::int32_t i = 2; i < 60; i += 6)
            linked.push_back(i);
        linked.insert(linked.end(), {60, 61});
        EXPECT_EQ(passed, linked);
        ASSERT_EQ(report.Failures.size(), 2u);
        EXPECT_EQ(report.Failures[0].Index, 1);
        EXPECT_EQ(report.Failures[0].Message,
                  "Datei " + out + "/" + Prefix(run.Kind) + "d1/s1/f1 kann nicht erstellt werden");
        EXPECT_EQ(report.Failures[1].Index, 4);

        // Every file announced once, the failed ones too, in whatever order
        // the threads met them.
        std::set<std::string> announced(watcher.Texts.begin(), watcher.Texts.end());
        EXPECT_EQ(announced.size(), watcher.Texts.size());
        EXPECT_EQ(watcher.Texts.size(), static_cast<std::size_t>(report.Written) + report.Failures.size());
        const std::string failedPrefix = run.Kind == TKind::Files ? "top\\" : "";
        ExpectAnnouncedFilesWhole(run.Kind, out, watcher,
                                  {failedPrefix + "d1\\s1\\f1", failedPrefix + "d4\\s0\\f4"});
        EXPECT_TRUE(ListTree(outside).empty());
    }
}

// Once the callback has answered true, no thread announces or creates another
// file; those announced before are finished, so a stop at the n-th
// announcement leaves n - 1 files, whatever was passed over in between.
TEST(ParallelRun, AStopAtTheNthAnnouncementLeavesTheNMinusOneFilesAnnouncedBefore) {
    TOpenArchive archive(Spread());
    for (const TRunCase& run : kRuns)
        for (const std::size_t stopAt : {std::size_t{1}, std::size_t{2}, std::size_t{25}, kAnnounceable}) {
            const std::string name = Trace(run) + ", stop at " + std::to_string(stopAt);
            SCOPED_TRACE(name);
            const std::string out = archive.Target(name);
            TWatcher watcher(out, stopAt);
            TExtractReport report;
            EXPECT_EQ(Outcome([&] {
                          RunKind(archive, run.Kind, out, watcher.Callback(), report, {false, run.Jobs});
                      }),
                      "completed");

            EXPECT_TRUE(report.Stopped);
            ASSERT_EQ(watcher.Texts.size(), stopAt);
            EXPECT_EQ(report.Written, static_cast<std::int32_t>(stopAt) - 1);
            EXPECT_TRUE(report.Failures.empty());
            ExpectAnnouncedFilesWhole(run.Kind, out, watcher, {watcher.Texts.back()});
            // A stop at the first file leaves no trace, not even the destination.
            if (stopAt == 1) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(out)));
            }
        }
}

// A file that cannot be created, because a plain file stands where its folder
// must go, ends the run with its error. The failing thread announces nothing
// more; the others finish the file they had announced and stop.
TEST(ParallelRun, AFailureEndsEveryThreadAndReachesTheCaller) {
    TOpenArchive archive(Spread());
    for (const TRunCase& run : kRuns) {
        SCOPED_TRACE(Trace(run));
        const std::string out = archive.Target("out" + Trace(run));
        fs::create_directories(out + "/" + Prefix(run.Kind));
        rcftest::WriteBytes(out + "/" + Prefix(run.Kind) + "d3", "in the way");
        TWatcher watcher(out);
        TExtractReport report;
        // The first entry of folder d3 in both orders is f3.
        EXPECT_EQ(Outcome([&] {
                      RunKind(archive, run.Kind, out, watcher.Callback(), report, {false, run.Jobs});
                  }),
                  "core error: Datei " + out + "/" + Prefix(run.Kind) +
                      "d3/s1/f3 kann nicht erstellt werden");

        const std::string failing = std::string(run.Kind == TKind::Files ? "top\\" : "") + "d3\\s1\\f3";
        std::vector<std::string> ofD3;
        for (const std::string& text : watcher.Texts)
            if (text.find("d3\\") != std::string::npos) ofD3.push_back(text);
        EXPECT_EQ(ofD3, std::vector<std::string>{failing});
        EXPECT_FALSE(report.Stopped);
        EXPECT_EQ(static_cast<std::size_t>(report.Written) + 1, watcher.Texts.size());
        ExpectAnnouncedFilesWhole(run.Kind, out, watcher, {failing},
                                  {{Prefix(run.Kind) + "d3", "in the way"}});
        // One thread stops right at the failure, before it has met the rest.
        if (run.Jobs == 1) {
            EXPECT_EQ(watcher.Texts.back(), failing);
        }
    }
}

// An exception out of the callback, running out of memory included, ends the
// run with that very exception in the calling thread, as it does on one
// thread, and the process goes on. It is raised while the callback is held,
// so that no thread announces a file after it: exactly n announcements, the
// n - 1 before written whole.
TEST(ParallelRun, AnExceptionOfTheCallbackEndsTheRunAfterExactlyThatAnnouncement) {
    struct TRaise {
        const char* Outcome;
        std::function<void()> Raise;
    };
    const std::vector<TRaise> raises = {
        {"out of memory", [] { throw std::bad_alloc(); }},
        {"exception: gone", [] { throw std::runtime_error("gone"); }},
    };
    TOpenArchive archive(Spread());
    int runs = 0;
    for (const TRunCase& run : kRuns)
        for (const TRaise& raise : raises)
            for (const std::size_t raiseAt : {std::size_t{1}, std::size_t{13}, kAnnounceable}) {
                const std::string name = Trace(run) + ", " + raise.Outcome + " at " + std::to_string(raiseAt);
                SCOPED_TRACE(name);
                const std::string out = archive.Target("run" + std::to_string(runs++));
                TWatcher watcher(out, 0, raiseAt, raise.Raise);
                TExtractReport report;
                EXPECT_EQ(Outcome([&] {
                              RunKind(archive, run.Kind, out, watcher.Callback(), report, {false, run.Jobs});
                          }),
                          raise.Outcome);

                ASSERT_EQ(watcher.Texts.size(), raiseAt);
                EXPECT_FALSE(report.Stopped);
                EXPECT_EQ(report.Written, static_cast<std::int32_t>(raiseAt) - 1);
                ExpectAnnouncedFilesWhole(run.Kind, out, watcher, {watcher.Texts.back()});
            }
}

} // namespace
