// Shows the real window with a generated archive loaded, for looking at it
// (screenshots under Xvfb): the archive is opened through File > Open with the
// dialog answered, a folder and a file are selected, and the event loop runs
// until the window is closed. The window's parts are found by their object
// names, as a test tool would find them.
#include "core/tree/Archive.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"
#include "tools/SampleTexture.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TAnswerOpen final : public TQtDialogs {
  public:
    TAnswerOpen(QString path, QString folder) : FPath(std::move(path)), FFolder(std::move(folder)) {}
    QStringList OpenFiles(QWidget*, const QString&, const QString&) override { return {FPath}; }
    QString ChooseFolder(QWidget*, const QString&) override { return FFolder; }

  private:
    QString FPath;
    QString FFolder;
};

// The texture the "preview" look selects.
constexpr const char* kShownTexture = "stone_wall.dds";

std::vector<rcftest::FileDescription> SampleFiles() {
    std::vector<rcftest::FileDescription> files;
    const auto add = [&](const std::string& name, std::size_t size) {
        files.push_back({name, std::string(size, 'x')});
    };
    add("readme.txt", 1841);
    add("version.ini", 212);
    // Real textures, so that the preview has something to show.
    struct TLook {
        const char* Name;
        std::uint32_t Size;
        std::uint32_t Rgb;
        bool Bricks;
    };
    for (const TLook& look :
         {TLook{kShownTexture, 256, 0x9A5B45, true}, TLook{"Stone_Wall_n.dds", 256, 0x8080FF, true},
          TLook{"grass-01.dds", 128, 0x4A7A30, false}, TLook{"grass01.dds", 256, 0x5A8A28, false},
          TLook{"water.dds", 512, 0x2A5A8A, false},
          TLook{"\xDC"
                "bersicht.dds",
                512, 0xA09070, false},
          TLook{"lava_flow.dds", 256, 0xD05010, false}, TLook{"sky_dome.dds", 512, 0x6090D0, false},
          TLook{"bark.dds", 128, 0x5A4030, false}, TLook{"Bark.dds", 256, 0x6A4A36, false}})
        files.push_back(
            {std::string("data\\textures\\") + look.Name,
             SampleTexture(look.Size, look.Rgb, look.Bricks, static_cast<std::uint32_t>(files.size()))});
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

// Files enough that extracting them all keeps the progress panel up for a
// while, for looking at it.
void AddBulkFiles(std::vector<rcftest::FileDescription>& files) {
    for (int i = 0; i < 20000; ++i)
        files.push_back({"data\\bulk\\part" + std::to_string(i) + ".bin", std::string(2048, 'b')});
}

template <class T> T& Part(TfrmMain& window, const char* name) {
    T* part = window.findChild<T*>(QString::fromLatin1(name));
    if (part == nullptr) {
        std::fprintf(stderr, "showcase: the window has no %s\n", name);
        std::exit(1);
    }
    return *part;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    // What to look at: "list" (the default) the list focused, "tree" the tree
    // focused with the mouse over a node, "menu" the Extract menu open,
    // "about" the About box, "preview" a texture selected with the preview
    // pane shown, "progress" All files extracting, with a line on
    // standard output once the panel shows its ninth file; its Cancel stops
    // the extraction and then closes the window.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("list");
    // A second argument names an archive to open instead of the generated one.
    rcftest::TempDir dir;
    std::string path = argc > 2 ? std::string(argv[2]) : dir.File("corvina.rcf");
    if (argc <= 2) {
        std::vector<rcftest::FileDescription> files = SampleFiles();
        if (mode == "progress") AddBulkFiles(files);
        rcftest::WriteBytes(path, rcftest::BuildSimple(files));
    }

    TfrmMain window(std::make_unique<TAnswerOpen>(QFile::decodeName(QByteArray::fromStdString(path)),
                                                  QFile::decodeName(QByteArray::fromStdString(dir.Path()))));
    auto& tvDirectories = Part<QTreeView>(window, "tvDirectories");
    auto& lvFiles = Part<QTableView>(window, "lvFiles");
    window.show();
    window.activateWindow();
    {
        // The load runs as a job; the window says when it has ended.
        QEventLoop loading;
        QObject::connect(&window, &TfrmMain::Idle, &loading, &QEventLoop::quit);
        Part<QAction>(window, "ffnen1").trigger();
        if (window.Busy()) loading.exec();
    }
    if (!window.ArchiveLoaded()) return 1;
    const QAbstractItemModel* tree = tvDirectories.model();
    if (argc <= 2) {
        const QModelIndex data = tree->index(0, 0, tree->index(0, 0));
        const QModelIndex textures = tree->index(0, 0, data);
        const QModelIndex sounds = tree->index(1, 0, data);
        tvDirectories.setCurrentIndex(sounds);
        tvDirectories.collapse(sounds);
        tvDirectories.setCurrentIndex(textures);
        lvFiles.setCurrentIndex(lvFiles.model()->index(2, 0));
    }

    if (mode == "tree") {
        tvDirectories.setFocus();
        QCursor::setPos(tvDirectories.viewport()->mapToGlobal(
            tvDirectories.visualRect(tree->index(2, 0, tree->index(0, 0))).center()));
    } else if (mode == "menu") {
        lvFiles.setFocus();
        QTimer::singleShot(300, &window, [&window] {
            auto& menu = Part<QMenu>(window, "Extract1");
            menu.popup(window.mapToGlobal(
                Part<QMenuBar>(window, "MainMenu1").actionGeometry(menu.menuAction()).bottomLeft()));
        });
    } else if (mode == "progress") {
        auto& bar = Part<QProgressBar>(window, "pbProgress");
        QObject::connect(&bar, &QProgressBar::valueChanged, &window, [&bar](int value) {
            static bool told = false;
            if (told || value < 9) return;
            told = true;
            std::printf("progress panel at file %d of %d\n", value, bar.maximum());
            std::fflush(stdout);
        });
        QObject::connect(&Part<QPushButton>(window, "btCancel"), &QPushButton::clicked, &window,
                         [&window] { window.WhenIdle([&window] { window.close(); }); });
        QTimer::singleShot(300, &window, [&window] { Part<QAction>(window, "Allfiles1").trigger(); });
    } else if (mode == "preview") {
        lvFiles.setFocus();
        const TRcfReader& reader = window.Archive().Reader();
        for (std::int32_t i = 0; i < reader.Count(); ++i)
            if (reader.FileName(i) == std::string("data\\textures\\") + kShownTexture)
                window.FileListPane().SelectEntry(i);
        Part<QAction>(window, "Preview1").setChecked(true);
    } else if (mode == "about") {
        QTimer::singleShot(300, &window, [&window] { Part<QAction>(window, "About1").trigger(); });
    } else {
        lvFiles.setFocus();
    }
    return QApplication::exec();
}
