/*
 * Turns what is selected in the window into one background extraction job and brings its outcome
 * back. The commands work out which entries are meant and where they go, then pass a piece of work
 * to Start, which runs it in a job beside the progress panel. Finish takes the job down, reports
 * errors or passed-over entries and calls the caller's handler. FJob is set from Start until
 * Finish, and Start replaces it unasked, so one run must end before the next begins. The work
 * refers to archives and tree nodes without owning them, so they must stay loaded until the run
 * ends.
 */
#include "gui/window/ExtractionController.h"

#include "core/archive/FileLayer.h"
#include "core/extract/ArchiveFolderNames.h"
#include "core/extract/FolderBeside.h"
#include "core/extract/TextureConversion.h"
#include "core/tree/Archive.h"
#include "gui/jobs/ExistingFileQuestion.h"
#include "gui/jobs/ExtractJob.h"
#include "gui/jobs/JobTracker.h"
#include "gui/models/ArchiveNameText.h"
#include "gui/recent/KeptValues.h"
#include "gui/window/Dialogs.h"
#include "gui/window/ProgressPanel.h"
#include "gui/window/WindowHost.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <thread>

namespace {

// Lets a unique_ptr give up a QObject through Qt's event loop instead of deleting it on the spot,
// which Finish needs for a job whose signal is still being delivered.
struct TDeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

const QString kNoArchive = QStringLiteral("Please open an archive file first!");
// Both the constructor and RememberFolder use this key, so changing it loses the folder kept from
// earlier sessions.
const std::string kLastFolderValue = "LastExtractFolder";
const QString kNoTextures = QStringLiteral("None of the selected files is a DDS texture.");

// The passed-over entries, the textures left unconverted and the files that
// met others ignoring case, one paragraph each.
std::string EndMessage(const TExtractReport& report) {
    std::string message;
    for (const std::string& paragraph :
         {PassedOverMessage(report), UnconvertedMessage(report), CaseTwinsMessage(report)}) {
        // Skipping empty paragraphs keeps blank lines between filled ones only: with the first and
        // third filled, the text is the first, one blank line, then the third.
        if (paragraph.empty()) continue;
        if (!message.empty()) message += "\n\n";
        message += paragraph;
    }
    return message;
}

// Cuts at the last slash: "/a/b.txt" gives "/a", and "/b.txt" gives "/" because at least one
// character is kept. A bare "b.txt" gives an empty string, which RememberFolder ignores.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, std::max<std::size_t>(slash, 1));
}

} // namespace

TExtractionController::TExtractionController(IWindowHost& host, QWidget& panelParent, IRecentStore& kept,
                                             QObject* parent)
    : QObject(parent), FHost(host), FKept(kept), FPanel(new TProgressPanel(&panelParent)),
      FTracker(new TJobTracker(this)) {
    connect(FPanel, &TProgressPanel::CancelClicked, this, [this] { Cancel(); });
    // The kept value is UTF-8, as RememberFolder writes it, not the file system's encoding used
    // for paths elsewhere here. Without a kept value FLastFolder stays empty and the folder dialog
    // gets no starting folder.
    if (const std::optional<std::string> last = ReadKeptValue(FKept, kLastFolderValue))
        FLastFolder = QString::fromStdString(*last);
}

// Only a count of exactly 1 takes the singular, so a run that wrote nothing reads "0 files
// extracted to ...".
QString TExtractionController::ExtractedText(int count, const QString& folder) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) +
           QStringLiteral(" extracted to ") + folder;
}

TExtractionController::~TExtractionController() {
    // A worker that waits for an answer would keep the job's end waiting.
    Cancel();
}

// Already false while Finish informs the host and calls the done handler, since Finish empties
// FJob first.
bool TExtractionController::Running() const {
    return FJob != nullptr;
}

// Only requests the stop and returns; the run's end still arrives through Finish. Without a run it
// does nothing.
void TExtractionController::Cancel() {
    // The run notices it before its next file; a question waiting for its
    // answer stops it at once.
    if (FJob) FJob->Kill();
    if (FQuestion) FQuestion->Cancel();
}

