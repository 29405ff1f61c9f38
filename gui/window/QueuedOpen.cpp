#include "gui/window/QueuedOpen.h"

#include "gui/window/Main.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTimer>

bool CanOpenArchive(const TfrmMain& window) {
    // File ▸ Open is enabled exactly while no load or extraction runs.
    return window.ffnen1->isEnabled();
}

void QueueArchiveOpen(TfrmMain& window, const QString& path) {
    // The recent-files list keeps the path; it must still name the archive
    // when the program is started from another folder.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QTimer::singleShot(0, &window, [&window, absolute] {
        if (!CanOpenArchive(window)) return;
        window.RunCommand(
            [&window, &absolute] { window.LoadArchive(QFile::encodeName(absolute).toStdString()); });
    });
}
