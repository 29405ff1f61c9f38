// Files and folders dragged out of the window: what the drag carries, the
// bytes behind its URLs, when no drag starts, and the folders it leaves.
#include "gui/window/DragOut.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Main.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/Announcements.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using browsertest::WriteArchive;
using guitest::TFakeDialogs;
namespace fs = std::filesystem;

// The variable exists only so that its initializer runs before main, which registers the
// environment in time for the tests. The framework takes ownership of the object.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// Gives the bytes the file system uses for a name, so that paths from Qt can go to std::filesystem
// and ReadBytes unchanged.
std::string ToHost(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Every file below `folder` with its bytes, and every folder with a "/".
std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        if (entry.is_directory())
            found[relative + "/"] = "";
        else
            found[relative] = rcftest::ReadBytes(entry.path().string());
    }
    return found;
}

// The folders a drag folder holds besides its lock.
std::vector<std::string> DropFolders(const QString& dragFolder) {
    std::vector<std::string> folders;
    // Before the first drag there is no folder at all; giving an empty list lets tests count
    // folders at that point too.
    if (dragFolder.isEmpty() || !fs::exists(ToHost(dragFolder))) return folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(ToHost(dragFolder)))
        if (entry.is_directory()) folders.push_back(entry.path().string());
    return folders;
}

// The one local path a drag carries, or a note of what it carries instead.
std::string LocalPath(const QMimeData* data) {
    // Returns a note in angle brackets instead of asserting, so the comparison in the calling test
    // fails and prints the reason.
    if (data == nullptr) return "<no drag>";
    if (!data->hasFormat(QStringLiteral("text/uri-list"))) return "<no uri list>";
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return "<not one local file>";
    return ToHost(urls.front().toLocalFile());
}

// Passes only for mode 0700: the owner needs all three rights, and a single bit for the group or
// for others makes it false.
bool OwnerOnly(const std::string& path) {
    const fs::perms perms = fs::status(path).permissions();
    return (perms & fs::perms::all) == fs::perms::owner_all;
}

// Runs a shown window with scripted dialogs and a drag source attached. Archives go to Dir and
// drag folders to Cache, so a test may judge the whole content of Cache. Window is declared after
// both folders and is therefore destroyed first, while they still exist for its cleanup.
class DragOutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto dialogs = std::make_unique<TFakeDialogs>();
        // Taken before the move, because the window owns the dialogs from then on. The pointer is
        // good only as long as Window lives.
        Dialogs = dialogs.get();
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        // Nothing here deletes the drag object: it goes with the window it is attached to, so Drag
        // must not be used after Window.reset().
        Drag = new TDragOut(*Window, QFile::decodeName(QByteArray::fromStdString(Cache.Path())));
        ASSERT_TRUE(guitest::ShowActive(*Window));
    }

    void Open(const std::vector<std::string>& names) { OpenPath(WriteArchive(Dir, "sample.rcf", names)); }
    void OpenPath(const std::string& path) {
        // The answer has to be queued before the action is triggered, because the open dialog asks
        // for it during the trigger.
        Dialogs->OpenAnswers.push_back(QFile::decodeName(QByteArray::fromStdString(path)));
        Window->ffnen1->trigger();
        // A failed assertion in a helper leaves only the helper, and the test body goes on. The
        // load is complete when trigger returns, so the state can be checked at once.
        ASSERT_TRUE(Window->ArchiveLoaded());
    }

    // Searches the whole tree from the root down and stops at the first exact match, so a text
    // that occurs twice yields only one of its nodes. An unknown text gives an invalid index.
    QModelIndex Folder(const QString& text) const {
        TDirectoryTreeModel& tree = *Window->DirectoryModel();
        const QModelIndexList found =
            tree.match(tree.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // The list row of `caption` once `folder` is selected in the tree.
    QModelIndex File(const QString& folder, const QString& caption) const {
        // Selecting the folder is what fills the file list, so this helper changes the window's
        // state and the returned row belongs to the list of that folder.
        Window->tvDirectories->setCurrentIndex(Folder(folder));
        TFileListModel& list = *Window->FileModel();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.index(row, 0).data().toString() == caption) return list.index(row, 0);
        return {};
    }

    // The connection stays after the run. Tests that go on disconnect pbProgress, as a later run
    // reaching the same value would call `act` again, with references to the test's locals.
    void DuringAnnouncement(int n, std::function<void()> act) {
        guitest::DuringAnnouncement(*Window, n, act);
    }

    // A left-button press on `index` and a move beyond the drag distance, as
    // the view receives them.
    void DragGesture(QTreeView& view, const QModelIndex& index) {
        const QPoint at = view.visualRect(index).center();
        const QPoint far = at + QPoint(QApplication::startDragDistance() + 1, 0);
        QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &press);
        // A move reports no changed button, only the buttons still held; the view tells a drag
        // from plain hovering by the held ones.
        QMouseEvent move(QEvent::MouseMove, far, view.viewport()->mapToGlobal(far), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }

    rcftest::TempDir Dir;
    rcftest::TempDir Cache;
    TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;
    TDragOut* Drag = nullptr;
};

