#include "gui/window/QueuedOpen.h"

#include "gui/window/Command.h"
#include "gui/window/Main.h"

#include <QDir>
#include <QFile>
#include <QTimer>

void QueueArchiveOpen(TfrmMain& window, const QString& path) {
    // The recent-files list keeps the path; it must still name the archive
    // when the program is started from another folder.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QTimer::singleShot(0, &window, [&window, absolute] {
        RunCommand(window,
                   [&window, &absolute] { window.LoadArchive(QFile::encodeName(absolute).toStdString()); });
    });
}
