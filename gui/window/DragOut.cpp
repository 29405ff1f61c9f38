#include "gui/window/DragOut.h"

#include "core/extract/ExtractEngine.h"
#include "core/extract/HostPath.h"
#include "core/tree/Archive.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Command.h"
#include "gui/window/ExtractionController.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/SearchController.h"
#include "gui/window/TreePane.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

const QString kLockName = QStringLiteral("lock");

std::string HostPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromHost(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The lock of a drag folder, taken over from a run that ended without
// releasing it. The age of a lock says nothing here: a program may run for
// days; only a holder that no longer runs makes it stale.
bool TakeLock(QLockFile& lock) {
    lock.setStaleLockTime(0);
    return lock.tryLock(0);
}

// Where the window's runs write a name, as the host takes names.
std::string WrittenPath(std::string_view name, const TNameCodec& names) {
    TExtractRunOptions options;
    options.Names = &names;
    return RunHostPath(name, options);
}

// The folder a dragged folder is written to inside its drop folder: named
// after the folder, the archive's own name without extension for the root.
std::string DraggedFolderName(const TDirectoryNode& node, const TNameCodec& names) {
    if (node.Parent != nullptr) return WrittenPath(node.Text, names);
    const QString base = QFileInfo(QString::fromStdString(node.Text)).completeBaseName();
    return HostPath(base.isEmpty() ? QStringLiteral("archive") : base);
}

std::unique_ptr<QMimeData> UrlOf(const std::string& hostPath) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(QDir::cleanPath(FromHost(hostPath)))});
    return data;
}

} // namespace

// One drag's folder inside the drag folder; removed with what was written
// into it unless the drag goes ahead.
class TDragOut::TDropFolder {
  public:
    explicit TDropFolder(const QString& dragFolder)
        : FFolder(std::make_unique<QTemporaryDir>(dragFolder + QStringLiteral("/XXXXXX"))) {
        if (!FFolder->isValid())
            throw std::runtime_error("Cannot create a folder in " + HostPath(dragFolder));
    }
    std::string Path() const { return HostPath(FFolder->path()); }
    void Keep() { FFolder->setAutoRemove(false); }

  private:
    std::unique_ptr<QTemporaryDir> FFolder;
};

TDragOut::TDragOut(TfrmMain& window, const QString& cacheFolder)
    : QObject(&window), W(window), FList(&window.FileListPane().View()), FListViewport(FList->viewport()),
      FTree(&window.TreePane().View()), FTreeViewport(FTree->viewport()),
      FCacheFolder(cacheFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                         : cacheFolder) {
    RemoveAbandonedFolders(FCacheFolder);
    for (QObject* viewport : {FListViewport, FTreeViewport})
        viewport->installEventFilter(this);
}

TDragOut::~TDragOut() {
    if (!FDragFolder) return;
    // Released first: the folder is removed with everything in it.
    FLock.reset();
    FDragFolder.reset();
}

QString TDragOut::DragFolder() const {
    return FDragFolder ? FDragFolder->path() : QString();
}

void TDragOut::RemoveAbandonedFolders(const QString& cacheFolder) {
    const QDir cache(cacheFolder);
    const QStringList prefixed = cache.entryList({QString::fromLatin1(kFolderPrefix) + QLatin1Char('*')},
                                                 QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : prefixed) {
        QDir folder(cache.filePath(name));
        QLockFile lock(folder.filePath(kLockName));
        if (!TakeLock(lock)) continue;
        lock.unlock();
        folder.removeRecursively();
    }
}

TDragOut::TDropFolder TDragOut::NewDropFolder() {
    if (!FDragFolder) {
        if (!QDir().mkpath(FCacheFolder))
            throw std::runtime_error("Cannot create the folder " + HostPath(FCacheFolder));
        auto folder = std::make_unique<QTemporaryDir>(
            FCacheFolder + QLatin1Char('/') + QString::fromLatin1(kFolderPrefix) + QStringLiteral("XXXXXX"));
        if (!folder->isValid())
            throw std::runtime_error("Cannot create a folder in " + HostPath(FCacheFolder));
        auto lock = std::make_unique<QLockFile>(QDir(folder->path()).filePath(kLockName));
        if (!TakeLock(*lock)) throw std::runtime_error("Cannot lock the folder " + HostPath(folder->path()));
        FDragFolder = std::move(folder);
        FLock = std::move(lock);
    }
    return TDropFolder(FDragFolder->path());
}

