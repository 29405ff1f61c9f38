// The program's entry: the application with its title, the main window, the
// event loop until the window closes.
#include "browser/Dialogs.h"
#include "browser/Glyphs.h"
#include "browser/Main.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setWindowIcon(ProgramIcon());
    TfrmMain frmMain;
    frmMain.show();
    return QApplication::exec();
}
