// The extraction job's contract, over real archives and the engine on
// several threads: what its progress says and when, how a kill, a failure or
// an exception ends it, when its end reaches the owning thread, and the
// tracker that shows it. Where a run must be caught in the middle, the test
// holds the worker inside its progress callback: no outcome rests on timing.
#include "gui/jobs/ExtractJob.h"
#include "core/extract/ExtractEngine.h"
#include "core/extract/HostPath.h"
#include "core/tree/Archive.h"
#include "gui/jobs/JobTracker.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/QtTestEnvironment.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <semaphore>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QCoreApplication>);

// More writers than folders in most fixtures, on any machine: every run
// below really spreads over threads.
constexpr unsigned kThreads = 8;
// How long a test waits for a worker to reach the place it is held at before
// it fails instead of hanging.
constexpr std::chrono::seconds kPatience{60};

// `folders` folders d0, d1, ... of `filesEach` files f0, f1, ... each.
std::vector<std::string> Spread(int folders, int filesEach) {
    std::vector<std::string> names;
    for (int folder = 0; folder < folders; ++folder)
        for (int file = 0; file < filesEach; ++file)
            names.push_back("d" + std::to_string(folder) + "\\f" + std::to_string(file));
    return names;
}

// Marks the end of the thread that last set it: thread-local objects go when
// their thread has returned from everything it ran.
// `Linger` holds the thread back at its very end, so that anything that
// does not wait for it comes too early to miss it.
struct TThreadEnd {
    std::atomic<bool>* Ended = nullptr;
    std::chrono::milliseconds Linger{0};
    ~TThreadEnd() {
        if (Ended == nullptr) return;
        std::this_thread::sleep_for(Linger);
        Ended->store(true);
    }
};
thread_local TThreadEnd tThreadEnd;

// The progress callback as the engine calls it, between the engine and the
// job's own step.
using TWrap = std::function<bool(const TStepProgress& step, const std::string& text)>;

bool Pass(const TStepProgress& step, const std::string& text) {
    return step(text);
}

class ExtractJobTest : public ::testing::Test {
  protected:
    void Load(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            NameOfPath[HostRelativePath(name)] = name;
        ASSERT_TRUE(Archive.Load(browsertest::WriteArchive(Dir, "sample.rcf", names)));
    }

    TExtractRunOptions Options(unsigned threads) const {
        TExtractRunOptions options;
        options.Jobs = threads;
        options.Names = &Archive.Names();
        return options;
    }
    // Every entry of the archive to Out.
    TExtractJob::TWork AllFiles(TWrap wrap, unsigned threads = kThreads) {
        return [this, wrap = std::move(wrap), threads](const TStepProgress& step, TExtractReport& report) {
            ExtractFilesTo(
                Archive.Reader(), Out.Path(), [&](const std::string& text) { return wrap(step, text); },
                report, Options(threads));
        };
    }

    // Starts `job` and lets events run until its end has been delivered.
    [[nodiscard]] static bool RunToEnd(TExtractJob& job) {
        job.Start();
        return QTest::qWaitFor([&job] { return !job.Running(); }, 60000);
    }

    // The files below Out, each with its bytes.
    std::map<std::string, std::string> FilesOnDisk() const {
        std::map<std::string, std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Out.Path()))
            if (entry.is_regular_file())
                found[fs::relative(entry.path(), Out.Path()).string()] =
                    rcftest::ReadBytes(entry.path().string());
        return found;
    }
    // Every file below Out holds exactly the bytes of the entry it was
    // written from (each entry holds its own name); returns how many there are.
    std::size_t ExpectWholeFiles() const {
        const std::map<std::string, std::string> files = FilesOnDisk();
        for (const auto& [path, bytes] : files) {
            const auto entry = NameOfPath.find(path);
            if (entry == NameOfPath.end())
                ADD_FAILURE() << "no entry is written to " << path;
            else
                EXPECT_EQ(bytes, entry->second) << path;
        }
        return files.size();
    }

    rcftest::TempDir Dir;
    rcftest::TempDir Out;
    TArchive Archive;
    // The archive's names by the path below Out they are written to.
    std::map<std::string, std::string> NameOfPath;
};