bool TExtractionController::GuardArchiveLoaded() {
    if (FHost.LoadedArchive() != nullptr) return true;
    FHost.ShowPlainMessage(kNoArchive);
    return false;
}

// Empty result when the dialog is dismissed. The choice is remembered before any extraction, so it
// is kept even if the run later fails.
std::optional<std::string> TExtractionController::ChooseDestination() {
    // The remembered folder may have been deleted or unmounted since, so it is checked each time
    // before it is offered.
    const QString start = !FLastFolder.isEmpty() && QFileInfo(FLastFolder).isDir() ? FLastFolder : QString();
    const QString chosen = FHost.Dialogs().ChooseFolder(&FHost.Window(), start);
    if (chosen.isEmpty()) return std::nullopt;
    std::string folder = QFile::encodeName(chosen).toStdString();
    RememberFolder(folder);
    return folder;
}

void TExtractionController::RememberFolder(const std::string& folder) {
    if (folder.empty()) return;
    FLastFolder = QFile::decodeName(folder.c_str());
    KeepValue(FKept, kLastFolderValue, FLastFolder.toStdString());
}

TExtractRunOptions TExtractionController::Options(const TArchive& archive,
                                                  std::shared_ptr<TExistingFileQuestion> ask) const {
    // hardware_concurrency may return 0 when the number is unknown; the lower bound of 1 still
    // leaves one writer.
    TExtractRunOptions options;
    // As many writers as the command line starts by default.
    options.Jobs = std::max(1u, std::thread::hardware_concurrency());
    // A pointer into the archive, not a copy: options must not outlive the archive they were made
    // for.
    options.Names = &archive.Names();
    // The lambda holds its own share of the question, so the worker can still use it after the
    // controller has dropped FQuestion.
    if (ask) options.AskExisting = [ask](const std::string& hostPath) { return ask->Ask(hostPath); };
    return options;
}

// Each run that may meet existing files gets a new question. It is shared: FQuestion lets Cancel
// reach it, while the run's options keep it for the worker.
std::shared_ptr<TExistingFileQuestion> TExtractionController::NewQuestion() {
    FQuestion = std::make_shared<TExistingFileQuestion>([this](const std::string& hostPath) {
        return FHost.Dialogs().AskExistingFile(&FHost.Window(), QString::fromStdString(hostPath));
    });
    return FQuestion;
}

// One name for each loaded archive, in the order of LoadedArchives. All go through the same name
// maker, including archives with nothing selected, so an archive's folder does not depend on the
// selection.
std::vector<std::string> TExtractionController::ArchiveFolders() const {
    TArchiveFolderNames names;
    std::vector<std::string> folders;
    for (const TArchive* archive : FHost.LoadedArchives())
        folders.push_back(names.Next(archive->Reader().ArchivePath()));
    return folders;
}

void TExtractionController::ExtractSelectedFile() {
    if (!GuardArchiveLoaded()) return;
    std::vector<IWindowHost::TArchiveEntries> files = FHost.SelectedFiles();
    // Several archives, or several entries of one, need a folder; a single file goes on to the
    // save dialog, where it can also be renamed.
    if (files.size() > 1 || (files.size() == 1 && files.front().Entries.size() > 1))
        return ExtractSelectedFilesTo(std::move(files), false);
    const std::int32_t index = FHost.SelectedEntry();
    if (index < 0) return;
    const TArchive& archive = *FHost.LoadedArchive();
    const std::string name = archive.Reader().FileName(index);
    const QString chosen = FHost.Dialogs().SaveFile(
        &FHost.Window(), ArchiveNameText(StripDirectory(name, archive.Names()), archive.Names()));
    if (chosen.isEmpty()) return;
    const std::string path = QFile::encodeName(chosen).toStdString();
    RememberFolder(FolderOf(path));
    ExtractEntryTo(archive, index, path);
}

