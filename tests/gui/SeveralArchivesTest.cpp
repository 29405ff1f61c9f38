// Several archives open in one window: a root each, the filter over all of
// them, the commands on the archive of the selection, All files into a folder
// per archive, one message for the archives that fail.
#include "core/tree/Archive.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/preview/PreviewPane.h"
#include "gui/window/DragOut.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/QueuedOpen.h"
#include "gui/window/SearchController.h"
#include "gui/window/TreePane.h"
#include "testing/RcfBuilder.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/WindowParts.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using browsertest::WriteArchive;
using guitest::FromHost;

// The initialiser runs before main, so googletest has the Qt environment registered by the time it
// starts the tests. It takes ownership of the pointer, and nothing reads the variable afterwards,
// hence maybe_unused.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// Every file below `folder` with its bytes, by its path below it.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    // Folders are passed over, so an empty folder left by an extraction does not show in a
    // comparison. The map sorts by path, which keeps the order in which the disk lists the files
    // out of the result.
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files[std::filesystem::relative(item.path(), folder).string()] = rcftest::ReadBytes(item.path());
    return files;
}

// The fake dialogs, with a look at the window each time the error box comes up.
using TWatchedDialogs = guitest::TWatchingDialogs;

// Each test drives a real main window through its actions: it queues the answers for the dialogs,
// triggers an action, waits until the window is idle, then reads the tree, the list and the status
// text. Archives are written below Dir, and Home stands in for the user's home folder.
class SeveralArchivesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The view settings live below the home folder: a temporary one keeps
        // the preview pane as it starts.
        FOldHome = qgetenv("HOME");
        // Set before the window is made, so that nothing it reads while being built can come from
        // the real home folder.
        qputenv("HOME", QByteArray::fromStdString(Home.Path()));
        auto dialogs = std::make_unique<TWatchedDialogs>();
        // The raw pointers are taken before the move below, after which `dialogs` is null.
        Watched = dialogs.get();
        Dialogs = &Watched->Fake;
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        P = std::make_unique<guitest::TWindowParts>(*Window);
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(guitest::ShowActive(*Window));
    }
    // Waits with EXPECT and not ASSERT, so the cleanup goes on even when the window does not
    // become idle. The parts go before the window they were made from, and HOME is put back once
    // the window is gone.
    void TearDown() override {
        EXPECT_TRUE(guitest::WaitIdle(*Window));
        P.reset();
        Window.reset();
        qputenv("HOME", FOldHome);
    }

    // An archive below Dir, its folders made first; each entry holds its name.
    std::string Archive(const std::string& path, const std::vector<std::string>& names) {
        // `path` may name subfolders of Dir, such as "sub/m.rcf". Entry names separate folders
        // with a backslash. As an entry's bytes are its own name, an extracted file tells which
        // entry it came from.
        std::filesystem::create_directories(std::filesystem::path(Dir.File(path)).parent_path());
        return WriteArchive(Dir, path, names);
    }
    // The answer has to be queued before the action is triggered, since the action asks for the
    // folder. A failed ASSERT in a helper like this one leaves only the helper; the test that
    // called it carries on.
    void OpenFolder(const std::string& folder) {
        Dialogs->FolderAnswers.push_back(FromHost(folder));
        P->Ordnerffnen1->trigger();
        ASSERT_TRUE(guitest::WaitIdle(*Window));
    }
    void OpenFiles(const std::vector<std::string>& paths) {
        QStringList answer;
        for (const std::string& path : paths)
            answer << FromHost(path);
        // One queued answer is the whole list of files, in the order given, for a single showing
        // of the dialog.
        Dialogs->OpenSeveralAnswers.push_back(answer);
        P->ffnen1->trigger();
        ASSERT_TRUE(guitest::WaitIdle(*Window));
    }
    // Returns once the search has ended, so the caller can read the rows at once. The filter text
    // and the tick in All folders stay set for what the test does next.
    void SearchEverywhere(const QString& text) {
        P->edFilter->setText(text);
        P->cbAllFolders->setChecked(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->Search().SearchRunning(); }));
    }

    TDirectoryTreeModel& Tree() const { return Window->TreePane().Model(); }
    TFileListModel& List() const { return Window->FileListPane().Model(); }
    QStringList Roots() const {
        QStringList roots;
        for (int row = 0; row < Tree().rowCount(); ++row)
            roots << Tree().index(row, 0).data().toString();
        return roots;
    }
    // The list's rows as "name|folder|archive".
    QStringList Matches() const {
        // For example "readme.txt|docs\|one.rcf". An entry at the top of its archive has no folder
        // and leaves the middle part empty, as in "x.txt||one.rcf".
        QStringList rows;
        for (int row = 0; row < List().rowCount(); ++row)
            rows << List().index(row, TFileListModel::NameColumn).data().toString() + "|" +
                        List().index(row, TFileListModel::FolderColumn).data().toString() + "|" +
                        List().index(row, TFileListModel::ArchiveColumn).data().toString();
        return rows;
    }
    // The name alone is not enough, because two archives can hold files of the same name. The
    // first row that fits both is returned, or an invalid index when there is none.
    QModelIndex MatchRow(const QString& name, const QString& archive) const {
        for (int row = 0; row < List().rowCount(); ++row)
            if (List().index(row, 0).data().toString() == name &&
                List().index(row, TFileListModel::ArchiveColumn).data().toString() == archive)
                return List().index(row, 0);
        return {};
    }
    QStringList RecentCaptions() const {
        QStringList captions;
        for (const QAction* action : P->Erneutffnen1->actions())
            captions << action->text();
        return captions;
    }

    // Members are destroyed in reverse order, so both temporary folders outlive the window, which
    // may still have archives from Dir open.
    rcftest::TempDir Home;
    QByteArray FOldHome;
    rcftest::TempDir Dir;
    // Watched and Dialogs point into the object the window was given and own nothing. They must
    // not be used after Window is reset.
    TWatchedDialogs* Watched = nullptr;
    guitest::TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<guitest::TWindowParts> P;
};