TEST_F(ExtractJobTest, EachFileIsNamedInTheProgressBeforeItIsWritten) {
    Load(Spread(6, 7));
    const TDirectoryNode* d3 = Archive.Root()->Children.at(3).get();
    ASSERT_EQ(d3->Text, "d3");
    struct Case {
        const char* What;
        unsigned Threads;
        // Whole archive (null) or one folder.
        const TDirectoryNode* Folder;
        std::size_t Files;
    };
    for (const Case c : {Case{"all files, one thread", 1, nullptr, 42},
                         Case{"all files", kThreads, nullptr, 42}, Case{"one folder", kThreads, d3, 7}}) {
        SCOPED_TRACE(c.What);
        fs::remove_all(Out.Path());
        fs::create_directory(Out.Path());
        TExtractJob* job = nullptr;
        std::mutex seenLock;
        std::multiset<std::string> announced;
        std::vector<std::string> faults;
        const TWrap wrap = [&](const TStepProgress& step, const std::string& text) {
            const bool stop = step(text);
            const TJobProgress::TSnapshot now = job->Progress().Snapshot();
            const std::lock_guard lock(seenLock);
            announced.insert(text);
            if (now.Text != text) faults.push_back(text + ": the progress names " + now.Text);
            if (now.Steps != static_cast<std::int64_t>(announced.size()))
                faults.push_back(text + ": the progress counts " + std::to_string(now.Steps));
            if (fs::exists(Out.File(HostRelativePathOfDisplayName(text))))
                faults.push_back(text + ": written before it was announced");
            return stop;
        };
        TExtractJob::TWork work = AllFiles(wrap, c.Threads);
        if (c.Folder != nullptr)
            work = [&, folder = c.Folder](const TStepProgress& step, TExtractReport& report) {
                TDirectoryExtraction walk(
                    Archive.Reader(), [&](const std::string& text) { return wrap(step, text); },
                    Options(c.Threads));
                walk.ExtractTo(folder, Out.Path(), report);
            };
        TExtractJob extraction(work);
        job = &extraction;
        ASSERT_TRUE(RunToEnd(extraction));

        EXPECT_EQ(faults, std::vector<std::string>{});
        EXPECT_FALSE(extraction.Failed()) << extraction.ErrorText();
        EXPECT_FALSE(extraction.Report().Stopped);
        EXPECT_EQ(extraction.Report().Written, static_cast<std::int32_t>(c.Files));
        EXPECT_EQ(extraction.Progress().Snapshot().Steps, static_cast<std::int64_t>(c.Files));
        EXPECT_EQ(announced.size(), c.Files);
        EXPECT_EQ(std::set<std::string>(announced.begin(), announced.end()).size(), c.Files) << "each once";
        if (c.Folder != nullptr) {
            EXPECT_EQ(announced.count("f6"), 1u) << "named below the folder extracted";
            // Below a folder, the files lie under their names relative to it.
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(rcftest::ReadBytes(Out.File("f" + std::to_string(i))), "d3\\f" + std::to_string(i));
        } else {
            EXPECT_EQ(announced.count("d5\\f6"), 1u);
            EXPECT_EQ(ExpectWholeFiles(), c.Files);
        }
    }
}

