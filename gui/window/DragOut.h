#pragma once

#include "gui/window/ExtractionController.h"
#include "gui/window/WindowHost.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractItemView;
class QLockFile;
class QMimeData;
class QTemporaryDir;
class TArchive;
class TfrmMain;
struct TDirectoryNode;

// Lets the user drag a file or a selection of files out of the file list, or a folder out of the tree,
// onto any program that takes file URLs. The bytes are extracted first, when a
// drag gesture really starts, by the commands' own extraction job with every
// rule of the engine, into a fresh folder of the drag folder; the drag itself
// begins when the job has ended, if the button is still held. The drag folder lies
// in the cache folder, is readable by the user alone and lives until this
// object goes away with the window: the program that takes the drop may read
// the files long after the drop itself.
class TDragOut final : public QObject {
  public:
    // The prefix of every drag folder: the only folders that cleaning up
    // after an earlier run ever removes.
    static constexpr const char* kFolderPrefix = "drag-out-";

    // Watches the window's list and tree. `cacheFolder` holds the drag
    // folders: the user's cache folder when empty. Drag folders that earlier
    // runs left behind, having ended without removing them, go first.
    explicit TDragOut(TfrmMain& window, const QString& cacheFolder = {});
    ~TDragOut() override;
    TDragOut(const TDragOut&) = delete;
    TDragOut& operator=(const TDragOut&) = delete;

    // Receives what a drag carries once it is extracted: the URL of the file
    // or folder, one URL for each file of a selection, or null when the extraction was cancelled or failed
    // (the error shown in the error display); then nothing is left behind.
    using TReady = std::function<void(std::unique_ptr<QMimeData> data)>;

    // Starts extracting what a drag of `index` carries: its file (a list
    // row), the whole selection (a row of a selection of several) or its
    // folder (a tree node). False, with nothing started, when no
    // drag can start: no archive, a job going on, an index of neither view,
    // a name that would not stay inside its folder (listed as the commands
    // list such entries), or an error (shown in the error display).
    // Otherwise `ready` follows once the job has ended; the entries a folder
    // or selection extraction passed over are listed after it returns.
    bool PrepareMimeData(const QModelIndex& index, TReady ready);

    // The drag folder of this run; empty until the first drag.
    QString DragFolder() const;

    // Removes the drag folders below `cacheFolder` whose run has ended without
    // removing them; those of running programs are kept.
    static void RemoveAbandonedFolders(const QString& cacheFolder);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class TDropFolder;

    // PrepareMimeData with the list of entries passed over kept back.
    bool PrepareHoldingMessage(const QModelIndex& index, TReady ready);
    void ShowPassedOver();
    bool Prepare(const QModelIndex& index, TReady& ready);
    bool PrepareFile(const TArchive& archive, std::int32_t entry, TReady& ready);
    // Several files of the list into one drop folder, each where extracting
    // the listed folder would put it: one URL each.
    bool PrepareFiles(std::vector<IWindowHost::TArchiveEntries> files, TReady& ready);
    // Files of several archives, each archive's below a folder named after
    // it, as Selected files writes them: one URL for each such folder.
    bool PrepareFilesOfArchives(const std::vector<IWindowHost::TArchiveEntries>& files, TReady& ready);
    bool PrepareFolder(const TDirectoryNode* node, TReady& ready);
    // The end of a drag's extraction into `folder`: `ready` gets the URLs
    // `urls` names once the run has completed, else nothing.
    TExtractionController::TDone HandOver(std::shared_ptr<TDropFolder> folder, TReady ready,
                                          std::function<QList<QUrl>()> urls);
    // A fresh folder of the drag folder, made first if need be.
    TDropFolder NewDropFolder();
    void StartDrag(QObject* viewport, const QModelIndex& index);

    TfrmMain& W;
    // The views whose viewports are watched, known apart from the window:
    // events still arrive while the window is being destroyed, when its
    // members may no longer be touched.
    QAbstractItemView* FList = nullptr;
    QObject* FListViewport = nullptr;
    QAbstractItemView* FTree = nullptr;
    QObject* FTreeViewport = nullptr;
    QString FCacheFolder;
    std::unique_ptr<QTemporaryDir> FDragFolder;
    // Held while the drag folder is in use; tells later runs it is not left over.
    std::unique_ptr<QLockFile> FLock;
    // The press that may turn into a drag.
    QPersistentModelIndex FPressed;
    QPoint FPressedAt;
    // The entries a folder extraction passed over, listed for the user.
    std::string FPassedOver;
};

// Lets the window's list and tree be dragged out, with the drag folder in the
// user's cache folder.
TDragOut& OfferDragOut(TfrmMain& window);