TEST_F(SeveralArchivesTest, AFolderOpensEveryArchiveBelowItAndNamesTheBrokenOneAfterTheOthers) {
    const std::string folder = Dir.File("game");
    // Files in the good archives: two here and one in B.RCF, which makes the "3 files in 2
    // archives" below. The upper-case extension checks that the case of ".rcf" does not matter.
    Archive("game/a.rcf", {"x\\1.txt", "2.txt"});
    Archive("game/deep/B.RCF", {"y\\3.txt"});
    const std::string broken = Dir.File("game/broken.rcf");
    // The extension makes this one a candidate and its content makes it fail. notes.txt has
    // another extension and is not counted, so the message says 1 of 3: a.rcf, broken.rcf and
    // deep/B.RCF.
    rcftest::WriteBytes(broken, "no archive at all");
    rcftest::WriteBytes(Dir.File("game/notes.txt"), "not one either");
    QStringList rootsAtError;
    // Keeps what the tree shows at the moment the error box comes up. The callback stays set and
    // overwrites rootsAtError when the folder is opened again further down, so the comparison has
    // to come before that.
    Watched->OnError = [&] { rootsAtError = Roots(); };

    OpenFolder(folder);

    EXPECT_EQ(Roots(), (QStringList{"a.rcf", "B.RCF"})) << "sorted by path, the broken one left out";
    ASSERT_EQ(Dialogs->ErrorMessages.size(), 1);
    EXPECT_TRUE(Dialogs->ErrorMessages.front().contains(FromHost(broken)))
        << Dialogs->ErrorMessages.front().toStdString();
    EXPECT_TRUE(Dialogs->ErrorMessages.front().startsWith("1 of 3 archives could not be opened"))
        << Dialogs->ErrorMessages.front().toStdString();
    EXPECT_EQ(rootsAtError, (QStringList{"a.rcf", "B.RCF"})) << "the others are shown before the message";
    EXPECT_EQ(Window->StatusText(), "3 files in 2 archives");
    EXPECT_EQ(P->StatusText->text(), "3 files in 2 archives");
    EXPECT_EQ(Dialogs->FolderStarts, QStringList{""});

    // The folder is one recent entry; chosen, it opens the folder again.
    EXPECT_EQ(RecentCaptions(), QStringList{FromHost(folder)});
    Window->CloseArchive();
    // Cleared so that the count after the second opening covers that opening alone.
    Dialogs->ErrorMessages.clear();
    // A new archive shows that the recent entry stands for the folder, which is searched again,
    // and not for the list of archives found the first time.
    Archive("game/deep/c.rcf", {"4.txt"});
    P->Erneutffnen1->actions().front()->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Roots(), (QStringList{"a.rcf", "B.RCF", "c.rcf"}));
    EXPECT_EQ(Dialogs->ErrorMessages.size(), 1);
    EXPECT_EQ(RecentCaptions(), QStringList{FromHost(folder)});
}

