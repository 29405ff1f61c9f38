#pragma once

#include <QString>
#include <QStringList>

class TfrmMain;

// Opens an archive named from outside the window (on the command line, or by
// a drop) as File ▸ Open would: queued behind the events being handled, so
// that it runs once the window shows and never inside a drop, with any
// failure in the window's error display and the path added to the recent
// files. A relative path is taken from the current folder. A job running
// then is stopped first, as for File ▸ Open.
void QueueArchiveOpen(TfrmMain& window, const QString& path);
// The same for several archives at once, as File ▸ Open with several chosen.
void QueueArchivesOpen(TfrmMain& window, const QStringList& paths);
// The same for what the command line names: a folder stands for every
// archive below it (TfrmMain::OpenPaths).
void QueuePathsOpen(TfrmMain& window, const QStringList& paths);
