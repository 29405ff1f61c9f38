// Files and folders dragged out of the window: what the drag carries, the
// bytes behind its URLs, when no drag starts, and the folders it leaves.
#include "gui/window/DragOut.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/ExtractionController.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/SearchController.h"
#include "gui/window/TreePane.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/WindowParts.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using browsertest::WriteArchive;
using guitest::TFakeDialogs;
namespace fs = std::filesystem;

// Drives the drag code of a real window in two ways: by calling PrepareMimeData directly, and by
// sending mouse events to the views. A drag extracts its entries into a drop folder of its own
// below one drag folder per window, and hands over the data when the job ends in the event loop.
// StartPreparing returns while that job is still open, which lets tests look at the busy window,
// cancel or try a second drag; Prepare also waits for the end. Results are read from the disk
// through the paths in the URLs, and most archives are written so that an entry's content is its
// own name, which shows where each file came from.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// Encodes with Qt's file name encoding, the reverse of the decodeName calls that hand paths to the
// window.
std::string ToHost(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Every file below `folder` with its bytes, and every folder with a "/".
std::map<std::string, std::string> Tree(const std::string& folder) {
    // The trailing "/" keeps a folder apart from an empty file, as both map to an empty string:
    // "ui/" is a folder, "ui" a file. If `folder` doesn't exist the iterator throws, so a path
    // that LocalPath could not supply fails the test instead of passing as an empty tree.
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
    // Before the first drag there is no drag folder and its path is empty; both that and a folder
    // already removed count as holding nothing.
    if (dragFolder.isEmpty() || !fs::exists(ToHost(dragFolder))) return folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(ToHost(dragFolder)))
        if (entry.is_directory()) folders.push_back(entry.path().string());
    return folders;
}

// The one local path a drag carries, or a note of what it carries instead.
std::string LocalPath(const QMimeData* data) {
    // The notes stand in angle brackets so that they match no expected path and the failed
    // comparison tells the reason.
    if (data == nullptr) return "<no drag>";
    if (!data->hasFormat(QStringLiteral("text/uri-list"))) return "<no uri list>";
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return "<not one local file>";
    return ToHost(urls.front().toLocalFile());
}

// Compares all nine permission bits with 0700, so a single right for group or others, as in 0750,
// makes it false, and so does a right the owner lacks.
bool OwnerOnly(const std::string& path) {
    const fs::perms perms = fs::status(path).permissions();
    return (perms & fs::perms::all) == fs::perms::owner_all;
}

// What one PrepareMimeData led to.
struct TPrepared {
    // What PrepareMimeData returned: whether a job was begun at all. When it is false the tests
    // expect no arrival.
    bool Started = false;
    // How often the drag's data arrived, and the data itself.
    int Arrivals = 0;
    // Null both before the arrival and when the drag ended with nothing to carry; Arrivals tells
    // the two apart.
    std::unique_ptr<QMimeData> Data;
    // The plain messages shown when it arrived.
    qsizetype MessagesOnArrival = -1;
};