// `files` must not be empty. Files of one archive are placed relative to the listed folder, while
// those of several archives each go below a folder of their archive.
void TExtractionController::ExtractSelectedFilesTo(std::vector<IWindowHost::TArchiveEntries> files,
                                                   bool ddsToPng) {
    const std::optional<std::string> folder = ChooseDestination();
    if (!folder) return;
    if (files.size() > 1) return ExtractFilesOfArchivesTo(files, *folder, {}, ddsToPng);
    ExtractSelectionTo(*files.front().Archive, std::move(files.front().Entries), FHost.ListedFolder(),
                       *folder, {}, ddsToPng);
}

void TExtractionController::ExtractSelectedAsPng() {
    if (!GuardArchiveLoaded()) return;
    std::vector<IWindowHost::TArchiveEntries> files = FHost.SelectedFiles();
    if (files.empty()) return;
    // One texture is enough to go on, and then the whole selection is extracted, not just its
    // textures.
    const bool anyTexture =
        std::any_of(files.begin(), files.end(), [](const IWindowHost::TArchiveEntries& one) {
            const TRcfReader& reader = one.Archive->Reader();
            return std::any_of(one.Entries.begin(), one.Entries.end(), [&reader](std::int32_t index) {
                return HasDdsExtension(reader.FileNameView(index));
            });
        });
    if (!anyTexture) return FHost.ShowPlainMessage(kNoTextures);
    ExtractSelectedFilesTo(std::move(files), true);
}

void TExtractionController::ExtractAllFiles() {
    if (!GuardArchiveLoaded()) return;
    const std::optional<std::string> folder = ChooseDestination();
    if (!folder) return;
    ExtractAllTo(*folder);
}

// At least one archive must be loaded. A single archive is written straight into `folder`; with
// several, each gets its own subfolder.
void TExtractionController::ExtractAllTo(const std::string& folder) {
    const std::vector<const TArchive*> archives = FHost.LoadedArchives();
    if (archives.size() > 1) {
        std::vector<IWindowHost::TArchiveEntries> files;
        // An empty entry list stands for the whole archive in ExtractFilesOfArchivesTo.
        for (const TArchive* archive : archives)
            files.push_back({archive, {}});
        return ExtractFilesOfArchivesTo(files, folder);
    }
    ExtractArchiveTo(*archives.front(), folder);
}

void TExtractionController::ExtractArchiveTo(const TArchive& archive, const std::string& folder) {
    const TRcfReader& reader = archive.Reader();
    Start([&reader, folder, options = Options(archive, NewQuestion())](
              const TStepProgress& step,
              TExtractReport& report) { ExtractFilesTo(reader, folder, step, report, options); },
          reader.Count(), {}, folder);
}

// Runs the parts one after another as a single job with one progress total. `files` must not be
// empty; `folders`, when given, receives the folder of each part before the job starts.
void TExtractionController::ExtractFilesOfArchivesTo(const std::vector<IWindowHost::TArchiveEntries>& files,
                                                     const std::string& folder, TDone done, bool ddsToPng,
                                                     std::vector<std::string>* folders) {
    // What one archive writes: every file when no entry is named.
    struct TPart {
        const TRcfReader* Reader = nullptr;
        std::vector<std::int32_t> Entries;
        std::string Folder;
    };
    // The two lists run in parallel, so an archive's position in the first picks its folder name
    // in the second.
    const std::vector<const TArchive*> loaded = FHost.LoadedArchives();
    const std::vector<std::string> names = ArchiveFolders();
    std::vector<TPart> parts;
    std::int64_t total = 0;
    for (const IWindowHost::TArchiveEntries& one : files) {
        const auto at =
            static_cast<std::size_t>(std::find(loaded.begin(), loaded.end(), one.Archive) - loaded.begin());
        // An archive that is no longer loaded is found at the end position, which equals the
        // number of names, and is left out.
        if (at >= names.size()) continue;
        parts.push_back({&one.Archive->Reader(), one.Entries, folder + "/" + names[at]});
        // Three named entries of one archive plus an unrestricted archive of 10 files make a total
        // of 13.
        total += one.Entries.empty() ? one.Archive->Reader().Count()
                                     : static_cast<std::int64_t>(one.Entries.size());
        if (folders != nullptr) folders->push_back(parts.back().Folder);
    }
    TExtractRunOptions options = Options(*files.front().Archive, NewQuestion());
    options.DdsToPng = ddsToPng;
    Start(
        [parts = std::move(parts), options = std::move(options)](const TStepProgress& step,
                                                                 TExtractReport& report) {
            for (const TPart& part : parts) {
                ForceDirectories(part.Folder);
                TExtractReport one;
                if (part.Entries.empty())
                    ExtractFilesTo(*part.Reader, part.Folder, step, one, options);
                else
                    ExtractEntriesTo(*part.Reader, part.Folder, part.Entries, step, one, options);
                // Read before AddReport, which is handed the part's report by move. A cancelled
                // part ends the whole run, but what it wrote is still counted.
                const bool stopped = one.Stopped;
                AddReport(report, std::move(one));
                if (stopped) return;
            }
        },
        static_cast<int>(total), std::move(done), folder);
}

