#pragma once

#include <QString>

class TfrmMain;

// Opens an archive named from outside the window (on the command line, or by
// a drop) as File ▸ Open would: queued behind the events being handled, so
// that it runs once the window shows and never inside a drop, with any
// failure in the window's error display and the path added to the recent
// files. A relative path is taken from the current folder. When its turn comes
// while a load or an extraction runs, nothing is opened.
void QueueArchiveOpen(TfrmMain& window, const QString& path);

// Whether the window can open an archive now: no load or extraction runs.
bool CanOpenArchive(const TfrmMain& window);
