#pragma once

#include "gui/preview/PreviewLoad.h"
#include "gui/window/FindInFilesDialog.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class IWindowHost;
class QPushButton;
class TContentSearchJob;
class TFileListModel;
class TJobTracker;
class TSearchController;

// Search > Find in files: asks what to look for and where, then searches the
// contents of every entry of the open archives, or of those below the
// folder selected in the tree, as a job on all cores. The list shows the
// entries found as they come, each among its archive's rows with the offset
// of its first hit and the number of hits; the status line shows how far the
// search is, and the status bar's Cancel stops it. A row found is a row like
// any other: the preview opens it at its hit.
class TContentSearchController final : public QObject {
    Q_OBJECT

  public:
    // `cancelButton` is shown while a search runs, and stops it.
    TContentSearchController(IWindowHost& host, TFileListModel& list, TSearchController& names,
                             QPushButton& cancelButton, QObject* parent = nullptr);
    ~TContentSearchController() override;

    // The command: the dialog, then Find.
    void FindInFiles();
    // Starts the search `request` asks for, replacing the list's rows; a
    // request the search cannot read throws the core's error.
    void Find(const TFindRequest& request);
    bool Running() const;
    // The search stops after the block each thread is reading; the end comes
    // as usual.
    void Cancel();
    // "N files found" once the last search has ended, with what ended it;
    // its progress while it runs.
    const QString& StatusText() const { return FStatus; }
    // The hit of the list's `row` while it shows what a search found.
    std::optional<TPreviewHit> HitOfRow(int row) const;

  signals:
    // A search has ended and its end is shown.
    void Ended();

  private:
    void ShowProgress();
    void TakeFound();
    void Finish();

    IWindowHost& FHost;
    TFileListModel& FList;
    TSearchController& FNames;
    QPushButton& FCancelButton;
    TJobTracker* FTracker = nullptr;
    std::unique_ptr<TContentSearchJob> FJob;
    TFindRequest FLast;
    // The lengths of the text found, for the preview.
    TPreviewHit FLengths;
    std::size_t FFound = 0;
    QString FStatus;
};
