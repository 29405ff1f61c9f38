/*
 * Hands the given work a step that records progress and returns true to stop.
 */
#include "gui/jobs/ExtractJob.h"

TExtractJob::TExtractJob(TWork work, QObject* parent) : TJob(parent), FWork(std::move(work)) {}

TExtractJob::~TExtractJob() {
    Kill();
    WaitForWorker();
}

void TExtractJob::Work() {
    const TStepProgress step = [this](const std::string& text) {
        if (KillRequested()) return true;
        FProgress.Step(text);
        // Asked again, as Kill may come while the step is recorded.
        return KillRequested();
    };
    FWork(step, FReport);
}