// Kill as Cancel calls it, from the owning thread, while the worker is held
// at its k-th announcement: either before the job's step has seen the file
// or just after it did.
TEST_F(ExtractJobTest, AKilledRunBeginsNoFurtherFile) {
    Load(Spread(8, 6));
    constexpr int k = 5;
    struct Case {
        const char* What;
        unsigned Threads;
        bool AfterTheStep;
    };
    for (const Case c :
         {Case{"before the step", kThreads, false}, Case{"after the step", kThreads, true},
          Case{"before the step, one thread", 1, false}, Case{"after the step, one thread", 1, true}}) {
        SCOPED_TRACE(c.What);
        fs::remove_all(Out.Path());
        fs::create_directory(Out.Path());
        std::binary_semaphore held(0), go(0);
        std::atomic<bool> killed = false;
        // Announcements handed to the wrapper, and those after the kill
        // that the job let through.
        int calls = 0, passedAfterKill = 0, callsAfterKill = 0;
        const TWrap wrap = [&](const TStepProgress& step, const std::string& text) {
            ++calls;
            if (calls == k) {
                bool stop = false;
                if (c.AfterTheStep) stop = step(text);
                held.release();
                go.acquire();
                return c.AfterTheStep ? stop : step(text);
            }
            const bool afterKill = killed.load();
            const bool stop = step(text);
            callsAfterKill += afterKill ? 1 : 0;
            passedAfterKill += afterKill && !stop ? 1 : 0;
            return stop;
        };
        TExtractJob job(AllFiles(wrap, c.Threads));
        job.Start();
        ASSERT_TRUE(held.try_acquire_for(kPatience)) << "the worker never reached the file";
        job.Kill();
        EXPECT_TRUE(job.KillRequested());
        EXPECT_TRUE(job.Running()) << "Kill returns at once";
        killed = true;
        go.release();
        ASSERT_TRUE(QTest::qWaitFor([&job] { return !job.Running(); }, 60000));

        EXPECT_FALSE(job.Failed()) << job.ErrorText();
        EXPECT_TRUE(job.Report().Stopped);
        const int written = c.AfterTheStep ? k : k - 1;
        EXPECT_EQ(job.Report().Written, written);
        EXPECT_EQ(job.Progress().Snapshot().Steps, written);
        EXPECT_EQ(passedAfterKill, 0) << "no file passes the job's step after the kill";
        // The one that passed before the kill is written; the next one asked
        // about ends the run, and nothing is asked after that.
        EXPECT_EQ(callsAfterKill, c.AfterTheStep ? 1 : 0);
        EXPECT_EQ(calls, c.AfterTheStep ? k + 1 : k);
        EXPECT_EQ(ExpectWholeFiles(), static_cast<std::size_t>(job.Report().Written));
    }
}

TEST_F(ExtractJobTest, FinishedComesOnceQueuedToTheOwnerAfterTheWorkerHasReturned) {
    Load(Spread(3, 4));
    struct Case {
        const char* What;
        // Throws at the end of the work when set.
        bool Throws;
    };
    for (const Case c : {Case{"completed", false}, Case{"failed", true}}) {
        SCOPED_TRACE(c.What);
        fs::remove_all(Out.Path());
        fs::create_directory(Out.Path());
        std::atomic<bool> workerEnded = false;
        std::binary_semaphore workDone(0);
        const TExtractJob::TWork extract = AllFiles(Pass);
        TExtractJob job([&](const TStepProgress& step, TExtractReport& report) {
            tThreadEnd.Ended = &workerEnded;
            tThreadEnd.Linger = std::chrono::milliseconds(100);
            extract(step, report);
            workDone.release();
            if (c.Throws) throw std::runtime_error("late");
        });
        struct Seen {
            bool OnOwner = false;
            bool WorkerEnded = false;
            bool Running = true;
            std::int32_t Written = -1;
        };
        std::vector<Seen> seen;
        QObject::connect(&job, &TJob::Finished, [&] {
            seen.push_back({QThread::currentThread() == QCoreApplication::instance()->thread(),
                            workerEnded.load(), job.Running(), job.Report().Written});
        });
        job.Start();
        EXPECT_TRUE(job.Running());
        ASSERT_TRUE(workDone.try_acquire_for(kPatience));
        // The worker is done or nearly so; without events nothing arrives.
        EXPECT_TRUE(seen.empty()) << "never emitted on the worker";
        EXPECT_TRUE(job.Running());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 60000));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();

        ASSERT_EQ(seen.size(), 1u) << "once";
        EXPECT_TRUE(seen[0].OnOwner);
        EXPECT_TRUE(seen[0].WorkerEnded) << "the worker thread has returned before Finished";
        EXPECT_FALSE(seen[0].Running);
        EXPECT_EQ(seen[0].Written, 12) << "what the worker wrote is there for the slot";
        EXPECT_EQ(job.Failed(), c.Throws);
        EXPECT_EQ(job.ErrorText(), c.Throws ? "late" : "");
    }
}

