#pragma once

#include <QString>

class TfrmMain;

// Opens an archive named from outside the window (on the command line, or by
// a drop) as File ▸ Open would: queued behind the events being handled, so
// that it runs once the window shows and never inside a drop, with any
// failure in the window's error display and the path added to the recent
// files. A relative path is taken from the current folder. A job running
// then is stopped first, as for File ▸ Open.
void QueueArchiveOpen(TfrmMain& window, const QString& path);
