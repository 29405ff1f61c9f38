// The window program's start: the archive named on the command line, opened
// through the real window, and the program's icon from its embedded SVG.
#include "gui/window/OpenAtStart.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/window/Glyphs.h"
#include "gui/window/Main.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using browsertest::WriteArchive;
using guitest::TFakeDialogs;

// Windows and pixmaps need a QApplication, not just the core application.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Runs the rest of a scope in another current folder.
class TCurrentFolder {
  public:
    // The old folder is read in the initialiser, before the change. The current folder belongs to
    // the whole process, so it has to be put back for the tests that follow.
    explicit TCurrentFolder(const std::string& path) : FPrevious(QDir::currentPath()) {
        QDir::setCurrent(Text(path));
    }
    // Runs also when a failed ASSERT leaves the test early, and before the fixture's Dir is
    // destroyed, so the process does not stay in a folder about to go.
    ~TCurrentFolder() { QDir::setCurrent(FPrevious); }
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

  private:
    QString FPrevious;
};

// Each test gets a window of its own, with dialogs that record messages instead of showing them
// and a recent-files store in memory.
class OpenAtStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto dialogs = std::make_unique<TFakeDialogs>();
        // Taken before the move: afterwards the window owns the dialogs, and this pointer is valid
        // only as long as the window lives.
        Dialogs = dialogs.get();
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        ASSERT_TRUE(guitest::ShowActive(*Window));
    }

    // What the event loop does after main() has queued the archive.
    bool WaitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
    // Ends on success or on an error message, so a failing load does not have to run into the
    // timeout. A true result therefore does not say which it was; the tests check that themselves.
    bool WaitForLoad() {
        return WaitUntil([this] { return Window->FArchiveLoaded || !Dialogs->ErrorMessages.isEmpty(); });
    }

    QStringList RecentCaptions() const {
        QStringList captions;
        for (const QAction* action : Window->Erneutffnen1->actions())
            captions << action->text();
        return captions;
    }
    // An empty tree gives a null string, so index(0, 0) is not read without a row.
    QString TreeRoot() const {
        const TDirectoryTreeModel& tree = *Window->DirectoryModel();
        return tree.rowCount() == 0 ? QString() : tree.index(0, 0).data().toString();
    }

    // Declared before Window, so the window is destroyed while the folder object still exists.
    rcftest::TempDir Dir;
    TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;
};

TEST_F(OpenAtStartTest, LoadsTheArchiveOnceTheEventLoopRuns) {
    const std::string path = WriteArchive(Dir, "start.rcf", {"a\\x.txt", "b.txt", "c.txt"});
    OpenAtStart(*Window, Text(path));
    EXPECT_FALSE(Window->FArchiveLoaded) << "nothing is loaded before the window's first events";

    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(Window->FArchiveLoaded);
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty()) << Dialogs->ErrorMessages.join('\n').toStdString();
    EXPECT_EQ(TreeRoot().toStdString(), "start.rcf");
    EXPECT_EQ(Window->StatusText().toStdString(), "3 files");
    EXPECT_EQ(RecentCaptions().join('\n').toStdString(), path);
    EXPECT_TRUE(Window->Erneutffnen1->menuAction()->isEnabled());
    EXPECT_TRUE(Window->ffnen1->isEnabled()) << "the commands are back after the load";
}

TEST_F(OpenAtStartTest, ThePathIsTakenFromTheCurrentFolderAndKeptAbsolute) {
    // The second argument below leads through sub, so that folder has to exist.
    QDir(Text(Dir.Path())).mkdir(QStringLiteral("sub"));
    struct Case {
        const char* Argument;
        const char* FileName;
    };
    // All three arguments are relative: a bare name, one with dot segments that must vanish from
    // the stored path, and one with a space and letters outside ASCII.
    const Case cases[] = {
        {"plain.rcf", "plain.rcf"}, {"./sub/../dotted.rcf", "dotted.rcf"}, {"Grüße ä.rcf", "Grüße ä.rcf"}};
    const TCurrentFolder inDir(Dir.Path());
    for (const Case& c : cases) {
        const std::string path = WriteArchive(Dir, c.FileName, {"only.txt"});
        // Without this, FArchiveLoaded would still be set from the case before and WaitForLoad
        // would return at once, before the new archive is loaded.
        Window->CloseArchive();
        OpenAtStart(*Window, QString::fromUtf8(c.Argument));
        ASSERT_TRUE(WaitForLoad()) << c.Argument;
        EXPECT_TRUE(Window->FArchiveLoaded) << c.Argument;
        EXPECT_EQ(TreeRoot().toStdString(), c.FileName) << c.Argument;
        // Guards the front() below, which must not be called on an empty list.
        ASSERT_FALSE(RecentCaptions().isEmpty());
        EXPECT_EQ(RecentCaptions().front().toStdString(), path)
            << "the newest recent file is absolute: " << c.Argument;
    }
    // Checked once after the loop, because messages collect over all cases.
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty()) << Dialogs->ErrorMessages.join('\n').toStdString();
}

TEST_F(OpenAtStartTest, AMissingArchiveShowsTheOpenErrorAndLeavesTheWindowEmpty) {
    // Only the path is formed; no file is written there.
    const std::string missing = Dir.File("missing.rcf");
    OpenAtStart(*Window, Text(missing));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(Dialogs->ErrorMessages.join('\n').toStdString(),
              "Datei " + missing + " kann nicht geöffnet werden.");
    EXPECT_FALSE(Window->FArchiveLoaded);
    EXPECT_EQ(Window->DirectoryModel()->rowCount(), 0);
    // A path that failed to open does not enter the recent files, and with none listed the submenu
    // stays disabled.
    EXPECT_TRUE(RecentCaptions().isEmpty());
    EXPECT_FALSE(Window->Erneutffnen1->menuAction()->isEnabled());
    EXPECT_TRUE(Window->isVisible()) << "the program goes on";
    EXPECT_TRUE(Window->ffnen1->isEnabled());
}

// A blank or missing resource would still give a non-null icon of
// transparent pixmaps; the steel door must really be drawn.
TEST(ProgramIcon, IsDrawnFromTheEmbeddedSvgAtEverySize) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        // The icon must offer each size itself, not leave it to be scaled from another one.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        const QImage image = icon.pixmap(size).toImage();
        // Fatal, because the pixels read below must lie inside the image.
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corner, size " << size;
        // The sample points grow with the icon: at size 16 this is pixel (8, 2), at size 256 pixel
        // (128, 32).
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 8)), 255) << "the door, size " << size;
        // At size 16 this is pixel (2, 4). Only more blue than red is asked for, since the exact
        // shade may differ between sizes.
        const QRgb door = image.pixel(size / 8, size / 4);
        EXPECT_GT(qBlue(door), qRed(door)) << "steel blue, size " << size;
    }
}

} // namespace