TEST_F(SeveralArchivesTest, OpenWithSeveralFilesShowsThemInTheOrderChosen) {
    // z.rcf is chosen before sub/m.rcf, so sorting by name or by path would give another order
    // than the one expected.
    const std::string first = Archive("z.rcf", {"a\\1", "b\\2"});
    const std::string second = Archive("sub/m.rcf", {"3"});
    OpenFiles({first, second});

    EXPECT_EQ(Roots(), (QStringList{"z.rcf", "m.rcf"}));
    EXPECT_EQ(Window->StatusText(), "3 files in 2 archives");
    // Opening selects the first root.
    EXPECT_EQ(Window->SelectedNode(), TDirectoryTreeModel::NodeOf(Tree().index(0, 0)));
    EXPECT_EQ(RecentCaptions(), QStringList{FromHost(first)}) << "the first of the files chosen";
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());

    // A folder of the second archive lists its own files, and the commands act on it.
    P->tvDirectories->setCurrentIndex(Tree().index(1, 0));
    EXPECT_EQ(List().rowCount(), 1);
    EXPECT_EQ(List().index(0, 0).data().toString(), "3");
    EXPECT_EQ(Window->Archive().Reader().ArchivePath(), second);
    // With several archives open the status text keeps the total, whichever archive or file is
    // selected.
    EXPECT_EQ(Window->StatusText(), "3 files in 2 archives");
    P->lvFiles->setCurrentIndex(List().index(0, 0));
    EXPECT_EQ(Window->StatusText(), "3 files in 2 archives");

    // One file alone is an archive as before.
    OpenFiles({second});
    // Opening replaces the archives shown before and does not add to them. With a single archive
    // the status text leaves out the number of archives.
    EXPECT_EQ(Roots(), (QStringList{"m.rcf"}));
    EXPECT_EQ(Window->StatusText(), "1 files");
}

TEST_F(SeveralArchivesTest, AllFoldersFindsTheMatchesOfEveryArchiveAndEachActsInItsArchive) {
    // Two files here and three in the second archive give the 5 in "2 of 5 files"; the 2 are the
    // readme.txt in each.
    const std::string first = Archive("one.rcf", {"docs\\readme.txt", "a.bin"});
    const std::string second = Archive("two.rcf", {"x.bin", "text\\notes\\readme.txt", "b.txt"});
    OpenFiles({first, second});
    SearchEverywhere("readme");

    EXPECT_EQ(List().columnCount(), 4) << "the archive column, with more than one archive";
    EXPECT_EQ(Matches(), (QStringList{"readme.txt|docs\\|one.rcf", "readme.txt|text\\notes\\|two.rcf"}));
    EXPECT_EQ(Window->StatusText(), "2 of 5 files") << "counted over every archive";

    // The second archive's match previews and extracts from that archive.
    const QModelIndex match = MatchRow("readme.txt", "two.rcf");
    ASSERT_TRUE(match.isValid());
    P->Preview1->setChecked(true);
    P->lvFiles->setCurrentIndex(match);
    EXPECT_EQ(Window->Archive().Reader().ArchivePath(), second);
    // The index counts within the match's own archive: x.bin is 0 and text\notes\readme.txt is 1.
    // Counted over both archives it would be 3.
    EXPECT_EQ(Window->SelectedEntryIndex(), 1);
    // The preview loads in the background, so its text can be read only after it reports that it
    // has finished.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !P->Preview->Loading(); }));
    EXPECT_EQ(P->Preview->BodyText(), "text\\notes\\readme.txt");
    rcftest::TempDir out;
    Dialogs->SaveAnswers.push_back(FromHost(out.File("saved.txt")));
    P->Selectedfile1->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Dialogs->SaveProposals, QStringList{"readme.txt"});
    EXPECT_EQ(rcftest::ReadBytes(out.File("saved.txt")), "text\\notes\\readme.txt");

    // Enter takes it to its folder in its archive's tree.
    P->lvFiles->setFocus();
    P->lvFiles->setCurrentIndex(MatchRow("readme.txt", "two.rcf"));
    QTest::keyClick(P->lvFiles, Qt::Key_Return);
    // Read from the inside out: row 1 is the root two.rcf, its first folder is "text", and the
    // first folder in that is "notes".
    const QModelIndex notes = Tree().index(0, 0, Tree().index(0, 0, Tree().index(1, 0)));
    EXPECT_EQ(notes.data().toString(), "notes");
    EXPECT_EQ(Window->SelectedNode(), TDirectoryTreeModel::NodeOf(notes));
    // Back in a single folder, the list drops from the four columns of the search to two.
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(Window->SelectedEntryIndex(), 1);
}

