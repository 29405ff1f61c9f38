// Shows the real window with a generated archive loaded, for looking at it
// (screenshots under Xvfb): the archive is opened through File > Open with the
// dialog answered, a folder and a file are selected, and the event loop runs
// until the window is closed.
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Main.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace {

class TAnswerOpen final : public TQtDialogs {
  public:
    TAnswerOpen(QString path, QString folder) : FPath(std::move(path)), FFolder(std::move(folder)) {}
    QString OpenFile(QWidget*, const QString&, const QString&) override { return FPath; }
    QString ChooseFolder(QWidget*, const QString&) override { return FFolder; }

  private:
    QString FPath;
    QString FFolder;
};

std::vector<rcftest::FileDescription> SampleFiles() {
    std::vector<rcftest::FileDescription> files;
    const auto add = [&](const std::string& name, std::size_t size) {
        files.push_back({name, std::string(size, 'x')});
    };
    add("readme.txt", 1841);
    add("version.ini", 212);
    for (const char* name : {"stone_wall.dds", "Stone_Wall_n.dds", "grass-01.dds", "grass01.dds", "water.dds",
                             "\xDC"
                             "bersicht.dds",
                             "lava_flow.dds", "sky_dome.dds", "bark.dds", "Bark.dds"})
        add(std::string("data\\textures\\") + name, 87381 + files.size() * 4096);
    for (const char* name : {"ambient_forest.wav", "door_open.wav", "door-close.wav", "menu_click.wav"})
        add(std::string("data\\sounds\\") + name, 220500 + files.size() * 777);
    add("data\\sounds\\music\\theme.ogg", 3145728);
    add("data\\sounds\\music\\credits.ogg", 2621440);
    add("data\\models\\player.mdl", 40960);
    add("data\\models\\characters\\guard.mdl", 38912);
    add("data\\models\\characters\\merchant.mdl", 35840);
    add("scripts\\main.lua", 5120);
    add("scripts\\ai\\patrol.lua", 2048);
    add("scripts\\ai\\combat.lua", 4096);
    add("maps\\level01.map", 524288);
    add("maps\\level02.map", 612352);
    add("maps\\Caf\xE9 du Nord.map", 450000);
    return files;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    // A second argument names an archive to open instead of the generated one.
    rcftest::TempDir dir;
    std::string path = argc > 2 ? std::string(argv[2]) : dir.File("corvina.rcf");
    if (argc <= 2) rcftest::WriteBytes(path, rcftest::BuildSimple(SampleFiles()));

    TfrmMain window(std::make_unique<TAnswerOpen>(QFile::decodeName(QByteArray::fromStdString(path)),
                                                  QFile::decodeName(QByteArray::fromStdString(dir.Path()))));
    window.show();
    window.activateWindow();
    window.ffnen1->trigger();
    TDirectoryTreeModel* tree = window.DirectoryModel();
    if (argc <= 2) {
        const QModelIndex data = tree->index(0, 0, tree->index(0, 0));
        const QModelIndex textures = tree->index(0, 0, data);
        const QModelIndex sounds = tree->index(1, 0, data);
        window.tvDirectories->setCurrentIndex(sounds);
        window.tvDirectories->collapse(sounds);
        window.tvDirectories->setCurrentIndex(textures);
        window.lvFiles->setCurrentIndex(window.FileModel()->index(2, 0));
    }

    // What to look at: "list" (the default) the list focused, "tree" the tree
    // focused with the mouse over a node, "menu" the Extract menu open,
    // "about" the About box, "progress" All files extracting, held at its ninth
    // file for half a minute or until Cancel.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("list");
    if (mode == "tree") {
        window.tvDirectories->setFocus();
        QCursor::setPos(window.tvDirectories->viewport()->mapToGlobal(
            window.tvDirectories->visualRect(tree->index(2, 0, tree->index(0, 0))).center()));
    } else if (mode == "menu") {
        window.lvFiles->setFocus();
        QTimer::singleShot(300, &window, [&window] {
            window.Extract1->popup(window.mapToGlobal(
                window.MainMenu1->actionGeometry(window.Extract1->menuAction()).bottomLeft()));
        });
    } else if (mode == "progress") {
        QObject::connect(window.pbProgress, &QProgressBar::valueChanged, &window, [&window](int value) {
            if (value != 9) return;
            QEventLoop hold;
            QObject::connect(window.btCancel, &QPushButton::clicked, &hold, &QEventLoop::quit);
            QTimer::singleShot(30000, &hold, &QEventLoop::quit);
            hold.exec();
        });
        QTimer::singleShot(300, &window, [&window] { window.Allfiles1->trigger(); });
    } else if (mode == "about") {
        QTimer::singleShot(300, &window, [&window] { window.About1->trigger(); });
    } else {
        window.lvFiles->setFocus();
    }
    return QApplication::exec();
}