bool TDragOut::PrepareMimeData(const QModelIndex& index, TReady ready) {
    const bool started =
        PrepareHoldingMessage(index, [this, ready = std::move(ready)](std::unique_ptr<QMimeData> data) {
            ready(std::move(data));
            ShowPassedOver();
        });
    return started;
}

bool TDragOut::PrepareHoldingMessage(const QModelIndex& index, TReady ready) {
    FPassedOver.clear();
    bool started = false;
    RunCommand(W, [&] { started = Prepare(index, ready); });
    return started;
}

void TDragOut::ShowPassedOver() {
    if (FPassedOver.empty()) return;
    const QString message = QString::fromStdString(FPassedOver);
    FPassedOver.clear();
    W.ShowPlainMessage(message);
}

bool TDragOut::Prepare(const QModelIndex& index, TReady& ready) {
    // The commands' own conditions: an archive, and no job running.
    if (!index.isValid() || !W.ArchiveLoaded() || W.Busy()) return false;
    if (index.model() == &W.FileListPane().Model()) {
        // A row of a selection of several carries the whole selection; any
        // other row goes alone, as the view drags what is under the mouse.
        const TFileListPane& list = W.FileListPane();
        if (list.SelectedCount() > 1 && list.View().selectionModel()->isRowSelected(index.row()))
            return PrepareFiles(W.SelectedFiles(), ready);
        const TArchive* archive = W.Search().ArchiveOfRow(index.row());
        return archive != nullptr && PrepareFile(*archive, list.Model().EntryIndex(index.row()), ready);
    }
    if (index.model() == &W.TreePane().Model())
        return PrepareFolder(TDirectoryTreeModel::NodeOf(index), ready);
    return false;
}

bool TDragOut::PrepareFile(const TArchive& archive, std::int32_t entry, TReady& ready) {
    const std::string name = archive.Reader().FileName(entry);
    // The file goes by its name without folder part, as Selected file
    // proposes it; a "/" in it, which no host name can hold, separates as it
    // does in the engine, and the file is the last component.
    const TNameCodec& names = archive.Names();
    const std::string relative = WrittenPath(StripDirectory(name, names), names);
    if (const std::optional<TRefusal> refusal = CheckHostRelativePath(relative)) {
        TExtractReport report;
        report.PassedOver.push_back({entry, DisplayName(name, names), *refusal});
        W.ShowPlainMessage(QString::fromStdString(PassedOverMessage(report)));
        return false;
    }
    auto folder = std::make_shared<TDropFolder>(NewDropFolder());
    const std::string path = folder->Path() + "/" + relative.substr(relative.rfind('/') + 1);
    W.Extraction().ExtractEntryTo(archive, entry, path,
                                  [folder, path, ready](const TExtractionController::TEnd& end) {
                                      if (!end.Completed) return ready(nullptr);
                                      folder->Keep();
                                      ready(UrlOf(path));
                                  });
    return true;
}

bool TDragOut::PrepareFiles(std::vector<IWindowHost::TArchiveEntries> files, TReady& ready) {
    if (files.empty()) return false;
    if (files.size() > 1) return PrepareFilesOfArchives(files, ready);
    const TArchive& archive = *files.front().Archive;
    std::vector<std::int32_t> entries = std::move(files.front().Entries);
    const TNameCodec& names = archive.Names();
    const TDirectoryNode* below = W.ListedFolder();
    const std::size_t prefixLength = below != nullptr ? NodePrefixLength(*below) : 0;
    auto folder = std::make_shared<TDropFolder>(NewDropFolder());
    // Where the engine puts each file; those it passes over are not there.
    QStringList paths;
    for (const std::int32_t entry : entries) {
        const std::string name = archive.Reader().FileName(entry);
        const std::string relative = WrittenPath(std::string_view(name).substr(prefixLength), names);
        if (!CheckHostRelativePath(relative)) paths << FromHost(folder->Path() + "/" + relative);
    }
    W.Extraction().ExtractSelectionTo(archive, std::move(entries), below, folder->Path(),
                                      HandOver(folder, ready, [paths] {
                                          QList<QUrl> urls;
                                          for (const QString& path : paths)
                                              // Two entries of one name make one file.
                                              if (QUrl url = QUrl::fromLocalFile(QDir::cleanPath(path));
                                                  QFileInfo(path).isFile() && !urls.contains(url))
                                                  urls << url;
                                          return urls;
                                      }));
    return true;
}

