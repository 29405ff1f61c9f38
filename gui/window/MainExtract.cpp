// The window's extraction commands: one selected file through the save dialog,
// all files or the selected folder through the folder dialog and the engine,
// with the progress panel while the engine runs.
#include "core/extract/ExtractEngine.h"
#include "gui/models/ArchiveNameText.h"
#include "gui/window/EventPolling.h"
#include "gui/window/Main.h"
#include "gui/window/ProgressPanel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <functional>
#include <optional>
#include <string>

namespace {

const QString kNoArchive = QStringLiteral("Please open an archive file first!");

// The first step of every extraction command.
bool GuardArchiveLoaded(TfrmMain& window) {
    if (window.ArchiveLoaded()) return true;
    window.ShowPlainMessage(kNoArchive);
    return false;
}

} // namespace

class TfrmMain::TExtractRun {
  public:
    // The destination folder as a host path, or nothing when the dialog was
    // cancelled or gave an empty folder. The dialog opens at the folder chosen
    // last time while that folder still exists.
    static std::optional<std::string> ChooseDestination(TfrmMain& window) {
        const QString last = window.FLastExtractFolder;
        const QString start = !last.isEmpty() && QFileInfo(last).isDir() ? last : QString();
        const QString chosen = window.Dialogs().ChooseFolder(&window, start);
        if (chosen.isEmpty()) return std::nullopt;
        window.FLastExtractFolder = chosen;
        return QFile::encodeName(chosen).toStdString();
    }

    // From here until the end of the run nothing may close, reload or rebuild
    // the archive or the tree, since StepProgress lets other commands run.
    explicit TExtractRun(TfrmMain& window) : W(window) {
        W.FPanelPainted.invalidate();
        W.FExtractRunning = true;
        W.UpdateCommands();
        W.FCancelRequested = false;
        W.lbExtract->clear();
        W.pbProgress->setMinimum(0);
        W.pbProgress->setValue(0);
        W.FProgressValues->BeginRun();
    }
    ~TExtractRun() {
        W.FProgressValues->EndRun();
        W.PaintProgressValues(true);
        W.FExtractRunning = false;
        W.EndRun();
    }
    TExtractRun(const TExtractRun&) = delete;
    TExtractRun& operator=(const TExtractRun&) = delete;

    // Once per run; the panel does not follow a resize of the window later.
    void PlacePanel() {
        W.pnExtract->resize(W.pnExtract->width(), kProgressPanelHeight);
        W.pnExtract->move(ProgressPanelPosition(W.frameGeometry().size(), W.pnExtract->size()));
    }

    TStepProgress Progress() {
        return [this](const std::string& text) { return W.StepProgress(text); };
    }

    // One thread, as the announcements' order asks, and the names read as
    // the window shows them.
    TExtractRunOptions Options() const {
        TExtractRunOptions options;
        options.Names = &W.Names();
        return options;
    }

    // Shows the panel for `extract` and hides it however that ends; an error
    // passes on to the error display only once the panel is gone. Entries
    // left out for containment are then listed in one message, for a run that
    // completed or was cancelled (a failed run is reported by its error),
    // or handed to `passedOver` when given. False when the run was cancelled.
    bool Extract(const std::function<void(TExtractReport&)>& extract, std::string* passedOver = nullptr) {
        TExtractReport report;
        W.pnExtract->raise();
        W.pnExtract->show();
        try {
            extract(report);
        } catch (...) {
            W.pnExtract->hide();
            throw;
        }
        W.pnExtract->hide();
        std::string message = PassedOverMessage(report);
        if (passedOver != nullptr)
            *passedOver = std::move(message);
        else if (!message.empty())
            W.ShowPlainMessage(QString::fromStdString(message));
        return !report.Stopped;
    }

  private:
    TfrmMain& W;
    // The run processes events once per file; most of those passes find
    // nothing, and need not ask the kernel each time.
    TEventPollThrottle FPollThrottle;
};

