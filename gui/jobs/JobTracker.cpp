/*
 * Calls a refresh callback from a timer while one job runs.
 */
#include "gui/jobs/JobTracker.h"

#include "gui/jobs/Job.h"

TJobTracker::TJobTracker(QObject* parent) : QObject(parent) {
    FTimer.setInterval(kIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        if (FRefresh) FRefresh();
    });
}

void TJobTracker::Track(TJob& job, std::function<void()> refresh) {
    // Disconnects the job tracked before, whose end would otherwise stop the tracking of this one.
    Stop();
    FRefresh = std::move(refresh);
    FFinished = connect(&job, &TJob::Finished, this, [this] { Stop(); });
    if (FRefresh) FRefresh();
    FTimer.start();
}

void TJobTracker::Stop() {
    FTimer.stop();
    disconnect(FFinished);
    FRefresh = nullptr;
}
