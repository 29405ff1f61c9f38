#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class QLockFile;
class QMimeData;
class QTemporaryDir;
class QTreeView;
class TfrmMain;
struct TDirectoryNode;

// Lets the user drag a file out of the file list, or a folder out of the tree,
// onto any program that takes file URLs. The bytes are extracted first, when a
// drag gesture really starts, by the commands' own extraction with every rule
// of the engine, into a fresh folder of the drag folder. The drag folder lies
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

    // What a drag of `index` carries: the URL of its file (a list row) or of
    // its folder (a tree node), extracted right now. Null when no drag can
    // start: no archive, a load or an extraction going on, an index of
    // neither view, a name that would not stay inside its folder (listed as
    // the commands list such entries), a folder extraction cancelled, or an
    // error (shown in the error display); then nothing is left behind.
    std::unique_ptr<QMimeData> PrepareMimeData(const QModelIndex& index);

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
    std::unique_ptr<QMimeData> PrepareHoldingMessage(const QModelIndex& index);
    void ShowPassedOver();
    std::unique_ptr<QMimeData> Prepare(const QModelIndex& index);
    std::unique_ptr<QMimeData> PrepareFile(std::int32_t entry);
    std::unique_ptr<QMimeData> PrepareFolder(const TDirectoryNode* node);
    // A fresh folder of the drag folder, made first if need be.
    TDropFolder NewDropFolder();
    void StartDrag(QObject* viewport, const QModelIndex& index);

    TfrmMain& W;
    // The views whose viewports are watched, known apart from the window:
    // events still arrive while the window is being destroyed, when its
    // members may no longer be touched.
    QTreeView* FList = nullptr;
    QObject* FListViewport = nullptr;
    QTreeView* FTree = nullptr;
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