// Holds a window with fake dialogs and a drag object that works in a temporary folder in place of
// the user's cache. The helpers select entries by their caption, prepare drags and count what lies
// on the disk.
class DragOutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto dialogs = std::make_unique<TFakeDialogs>();
        Dialogs = dialogs.get();
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        Parts = std::make_unique<guitest::TWindowParts>(*Window);
        // The tests keep a plain pointer and don't delete the object. It must not be used once the
        // window is gone.
        Drag = new TDragOut(*Window, QFile::decodeName(QByteArray::fromStdString(Cache.Path())));
        ASSERT_TRUE(guitest::ShowActive(*Window));
    }

    // The tests count on each entry's content being its full name in the archive: the entry "b\g"
    // holds the text "b\g".
    void Open(const std::vector<std::string>& names) { OpenPath(WriteArchive(Dir, "sample.rcf", names)); }
    void OpenPath(const std::string& path) {
        // The answer is queued first, because the open dialog is asked within trigger(). The load
        // then ends in the event loop, so the window has to be idle before the tree can be
        // searched.
        Dialogs->OpenAnswers.push_back(QFile::decodeName(QByteArray::fromStdString(path)));
        Parts->ffnen1->trigger();
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        ASSERT_TRUE(Window->ArchiveLoaded());
    }

    QModelIndex Folder(const QString& text) const {
        TDirectoryTreeModel& tree = Window->TreePane().Model();
        // The match starts at the root row and takes that row in, so the archive's own caption
        // finds the root. It stops at the first hit in the whole tree, so a test that gives two
        // folders the same name gets the first; an unknown name gives an invalid index.
        const QModelIndexList found =
            tree.match(tree.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // The list row of `caption` once `folder` is selected in the tree.
    QModelIndex File(const QString& folder, const QString& caption) const {
        // This moves the selection of the tree and refills the list. Rows fetched earlier for
        // another folder are stale afterwards, and later commands that act on the selected folder
        // act on this one.
        Parts->tvDirectories->setCurrentIndex(Folder(folder));
        const TFileListModel& list = Window->FileListPane().Model();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.index(row, 0).data().toString() == caption) return list.index(row, 0);
        return {};
    }

    // Starts preparing the drag of `index`; the job goes on after this returns.
    std::shared_ptr<TPrepared> StartPreparing(const QModelIndex& index) {
        // The callback shares ownership of the result, so it has somewhere to write even when a
        // test returns early on a failed assertion and the job ends later.
        auto prepared = std::make_shared<TPrepared>();
        prepared->Started = Drag->PrepareMimeData(index, [this, prepared](std::unique_ptr<QMimeData> data) {
            ++prepared->Arrivals;
            prepared->Data = std::move(data);
            // Taken at the moment of arrival, so a test can tell whether a message came before the
            // data or after it.
            prepared->MessagesOnArrival = Dialogs->PlainMessages.size();
        });
        return prepared;
    }
    // The same, and the end of its job: the data has arrived once.
    std::shared_ptr<TPrepared> Prepare(const QModelIndex& index) {
        std::shared_ptr<TPrepared> prepared = StartPreparing(index);
        // These are EXPECT and not ASSERT because a fatal assertion can only be used in a function
        // that returns void.
        EXPECT_TRUE(prepared->Started);
        EXPECT_TRUE(guitest::WaitIdle(*Window));
        EXPECT_EQ(prepared->Arrivals, 1);
        return prepared;
    }
    // The files below the drop folders.
    std::size_t FilesDropped() const {
        // Adds up the files of all drop folders, so earlier drags that are still on the disk count
        // as well.
        std::size_t count = 0;
        for (const std::string& folder : DropFolders(Drag->DragFolder()))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
                count += entry.is_regular_file() ? 1 : 0;
        return count;
    }
    // Waits, letting no event run, until a file lies below the drag folder.
    [[nodiscard]] bool SomeFileAppears() const {
        // Looks at the disk again and again without running the event loop. The writing goes on
        // meanwhile, but the window can't handle the end of the job, so it is still busy when this
        // returns true.
        QDeadlineTimer deadline(30000);
        while (FilesDropped() == 0)
            if (deadline.hasExpired()) return false;
        return true;
    }

    // A left-button press on `index` and a move beyond the drag distance, as
    // the view receives them.
    void DragGesture(QTreeView& view, const QModelIndex& index) {
        // The second point lies one pixel further than the toolkit's drag distance, and only
        // sideways. Both events go to the viewport, as an item view takes its mouse input there.
        // For the move the changed button is none while the left one is given as held. No release
        // follows.
        const QPoint at = view.visualRect(index).center();
        const QPoint far = at + QPoint(QApplication::startDragDistance() + 1, 0);
        QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &press);
        QMouseEvent move(QEvent::MouseMove, far, view.viewport()->mapToGlobal(far), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }

    // Both folders are declared before the window and therefore outlive it, so the window can
    // still clear its drag folder when it is destroyed.
    rcftest::TempDir Dir;
    rcftest::TempDir Cache;
    TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<guitest::TWindowParts> Parts;
    TDragOut* Drag = nullptr;
};

