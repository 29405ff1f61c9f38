#include "gui/window/ArchiveDrop.h"

#include "gui/window/Main.h"
#include "gui/window/QueuedOpen.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

// Watches the window from outside: the window's children accept no drops,
// so every drag over the window reaches the window itself.
class TArchiveDropFilter final : public QObject {
  public:
    explicit TArchiveDropFilter(TfrmMain& window) : QObject(&window), W(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &W) return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = LocalFiles(drop->mimeData());
            // A drag out of the window itself that comes back is no archive to open.
            if (files.isEmpty() || drop->source() != nullptr || !(drop->possibleActions() & Qt::CopyAction)) {
                drop->ignore();
                return true;
            }
            // A copy whatever the source proposes: after an accepted move
            // the source may delete the archive.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (event->type() == QEvent::Drop) QueueArchivesOpen(W, files);
            return true;
        }
        default:
            return false;
        }
    }

  private:
    TfrmMain& W;
};

} // namespace

void AcceptArchiveDrops(TfrmMain& window) {
    window.setAcceptDrops(true);
    window.installEventFilter(new TArchiveDropFilter(window));
}
