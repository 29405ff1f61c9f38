/*
 * Defers opening until the event loop runs, so callers return before any archive is touched. Both
 * archive functions end in LoadArchives, a single path being a list of one, while QueuePathsOpen
 * hands its list to OpenPaths. Each goes through Queue, which makes the paths absolute and wraps
 * the call in RunCommand.
 */
#include "gui/window/QueuedOpen.h"

#include "gui/window/Command.h"
#include "gui/window/Main.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <string>
#include <vector>

namespace {

// The recent-files list keeps the paths; they must still name the archives
// when the program is started from another folder.
std::vector<std::string> AbsoluteHostPaths(const QStringList& paths) {
    std::vector<std::string> absolute;
    for (const QString& path : paths)
        absolute.push_back(
            QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path))).toStdString());
    return absolute;
}

template <class FOpen> void Queue(TfrmMain& window, const QStringList& paths, FOpen open) {
    // The capture resolves the paths now, so a later change of the current folder does not affect
    // them. With the window as context, the timer's call is dropped if the window is destroyed
    // first, and the captured reference is never used dangling.
    QTimer::singleShot(0, &window, [&window, absolute = AbsoluteHostPaths(paths), open] {
        RunCommand(window, [&] { open(window, absolute); });
    });
}

} // namespace

void QueueArchiveOpen(TfrmMain& window, const QString& path) {
    QueueArchivesOpen(window, {path});
}

void QueueArchivesOpen(TfrmMain& window, const QStringList& paths) {
    Queue(window, paths,
          [](TfrmMain& w, const std::vector<std::string>& absolute) { w.LoadArchives(absolute); });
}

void QueuePathsOpen(TfrmMain& window, const QStringList& paths) {
    Queue(window, paths,
          [](TfrmMain& w, const std::vector<std::string>& absolute) { w.OpenPaths(absolute); });
}