TEST_F(DragOutTest, FileDragCarriesTheEntryByteForByteInAFreshPrivateFolder) {
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. The other bytes are those a text mode or a change of encoding would alter: 0xFF,
    // a line end and 0x1A.
    const std::string data("\0\x01\xFF\r\n\x1A tail", 10);
    const std::string archive = Dir.File("binary.rcf");
    // The literal is split after \xDC because the "be" that follows are hex digits too and would
    // be read as part of the escape. The byte 0xDC is the "Ü" of the caption in the Windows
    // Western code page.
    rcftest::WriteBytes(archive, rcftest::BuildSimple({{"first.txt", "1"},
                                                       {"data\\\xDC"
                                                        "bersicht.dds",
                                                        data},
                                                       {"data\\empty", ""}}));
    OpenPath(archive);
    EXPECT_TRUE(Drag->DragFolder().isEmpty()) << "nothing is made before a drag";

    const std::shared_ptr<TPrepared> first = Prepare(File("data", "Übersicht.dds"));
    const std::string path = LocalPath(first->Data.get());
    EXPECT_EQ(fs::path(path).filename().string(), "Übersicht.dds");
    EXPECT_EQ(rcftest::ReadBytes(path), data);
    const std::string dragFolder = ToHost(Drag->DragFolder());
    EXPECT_EQ(fs::path(dragFolder).parent_path().string(), Cache.Path());
    EXPECT_TRUE(fs::path(dragFolder).filename().string().starts_with(TDragOut::kFolderPrefix));
    // Fixes the layout on the disk: cache folder, drag folder, drop folder, file. The file's
    // parent is the drop folder, and the parent of that is the drag folder.
    EXPECT_EQ(fs::path(path).parent_path().parent_path().string(), dragFolder);
    EXPECT_TRUE(OwnerOnly(dragFolder));
    EXPECT_TRUE(OwnerOnly(fs::path(path).parent_path().string()));
    // The line still shows the count of the three entries in the archive: a file drag leaves the
    // status text alone.
    EXPECT_EQ(Window->StatusText(), "3 files");
    EXPECT_FALSE(Parts->pnExtract->isVisible()) << "one file goes without the panel";

    // Each drag has a folder of its own: the same name again, and an empty file.
    const std::shared_ptr<TPrepared> again = Prepare(File("data", "Übersicht.dds"));
    const std::shared_ptr<TPrepared> empty = Prepare(File("data", "empty"));
    EXPECT_NE(LocalPath(again->Data.get()), path);
    EXPECT_EQ(rcftest::ReadBytes(LocalPath(again->Data.get())), data);
    EXPECT_EQ(rcftest::ReadBytes(LocalPath(empty->Data.get())), "");
    // One drop folder for each of the three drags; that is how the same file name can be dragged
    // twice without the second copy replacing the first.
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
    // Paths start below the dragged node, so "icons" yields just "e.ico" and not the folders above
    // it. The contents keep the full archive names, which proves that each file was written from
    // the right entry.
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
        const std::shared_ptr<TPrepared> prepared = StartPreparing(Folder(c.Node));
        EXPECT_TRUE(prepared->Started);
        // Checked before any wait, because the panel goes away again when the end of the job is
        // handled.
        EXPECT_TRUE(Parts->pnExtract->isVisible()) << "a folder shows the panel while it is extracted";
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        // Has to be fatal: the lines below read through the data, and without an arrival there is
        // none.
        ASSERT_EQ(prepared->Arrivals, 1);
        const std::string path = LocalPath(prepared->Data.get());
        EXPECT_EQ(fs::path(path).filename().string(), c.FolderName);
        ASSERT_TRUE(fs::is_directory(path));
        EXPECT_EQ(Tree(path), c.Files);
        EXPECT_EQ(fs::path(path).parent_path().parent_path().string(), ToHost(Drag->DragFolder()));
        EXPECT_FALSE(Parts->pnExtract->isVisible());
    }
    EXPECT_TRUE(Dialogs->PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

TEST_F(DragOutTest, NoDragStartsWithoutAnArchiveOrWhileAJobRuns) {
    // A model that belongs to no view of the window. Its index is valid in itself, so refusing it
    // takes a look at the model and not just at isValid().
    const QStringListModel other({"a"});
    for (const QModelIndex& index : {QModelIndex(), other.index(0)})
        EXPECT_FALSE(StartPreparing(index)->Started);
    Open({"a\\f1", "a\\f2", "a\\f3", "b\\g"});
    EXPECT_FALSE(StartPreparing(other.index(0))->Started) << "an index of neither view";

    // While a folder drag extracts, neither another folder nor a file drags,
    // by call or by mouse. Its end comes through the event loop, which none
    // of this runs.
    const QModelIndex file = File("b", "g");
    const std::shared_ptr<TPrepared> outer = StartPreparing(Folder("a"));
    ASSERT_TRUE(outer->Started);
    ASSERT_TRUE(Window->Busy());
    const std::shared_ptr<TPrepared> folderDuringRun = StartPreparing(Folder("b"));
    const std::shared_ptr<TPrepared> fileDuringRun = StartPreparing(file);
    DragGesture(*Parts->tvDirectories, Folder("b"));
    ASSERT_TRUE(Window->Busy());
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_FALSE(folderDuringRun->Started);
    EXPECT_FALSE(fileDuringRun->Started);
    EXPECT_EQ(folderDuringRun->Arrivals + fileDuringRun->Arrivals, 0);
    EXPECT_EQ(outer->Arrivals, 1);
    EXPECT_EQ(Tree(LocalPath(outer->Data.get())).size(), 3u) << "the run itself goes on";
    // The refused drags must not leave even an empty drop folder behind, so the one of the outer
    // drag is alone.
    EXPECT_EQ(DropFolders(Drag->DragFolder()).size(), 1u);

    // Nor during an extraction of the commands.
    const rcftest::TempDir out;
    // The selected folder is "b", whose files go straight into the destination: "g" is expected
    // there without a folder "b" around it.
    Window->Extraction().ExtractDirectoryTo(Window->SelectedNode(), out.Path());
    ASSERT_TRUE(Window->Busy());
    const std::shared_ptr<TPrepared> duringCommand = StartPreparing(Folder("a"));
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_FALSE(duringCommand->Started);
    EXPECT_EQ(duringCommand->Arrivals, 0);
    EXPECT_EQ(rcftest::ReadBytes(out.File("g")), "b\\g");

    // While a load runs, nothing of the old tree drags; the new one does
    // once it is loaded.
    const QPersistentModelIndex old = Folder("a");
    Window->LoadArchive(WriteArchive(Dir, "next.rcf", {"n\\x"}));
    ASSERT_TRUE(Window->Busy());
    const std::shared_ptr<TPrepared> duringLoad = StartPreparing(old);
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_FALSE(duringLoad->Started);
    EXPECT_EQ(duringLoad->Arrivals, 0);
    EXPECT_EQ(DropFolders(Drag->DragFolder()).size(), 1u);
    // Proves that the refusals above were due to the running job: with the window idle, a folder
    // of the new archive drags as usual.
    EXPECT_EQ(Tree(LocalPath(Prepare(Folder("n"))->Data.get())).size(), 1u);
    EXPECT_TRUE(Dialogs->PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

// Cancel comes while the folder's files are being written. However the race
// goes, a drag that carries nothing leaves nothing, and one that carries its
// folder carries all of it.
TEST_F(DragOutTest, CancelledOrFailedDragCarriesNothingAndLeavesNothing) {
    std::vector<std::string> names;
    // Enough files that the cancel, clicked when the first one shows up, has a good chance to land
    // while others are still to be written.
    for (int i = 0; i < 2000; ++i)
        names.push_back("d\\f" + std::to_string(i));
    const std::string archive = WriteArchive(Dir, "sample.rcf", names);
    OpenPath(archive);
    const std::shared_ptr<TPrepared> cancelled = StartPreparing(Folder("d"));
    ASSERT_TRUE(cancelled->Started);
    // Waiting through the event loop instead could handle the end of the job before the click, and
    // there would be nothing left to cancel.
    ASSERT_TRUE(SomeFileAppears());
    Parts->btCancel->click();
    // Counted after the click, before any event runs: the lower bound for what a run that still
    // completed must have had on the disk by then.
    const std::size_t atTheClick = FilesDropped();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    ASSERT_EQ(cancelled->Arrivals, 1);
    // What the job held goes with the job, once its end has been handled.
    const auto dropFoldersBecome = [&](std::size_t count) {
        return QTest::qWaitFor([&] { return DropFolders(Drag->DragFolder()).size() == count; }, 30000);
    };
    if (cancelled->Data == nullptr) {
        EXPECT_TRUE(dropFoldersBecome(0));
    } else {
        // Only when the run was as good as done at the click: no file is
        // begun after it, and a writer has at most one on its way.
        EXPECT_EQ(Tree(LocalPath(cancelled->Data.get())).size(), 2000u);
        // With 8 threads at most 8 files can have been on their way, so a complete run needs at
        // least 1992 files at the click. hardware_concurrency may return 0 when the number is
        // unknown, hence the lower limit of 1.
        EXPECT_LE(2000u, atTheClick + std::max(1u, std::thread::hardware_concurrency()));
        EXPECT_EQ(DropFolders(Drag->DragFolder()).size(), 1u);
    }
    // Notes in the test report which of the two outcomes this run took, as both pass.
    RecordProperty("cancelled", cancelled->Data == nullptr ? "yes" : "no");
    EXPECT_FALSE(Parts->pnExtract->isVisible());
    EXPECT_TRUE(Dialogs->PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
    // Either 0 or 1, depending on how the race went. The failing drags below have to bring the
    // count back to this number, not to zero.
    const std::size_t kept = DropFolders(Drag->DragFolder()).size();

    // The archive shrinks under the open window: reading fails.
    rcftest::WriteBytes(archive, "");
    // One folder and one single file, as the two kinds of drag. Each still starts and still
    // delivers exactly once, which Prepare checks; the failure shows as null data and one error
    // message for each.
    for (const QModelIndex& index : {Folder("d"), File("d", "f1")}) {
        const std::shared_ptr<TPrepared> failed = Prepare(index);
        EXPECT_EQ(failed->Data, nullptr);
    }
    EXPECT_EQ(Dialogs->ErrorMessages.size(), 2);
    EXPECT_TRUE(dropFoldersBecome(kept));
    EXPECT_TRUE(Parts->Allfiles1->isEnabled()) << "the commands come back";
    EXPECT_FALSE(Window->Busy());
}

TEST_F(DragOutTest, NamesThatWouldLeaveTheirFolderArePassedOverAsTheEngineDoes) {
    Open({"..\\x", "ok.txt", "a\\.."});
    const QString refused = QStringLiteral(
        "These entries were not extracted because they would not stay inside the destination folder:\n");

    // The folder named ".." cannot be made; its file alone goes by its own name.
    EXPECT_FALSE(StartPreparing(Folder(".."))->Started);
    EXPECT_FALSE(StartPreparing(File("a", ".."))->Started);
    EXPECT_FALSE(Window->Busy());
    ASSERT_EQ(Dialogs->PlainMessages.size(), 2);
    // A folder is listed with a backslash at its end, a file without one, and the reason follows
    // in brackets.
    EXPECT_TRUE(Dialogs->PlainMessages[0].startsWith(refused + "..\\ ("))
        << Dialogs->PlainMessages[0].toStdString();
    EXPECT_TRUE(Dialogs->PlainMessages[1].startsWith(refused + "a\\.. ("))
        << Dialogs->PlainMessages[1].toStdString();
    // A refusal leaves no drop folder, not even an empty one.
    EXPECT_TRUE(DropFolders(Drag->DragFolder()).empty());

    // A single file is written under its last name part alone, so "..\x" becomes "x" and stays
    // inside the drop folder, although its folder can't be dragged.
    const std::shared_ptr<TPrepared> file = Prepare(File("..", "x"));
    EXPECT_EQ(fs::path(LocalPath(file->Data.get())).filename().string(), "x");
    EXPECT_EQ(rcftest::ReadBytes(LocalPath(file->Data.get())), "..\\x");

    // The whole archive: the engine passes over both and says so, once the
    // data has been handed on.
    Dialogs->PlainMessages.clear();
    const std::shared_ptr<TPrepared> root = Prepare(Folder("sample.rcf"));
    // Not even a folder "a" is expected: its one entry was passed over, and Tree would list an
    // empty folder as "a/".
    const std::map<std::string, std::string> expected = {{"ok.txt", "ok.txt"}};
    EXPECT_EQ(Tree(LocalPath(root->Data.get())), expected);
    // The messages were cleared above, so 0 here and 1 below mean that the data was handed on
    // first and the list shown afterwards. A message box before that would hold up the drag.
    EXPECT_EQ(root->MessagesOnArrival, 0);
    ASSERT_EQ(Dialogs->PlainMessages.size(), 1);
    EXPECT_TRUE(Dialogs->PlainMessages[0].startsWith(refused));
    EXPECT_TRUE(Dialogs->PlainMessages[0].contains("..\\x"));
    EXPECT_TRUE(Dialogs->PlainMessages[0].contains("a\\.."));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Cache.Path()))
        EXPECT_NE(entry.path().filename().string(), "..");

    // Dragged by the mouse, the list comes once the drag is over.
    const std::size_t before = DropFolders(Drag->DragFolder()).size();
    DragGesture(*Parts->tvDirectories, Folder("sample.rcf"));
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(DropFolders(Drag->DragFolder()).size(), before + 1);
    // The window being idle isn't enough, as the message waits for the end of the drag and not of
    // the extraction. Its text has to equal the one from the direct call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs->PlainMessages.size() == 2; }, 30000));
    EXPECT_EQ(Dialogs->PlainMessages[1], Dialogs->PlainMessages[0]);
}

// The gesture as the views receive it. No button is held for the toolkit
// itself here, so a drag that starts stops after its extraction, before the
// toolkit's drag would take over the mouse.
TEST_F(DragOutTest, OnlyAMoveBeyondTheDragDistanceWithTheButtonHeldExtracts) {
    Open({"d\\f1", "d\\f2"});
    // "f2" is the second row, so a drag that took the first row instead of the pressed one would
    // show in the last check.
    const QModelIndex row = File("d", "f2");
    QWidget* viewport = Parts->lvFiles->viewport();
    const QPoint at = Parts->lvFiles->visualRect(row).center();
    const QPoint far = at + QPoint(QApplication::startDragDistance() + 1, 0);
    // One pixel short of the drag distance, as `far` is one beyond it; the two points lie close on
    // either side of the limit.
    const QPoint near = at + QPoint(QApplication::startDragDistance() - 1, 0);
    // `button` is the one that changed with this event, none for a move, and `held` are those down
    // after it. A release therefore names its button and holds none.
    const auto send = [&](QEvent::Type type, QPoint where, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, where, viewport->mapToGlobal(where), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    struct Case {
        const char* What;
        std::function<void()> Gesture;
        std::size_t DropFolders;
    };
    // Each case gives the number of drop folders it adds. The first four lack one condition each:
    // a move, the distance, the left button, or a button still held. The last one moves twice
    // after the press and must still extract once. It sends no release, so it stands at the end,
    // where no other case starts from the state it leaves.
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
             send(QEvent::MouseMove, far + far, Qt::NoButton, Qt::LeftButton);
         },
         1},
    };
    for (const Case& c : cases) {
        const std::size_t before = DropFolders(Drag->DragFolder()).size();
        c.Gesture();
        // A drag that starts extracts as a job, so the drop folders are counted only after its
        // end. For the other cases there is nothing to wait for.
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        EXPECT_EQ(DropFolders(Drag->DragFolder()).size() - before, c.DropFolders) << c.What;
    }
    const std::vector<std::string> made = DropFolders(Drag->DragFolder());
    ASSERT_EQ(made.size(), 1u);
    // Only the pressed file is in the folder, with its own content.
    EXPECT_EQ(Tree(made.front()), (std::map<std::string, std::string>{{"f2", "d\\f2"}}));
}

