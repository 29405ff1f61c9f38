#include "gui/window/DragOut.h"

#include "core/extract/ExtractEngine.h"
#include "core/extract/HostPath.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Main.h"
#include "gui/window/QueuedOpen.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <stdexcept>
#include <string>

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

// The folder a dragged folder is written to inside its drop folder: named
// after the folder, the archive's own name without extension for the root.
std::string DraggedFolderName(const TDirectoryNode& node, const TNameCodec& names) {
    if (node.Parent != nullptr) return HostRelativePath(node.Text, names);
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
    : QObject(&window), W(window), FList(window.lvFiles), FListViewport(window.lvFiles->viewport()),
      FTree(window.tvDirectories), FTreeViewport(window.tvDirectories->viewport()),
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

std::unique_ptr<QMimeData> TDragOut::PrepareMimeData(const QModelIndex& index) {
    std::unique_ptr<QMimeData> data = PrepareHoldingMessage(index);
    ShowPassedOver();
    return data;
}

std::unique_ptr<QMimeData> TDragOut::PrepareHoldingMessage(const QModelIndex& index) {
    FPassedOver.clear();
    std::unique_ptr<QMimeData> data;
    W.RunCommand([&] { data = Prepare(index); });
    return data;
}

void TDragOut::ShowPassedOver() {
    if (FPassedOver.empty()) return;
    const QString message = QString::fromStdString(FPassedOver);
    FPassedOver.clear();
    W.ShowPlainMessage(message);
}

std::unique_ptr<QMimeData> TDragOut::Prepare(const QModelIndex& index) {
    // The commands' own conditions: an archive, and no load or extraction.
    if (!index.isValid() || !W.ArchiveLoaded() || !CanOpenArchive(W)) return nullptr;
    if (index.model() == W.FileModel()) return PrepareFile(W.FileModel()->EntryIndex(index.row()));
    if (index.model() == W.DirectoryModel()) return PrepareFolder(TDirectoryTreeModel::NodeOf(index));
    return nullptr;
}

std::unique_ptr<QMimeData> TDragOut::PrepareFile(std::int32_t entry) {
    const std::string name = W.Reader().FileName(entry);
    // The file goes by its name without folder part, as Selected file
    // proposes it; a "/" in it, which no host name can hold, separates as it
    // does in the engine, and the file is the last component.
    const TNameCodec& names = W.Names();
    const std::string relative = HostRelativePath(StripDirectory(name, names), names);
    if (const std::optional<TRefusal> refusal = CheckHostRelativePath(relative)) {
        TExtractReport report;
        report.PassedOver.push_back({entry, DisplayName(name, names), *refusal});
        W.ShowPlainMessage(QString::fromStdString(PassedOverMessage(report)));
        return nullptr;
    }
    TDropFolder folder = NewDropFolder();
    const std::string path = folder.Path() + "/" + relative.substr(relative.rfind('/') + 1);
    W.ExtractEntryTo(entry, path);
    folder.Keep();
    return UrlOf(path);
}

std::unique_ptr<QMimeData> TDragOut::PrepareFolder(const TDirectoryNode* node) {
    if (node == nullptr) return nullptr;
    const std::string folderName = DraggedFolderName(*node, W.Names());
    if (const std::optional<TRefusal> refusal = CheckHostRelativePath(folderName)) {
        TExtractReport report;
        report.PassedOver.push_back({0, DisplayName(node->Text + "\\", W.Names()), *refusal});
        W.ShowPlainMessage(QString::fromStdString(PassedOverMessage(report)));
        return nullptr;
    }
    TDropFolder folder = NewDropFolder();
    const std::string path = folder.Path() + "/" + folderName;
    // The engine writes below an existing folder; an empty one is dragged too.
    if (!QDir().mkpath(FromHost(path))) throw std::runtime_error("Cannot create the folder " + path);
    if (!W.ExtractDirectoryTo(node, path, &FPassedOver)) return nullptr;
    folder.Keep();
    return UrlOf(path);
}

bool TDragOut::eventFilter(QObject* watched, QEvent* event) {
    QTreeView* view = watched == FListViewport ? FList : watched == FTreeViewport ? FTree : nullptr;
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
        // While a run goes on the view keeps its own handling of the move.
        if (!CanOpenArchive(W)) return false;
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
    std::unique_ptr<QMimeData> data = PrepareHoldingMessage(index);
    // Let go while a folder was extracted: the drop place is unknown.
    if (data && (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        // The toolkit deletes the drag once it has ended.
        auto* drag = new QDrag(viewport);
        drag->setMimeData(data.release());
        drag->exec(Qt::CopyAction);
    }
    // A message box before the drop would take the mouse from the drag.
    ShowPassedOver();
}

TDragOut& OfferDragOut(TfrmMain& window) {
    return *new TDragOut(window);
}