TEST_F(SeveralArchivesTest, ASelectionAcrossArchivesWritesEachArchivesFilesBelowItsName) {
    const std::string first = Archive("one.rcf", {"docs\\a.txt", "b.bin", "c.txt"});
    const std::string second = Archive("two.rcf", {"x\\y\\d.txt", "e.bin", "x\\y\\g.txt"});
    OpenFiles({first, second});
    // Matches four of the six entries: a.txt and c.txt in the first archive, d.txt and g.txt in
    // the second. The two .bin files must not turn up in the output.
    SearchEverywhere("*.txt");
    ASSERT_EQ(List().rowCount(), 4);
    P->lvFiles->selectAll();
    // Qt menus put a shortcut after a tab in an action's text, so only the part before the tab is
    // compared.
    EXPECT_EQ(P->Selectedfile1->text().section(u'\t', 0, 0), "Selected files...");
    rcftest::TempDir out;
    Dialogs->FolderAnswers.push_back(FromHost(out.Path()));
    P->Selectedfile1->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));

    // Each file goes below its archive's name without the extension and keeps its full path inside
    // the archive: x\y\d.txt of two.rcf becomes two/x/y/d.txt.
    EXPECT_EQ(FilesBelow(out.Path()), (std::map<std::string, std::string>{{"one/docs/a.txt", "docs\\a.txt"},
                                                                          {"one/c.txt", "c.txt"},
                                                                          {"two/x/y/d.txt", "x\\y\\d.txt"},
                                                                          {"two/x/y/g.txt", "x\\y\\g.txt"}}));
    EXPECT_EQ(Window->StatusText(), "4 files extracted to " + FromHost(out.Path()));
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());

    // Within one archive a selection lands where extracting its folder would put it, as before.
    P->tvDirectories->setCurrentIndex(Tree().index(0, 0, Tree().index(0, 0, Tree().index(1, 0))));
    P->edFilter->clear();
    P->lvFiles->selectAll();
    rcftest::TempDir within;
    Dialogs->FolderAnswers.push_back(FromHost(within.Path()));
    P->Selectedfile1->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    // The path is now taken relative to the selected folder, so x\y\d.txt lands as plain d.txt,
    // with neither x/y nor a folder for the archive.
    EXPECT_EQ(FilesBelow(within.Path()),
              (std::map<std::string, std::string>{{"d.txt", "x\\y\\d.txt"}, {"g.txt", "x\\y\\g.txt"}}));
}

