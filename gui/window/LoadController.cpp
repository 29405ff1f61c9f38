/*
 * Runs a load from a list of paths to a set of finished archives. With folders, a finder job first
 * replaces the paths by the archives it found; BeginLoads then gives each path a slot, and that
 * index ties together FPaths, FJobs, FFinished and the name order preparer. Each job's Finished
 * signal leads to Finish, which stores the result and begins the next path, until nothing runs and
 * Complete hands the archives over and emits the closing signals. The archives wait in FLoaded
 * until TakeArchives, and the next Start discards those not taken.
 */
#include "gui/window/LoadController.h"

#include "core/tree/Archive.h"
#include "gui/jobs/FindArchivesJob.h"
#include "gui/jobs/JobTracker.h"
#include "gui/jobs/LoadJob.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/window/ErrorText.h"
#include "gui/window/WindowHost.h"

#include <QString>

#include <algorithm>
#include <exception>
#include <thread>

namespace {

struct TDeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Each load reads its file and builds its tree on a core of its own.
std::size_t LoadsAtOnce() {
    // hardware_concurrency may return 0 when the count is unknown; a limit of 0 would let
    // StartWhatMay begin nothing.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

TLoadController::TLoadController(IWindowHost& host, TOrderOf orderOf, QObject* parent)
    : QObject(parent), FHost(host), FOrderOf(std::move(orderOf)), FTracker(new TJobTracker(this)) {}

TLoadController::~TLoadController() {
    // The jobs wait for their workers as they go; none begins meanwhile.
    FCancelled = true;
    Cancel();
}

// False again by the time Complete calls the host: the finder has been released and FRunning is
// back at 0.
bool TLoadController::Running() const {
    return FRunning > 0 || FFinder != nullptr;
}

std::vector<TLoadController::TLoaded> TLoadController::TakeArchives() {
    return std::move(FLoaded);
}

// Only asks the jobs to stop; the load ends later, through their Finished signals and Complete.
// Slots not begun or already ended hold null.
void TLoadController::Cancel() {
    if (!Running()) return;
    FCancelled = true;
    if (FFinder) FFinder->Kill();
    for (const std::unique_ptr<TLoadJob>& job : FJobs)
        if (job) job->Kill();
}

void TLoadController::Start(std::vector<std::string> paths, ECodePage page, bool folders) {
    FPaths = std::move(paths);
    FPage = page;
    FFailures.clear();
    FNotFound.clear();
    FLoaded.clear();
    FCancelled = false;
    if (!folders) return BeginLoads();
    FHost.SetStatusText(QStringLiteral("Looking for archives..."));
    FFinder = std::make_unique<TFindArchivesJob>(FPaths, this);
    connect(FFinder.get(), &TJob::Finished, this, [this] { FoundArchives(); });
    try {
        FFinder->Start();
    } catch (...) {
        // Without the reset, Running would stay true for a job that never began. The caller gets
        // the exception, and no Ended follows.
        FFinder.reset();
        FHost.SetStatusText(QString());
        throw;
    }
    FHost.JobsChanged();
}

void TLoadController::FoundArchives() {
    // Deleted once its own signal has been delivered.
    const std::unique_ptr<TFindArchivesJob, TDeleteLater> job(FFinder.release());
    for (const TFindArchivesJob::TFailure& failure : job->Failures())
        FNotFound.push_back({failure.Path, failure.Text, {}});
    if (job->Failed()) FNotFound.push_back({{}, job->ErrorText(), job->ErrorDetail()});
    // From here on slots and counts refer to the archives found, not to the paths given to Start.
    FPaths = job->Archives();
    if (FCancelled || FPaths.empty()) return Complete();
    try {
        // Start's caller has long returned, so an exception becomes a failure here and Complete
        // still emits NotLoaded and Ended.
        BeginLoads();
    } catch (const std::exception& error) {
        // The one archive found could not begin to load.
        FFailures.push_back(
            {FPaths.front(), std::string("The load could not be started: ") + error.what(), {}});
        Complete();
    }
}

void TLoadController::BeginLoads() {
    FJobs.clear();
    FJobs.resize(FPaths.size());
    FFinished.clear();
    FFinished.resize(FPaths.size());
    FNext = 0;
    FEnded = 0;
    // An empty list given to Start without folders ends here with no signal.
    if (FPaths.empty()) return;
    if (FPaths.size() == 1)
        FHost.SetStatusText(QStringLiteral("Loading archive..."));
    else
        ShowCount();
    if (FPaths.size() == 1) {
        try {
            StartNext();
        } catch (...) {
            FHost.SetStatusText(QString());
            throw;
        }
    } else {
        StartWhatMay();
        // When no load could begin, no Finished signal will come to end this one.
        if (FRunning == 0) return Complete();
    }
    FHost.JobsChanged();
}

// With 4 cores and 6 paths, the first call begins slots 0 to 3, and each Finish then makes room
// for one more. If slot 3 of 5 cannot start, FNext is still 3, so slots 3 and 4 both become
// failures and FEnded grows by 2.
void TLoadController::StartWhatMay() {
    try {
        while (FNext < FPaths.size() && FRunning < LoadsAtOnce())
            StartNext();
    } catch (const std::exception& error) {
        // No worker to be had: the archives not begun are not loaded; those
        // begun go on.
        for (; FNext < FPaths.size(); ++FNext, ++FEnded)
            FFailures.push_back(
                {FPaths[FNext], std::string("The load could not be started: ") + error.what(), {}});
    }
}

void TLoadController::StartNext() {
    const std::size_t slot = FNext;
    TNameOrderPreparer& order = FOrderOf(slot);
    // A child as well, so that one whose deletion is still to come goes with
    // this controller.
    auto job = std::make_unique<TLoadJob>(
        FPaths[slot], FPage,
        [&order](const TRcfReader& reader, const TNameCodec& names) { return order.Start(reader, names); },
        this);
    connect(job.get(), &TJob::Finished, this, [this, slot] { Finish(slot); });
    TLoadJob& started = *job;
    // One archive shows its own progress; several their count.
    if (FPaths.size() == 1)
        FTracker->Track(started, [this, &started] {
            FHost.SetStatusText(QString::fromStdString(started.ProgressText()));
        });
    try {
        started.Start();
    } catch (...) {
        // The tracker's callback refers to the job, which is destroyed as the exception leaves.
        if (FPaths.size() == 1) FTracker->Stop();
        throw;
    }
    // Finish takes the job from this slot and lowers FRunning, so Finished must not be delivered
    // before these three lines have run. A throw above leaves all three untouched.
    FJobs[slot] = std::move(job);
    ++FNext;
    ++FRunning;
}

void TLoadController::Finish(std::size_t slot) {
    // Deleted once its own signal has been delivered.
    const std::unique_ptr<TLoadJob, TDeleteLater> job(FJobs[slot].release());
    --FRunning;
    ++FEnded;
    if (job->Loaded()) {
        FFinished[slot].Order = job->TakeNameOrder();
        FFinished[slot].Archive = job->TakeArchive();
    } else if (job->Failed()) {
        FFailures.push_back({job->Path(), job->ErrorText(), job->ErrorDetail()});
    } else {
        // Neither loaded nor failed means stopped, and one stopped job cancels the whole load.
        FCancelled = true;
    }
    if (!FCancelled) StartWhatMay();
    // Tested after StartWhatMay, so loads just begun count as running.
    if (FRunning > 0) {
        if (FPaths.size() > 1 && !FCancelled) ShowCount();
        return;
    }
    Complete();
}

void TLoadController::ShowCount() {
    // Failed loads count as ended too: one loaded and one failed out of three reads "2 of 3".
    FHost.SetStatusText(QStringLiteral("Loading archives... %1 of %2").arg(FEnded).arg(FPaths.size()));
}

void TLoadController::Complete() {
    FTracker->Stop();
    FJobs.clear();
    for (std::size_t slot = 0; slot < FFinished.size(); ++slot) {
        TFinished& finished = FFinished[slot];
        // Slots that failed or never began have no archive. If slot 1 of 3 failed, FLoaded holds
        // slots 0 and 2, so its positions are not slot numbers.
        if (!finished.Archive) continue;
        if (FCancelled) continue;
        FOrderOf(slot).Adopt(std::move(finished.Order));
        FLoaded.push_back({std::move(finished.Archive), slot, FPaths[slot]});
    }
    // A cancelled load leaves nothing: the computations stop before their archives go.
    FFinished.clear();
    FHost.JobsChanged();
    if (!FLoaded.empty()) {
        emit Loaded();
        if (!FFailures.empty() || !FNotFound.empty()) ShowFailures();
    } else {
        // Nothing was loaded: no text of a load stays behind to look like one
        // still going on.
        FHost.SetStatusText(QString());
        if (!FCancelled && (!FFailures.empty() || !FNotFound.empty())) ShowFailures();
        emit NotLoaded();
    }
    // Cleared before Ended, because a receiver may start the next load from that signal, and its
    // failures must not be wiped.
    FFailures.clear();
    FNotFound.clear();
    emit Ended();
}

// At least one of the two lists must hold a failure, as front() below relies on it.
void TLoadController::ShowFailures() {
    // One archive asked for is shown as it always was.
    if (FPaths.size() == 1 && FNotFound.empty())
        return FHost.ShowError(FFailures.front().Text, FFailures.front().Detail);
    std::string message;
    if (!FFailures.empty())
        message = std::to_string(FFailures.size()) + " of " + std::to_string(FPaths.size()) +
                  " archives could not be opened:";
    std::string detail;
    for (const std::vector<TFailure>* list : {&FNotFound, &FFailures})
        for (const TFailure& failure : *list) {
            // The path is put in front only where the text lacks it: "a.rcf" with "bad header"
            // gives "a.rcf: bad header", while "a.rcf: bad header" stays as it is.
            const bool named = failure.Path.empty() || failure.Text.starts_with(failure.Path);
            if (!message.empty()) message += "\n";
            message += ErrorDisplayText(named ? failure.Text : failure.Path + ": " + failure.Text);
            if (failure.Detail.empty()) continue;
            if (!detail.empty()) detail += "\n";
            detail += failure.Detail;
        }
    FHost.ShowError(message, detail);
}