void TfrmMain::SetUpExtractPanel() {
    const TProgressPanelControls controls = CreateProgressPanelControls(*pnExtract);
    lbExtract = controls.Label;
    pbProgress = controls.Bar;
    btCancel = controls.Cancel;
    FProgressValues = new TProgressValues(*lbExtract, *pbProgress, this);
    connect(btCancel, &QPushButton::clicked, this, [this] { RunCommand([this] { btCancelClick(); }); });
}

void TfrmMain::ExtractSelectedFile() {
    if (!GuardArchiveLoaded(*this)) return;
    const std::int32_t index = SelectedEntryIndex();
    if (index < 0) return;
    const std::string name = Reader().FileName(index);
    const QString chosen = Dialogs().SaveFile(this, ArchiveNameText(StripDirectory(name, Names()), Names()));
    if (chosen.isEmpty()) return;
    ExtractEntryTo(index, QFile::encodeName(chosen).toStdString());
}

void TfrmMain::ExtractEntryTo(std::int32_t index, const std::string& path) {
    const std::string name = Reader().FileName(index);
    SetStatusText(QStringLiteral("Extracting ") + ArchiveNameText(name, Names()) + QStringLiteral("..."));
    // The copy holds up the event loop; without this the text would never be
    // seen before the file count replaces it.
    StatusBar1->repaint();
    Reader().ExtractFile(index, path);
    ShowFileCount();
}

void TfrmMain::ExtractAllFiles() {
    if (!GuardArchiveLoaded(*this)) return;
    const std::optional<std::string> folder = TExtractRun::ChooseDestination(*this);
    if (!folder) return;
    TExtractRun run(*this);
    pbProgress->setMaximum(Reader().Count());
    run.PlacePanel();
    run.Extract([&](TExtractReport& report) {
        ExtractFilesTo(Reader(), *folder, run.Progress(), report, run.Options());
    });
}

void TfrmMain::ExtractDirectory() {
    if (!GuardArchiveLoaded(*this)) return;
    const TDirectoryNode* selected = SelectedNode();
    if (selected == nullptr) return;
    const std::optional<std::string> folder = TExtractRun::ChooseDestination(*this);
    if (!folder) return;
    ExtractDirectoryTo(selected, *folder);
}

bool TfrmMain::ExtractDirectoryTo(const TDirectoryNode* node, const std::string& folder,
                                  std::string* passedOver) {
    TExtractRun run(*this);
    run.PlacePanel();
    TDirectoryExtraction extraction(Reader(), run.Progress(), run.Options());
    pbProgress->setMaximum(extraction.CountFiles(node));
    return run.Extract([&](TExtractReport& report) { extraction.ExtractTo(node, folder, report); },
                       passedOver);
}

bool TfrmMain::StepProgress(const std::string& text) {
    // The label and the bar take every file's values as soon as anything
    // could look at them (TProgressValues), but they are painted at screen
    // rate only: a paint per file would cost more than writing a small file.
    // Their updates come back on just before the pump, which paints them with
    // the values of this moment; the rest of the panel, Cancel among it,
    // paints whenever it needs to.
    FProgressValues->Step(text);
    const bool paint = !FPanelPainted.isValid() || FPanelPainted.elapsed() >= kPanelPaintIntervalMs;
    if (paint) {
        FProgressValues->Apply();
        PaintProgressValues(true);
        FPanelPainted.start();
    }
    // Once per file and without waiting: a Cancel click, repainting and any
    // other command the user chooses are handled here.
    QCoreApplication::processEvents();
    if (paint && FExtractRunning) PaintProgressValues(false);
    return FCancelRequested;
}

void TfrmMain::PaintProgressValues(bool paint) {
    lbExtract->setUpdatesEnabled(paint);
    pbProgress->setUpdatesEnabled(paint);
}

void TfrmMain::btCancelClick() {
    // The run notices it before its next file.
    FCancelRequested = true;
}