// A plain file named like a folder of the archive: its first file cannot be
// made, which ends the run on every thread.
TEST_F(ExtractJobTest, AFailingWorkerEndsTheJobAsFailedWithTheCoresMessage) {
    std::vector<std::string> names = Spread(kThreads, 40);
    names.insert(names.begin(), {"bad\\x", "bad\\y"});
    Load(names);
    rcftest::WriteBytes(Out.File("bad"), "in the way");
    std::mutex lock;
    std::vector<std::string> announced;
    TExtractJob job(AllFiles([&](const TStepProgress& step, const std::string& text) {
        const std::lock_guard guard(lock);
        announced.push_back(text);
        return step(text);
    }));
    ASSERT_TRUE(RunToEnd(job));

    EXPECT_TRUE(job.Failed());
    EXPECT_EQ(job.ErrorText(), "Datei " + Out.File("bad/x") + " kann nicht erstellt werden");
    EXPECT_FALSE(job.Report().Stopped) << "a failure, not a stop";
    EXPECT_EQ(rcftest::ReadBytes(Out.File("bad")), "in the way");
    fs::remove(Out.File("bad"));
    EXPECT_EQ(std::count(announced.begin(), announced.end(), "bad\\x"), 1);
    EXPECT_EQ(std::count(announced.begin(), announced.end(), "bad\\y"), 0) << "its thread went no further";
    // The report is complete up to the failure: every file announced but the
    // failing one was written, whole, and nothing else.
    EXPECT_EQ(static_cast<std::size_t>(job.Report().Written) + 1, announced.size());
    EXPECT_EQ(ExpectWholeFiles(), static_cast<std::size_t>(job.Report().Written));
}

// Whatever the work throws ends the job as failed, never the program; thrown
// from one thread's progress callback, it also ends the others before they
// announce anything more.
TEST_F(ExtractJobTest, AnExceptionOfTheWorkEndsTheJobAsFailed) {
    Load(Spread(kThreads, 6));
    constexpr int k = 9;
    struct Case {
        const char* What;
        std::function<void()> Throw;
        // Thrown from the k-th announcement; else from the work before it extracts.
        bool FromTheCallback;
        std::string Error;
    };
    const Case cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, false, "Zu wenig Arbeitsspeicher"},
        {"out of memory in the callback", [] { throw std::bad_alloc(); }, true, "Zu wenig Arbeitsspeicher"},
        {"a standard error", [] { throw std::runtime_error("Lesefehler"); }, true, "Lesefehler"},
        {"anything else", [] { throw 42; }, true, "Unexpected error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(Out.Path());
        fs::create_directory(Out.Path());
        int calls = 0;
        const TExtractJob::TWork extract = AllFiles([&](const TStepProgress& step, const std::string& text) {
            if (++calls == k) c.Throw();
            return step(text);
        });
        TExtractJob job([&](const TStepProgress& step, TExtractReport& report) {
            if (!c.FromTheCallback) c.Throw();
            extract(step, report);
        });
        ASSERT_TRUE(RunToEnd(job));
        EXPECT_TRUE(job.Failed());
        EXPECT_EQ(job.ErrorText(), c.Error);
        EXPECT_EQ(calls, c.FromTheCallback ? k : 0) << "nothing announced after the throw";
        const std::int32_t written = c.FromTheCallback ? k - 1 : 0;
        EXPECT_EQ(job.Report().Written, written);
        EXPECT_EQ(ExpectWholeFiles(), static_cast<std::size_t>(written));
    }
}

