#include "gui/window/OpenAtStart.h"

#include "gui/window/Main.h"

#include <QDir>
#include <QFile>
#include <QTimer>

void OpenAtStart(TfrmMain& window, const QString& path) {
    // The recent-files list keeps the path; it must still name the archive
    // when the program is started from another folder.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QTimer::singleShot(0, &window, [&window, absolute] {
        window.RunCommand(
            [&window, &absolute] { window.LoadArchive(QFile::encodeName(absolute).toStdString()); });
    });
}
