// The content search job over several archives: the hits it gathers while it
// runs add up to what the core finds in each archive alone, the byte count
// reaches the total, and a kill ends it early without a failure.
#include "gui/jobs/ContentSearchJob.h"
#include "core/archive/uRcfReader.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"
#include "tests/gui/QtTestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Registered during static initialization, before the tests are run, and owned by GoogleTest
// afterwards. A QCoreApplication is enough, as the job needs an event loop but no windows.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QCoreApplication>);

// `count` entries of `size` bytes; every `every`-th holds "needle" at a place
// of its own, some twice.
std::string Archive(const rcftest::TempDir& dir, const std::string& name, int count, std::size_t size,
                    int every) {
    std::vector<rcftest::FileDescription> files;
    for (int i = 0; i < count; ++i) {
        // Fills the entry with one letter from 'a' to 't', so the word can appear only where it is
        // put in below.
        std::string data(size, static_cast<char>('a' + i % 20));
        if (i % every == 0) {
            // The start moves with the entry: with 4096 bytes, entry 14 has it at 98. The
            // remainder stays below size - 6, so the six letters always fit; size must be greater
            // than 6.
            data.replace(static_cast<std::size_t>(i * 7) % (size - 6), 6, "needle");
            // Each third of these entries gets a second one at its very end: with every = 7, these
            // are entries 0, 21, 42 and so on.
            if (i % (3 * every) == 0) data.replace(size - 6, 6, "needle");
        }
        files.push_back({"d\\f" + std::to_string(i), data, 0});
    }
    const std::string path = dir.File(name);
    rcftest::WriteBytes(path, rcftest::BuildSimple(files));
    return path;
}

std::vector<std::int32_t> AllEntries(const TRcfReader& reader) {
    std::vector<std::int32_t> entries(static_cast<std::size_t>(reader.Count()));
    std::iota(entries.begin(), entries.end(), 0);
    return entries;
}

// The pattern is in capitals while the data hold small letters, so there are hits only if case is
// ignored.
TContentPattern Needle() {
    return TContentPattern::Compile({.Pattern = "NEEDLE", .IgnoreCase = true});
}

// The readers are declared after the directory and so are destroyed before it, while the jobs,
// local to the tests, end before both.
class ContentSearchJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Many small entries here and few large ones in the second archive: 43 of the 300 and 14
        // of the 40 hold the word.
        First.Open(Archive(Dir, "a.rcf", 300, 4096, 7));
        Second.Open(Archive(Dir, "b.rcf", 40, 200000, 3));
    }
    // The position in this list is the number a hit carries as its Target: 0 for the first
    // archive, 1 for the second.
    std::vector<TContentSearchJob::TTarget> Targets() const {
        return {{&First, AllEntries(First)}, {&Second, AllEntries(Second)}};
    }

    rcftest::TempDir Dir;
    TRcfReader First, Second;
};

TEST_F(ContentSearchJobTest, GathersWhatEachArchiveHoldsAsTheSearchGoesOn) {
    TContentSearchJob job(Targets(), Needle(), 4);
    QSignalSpy finished(&job, &TJob::Finished);
    std::vector<std::vector<TContentHit>> found(2);
    job.Start();
    // Taken while the job runs, as the window's timer takes them.
    const auto take = [&] {
        for (const TContentSearchJob::TFound& one : job.TakeFound())
            found.at(one.Target).push_back(one.Hit);
    };
    const QDeadlineTimer patience(60000);
    while (finished.isEmpty()) {
        ASSERT_FALSE(patience.hasExpired()) << "the search did not end";
        take();
        // Runs the event loop for up to 5 ms or until Finished arrives, so hits are taken again
        // and again during the search.
        finished.wait(5);
    }
    // Hits may have been added between the last round and the end of the job; without this they
    // would be missing from the comparison.
    take();
    ASSERT_FALSE(job.Failed()) << job.ErrorText();

    const TContentPattern pattern = Needle();
    for (const auto& [target, reader] : {std::pair{0, &First}, std::pair{1, &Second}}) {
        std::vector<TContentHit> alone;
        SearchContentsSorted(*reader, AllEntries(*reader), pattern, {}, alone);
        std::vector<TContentHit>& mine = found[static_cast<std::size_t>(target)];
        // Hits are put in order of their entry before comparing, since the order in which the job
        // hands them over is not relied on.
        std::sort(mine.begin(), mine.end(),
                  [](const TContentHit& a, const TContentHit& b) { return a.Index < b.Index; });
        EXPECT_EQ(mine, alone) << "target " << target;
        // Two empty lists would also be equal, so the comparison needs at least one hit to mean
        // something.
        EXPECT_FALSE(alone.empty());
    }
    EXPECT_EQ(job.BytesDone(), job.BytesTotal());
    // That is 1228800 + 8000000 = 9228800 bytes, the size of all entries of both archives.
    EXPECT_EQ(job.BytesTotal(), 300u * 4096 + 40u * 200000);
    EXPECT_TRUE(job.TakeFound().empty()) << "each hit is handed over once";
}

TEST_F(ContentSearchJobTest, AKillEndsTheSearchEarlyWithoutAFailure) {
    TContentSearchJob job(Targets(), Needle(), 1);
    QSignalSpy finished(&job, &TJob::Finished);
    // Killed before it starts, so the outcome does not depend on how fast the search is; Finished
    // must come all the same.
    job.Kill();
    job.Start();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(job.Failed());
    EXPECT_LT(job.BytesDone(), job.BytesTotal());
}

TEST_F(ContentSearchJobTest, AReadErrorEndsTheJobAsFailed) {
    // The second archive cut behind the reader's back: its data are gone.
    const std::string cut = Dir.File("b.rcf");
    // The readers opened their files in SetUp and know the entries already, so the error comes
    // only when the job reads the data, not on opening.
    rcftest::WriteBytes(cut, rcftest::ReadBytes(cut).substr(0, 5000));
    TContentSearchJob job(Targets(), Needle(), 2);
    QSignalSpy finished(&job, &TJob::Finished);
    job.Start();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(job.Failed());
    EXPECT_FALSE(job.ErrorText().empty());
}

} // namespace
