#pragma once

#include <QStringList>

#include <optional>

class QCoreApplication;

// The window program's command line. Help, version and wrong usage only print,
// so they are answered before the QApplication exists: building one needs a
// display, and these must work where there is none. Each of them prints and
// leaves the program from here, as Qt's own parser does.
class TCommandLine {
  public:
    // Reads the line with a plain QCoreApplication. `argc` is main()'s own, as
    // Qt may take arguments it handles out of argv and the QApplication must
    // then be given the count that matches.
    TCommandLine(int& argc, char* argv[]);

    // The archives and folders named, if any. A line holding options unknown
    // to this program may be holding the toolkit's (-platform, -style), which
    // only the QApplication takes away; such a line is read again here, from
    // what the QApplication left.
    QStringList Archives(const QCoreApplication& application) const;

  private:
    std::optional<QStringList> FArchives;
};