TEST_F(DragOutTest, TheDragFolderGoesWithTheWindow) {
    Open({"f"});
    const std::shared_ptr<TPrepared> prepared = Prepare(File("sample.rcf", "f"));
    // Copied now, because the drag object can't be asked for it after the window is gone. The
    // prepared data is still alive then, and must not keep the folder.
    const std::string dragFolder = ToHost(Drag->DragFolder());
    ASSERT_TRUE(fs::exists(LocalPath(prepared->Data.get())));
    Window->close();
    Window.reset();
    EXPECT_FALSE(fs::exists(dragFolder));
    // The whole cache folder has to be empty, so a lock or another leftover next to the drag
    // folder would fail as well.
    EXPECT_TRUE(fs::is_empty(Cache.Path()));
}

TEST_F(DragOutTest, StartingCleansOnlyDragFoldersOfRunsThatHaveEnded) {
    Open({"f"});
    const std::shared_ptr<TPrepared> prepared = Prepare(File("sample.rcf", "f"));
    const std::string running = ToHost(Drag->DragFolder());
    ASSERT_FALSE(running.empty());
    // Builds a folder with a file two levels down, so that removing it takes a recursive delete.
    // An empty `lock` means that no lock file is written at all.
    const auto make = [&](const std::string& name, const std::string& lock) {
        fs::create_directories(Cache.File(name + "/inner"));
        rcftest::WriteBytes(Cache.File(name + "/inner/file"), "x");
        if (!lock.empty()) rcftest::WriteBytes(Cache.File(name + "/lock"), lock);
    };
    // A lock naming a process that is gone, as a crashed run leaves it.
    make(std::string(TDragOut::kFolderPrefix) + "crashed", "2147483000\nvaultscope\n\n");
    make(std::string(TDragOut::kFolderPrefix) + "unlocked", "");
    // Lacks the prefix, so it has to stay although it holds no lock, just like the folder
    // "unlocked", which must go.
    make("unrelated", "");

    TfrmMain second(std::make_unique<TFakeDialogs>(), std::make_shared<TMemoryRecentStore>());
    // Creating the object is enough to clean up. The folder is read right after this with no event
    // run in between, so the removal has to be complete when the constructor returns.
    new TDragOut(second, QFile::decodeName(QByteArray::fromStdString(Cache.Path())));
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(Cache.Path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Neither the crashed nor the unlocked folder is left, and the second window adds none of its
    // own, since it has not dragged anything.
    EXPECT_EQ(left, (std::vector<std::string>{fs::path(running).filename().string(), "unrelated"}));
    EXPECT_TRUE(fs::exists(LocalPath(prepared->Data.get()))) << "the running window's drags stay";
}

TEST(DragOutDefaults, TheDragFolderLiesInTheUsersCacheFolder) {
    rcftest::TempDir dir;
    TfrmMain window(std::make_unique<TFakeDialogs>(), std::make_shared<TMemoryRecentStore>());
    // Takes no folder, unlike the constructor the fixture uses, so this is where the default
    // location gets tested. The test works in the real cache folder of the test user.
    TDragOut& drag = OfferDragOut(window);
    guitest::LoadAndWait(window, WriteArchive(dir, "sample.rcf", {"f"}));
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(drag.PrepareMimeData(window.TreePane().Model().index(0, 0),
                                     [&data](std::unique_ptr<QMimeData> ready) { data = std::move(ready); }));
    ASSERT_TRUE(guitest::WaitIdle(window));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    EXPECT_FALSE(cache.isEmpty());
    // absolutePath() gives the folder that holds the drag folder, while absoluteFilePath() gives
    // the cache folder itself, so the drag folder has to lie directly in it.
    EXPECT_EQ(QFileInfo(drag.DragFolder()).absolutePath(), QFileInfo(cache).absoluteFilePath());
    // The root is dragged, so the URL names a folder and the file lies inside it.
    EXPECT_EQ(rcftest::ReadBytes(LocalPath(data.get()) + "/f"), "f");
}

// Each case sets up the list, selects rows by mouse clicks, prepares the drag of one row and
// compares three things: the URLs carried, the bytes behind them and the files written. Files from
// one folder go by their names alone, while matches from several folders keep their path, as in
// "art/sub/dark wood.tga".
TEST_F(DragOutTest, ADragOfASelectionCarriesEachFileInOneDropFolder) {
    struct TCase {
        const char* Name;
        const char* Folder; // null: every folder's matches of Filter
        QString Filter;
        // Caption and modifiers of each click, in order: the plain click starts a new selection,
        // the one with Ctrl adds to it.
        std::vector<std::pair<QString, Qt::KeyboardModifiers>> Clicks;
        QString Dragged;
        // Each URL's path below the drop folder, with the file's bytes.
        std::map<std::string, std::string> Carried;
    };
    const std::vector<TCase> cases = {
        {"several in one folder",
         "art",
         {},
         {{"wood.dds", Qt::NoModifier}, {"stone.dds", Qt::ControlModifier}},
         "stone.dds",
         {{"stone.dds", "art\\stone.dds"}, {"wood.dds", "art\\wood.dds"}}},
        {"across folders",
         nullptr,
         "wood",
         {{"wood.dds", Qt::NoModifier}, {"dark wood.tga", Qt::ControlModifier}},
         "wood.dds",
         {{"art/wood.dds", "art\\wood.dds"}, {"art/sub/dark wood.tga", "art\\sub\\dark wood.tga"}}},
        {"a row outside the selection goes alone",
         "art",
         {},
         {{"wood.dds", Qt::NoModifier}, {"stone.dds", Qt::ControlModifier}},
         "clay.dds",
         {{"clay.dds", "art\\clay.dds"}}},
    };
    Open({"readme.txt", "art\\wood.dds", "art\\stone.dds", "art\\clay.dds", "art\\sub\\dark wood.tga"});
    const TFileListModel& list = Window->FileListPane().Model();
    // Looks only in the list as it stands. The fixture's File would select a folder in the tree,
    // which changes the list and with it the selection made by the clicks.
    const auto row = [&list](const QString& caption) {
        for (int at = 0; at < list.rowCount(); ++at)
            if (list.index(at, 0).data().toString() == caption) return list.index(at, 0);
        return QModelIndex();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the case before left, so that a case with a folder sees all of that folder's
        // files.
        Parts->edFilter->clear();
        Parts->cbAllFolders->setChecked(c.Folder == nullptr);
        if (c.Folder != nullptr) {
            Parts->tvDirectories->setCurrentIndex(Folder(QString::fromUtf8(c.Folder)));
        } else {
            Parts->edFilter->setText(c.Filter);
            // Matches from all folders come from a search that runs on its own, so the rows to
            // click may not be there until it has ended.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->Search().SearchRunning(); }, 30000));
        }
        for (const auto& [caption, modifiers] : c.Clicks) {
            ASSERT_TRUE(row(caption).isValid()) << caption.toStdString();
            QTest::mouseClick(Parts->lvFiles->viewport(), Qt::LeftButton, modifiers,
                              Parts->lvFiles->visualRect(row(caption)).center());
        }
        // Drop folders of earlier cases may still be there, so the one of this drag is found by
        // comparing the lists before and after.
        const std::vector<std::string> before = DropFolders(Drag->DragFolder());

        const std::shared_ptr<TPrepared> prepared = Prepare(row(c.Dragged));
        ASSERT_NE(prepared->Data, nullptr);
        std::vector<std::string> added;
        for (const std::string& folder : DropFolders(Drag->DragFolder()))
            if (std::find(before.begin(), before.end(), folder) == before.end()) added.push_back(folder);
        ASSERT_EQ(added.size(), 1u) << "one drop folder for the whole drag";
        std::map<std::string, std::string> carried;
        for (const QUrl& url : prepared->Data->urls()) {
            ASSERT_TRUE(url.isLocalFile()) << url.toString().toStdString();
            const std::string path = ToHost(url.toLocalFile());
            // Relative to the drop folder and with forward slashes on every platform, to fit the
            // keys of Carried.
            carried[fs::relative(path, added.front()).generic_string()] = rcftest::ReadBytes(path);
        }
        // Compared apart from the map below, in which two URLs for the same file would fall
        // together into one entry and go unnoticed.
        EXPECT_EQ(prepared->Data->urls().size(), static_cast<qsizetype>(c.Carried.size()));
        EXPECT_EQ(carried, c.Carried);
        std::map<std::string, std::string> written;
        // Skips the folders, which Tree marks with "/" at the end: the drag across folders also
        // creates "art/" and "art/sub/", and those are no carried files.
        for (const auto& [path, bytes] : Tree(added.front()))
            if (!path.ends_with('/')) written[path] = bytes;
        EXPECT_EQ(written, c.Carried) << "nothing else is written";
    }
    EXPECT_TRUE(Dialogs->PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

} // namespace