void TExtractionController::ExtractDirectory() {
    if (!GuardArchiveLoaded()) return;
    const TDirectoryNode* selected = FHost.SelectedFolder();
    if (selected == nullptr) return;
    const std::optional<std::string> folder = ChooseDestination();
    if (!folder) return;
    ExtractDirectoryTo(selected, *folder);
}

void TExtractionController::ExtractHere() {
    if (!GuardArchiveLoaded()) return;
    const TDirectoryNode* selected = FHost.SelectedFolder();
    const TArchive* archive = FHost.ArchiveOf(selected);
    if (archive == nullptr) archive = FHost.LoadedArchive();
    const std::string folder = MakeFolderBeside(archive->Reader().ArchivePath());
    RememberFolder(folder);
    // A node without a parent is the root, so it means the whole archive, just as no selection
    // does.
    if (selected != nullptr && selected->Parent != nullptr) return ExtractDirectoryTo(selected, folder);
    ExtractArchiveTo(*archive, folder);
}

// Runs without the progress panel, showing its progress in the status text instead. No question
// about existing files is set up: `path` is taken as final.
void TExtractionController::ExtractEntryTo(const TArchive& archive, std::int32_t index,
                                           const std::string& path, TDone done) {
    const TRcfReader& reader = archive.Reader();
    FHost.SetStatusText(QStringLiteral("Extracting ") +
                        ArchiveNameText(reader.FileName(index), archive.Names()) + QStringLiteral("..."));
    // The reader only reads by position: the copy may run beside the
    // window's own reading of names.
    Start(
        [&reader, index, path](const TStepProgress&, TExtractReport& report) {
            reader.ExtractFile(index, path);
            // ExtractFile gets no report to fill in, so the count is set here, once it has
            // returned.
            report.Written = 1;
        },
        -1,
        [this, done = std::move(done)](const TEnd& end) {
            // Only a completed run brings the file count back; the caller's handler hears of every
            // outcome.
            if (end.Completed) FHost.ShowFileCount();
            if (done) done(end);
        });
}

void TExtractionController::ExtractDirectoryTo(const TDirectoryNode* node, const std::string& folder,
                                               TDone done) {
    const TArchive* archive = FHost.ArchiveOf(node);
    if (archive == nullptr) archive = FHost.LoadedArchive();
    const TRcfReader& reader = archive->Reader();
    // The count walk reads only the tree; the extraction gets a walk of its
    // own on the worker, over the same tree, which stays unchanged meanwhile.
    const TExtractRunOptions options = Options(*archive, NewQuestion());
    // Counting is done before the job starts, because the panel needs its maximum first. The empty
    // progress object keeps this walk from reporting steps.
    TDirectoryExtraction counting(reader, TStepProgress{}, options);
    const std::int32_t total = counting.CountFiles(node);
    Start(
        [&reader, node, folder, options](const TStepProgress& step, TExtractReport& report) {
            TDirectoryExtraction walk(reader, step, options);
            walk.ExtractTo(node, folder, report);
        },
        total, std::move(done), folder);
}