TEST_F(SeveralArchivesTest, AMatchDragsFromItsArchiveAndASelectionAcrossArchivesAsAFolderEach) {
    const std::string first = Archive("one.rcf", {"a\\s.txt", "b.bin"});
    const std::string second = Archive("two.rcf", {"c.bin", "d\\e\\s.txt"});
    OpenFiles({first, second});
    const rcftest::TempDir cache;
    auto* drag = new TDragOut(*Window, FromHost(cache.Path()));
    SearchEverywhere("s.txt");
    ASSERT_EQ(List().rowCount(), 2);
    // Prepares the drag of `row` and waits for its data.
    const auto urlsOfDrag = [&](const QModelIndex& row) {
        QList<QUrl> urls;
        // The data may be handed over only after files have been extracted, so `urls` is read
        // after the window is idle again. Null data leaves the list empty, which the size checks
        // of the callers catch.
        const bool started = drag->PrepareMimeData(row, [&](std::unique_ptr<QMimeData> data) {
            if (data) urls = data->urls();
        });
        EXPECT_TRUE(started);
        EXPECT_TRUE(guitest::WaitIdle(*Window));
        return urls;
    };

    // A single match gives the file itself, without a folder around it. Its bytes show that it
    // came from two.rcf, although one.rcf has an s.txt too.
    const QList<QUrl> one = urlsOfDrag(MatchRow("s.txt", "two.rcf"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.front().fileName(), "s.txt");
    EXPECT_EQ(rcftest::ReadBytes(QFile::encodeName(one.front().toLocalFile()).toStdString()), "d\\e\\s.txt");

    P->lvFiles->selectAll();
    // The dragged row belongs to one.rcf, but as it is part of the selection the whole selection
    // goes along, with one folder per archive.
    const QList<QUrl> both = urlsOfDrag(MatchRow("s.txt", "one.rcf"));
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].fileName(), "one");
    EXPECT_EQ(both[1].fileName(), "two");
    EXPECT_EQ(FilesBelow(QFile::encodeName(both[0].toLocalFile()).toStdString()),
              (std::map<std::string, std::string>{{"a/s.txt", "a\\s.txt"}}));
    EXPECT_EQ(FilesBelow(QFile::encodeName(both[1].toLocalFile()).toStdString()),
              (std::map<std::string, std::string>{{"d/e/s.txt", "d\\e\\s.txt"}}));
    EXPECT_TRUE(Dialogs->PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

TEST_F(SeveralArchivesTest, AllFilesWritesEveryArchiveIntoAFolderNamedAfterIt) {
    struct TCase {
        const char* What;
        std::vector<std::string> Archives;
        std::vector<std::string> Folders;
    };
    // In the second case both archives are called Game and differ only in their folder and the
    // case of the extension. The second one therefore gets " (2)" after its name.
    const TCase cases[] = {
        {"two names", {"c1/A.rcf", "c1/sub/B.rcf"}, {"A", "B"}},
        {"one name twice", {"c2/x/Game.rcf", "c2/y/Game.RCF"}, {"Game", "Game (2)"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> paths;
        std::map<std::string, std::string> expected;
        for (std::size_t at = 0; at < c.Archives.size(); ++at) {
            const std::string tag = std::to_string(at);
            // The tag tells the archives apart: the first holds d0\f.txt and g0.bin, the second
            // d1\f.txt and g1.bin. h.txt is in both and would collide if they were written into
            // one folder.
            paths.push_back(Archive(c.Archives[at], {"d" + tag + "\\f.txt", "g" + tag + ".bin", "h.txt"}));
            expected[c.Folders[at] + "/d" + tag + "/f.txt"] = "d" + tag + "\\f.txt";
            expected[c.Folders[at] + "/g" + tag + ".bin"] = "g" + tag + ".bin";
            expected[c.Folders[at] + "/h.txt"] = "h.txt";
        }
        OpenFiles(paths);
        ASSERT_EQ(Tree().rowCount(), 2);
        rcftest::TempDir out;
        Dialogs->FolderAnswers.push_back(FromHost(out.Path()));
        P->Allfiles1->trigger();
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        EXPECT_EQ(FilesBelow(out.Path()), expected);
        // Two archives of three files each. A separate run per archive would leave the maximum at
        // 3.
        EXPECT_EQ(P->pbProgress->maximum(), 6) << "one run, the panel counting every archive's files";
        EXPECT_EQ(Window->StatusText(), "6 files extracted to " + FromHost(out.Path()));
        EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
    }
}

TEST_F(SeveralArchivesTest, ExtractHereOnARootWritesThatArchiveBesideItself) {
    Archive("here/one.rcf", {"a.txt"});
    const std::string second = Archive("here/two.rcf", {"d\\b.txt"});
    OpenFolder(Dir.File("here"));
    P->tvDirectories->setCurrentIndex(Tree().index(1, 0));
    P->Extracthere1->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    // No folder answer is queued for this command; the files land in here/two, next to
    // here/two.rcf.
    EXPECT_EQ(FilesBelow(Dir.File("here/two")),
              (std::map<std::string, std::string>{{"d/b.txt", "d\\b.txt"}}));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("here/one"))) << "only the archive of the selected root";
}

TEST_F(SeveralArchivesTest, TheCommandLineOpensAFolderAsOpenFolderDoes) {
    // b.rcf is written before a.rcf, so the order of the roots below cannot come from the order of
    // creation.
    Archive("cli/b.rcf", {"2"});
    Archive("cli/a.rcf", {"1", "x\\3"});
    QueuePathsOpen(*Window, {FromHost(Dir.File("cli"))});
    // Waiting for an idle window alone would not do, since a window that has not begun to open
    // anything is idle as well.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->ArchiveLoaded() && !Window->Busy(); }));
    EXPECT_EQ(Roots(), (QStringList{"a.rcf", "b.rcf"}));
    EXPECT_EQ(Window->StatusText(), "3 files in 2 archives");
    EXPECT_EQ(RecentCaptions(), QStringList{FromHost(Dir.File("cli"))});

    // An empty folder says so and leaves the window empty.
    std::filesystem::create_directories(Dir.File("empty"));
    QueuePathsOpen(*Window, {FromHost(Dir.File("empty"))});
    // The archives of the first opening are still loaded at this point, so their disappearance
    // shows that the second request has been taken up.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->ArchiveLoaded(); }));
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Dialogs->ErrorMessages,
              QStringList{FromHost(Dir.File("empty")) + ": no .rcf archive in this folder."});
    EXPECT_EQ(Tree().rowCount(), 0);
}