TEST_F(DragOutTest, FileDragCarriesTheEntryByteForByteInAFreshPrivateFolder) {
    // The length is needed because the data starts with a NUL. NUL, CR LF and 0x1A are bytes that
    // string handling or text mode could cut off or alter.
    const std::string data("\0\x01\xFF\r\n\x1A tail", 10);
    const std::string archive = Dir.File("binary.rcf");
    // The literal is split after "\xDC" because the next letter, b, is a hex digit and would be
    // read into the escape. In Windows-1252 that byte is Ü, the form in which the list shows the
    // name.
    rcftest::WriteBytes(archive, rcftest::BuildSimple({{"first.txt", "1"},
                                                       {"data\\\xDC"
                                                        "bersicht.dds",
                                                        data},
                                                       {"data\\empty", ""}}));
    OpenPath(archive);
    EXPECT_TRUE(Drag->DragFolder().isEmpty()) << "nothing is made before a drag";

    const std::unique_ptr<QMimeData> first = Drag->PrepareMimeData(File("data", "Übersicht.dds"));
    const std::string path = LocalPath(first.get());
    EXPECT_EQ(fs::path(path).filename().string(), "Übersicht.dds");
    EXPECT_EQ(rcftest::ReadBytes(path), data);
    // The layout checked below is the cache folder, then one drag folder for the window, then one
    // folder for each drag, then the dragged item itself.
    const std::string dragFolder = ToHost(Drag->DragFolder());
    EXPECT_EQ(fs::path(dragFolder).parent_path().string(), Cache.Path());
    EXPECT_TRUE(fs::path(dragFolder).filename().string().starts_with(TDragOut::kFolderPrefix));
    EXPECT_EQ(fs::path(path).parent_path().parent_path().string(), dragFolder);
    EXPECT_TRUE(OwnerOnly(dragFolder));
    EXPECT_TRUE(OwnerOnly(fs::path(path).parent_path().string()));
    EXPECT_EQ(Window->StatusText(), "3 files");

    // Each drag has a folder of its own: the same name again, and an empty file.
    const std::unique_ptr<QMimeData> again = Drag->PrepareMimeData(File("data", "Übersicht.dds"));
    const std::unique_ptr<QMimeData> empty = Drag->PrepareMimeData(File("data", "empty"));
    EXPECT_NE(LocalPath(again.get()), path);
    EXPECT_EQ(rcftest::ReadBytes(LocalPath(again.get())), data);
    EXPECT_EQ(rcftest::ReadBytes(LocalPath(empty.get())), "");
    EXPECT_EQ(DropFolders(Drag->DragFolder()).size(), 3u);
    EXPECT_TRUE(Dialogs->PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

TEST_F(DragOutTest, FolderDragCarriesTheFolderNamedAfterTheNodeWithItsSubtree) {
    Open({"readme.txt", "gfx\\a.dds", "gfx\\ui\\c.dds", "snd\\x.wav", "gfx\\ui\\icons\\e.ico", "gfx\\b.dds"});
    struct Case {
        QString Node;
        std::string FolderName;
        std::map<std::string, std::string> Files;
    };
    const Case cases[] = {
        {"gfx",
         "gfx",
         {{"a.dds", "gfx\\a.dds"},
          {"b.dds", "gfx\\b.dds"},
          {"ui/", ""},
          {"ui/c.dds", "gfx\\ui\\c.dds"},
          {"ui/icons/", ""},
          {"ui/icons/e.ico", "gfx\\ui\\icons\\e.ico"}}},
        {"icons", "icons", {{"e.ico", "gfx\\ui\\icons\\e.ico"}}},
        // The root goes by the archive's name without extension, never the
        // archive's own file name.
        {"sample.rcf",
         "sample",
         {{"readme.txt", "readme.txt"},
          {"gfx/", ""},
          {"gfx/a.dds", "gfx\\a.dds"},
          {"gfx/b.dds", "gfx\\b.dds"},
          {"gfx/ui/", ""},
          {"gfx/ui/c.dds", "gfx\\ui\\c.dds"},
          {"gfx/ui/icons/", ""},
          {"gfx/ui/icons/e.ico", "gfx\\ui\\icons\\e.ico"},
          {"snd/", ""},
          {"snd/x.wav", "snd\\x.wav"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Node.toStdString());
        const std::unique_ptr<QMimeData> data = Drag->PrepareMimeData(Folder(c.Node));
        const std::string path = LocalPath(data.get());
        EXPECT_EQ(fs::path(path).filename().string(), c.FolderName);
        ASSERT_TRUE(fs::is_directory(path));
        EXPECT_EQ(Tree(path), c.Files);
        EXPECT_EQ(fs::path(path).parent_path().parent_path().string(), ToHost(Drag->DragFolder()));
        // The panel shown during an extraction must be hidden again once the drag data is ready.
        EXPECT_FALSE(Window->pnExtract->isVisible());
    }
    EXPECT_TRUE(Dialogs->PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

TEST_F(DragOutTest, NoDragStartsWithoutAnArchiveOrWhileALoadOrAnExtractionRuns) {
    EXPECT_EQ(Drag->PrepareMimeData(QModelIndex()), nullptr);
    Open({"a\\f1", "a\\f2", "a\\f3", "b\\g"});

    // While a folder drag extracts, neither another folder nor a file drags.
    std::unique_ptr<QMimeData> duringRun, fileDuringRun;
    bool ran = false;
    // Fetched before the run because File changes the selection in the tree; the calls made during
    // the run then do nothing but ask for a drag.
    const QModelIndex file = File("b", "g");
    // At the second announcement one of the three files has been written, so the nested requests
    // arrive in the middle of the extraction.
    DuringAnnouncement(2, [&] {
        ran = true;
        duringRun = Drag->PrepareMimeData(Folder("b"));
        fileDuringRun = Drag->PrepareMimeData(file);
    });
    // The call processes events while it extracts and returns only at the end, so the lambda above
    // runs inside it.
    const std::unique_ptr<QMimeData> outer = Drag->PrepareMimeData(Folder("a"));
    QObject::disconnect(Window->pbProgress, nullptr, Window.get(), nullptr);
    // Without this check the two null results would prove nothing, as they are also null when the
    // lambda never ran.
    ASSERT_TRUE(ran);
    EXPECT_EQ(duringRun, nullptr);
    EXPECT_EQ(fileDuringRun, nullptr);
    EXPECT_EQ(Tree(LocalPath(outer.get())).size(), 3u) << "the run itself goes on";
    // The refused requests must not leave even an empty folder behind.
    EXPECT_EQ(DropFolders(Drag->DragFolder()).size(), 1u);

    // While a load pumps events, nothing of the old or the new tree drags.
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back("f" + std::to_string(i) + "\\x");
    const std::string big = WriteArchive(Dir, "big.rcf", names);
    bool loading = false;
    std::unique_ptr<QMimeData> duringLoad;
    // Queued before the load starts, so it fires when the load first lets events through.
    QTimer::singleShot(0, Window.get(), [&] {
        const QModelIndex root = Window->DirectoryModel()->index(0, 0);
        // Both halves matter: a null result counts only if the load was still running and there
        // was a valid root to drag.
        loading = Window->LoadRunning() && root.isValid();
        duringLoad = Drag->PrepareMimeData(root);
    });
    OpenPath(big);
    ASSERT_TRUE(loading) << "the load pumped events with the root shown";
    EXPECT_EQ(duringLoad, nullptr);
    // The one folder is from the earlier drag of "a", which also outlasts the opening of another
    // archive.
    EXPECT_EQ(DropFolders(Drag->DragFolder()).size(), 1u);
    EXPECT_TRUE(Dialogs->PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

TEST_F(DragOutTest, CancelledOrFailedDragCarriesNothingAndLeavesNothing) {
    const std::string archive = WriteArchive(Dir, "sample.rcf", {"d\\f1", "d\\f2", "d\\f3", "d\\f4"});
    OpenPath(archive);
    // Cancelling at the second file means that one file is already on disk, so the empty listing
    // below shows that partial output is removed.
    DuringAnnouncement(2, [&] { QTest::mouseClick(Window->btCancel, Qt::LeftButton); });
    EXPECT_EQ(Drag->PrepareMimeData(Folder("d")), nullptr);
    // Otherwise a later run reaching the second announcement would be cancelled too.
    QObject::disconnect(Window->pbProgress, nullptr, Window.get(), nullptr);
    EXPECT_TRUE(DropFolders(Drag->DragFolder()).empty());
    EXPECT_FALSE(Window->pnExtract->isVisible());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());

    // The archive shrinks under the open window: reading fails.
    rcftest::WriteBytes(archive, "");
    EXPECT_EQ(Drag->PrepareMimeData(Folder("d")), nullptr);
    EXPECT_EQ(Drag->PrepareMimeData(File("d", "f1")), nullptr);
    // One message for the folder drag and one for the file drag. The tree and list still answer
    // from what was loaded, so the failure shows only when the data is read.
    EXPECT_EQ(Dialogs->ErrorMessages.size(), 2);
    EXPECT_TRUE(DropFolders(Drag->DragFolder()).empty());
    EXPECT_TRUE(Window->ffnen1->isEnabled()) << "the commands come back";
}

TEST_F(DragOutTest, NamesThatWouldLeaveTheirFolderArePassedOverAsTheEngineDoes) {
    // The first entry puts an ordinary file in a folder named "..", the third is a file named ".."
    // in an ordinary folder, so both kinds of refusal are covered.
    Open({"..\\x", "ok.txt", "a\\.."});
    const QString refused = QStringLiteral(
        "These entries were not extracted because they would not stay inside the destination folder:\n");

    // The folder named ".." cannot be made; its file alone goes by its own name.
    EXPECT_EQ(Drag->PrepareMimeData(Folder("..")), nullptr);
    EXPECT_EQ(Drag->PrepareMimeData(File("a", "..")), nullptr);
    // An assertion, because the lines below index into the list.
    ASSERT_EQ(Dialogs->PlainMessages.size(), 2);
    EXPECT_TRUE(Dialogs->PlainMessages[0].startsWith(refused + "..\\ ("))
        << Dialogs->PlainMessages[0].toStdString();
    EXPECT_TRUE(Dialogs->PlainMessages[1].startsWith(refused + "a\\.. ("))
        << Dialogs->PlainMessages[1].toStdString();
    EXPECT_TRUE(DropFolders(Drag->DragFolder()).empty());

    const std::unique_ptr<QMimeData> file = Drag->PrepareMimeData(File("..", "x"));
    EXPECT_EQ(fs::path(LocalPath(file.get())).filename().string(), "x");
    EXPECT_EQ(rcftest::ReadBytes(LocalPath(file.get())), "..\\x");

    // The whole archive: the engine passes over both and says so.
    Dialogs->PlainMessages.clear();
    const std::unique_ptr<QMimeData> root = Drag->PrepareMimeData(Folder("sample.rcf"));
    // "a" is absent as well: its only file was passed over, and no empty folder is made for it.
    const std::map<std::string, std::string> expected = {{"ok.txt", "ok.txt"}};
    EXPECT_EQ(Tree(LocalPath(root.get())), expected);
    ASSERT_EQ(Dialogs->PlainMessages.size(), 1);
    EXPECT_TRUE(Dialogs->PlainMessages[0].startsWith(refused));
    EXPECT_TRUE(Dialogs->PlainMessages[0].contains("..\\x"));
    EXPECT_TRUE(Dialogs->PlainMessages[0].contains("a\\.."));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Cache.Path()))
        EXPECT_NE(entry.path().filename().string(), "..");

    // Dragged by the mouse, the list comes once the drag is over.
    const std::size_t before = DropFolders(Drag->DragFolder()).size();
    DragGesture(*Window->tvDirectories, Folder("sample.rcf"));
    // The mouse gesture must prepare exactly one drag, and its message must equal the one from the
    // direct call.
    EXPECT_EQ(DropFolders(Drag->DragFolder()).size(), before + 1);
    ASSERT_EQ(Dialogs->PlainMessages.size(), 2);
    EXPECT_EQ(Dialogs->PlainMessages[1], Dialogs->PlainMessages[0]);
}

// The gesture as the views receive it. No button is held for the toolkit
// itself here, so a drag that starts stops after its extraction, before the
// toolkit's drag would take over the mouse.
TEST_F(DragOutTest, OnlyAMoveBeyondTheDragDistanceWithTheButtonHeldExtracts) {
    // The second row is pressed, not the first, so the final check also shows that the dragged
    // file is the one under the pointer.
    Open({"d\\f1", "d\\f2"});
    const QModelIndex row = File("d", "f2");
    QWidget* viewport = Window->lvFiles->viewport();
    const QPoint at = Window->lvFiles->visualRect(row).center();
    const QPoint far = at + QPoint(QApplication::startDragDistance() + 1, 0);
    // One pixel short of the toolkit's distance, against one pixel beyond it for `far`.
    const QPoint near = at + QPoint(QApplication::startDragDistance() - 1, 0);
    // `button` is the one whose state changes and `held` the state after the event, so a release
    // passes the left button with nothing held.
    const auto send = [&](QEvent::Type type, QPoint where, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, where, viewport->mapToGlobal(where), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    struct Case {
        const char* What;
        std::function<void()> Gesture;
        std::size_t DropFolders;
    };
    const Case cases[] = {
        {"a click",
         [&] {
             send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
         },
         0},
        {"a move short of the distance",
         [&] {
             send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             send(QEvent::MouseMove, near, Qt::NoButton, Qt::LeftButton);
             send(QEvent::MouseButtonRelease, near, Qt::LeftButton, Qt::NoButton);
         },
         0},
        {"the right button",
         [&] {
             send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
             send(QEvent::MouseMove, far, Qt::NoButton, Qt::RightButton);
             send(QEvent::MouseButtonRelease, far, Qt::RightButton, Qt::NoButton);
         },
         0},
        {"a move after the release",
         [&] {
             send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
             send(QEvent::MouseMove, far, Qt::NoButton, Qt::NoButton);
         },
         0},
        {"a drag, moved on further",
         [&] {
             send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             send(QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
             // A further move with the button still down belongs to the same gesture and must not
             // extract a second time, hence one folder for this case.
             send(QEvent::MouseMove, far + far, Qt::NoButton, Qt::LeftButton);
         },
         1},
    };
    for (const Case& c : cases) {
        // The cases share one window, so what counts is the increase over the folders already
        // there.
        const std::size_t before = DropFolders(Drag->DragFolder()).size();
        c.Gesture();
        EXPECT_EQ(DropFolders(Drag->DragFolder()).size() - before, c.DropFolders) << c.What;
    }
    const std::vector<std::string> made = DropFolders(Drag->DragFolder());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Tree(made.front()), (std::map<std::string, std::string>{{"f2", "d\\f2"}}));
}

TEST_F(DragOutTest, TheDragFolderGoesWithTheWindow) {
    Open({"f"});
    const std::unique_ptr<QMimeData> data = Drag->PrepareMimeData(File("sample.rcf", "f"));
    // Copied now, since Drag is gone once the window is.
    const std::string dragFolder = ToHost(Drag->DragFolder());
    ASSERT_TRUE(fs::exists(LocalPath(data.get())));
    Window->close();
    Window.reset();
    EXPECT_FALSE(fs::exists(dragFolder));
    // The lock and the drag folder itself must go too, not just the dragged files.
    EXPECT_TRUE(fs::is_empty(Cache.Path()));
}

TEST_F(DragOutTest, StartingCleansOnlyDragFoldersOfRunsThatHaveEnded) {
    Open({"f"});
    const std::unique_ptr<QMimeData> data = Drag->PrepareMimeData(File("sample.rcf", "f"));
    const std::string running = ToHost(Drag->DragFolder());
    ASSERT_FALSE(running.empty());
    // The file sits in a nested folder, so cleaning has to remove whole trees. An empty `lock`
    // writes no lock file.
    const auto make = [&](const std::string& name, const std::string& lock) {
        fs::create_directories(Cache.File(name + "/inner"));
        rcftest::WriteBytes(Cache.File(name + "/inner/file"), "x");
        if (!lock.empty()) rcftest::WriteBytes(Cache.File(name + "/lock"), lock);
    };
    // A lock naming a process that is gone, as a crashed run leaves it.
    make(std::string(TDragOut::kFolderPrefix) + "crashed", "2147483000\nvaultscope\n\n");
    make(std::string(TDragOut::kFolderPrefix) + "unlocked", "");
    make("unrelated", "");

    TfrmMain second(std::make_unique<TFakeDialogs>(), std::make_shared<TMemoryRecentStore>());
    // The object is not kept because construction alone does the cleaning checked here. It uses
    // the same cache folder as the first window, whose drag folder is still in use.
    new TDragOut(second, QFile::decodeName(QByteArray::fromStdString(Cache.Path())));
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(Cache.Path()))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order. The expected list relies on the drag folder prefix
    // sorting before "unrelated".
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{fs::path(running).filename().string(), "unrelated"}));
    EXPECT_TRUE(fs::exists(LocalPath(data.get()))) << "the running window's drags stay";
}

TEST(DragOutDefaults, TheDragFolderLiesInTheUsersCacheFolder) {
    rcftest::TempDir dir;
    auto dialogs = std::make_unique<TFakeDialogs>();
    dialogs->OpenAnswers.push_back(
        QFile::decodeName(QByteArray::fromStdString(WriteArchive(dir, "sample.rcf", {"f"}))));
    TfrmMain window(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
    // Unlike the fixture, this names no folder, so the default location is what gets tested.
    TDragOut& drag = OfferDragOut(window);
    window.ffnen1->trigger();
    const std::unique_ptr<QMimeData> data = drag.PrepareMimeData(window.DirectoryModel()->index(0, 0));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // An empty location would make the comparison below meaningless.
    EXPECT_FALSE(cache.isEmpty());
    EXPECT_EQ(QFileInfo(drag.DragFolder()).absolutePath(), QFileInfo(cache).absoluteFilePath());
    // Index (0, 0) is the root, so the drag carries a folder and the file lies inside it.
    EXPECT_EQ(rcftest::ReadBytes(LocalPath(data.get()) + "/f"), "f");
}

} // namespace
