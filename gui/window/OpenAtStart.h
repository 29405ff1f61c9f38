#pragma once

#include <QString>

class TfrmMain;

// Opens the archive named on the command line in `window` as File ▸ Open
// would: queued behind the window's first events, so that it runs once the
// window shows, with any failure in the window's error display and the path
// added to the recent files. A relative path is taken from the current folder.
void OpenAtStart(TfrmMain& window, const QString& path);