TEST_F(SeveralArchivesTest, NameEncodingReadsEveryArchivesNamesAgain) {
    // 0x83 0x5C is ソ in Shift-JIS; in Windows-1252 its backslash makes a folder.
    const std::string first = Archive("one.rcf", {"\x83\\x.txt", "a.txt"});
    const std::string second = Archive("two.rcf", {"\x83\\y.txt"});
    OpenFiles({first, second});
    P->tvDirectories->setCurrentIndex(Tree().index(1, 0));
    // Read as Windows-1252, each archive has one folder, named by the byte 0x83. In Shift-JIS that
    // byte takes the backslash as its second half, so the separator and the folder vanish.
    ASSERT_EQ(Tree().rowCount(Tree().index(0, 0)), 1);
    ASSERT_EQ(Tree().rowCount(Tree().index(1, 0)), 1);

    // No wait follows, so the tree and the list must be up to date when this call returns.
    Window->SetNameEncoding(ECodePage::ShiftJis);

    EXPECT_EQ(Roots(), (QStringList{"one.rcf", "two.rcf"}));
    EXPECT_EQ(Tree().rowCount(Tree().index(0, 0)), 0) << "no folder left in either archive";
    EXPECT_EQ(Tree().rowCount(Tree().index(1, 0)), 0);
    EXPECT_EQ(Window->SelectedNode(), TDirectoryTreeModel::NodeOf(Tree().index(1, 0)))
        << "the root of the archive selected before";
    ASSERT_EQ(List().rowCount(), 1);
    // These bytes are ソ in UTF-8. A hex escape runs on for as long as hex digits follow, so the
    // letter after \xBD must not be one; x and y are fine, while "a" would be swallowed.
    EXPECT_EQ(List().index(0, 0).data().toString(), QString::fromUtf8("\xE3\x82\xBDy.txt"));
    SearchEverywhere(QString::fromUtf8("\xE3\x82\xBD"));
    EXPECT_EQ(Matches(), (QStringList{QString::fromUtf8("\xE3\x82\xBDx.txt||one.rcf"),
                                      QString::fromUtf8("\xE3\x82\xBDy.txt||two.rcf")}));
}

