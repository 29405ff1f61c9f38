#include "gui/window/LoadController.h"

#include "core/tree/Archive.h"
#include "gui/jobs/JobTracker.h"
#include "gui/jobs/LoadJob.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/window/WindowHost.h"

#include <QString>

namespace {

struct TDeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

TLoadController::TLoadController(IWindowHost& host, TNameOrderPreparer& nameOrder, QObject* parent)
    : QObject(parent), FHost(host), FNameOrder(nameOrder), FTracker(new TJobTracker(this)) {}

TLoadController::~TLoadController() = default;

bool TLoadController::Running() const {
    return FJob != nullptr;
}

std::unique_ptr<TArchive> TLoadController::TakeArchive() {
    return std::move(FLoaded);
}

void TLoadController::Cancel() {
    if (FJob) FJob->Kill();
}

void TLoadController::Start(const std::string& path, ECodePage page) {
    FHost.SetStatusText(QStringLiteral("Loading archive..."));
    TNameOrderPreparer& order = FNameOrder;
    // A child as well, so that one whose deletion is still to come goes with
    // this controller.
    FJob = std::make_unique<TLoadJob>(
        path, page,
        [&order](const TRcfReader& reader, const TNameCodec& names) { return order.Start(reader, names); },
        this);
    connect(FJob.get(), &TJob::Finished, this, [this] { Finish(); });
    TLoadJob& job = *FJob;
    FTracker->Track(job, [this, &job] { FHost.SetStatusText(QString::fromStdString(job.ProgressText())); });
    try {
        FJob->Start();
    } catch (...) {
        FTracker->Stop();
        FJob.reset();
        FHost.SetStatusText(QString());
        throw;
    }
    FHost.JobsChanged();
}

void TLoadController::Finish() {
    // Deleted once its own signal has been delivered.
    const std::unique_ptr<TLoadJob, TDeleteLater> job(FJob.release());
    FTracker->Stop();
    FHost.JobsChanged();
    if (job->Loaded()) {
        FNameOrder.Adopt(job->TakeNameOrder());
        FLoaded = job->TakeArchive();
        emit Loaded(job->Path());
    } else {
        // Nothing was loaded: no text of a load stays behind to look like one
        // still going on.
        FHost.SetStatusText(QString());
        if (job->Failed()) FHost.ShowError(job->ErrorText(), job->ErrorDetail());
        emit NotLoaded();
    }
    emit Ended();
}
