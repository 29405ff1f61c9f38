/*
 * Runs one content search at a time over the loaded archives and feeds what it finds into the file
 * list. Find compiles the request, lines up rows and search targets by archive position and starts
 * the job. While it runs, the tracker's callback moves new hits into the list and refreshes the
 * status text; the job's Finished signal leads to Finish, which collects the last hits, lets go of
 * the job and reports the outcome. A non-null FJob is what marks a search as running.
 */
#include "gui/window/ContentSearchController.h"

#include "core/search/ContentPattern.h"
#include "core/tree/Archive.h"
#include "gui/jobs/ContentSearchJob.h"
#include "gui/jobs/JobTracker.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Dialogs.h"
#include "gui/window/SearchController.h"
#include "gui/window/WindowHost.h"

#include <QFile>
#include <QPushButton>

#include <numeric>

namespace {

struct TDeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

const QString kNoArchive = QStringLiteral("Please open an archive file first!");

// Entries are numbered from 0, so a reader with a count of 3 gives 0, 1, 2.
std::vector<std::int32_t> AllEntries(const TRcfReader& reader) {
    std::vector<std::int32_t> entries(static_cast<std::size_t>(reader.Count()));
    std::iota(entries.begin(), entries.end(), 0);
    return entries;
}

QString FoundText(std::size_t found) {
    return found == 1 ? QStringLiteral("1 file found") : QStringLiteral("%1 files found").arg(found);
}

} // namespace

TContentSearchController::TContentSearchController(IWindowHost& host, TFileListModel& list,
                                                   TSearchController& names, QPushButton& cancelButton,
                                                   QObject* parent)
    : QObject(parent), FHost(host), FList(list), FNames(names), FCancelButton(cancelButton),
      FTracker(new TJobTracker(this)) {
    FCancelButton.hide();
    connect(&FCancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
}

TContentSearchController::~TContentSearchController() = default;

bool TContentSearchController::Running() const {
    return FJob != nullptr;
}

void TContentSearchController::Cancel() {
    // FJob stays set until Finish, so Running() still holds right after a cancel.
    if (FJob) FJob->Kill();
}

void TContentSearchController::FindInFiles() {
    if (FHost.LoadedArchive() == nullptr) return FHost.ShowPlainMessage(kNoArchive);
    const bool folderSelected = FHost.SelectedFolder() != nullptr;
    const std::optional<TFindRequest> request =
        FHost.Dialogs().AskFindInFiles(&FHost.Window(), FLast, folderSelected);
    if (request) Find(*request);
}

void TContentSearchController::Find(const TFindRequest& request) {
    if (Running()) return;
    // Compiled before anything is changed: a request that throws here leaves FLast and the listed
    // rows as they were.
    TContentPattern pattern = TContentPattern::Compile(QueryOf(request));
    FLast = request;
    const std::vector<TContentNeedle>& needles = pattern.Needles();
    // HitOfRow fills in the offset for each row. With a single needle, front and back are the same
    // one and both lengths agree.
    FLengths = {0, needles.front().Length(), needles.back().Length()};

    // The list names the archives in the order the search controller keeps
    // them, so that a row's archive is the same for both.
    const std::vector<const TArchive*> archives = FHost.LoadedArchives();
    std::vector<TFileListModel::TArchiveMatches> shown;
    for (const TArchive* archive : archives)
        shown.push_back(
            {&archive->Reader(), QFile::decodeName(QByteArray::fromStdString(archive->Root()->Text)), {}});
    // Every archive gets a target, even one that is not searched, because a find's Target is also
    // the archive's index in the list. With three archives and a folder of the second chosen,
    // targets 0 and 2 stay without entries and the hits arrive with Target 1.
    std::vector<TContentSearchJob::TTarget> targets(archives.size());
    const TDirectoryNode* folder = FHost.SelectedFolder();
    const TArchive* only = request.BelowFolder && folder != nullptr ? FHost.ArchiveOf(folder) : nullptr;
    for (std::size_t at = 0; at < archives.size(); ++at) {
        targets[at].Reader = &archives[at]->Reader();
        if (only == nullptr)
            targets[at].Entries = AllEntries(archives[at]->Reader());
        else if (archives[at] == only)
            targets[at].Entries = EntriesBelow(*folder);
    }

    FNames.LeaveAllFolders();
    FList.ShowHits(std::move(shown));
    FFound = 0;
    FJob = std::make_unique<TContentSearchJob>(std::move(targets), std::move(pattern), 0, this);
    connect(FJob.get(), &TJob::Finished, this, [this] { Finish(); });
    FTracker->Track(*FJob, [this] {
        TakeFound();
        ShowProgress();
    });
    FCancelButton.show();
    try {
        FJob->Start();
    } catch (...) {
        // Undoes the start: were FJob left set, Running() would stay true and each later Find
        // would return at once.
        FTracker->Stop();
        FCancelButton.hide();
        FJob.reset();
        throw;
    }
    FHost.JobsChanged();
}

void TContentSearchController::TakeFound() {
    std::vector<TContentSearchJob::TFound> found = FJob->TakeFound();
    if (found.empty()) return;
    // Handed to the list archive by archive, each archive's hits in one insertion.
    std::vector<std::vector<TContentHit>> byArchive;
    // Finds with targets 0, 2, 0 give three groups of two, none and one hit.
    for (const TContentSearchJob::TFound& one : found) {
        if (one.Target >= byArchive.size()) byArchive.resize(one.Target + 1);
        byArchive[one.Target].push_back(one.Hit);
    }
    for (std::size_t archive = 0; archive < byArchive.size(); ++archive)
        FList.AddHits(archive, byArchive[archive]);
    FFound += found.size();
}

void TContentSearchController::ShowProgress() {
    const std::uint64_t total = FJob->BytesTotal();
    // Nothing to read counts as done, which also avoids dividing by zero. Multiplying first keeps
    // the integer division useful: 50 of 200 bytes gives 25.
    const std::uint64_t percent = total == 0 ? 100 : FJob->BytesDone() * 100 / total;
    FStatus = QStringLiteral("Searching... %1% (%2)").arg(percent).arg(FoundText(FFound));
    FHost.SetStatusText(FStatus);
}

void TContentSearchController::Finish() {
    // The tracker's callback uses FJob, so it is stopped before FJob is released. The hits since
    // its last call are then taken, so that FFound is complete for the final text.
    FTracker->Stop();
    TakeFound();
    // Deleted once its own signal has been delivered.
    const std::unique_ptr<TContentSearchJob, TDeleteLater> job(FJob.release());
    // FJob is null from here on, so whatever JobsChanged or Ended sets off finds Running() false.
    FCancelButton.hide();
    FHost.JobsChanged();
    // A failure outranks a cancel: a job that was killed but also failed shows the plain count and
    // then its error.
    FStatus = !job->Failed() && job->KillRequested()
                  ? QStringLiteral("Search cancelled: ") + FoundText(FFound)
                  : FoundText(FFound);
    FHost.SetStatusText(FStatus);
    if (job->Failed()) FHost.ShowError(job->ErrorText(), job->ErrorDetail());
    emit Ended();
}

std::optional<TPreviewHit> TContentSearchController::HitOfRow(int row) const {
    const std::optional<TContentHit> hit = FList.HitOf(row);
    if (!hit) return std::nullopt;
    // The lengths belong to the whole search; just the offset differs from row to row.
    TPreviewHit place = FLengths;
    place.Offset = hit->FirstOffset;
    return place;
}