TEST_F(SeveralArchivesTest, CancelDuringALoadOfSeveralLeavesNothingLoaded) {
    // Enough folders in each that the loads are still filing when asked to stop.
    std::vector<std::string> names;
    // Every entry gets a folder of its own, d0\f to d39999\f. Four such archives make the 160000
    // files checked at the end.
    for (int i = 0; i < 40000; ++i)
        names.push_back("d" + std::to_string(i) + "\\f");
    for (const char* name : {"many/a.rcf", "many/b.rcf", "many/c.rcf", "many/d.rcf"})
        Archive(name, names);
    enum class EStage { Walk, Loads };
    enum class EWay { WhenIdle, Close };
    struct TCase {
        const char* What;
        EStage Stage;
        EWay Way;
    };
    const TCase cases[] = {{"WhenIdle while the folder is looked through", EStage::Walk, EWay::WhenIdle},
                           {"WhenIdle while the archives load", EStage::Loads, EWay::WhenIdle},
                           {"closing while the archives load", EStage::Loads, EWay::Close}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Closing hides the window, so each round shows it again before it loads.
        ASSERT_TRUE(guitest::ShowActive(*Window));
        Window->LoadFolder(Dir.File("many"));
        ASSERT_TRUE(Window->Busy());
        EXPECT_EQ(Window->StatusText(), "Looking for archives...");
        bool ran = false;
        bool stoppedWhileLoading = false;
        // `ran` has a meaning for each way. For WhenIdle it is that the callback was called; for
        // Close, that close() was refused while the window was busy, after which the window has to
        // close by itself.
        const auto stop = [&] {
            // Taken before the request. Without it a round would also pass when the load had
            // already ended and there was nothing left to cancel.
            stoppedWhileLoading = Window->Busy();
            if (c.Way == EWay::WhenIdle)
                Window->WhenIdle([&] { ran = true; });
            else
                ran = !Window->close();
        };
        // Looked at on every turn of the event loop: the loads have just begun.
        QTimer loadsBegun;
        loadsBegun.setInterval(0);
        QObject::connect(&loadsBegun, &QTimer::timeout, Window.get(), [&] {
            if (!Window->StatusText().startsWith("Loading archives... ")) return;
            // Stopped first, so that the request is made once per round.
            loadsBegun.stop();
            stop();
        });
        // LoadFolder has only just returned and the event loop has not turned since, so the folder
        // is still being looked through. In the other stage the timer makes the request while
        // WaitIdle turns the loop.
        if (c.Stage == EStage::Walk)
            stop();
        else
            loadsBegun.start();
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        EXPECT_TRUE(stoppedWhileLoading);
        EXPECT_TRUE(ran);
        if (c.Way == EWay::Close) {
            EXPECT_FALSE(Window->isVisible()) << "closed once the loads have stopped";
        }
        // A cancelled load leaves no trace: no roots, no status text, no error message and no
        // recent entry.
        EXPECT_FALSE(Window->ArchiveLoaded());
        EXPECT_EQ(Tree().rowCount(), 0);
        EXPECT_EQ(Window->StatusText(), "");
        EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
        EXPECT_TRUE(RecentCaptions().isEmpty());
    }

    // The window loads again afterwards, counting the archives as they end.
    QStringList texts;
    Window->LoadFolder(Dir.File("many"));
    while (Window->Busy()) {
        // Keeps a status text only when it differs from the last one, so the list shows the steps
        // in order without repeats.
        if (texts.isEmpty() || texts.back() != Window->StatusText()) texts << Window->StatusText();
        QTest::qWait(1);
    }
    ASSERT_GE(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.front(), "Looking for archives...");
    // The count stops at 3 because with the fourth archive the load is over and the total takes
    // its place.
    const QRegularExpression counted(QStringLiteral("^Loading archives\\.\\.\\. [0-3] of 4$"));
    for (const QString& text : texts.mid(1))
        EXPECT_TRUE(counted.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(Window->StatusText(), "160000 files in 4 archives");
    EXPECT_EQ(Tree().rowCount(), 4);
}

} // namespace
