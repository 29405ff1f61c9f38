// The program's entry: the program's name, the command line read before any
// display is needed, the application, the main window taking dropped archives and letting files be dragged
// out, the archives or folder named on the command line, the event loop until the window closes.
#include "app/CommandLine.h"
#include "core/Version.h"
#include "gui/window/ArchiveDrop.h"
#include "gui/window/Dialogs.h"
#include "gui/window/DragOut.h"
#include "gui/window/Glyphs.h"
#include "gui/window/Main.h"
#include "gui/window/QueuedOpen.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(kApplicationTitle);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
    const TCommandLine commandLine(argc, argv);

    QApplication application(argc, argv);
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VS_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
    const QStringList archives = commandLine.Archives(application);

    TfrmMain frmMain;
    AcceptArchiveDrops(frmMain);
    OfferDragOut(frmMain);
    frmMain.show();
    if (!archives.isEmpty()) QueuePathsOpen(frmMain, archives);
    return QApplication::exec();
}
