// The program's entry: the application with its title, the command line, the
// main window taking dropped archives and letting files be dragged out, the archive named on the command
// line, the event loop until the window closes.
#include "core/Version.h"
#include "gui/window/ArchiveDrop.h"
#include "gui/window/Dialogs.h"
#include "gui/window/DragOut.h"
#include "gui/window/Glyphs.h"
#include "gui/window/Main.h"
#include "gui/window/QueuedOpen.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VS_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Looks into RCF archives and extracts them, byte for byte."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ARCHIVE"), QStringLiteral("The RCF archive to open."),
                                 QStringLiteral("[ARCHIVE]"));
    parser.process(application);
    const QStringList archives = parser.positionalArguments();
    if (archives.size() > 1) {
        std::fputs("vaultscope: only one archive can be opened\n", stderr);
        return 1;
    }

    TfrmMain frmMain;
    AcceptArchiveDrops(frmMain);
    OfferDragOut(frmMain);
    frmMain.show();
    if (!archives.isEmpty()) QueueArchiveOpen(frmMain, archives.front());
    return QApplication::exec();
}