void TExtractionController::ExtractSelectionTo(const TArchive& archive, std::vector<std::int32_t> entries,
                                               const TDirectoryNode* below, const std::string& folder,
                                               TDone done, bool ddsToPng) {
    const TRcfReader& reader = archive.Reader();
    // Without a listed folder the prefix is zero, so nothing is cut from the entries' paths.
    const std::size_t prefixLength = below != nullptr ? NodePrefixLength(*below) : 0;
    // Taken before the call to Start, whose arguments include a capture that moves `entries` away.
    const int total = static_cast<int>(entries.size());
    TExtractRunOptions options = Options(archive, NewQuestion());
    options.DdsToPng = ddsToPng;
    Start(
        [&reader, entries = std::move(entries), prefixLength, folder,
         options = std::move(options)](const TStepProgress& step, TExtractReport& report) {
            ExtractEntriesBelow(reader, folder, prefixLength, entries, step, report, options);
        },
        total, std::move(done), folder);
}

// A negative `panelMaximum` means no panel and no tracking; zero still shows the panel. An empty
// `folder` keeps Finish from announcing where files went.
void TExtractionController::Start(std::function<void(const TStepProgress&, TExtractReport&)> work,
                                  int panelMaximum, TDone done, const std::string& folder) {
    // A child as well, so that one whose deletion is still to come goes with
    // this controller.
    FJob = std::make_unique<TExtractJob>(std::move(work), this);
    // Connected before the job starts, so that even a very short run cannot finish unheard.
    connect(
        FJob.get(), &TJob::Finished, this,
        [this, done = std::move(done), shown = QFile::decodeName(folder.c_str())] { Finish(done, shown); });
    if (panelMaximum >= 0) {
        FPanel->Begin(panelMaximum, FHost.Window().frameGeometry().size());
        // The tracker's callback refers to the job directly, so tracking must stop before the job
        // is deleted, as both Finish and the failure path below do.
        TExtractJob& job = *FJob;
        FTracker->Track(job, [this, &job] {
            const TJobProgress::TSnapshot now = job.Progress().Snapshot();
            FPanel->Show(now.Text, now.Steps);
        });
    }
    try {
        FJob->Start();
    } catch (...) {
        // A job that did not start will not reach Finish, so the panel, tracker and job are
        // cleared here before the caller gets the exception.
        FTracker->Stop();
        FPanel->hide();
        FJob.reset();
        throw;
    }
    FHost.JobsChanged();
}

void TExtractionController::Finish(TDone done, const QString& folder) {
    // Deleted once its own signal has been delivered.
    const std::unique_ptr<TExtractJob, TDeleteLater> job(FJob.release());
    // Dropped before `done` is called, so a handler that starts another run does not lose that
    // run's question.
    FQuestion.reset();
    FTracker->Stop();
    if (FPanel->isVisible()) {
        // The bar shows every file begun before it goes.
        const TJobProgress::TSnapshot last = job->Progress().Snapshot();
        FPanel->Show(last.Text, last.Steps);
        FPanel->hide();
    }
    FHost.JobsChanged();
    TEnd end;
    // A cancelled run counts as neither failed nor completed.
    end.Completed = !job->Failed() && !job->Report().Stopped;
    // A failed run is reported by its error; one that completed or was
    // cancelled lists what it passed over.
    if (job->Failed())
        FHost.ShowError(job->ErrorText(), job->ErrorDetail());
    else
        end.PassedOver = EndMessage(job->Report());
    // Also after a Cancel: what was written is there.
    if (!job->Failed() && !done && !folder.isEmpty())
        FHost.ShowExtractedTo(ExtractedText(job->Report().Written, folder), folder);
    // A caller with a handler takes over showing the passed-over entries; otherwise they are shown
    // here.
    if (done)
        done(end);
    else if (!end.PassedOver.empty())
        FHost.ShowPlainMessage(QString::fromStdString(end.PassedOver));
    // Comes last, after the handler has returned, for failed and cancelled runs as well.
    emit Ended();
}