TEST_F(ExtractJobTest, DestroyingARunningJobStopsItAndWaitsForItsWorker) {
    Load(Spread(kThreads, 6));
    constexpr int k = 4;
    std::binary_semaphore held(0);
    std::atomic<bool> workerEnded = false;
    std::atomic<std::int32_t> written = -1;
    int finished = 0;
    QObject watcher;
    {
        TExtractJob* running = nullptr;
        int calls = 0;
        const TExtractJob::TWork extract = AllFiles([&](const TStepProgress& step, const std::string& text) {
            if (++calls == k) {
                held.release();
                // Held until the job is told to stop, which only its
                // destruction does here; a destructor that never tells it
                // lets the file through after a while, and the test fails.
                const auto patience = std::chrono::steady_clock::now() + kPatience;
                while (!running->KillRequested() && std::chrono::steady_clock::now() < patience)
                    std::this_thread::yield();
            }
            return step(text);
        });
        auto job = std::make_unique<TExtractJob>([&](const TStepProgress& step, TExtractReport& report) {
            tThreadEnd.Ended = &workerEnded;
            extract(step, report);
            written = report.Written;
        });
        running = job.get();
        QObject::connect(job.get(), &TJob::Finished, &watcher, [&] { ++finished; });
        job->Start();
        ASSERT_TRUE(held.try_acquire_for(kPatience));
        job.reset();
    }
    EXPECT_TRUE(workerEnded) << "the destructor returned before its worker";
    EXPECT_EQ(written, k - 1) << "the held file was not written";
    EXPECT_EQ(ExpectWholeFiles(), static_cast<std::size_t>(k - 1));
    // The end queued for the job went with it.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(finished, 0);
}

TEST_F(ExtractJobTest, TheTrackerRefreshesFromTrackUntilItsJobHasFinished) {
    Load(Spread(2, 3));
    // Two jobs, each held at its first announcement until released.
    struct THeld {
        std::binary_semaphore Held{0};
        std::counting_semaphore<> Go{0};
        std::atomic<bool> First{true};
    };
    THeld a, b;
    const auto holding = [this](THeld& held, const std::string& folder) {
        return [this, &held, folder](const TStepProgress& step, TExtractReport& report) {
            ExtractFilesTo(
                Archive.Reader(), folder,
                [&](const std::string& text) {
                    if (held.First.exchange(false)) {
                        held.Held.release();
                        held.Go.acquire();
                    }
                    return step(text);
                },
                report, Options(kThreads));
        };
    };
    // A test that fails half-way lets every held worker go before its job
    // waits for it.
    struct TLetGo {
        std::vector<THeld*> Held;
        ~TLetGo() {
            for (THeld* held : Held)
                held->Go.release();
        }
    };
    const rcftest::TempDir outB;
    TExtractJob jobA(holding(a, Out.Path())), jobB(holding(b, outB.Path()));
    const TLetGo letGo{{&a, &b}};
    jobA.Start();
    jobB.Start();
    ASSERT_TRUE(a.Held.try_acquire_for(kPatience));
    ASSERT_TRUE(b.Held.try_acquire_for(kPatience));

    TJobTracker tracker;
    int refreshesA = 0, refreshesB = 0;
    tracker.Track(jobA, [&] { ++refreshesA; });
    EXPECT_EQ(refreshesA, 1) << "once at Track, before any tick";
    EXPECT_TRUE(tracker.Tracking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshesA >= 3; }, 60000)) << "ticks while the job runs";

    // Tracking another job replaces the first: its end no longer stops the timer.
    tracker.Track(jobB, [&] { ++refreshesB; });
    EXPECT_EQ(refreshesB, 1);
    const int lastOfA = refreshesA;
    a.Go.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !jobA.Running(); }, 60000));
    EXPECT_TRUE(tracker.Tracking()) << "the first job's end leaves the second one tracked";
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshesB >= 3; }, 60000));
    EXPECT_EQ(refreshesA, lastOfA);

    b.Go.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !jobB.Running(); }, 60000));
    EXPECT_FALSE(tracker.Tracking()) << "stopped at Finished";
    const int lastOfB = refreshesB;
    QTest::qWait(5 * TJobTracker::kIntervalMs);
    EXPECT_EQ(refreshesB, lastOfB);
    EXPECT_EQ(jobB.Report().Written, 6);

    // Stopped by hand while the job still runs.
    THeld c;
    const rcftest::TempDir outC;
    TExtractJob jobC(holding(c, outC.Path()));
    const TLetGo letGoOfC{{&c}};
    jobC.Start();
    ASSERT_TRUE(c.Held.try_acquire_for(kPatience));
    int refreshesC = 0;
    tracker.Track(jobC, [&] { ++refreshesC; });
    tracker.Stop();
    EXPECT_FALSE(tracker.Tracking());
    c.Go.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !jobC.Running(); }, 60000));
    EXPECT_EQ(refreshesC, 1);
}

} // namespace