TExtractionController::TDone TDragOut::HandOver(std::shared_ptr<TDropFolder> folder, TReady ready,
                                                std::function<QList<QUrl>()> urls) {
    return [this, folder = std::move(folder), ready = std::move(ready),
            urls = std::move(urls)](const TExtractionController::TEnd& end) {
        FPassedOver = end.PassedOver;
        if (!end.Completed) return ready(nullptr);
        folder->Keep();
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls());
        ready(std::move(data));
    };
}

bool TDragOut::PrepareFilesOfArchives(const std::vector<IWindowHost::TArchiveEntries>& files, TReady& ready) {
    auto folder = std::make_shared<TDropFolder>(NewDropFolder());
    auto written = std::make_shared<std::vector<std::string>>();
    W.Extraction().ExtractFilesOfArchivesTo(files, folder->Path(),
                                            HandOver(folder, ready,
                                                     [written] {
                                                         // Each archive's files go as the folder named after
                                                         // it.
                                                         QList<QUrl> urls;
                                                         for (const std::string& path : *written)
                                                             urls << QUrl::fromLocalFile(
                                                                 QDir::cleanPath(FromHost(path)));
                                                         return urls;
                                                     }),
                                            false, written.get());
    return true;
}

bool TDragOut::PrepareFolder(const TDirectoryNode* node, TReady& ready) {
    if (node == nullptr) return false;
    const TArchive* archive = W.ArchiveOf(node);
    if (archive == nullptr) return false;
    const TNameCodec& names = archive->Names();
    const std::string folderName = DraggedFolderName(*node, names);
    if (const std::optional<TRefusal> refusal = CheckHostRelativePath(folderName)) {
        TExtractReport report;
        report.PassedOver.push_back({0, DisplayName(node->Text + "\\", names), *refusal});
        W.ShowPlainMessage(QString::fromStdString(PassedOverMessage(report)));
        return false;
    }
    auto folder = std::make_shared<TDropFolder>(NewDropFolder());
    const std::string path = folder->Path() + "/" + folderName;
    // The engine writes below an existing folder; an empty one is dragged too.
    if (!QDir().mkpath(FromHost(path))) throw std::runtime_error("Cannot create the folder " + path);
    W.Extraction().ExtractDirectoryTo(node, path, HandOver(folder, ready, [path] {
                                          return QList<QUrl>{
                                              QUrl::fromLocalFile(QDir::cleanPath(FromHost(path)))};
                                      }));
    return true;
}

bool TDragOut::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* view = watched == FListViewport ? FList : watched == FTreeViewport ? FTree : nullptr;
    if (view == nullptr) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        FPressedAt = mouse->position().toPoint();
        FPressed = mouse->button() == Qt::LeftButton ? view->indexAt(FPressedAt) : QModelIndex();
        return false;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!FPressed.isValid() || !(mouse->buttons() & Qt::LeftButton) ||
            (mouse->position().toPoint() - FPressedAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        const QModelIndex index = FPressed;
        FPressed = QModelIndex();
        // While a job goes on the view keeps its own handling of the move.
        if (W.Busy()) return false;
        StartDrag(watched, index);
        return true;
    }
    case QEvent::MouseButtonRelease:
        FPressed = QModelIndex();
        return false;
    default:
        return false;
    }
}

void TDragOut::StartDrag(QObject* viewport, const QModelIndex& index) {
    const QPointer<QObject> source(viewport);
    const bool started = PrepareHoldingMessage(index, [this, source](std::unique_ptr<QMimeData> data) {
        // The drag runs an event loop of its own until the drop: it starts
        // once the end of the extraction has been handled.
        QTimer::singleShot(0, this,
                           [this, source, mime = std::shared_ptr<QMimeData>(data.release())]() mutable {
                               // Let go while the bytes were extracted: the drop place is unknown.
                               if (mime && source && (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
                                   // The toolkit deletes the drag and its data once it has ended.
                                   auto* drag = new QDrag(source.data());
                                   drag->setMimeData(new QMimeData);
                                   drag->mimeData()->setUrls(mime->urls());
                                   drag->exec(Qt::CopyAction);
                               }
                               // A message box before the drop would take the mouse from the drag.
                               ShowPassedOver();
                           });
    });
    if (!started) ShowPassedOver();
}

TDragOut& OfferDragOut(TfrmMain& window) {
    return *new TDragOut(window);
}
