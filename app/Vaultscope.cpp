// The program's entry: the application with its title, the main window, the
// event loop until the window closes.
#include "gui/window/Dialogs.h"
#include "gui/window/Glyphs.h"
#include "gui/window/Main.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setWindowIcon(ProgramIcon());
    TfrmMain frmMain;
    frmMain.show();
    return QApplication::exec();
}
