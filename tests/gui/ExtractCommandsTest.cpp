// The window's extraction commands as the user meets them: the dialogs they
// ask, the status line, the progress panel of a run on worker threads, its
// Cancel, and what a run leaves on disk. A run ends on its own time: where a
// test catches one in the middle, it checks only what must hold however the
// race goes.
#include "core/extract/ExtractEngine.h"
#include "core/extract/HostPath.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/ExtractionController.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/ProgressPanel.h"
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
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using browsertest::WriteArchive;
namespace fs = std::filesystem;

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

const QString kNoArchive = QStringLiteral("Please open an archive file first!");

// Decodes with the file name encoding Qt uses for the host, so the result compares equal to paths
// the window shows or receives from a dialog.
QString FromHost(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The recording fake, with a look at the window when the error box comes up.
using TExtractDialogs = guitest::TWatchingDialogs;

// The threads a run of the window's commands writes on at most.
unsigned Writers() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// `folders` folders d0, d1, ... below "top" of `filesEach` files each; every
// entry holds its name and then enough bytes that a run takes a while and a
// file cut short shows.
struct TLongRun {
    std::vector<rcftest::FileDescription> Files;
    // Each entry's bytes by the host path below the destination it goes to.
    std::map<std::string, std::string> DataOfPath;
    // The whole archive names.
    std::set<QString> Names;

    TLongRun(int folders, int filesEach) {
        for (int folder = 0; folder < folders; ++folder)
            for (int file = 0; file < filesEach; ++file) {
                const std::string name = "top\\d" + std::to_string(folder) + "\\f" + std::to_string(file);
                Files.push_back({name, name + std::string(4096, static_cast<char>('a' + file % 26)), 0});
                DataOfPath[HostRelativePath(name)] = Files.back().Data;
                Names.insert(QString::fromStdString(name));
            }
    }
};

class ExtractCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override { StartWindow(); }
    // The window as the program starts it, keeping its choices in Kept.
    void StartWindow() {
        Parts.reset();
        Window.reset();
        auto dialogs = std::make_unique<TExtractDialogs>();
        Dialogs = dialogs.get();
        Window = std::make_unique<TfrmMain>(std::move(dialogs), Kept);
        Parts = std::make_unique<guitest::TWindowParts>(*Window);
        ASSERT_TRUE(guitest::ShowActive(*Window));
    }

    // Each entry holds its own archive name as data.
    void Open(const std::vector<std::string>& names) { OpenPath(WriteArchive(Dir, "sample.rcf", names)); }
    void OpenPath(const std::string& path) {
        Dialogs->Fake.OpenAnswers.push_back(FromHost(path));
        Parts->ffnen1->trigger();
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        ASSERT_TRUE(Window->ArchiveLoaded());
    }
    void Open(const TLongRun& run) {
        const std::string path = Dir.File("long.rcf");
        rcftest::WriteBytes(path, rcftest::BuildSimple(run.Files));
        OpenPath(path);
    }

    void SelectFolder(const QString& text) {
        TDirectoryTreeModel& tree = Window->TreePane().Model();
        const QModelIndexList found =
            tree.match(tree.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        Parts->tvDirectories->setCurrentIndex(found.first());
    }
    QModelIndex FileItem(const QString& caption) const {
        const TFileListModel& list = Window->FileListPane().Model();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.index(row, 0).data().toString() == caption) return list.index(row, 0);
        return {};
    }
    QStringList ListNames() const {
        const TFileListModel& list = Window->FileListPane().Model();
        QStringList names;
        for (int row = 0; row < list.rowCount(); ++row)
            names << list.index(row, 0).data().toString();
        return names;
    }
    // The first click of a double click selects the row, as the user's does.
    void DoubleClick(const QModelIndex& item) {
        ASSERT_TRUE(item.isValid());
        const QPoint at = Parts->lvFiles->visualRect(item).center();
        QTest::mouseClick(Parts->lvFiles->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Parts->lvFiles->viewport(), Qt::LeftButton, {}, at);
    }

    // Starts the command with the folder dialog answering `folder`; the run
    // goes on after this returns.
    void Start(QAction* command, const std::string& folder) {
        Dialogs->Fake.FolderAnswers.push_back(FromHost(folder));
        command->trigger();
    }
    // The command and the end of its run.
    void Extract(QAction* command, const std::string& folder) {
        Start(command, folder);
        ASSERT_TRUE(guitest::WaitIdle(*Window)) << "the run did not end";
    }

    static std::string Content(const std::string& path) {
        return fs::exists(path) ? rcftest::ReadBytes(path) : std::string("<missing>");
    }
    static std::size_t FilesBelow(const std::string& folder) {
        std::size_t count = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }
    // Waits, letting no event run, until a file lies below `folder`.
    [[nodiscard]] static bool SomeFileAppears(const std::string& folder) {
        QDeadlineTimer deadline(30000);
        while (FilesBelow(folder) == 0)
            if (deadline.hasExpired()) return false;
        return true;
    }
    // Every file below `folder` holds the bytes of the entry it was written
    // from; returns how many there are.
    static std::size_t ExpectWholeFiles(const std::string& folder, const TLongRun& run,
                                        const std::string& prefix) {
        std::size_t count = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            ++count;
            const std::string path = prefix + fs::relative(entry.path(), folder).string();
            const auto expected = run.DataOfPath.find(path);
            if (expected == run.DataOfPath.end())
                ADD_FAILURE() << "no entry is written to " << path;
            else if (rcftest::ReadBytes(entry.path().string()) != expected->second)
                ADD_FAILURE() << path << " is not the entry's bytes";
        }
        return count;
    }
    QList<bool> States(const QList<QAction*>& actions) const {
        QList<bool> states;
        for (const QAction* action : actions)
            states << action->isEnabled();
        return states;
    }
    QList<QAction*> ExtractionCommands() const {
        return {Parts->Selectedfile1,         Parts->SelectedfilesasPNG1,   Parts->Allfiles1,
                Parts->Verzeichnisentpacken2, Parts->Verzeichnisentpacken1, Parts->Extracthere1,
                Parts->Extracthere2};
    }

    rcftest::TempDir Dir;
    rcftest::TempDir Out;
    // The recent-files list and the other choices stay in memory, away from
    // the user's folders.
    std::shared_ptr<TMemoryRecentStore> Kept = std::make_shared<TMemoryRecentStore>();
    TExtractDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<guitest::TWindowParts> Parts;
};

TEST_F(ExtractCommandsTest, EveryCommandWithoutAnArchiveShowsTheGuardOnly) {
    struct Case {
        const char* What;
        std::function<void()> Run;
    };
    const Case cases[] = {
        {"Selected file", [&] { Parts->Selectedfile1->trigger(); }},
        {"double click", [&] { QTest::mouseDClick(Parts->lvFiles->viewport(), Qt::LeftButton); }},
        {"All files", [&] { Parts->Allfiles1->trigger(); }},
        {"Extract directory", [&] { Parts->Verzeichnisentpacken2->trigger(); }},
        {"Extract directory (tree menu)", [&] { Parts->Verzeichnisentpacken1->trigger(); }},
        {"Selected files as PNG", [&] { Parts->SelectedfilesasPNG1->trigger(); }},
        {"Extract here", [&] { Parts->Extracthere1->trigger(); }},
        {"Extract here (tree menu)", [&] { Parts->Extracthere2->trigger(); }},
    };
    for (const Case& c : cases) {
        Dialogs->Fake.PlainMessages.clear();
        c.Run();
        EXPECT_EQ(Dialogs->Fake.PlainMessages, QStringList{kNoArchive}) << c.What;
        EXPECT_FALSE(Window->Busy()) << c.What;
    }
    EXPECT_TRUE(Dialogs->Fake.SaveProposals.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.FolderStarts.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
    EXPECT_FALSE(Parts->pnExtract->isVisible());
}

TEST_F(ExtractCommandsTest, CancelledDialogsAndMissingSelectionsChangeNothing) {
    Open({"gfx\\a.dds", "readme.txt"});
    const QString status = Window->StatusText();
    ASSERT_EQ(status, "2 files");

    Parts->Selectedfile1->trigger();
    EXPECT_TRUE(Dialogs->Fake.SaveProposals.isEmpty()) << "no file selected: no dialog";
    Parts->tvDirectories->clearSelection();
    Parts->Verzeichnisentpacken2->trigger();
    EXPECT_TRUE(Dialogs->Fake.FolderStarts.isEmpty()) << "no folder selected: no dialog";

    SelectFolder("gfx");
    Parts->lvFiles->setCurrentIndex(FileItem("a.dds"));
    for (QAction* command : {Parts->Selectedfile1, Parts->Allfiles1, Parts->Verzeichnisentpacken2}) {
        command->trigger();
        EXPECT_FALSE(Window->Busy()) << "a cancelled dialog starts no job";
    }
    EXPECT_EQ(Dialogs->Fake.SaveProposals, QStringList{"a.dds"});
    EXPECT_EQ(Dialogs->Fake.FolderStarts.size(), 2);
    EXPECT_EQ(Window->StatusText(), status);
    EXPECT_FALSE(Parts->pnExtract->isVisible());
    EXPECT_TRUE(fs::is_empty(Out.Path()));
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
    EXPECT_EQ(States(ExtractionCommands()), QList<bool>(7, true));
}

TEST_F(ExtractCommandsTest, SelectedFileIsWrittenByteForByteUnderTheChosenName) {
    const std::string name = "data\\\xDC"
                             "bersicht.dds";
    const std::string data("\0\x01\xFF\r\n\x1A tail", 10);
    rcftest::WriteBytes(Dir.File("binary.rcf"), rcftest::BuildSimple({{"first.txt", "1"}, {name, data}}));
    OpenPath(Dir.File("binary.rcf"));
    SelectFolder("data");
    Parts->lvFiles->setCurrentIndex(FileItem("Übersicht.dds"));

    const std::string saved = Out.File("saved as.bin");
    Dialogs->Fake.SaveAnswers.push_back(FromHost(saved));
    Parts->Selectedfile1->trigger();
    EXPECT_EQ(Dialogs->Fake.SaveProposals, QStringList{"Übersicht.dds"});
    EXPECT_EQ(Window->StatusText(), "Extracting data\\Übersicht.dds...") << "while it runs";
    EXPECT_FALSE(Parts->pnExtract->isVisible()) << "one file goes without the panel";
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Content(saved), data);
    EXPECT_EQ(Window->StatusText(), "2 files");

    // A double click asks the same; a file that cannot be created leaves the
    // status line with the command's text.
    const std::string unwritable = Out.File("missing/x.bin");
    Dialogs->Fake.SaveAnswers.push_back(FromHost(unwritable));
    DoubleClick(FileItem("Übersicht.dds"));
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Dialogs->Fake.SaveProposals, (QStringList{"Übersicht.dds", "Übersicht.dds"}));
    EXPECT_EQ(Dialogs->Fake.ErrorMessages,
              QStringList{FromHost("Datei " + unwritable + " kann nicht erstellt werden.")});
    EXPECT_EQ(Window->StatusText(), "Extracting data\\Übersicht.dds...");
    EXPECT_FALSE(fs::exists(Out.File("missing")));
    EXPECT_FALSE(Parts->pnExtract->isVisible());
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
}

// After a selected file the status line shows the list's count again, which
// a filter of every folder has narrowed.
TEST_F(ExtractCommandsTest, AfterASelectedFileTheStatusShowsTheFilteredCount) {
    Open({"readme.txt", "art\\wood.dds", "art\\stone.dds", "art\\sub\\dark wood.tga", "art\\sub\\iron.tga",
          "snd\\a.wav", "snd\\b.wav", "snd\\c.wav", "maps\\m1.map", "maps\\m2.map", "maps\\m3.map",
          "zeta.dds"});
    Parts->cbAllFolders->setChecked(true);
    Parts->edFilter->setText(QStringLiteral("wood"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->Search().SearchRunning(); }, 30000));
    const QStringList matches = ListNames();
    ASSERT_EQ(matches.size(), 2) << matches.join(", ").toStdString();
    ASSERT_EQ(Window->StatusText(), "2 of 12 files");

    const std::string saved = Out.File("chosen.tga");
    Dialogs->Fake.SaveAnswers.push_back(FromHost(saved));
    DoubleClick(FileItem("dark wood.tga"));
    EXPECT_EQ(Dialogs->Fake.SaveProposals, QStringList{"dark wood.tga"});
    EXPECT_EQ(Window->StatusText(), "Extracting art\\sub\\dark wood.tga...");
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Content(saved), "art\\sub\\dark wood.tga");
    EXPECT_EQ(Window->StatusText(), "2 of 12 files");
    EXPECT_EQ(ListNames(), matches) << "the list still shows the matches";
    EXPECT_TRUE(Window->Search().AllFolders());
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
}

TEST_F(ExtractCommandsTest, DirectoryRunShowsThePanelWithTheFileTotalAndEndsAtIt) {
    Open({"readme.txt", "gfx\\a.dds", "gfx\\b.dds", "gfx\\ui\\c.dds", "gfx\\ui\\d.dds",
          "gfx\\ui\\icons\\e.ico", "snd\\x.wav", "gfx\\f.dds", "gfx\\ui\\g.dds"});
    SelectFolder("gfx");
    Start(Parts->Verzeichnisentpacken2, Out.Path());

    // Shown above the tree and the list from the start of the run: its end
    // is delivered only by the event loop, which has not run yet.
    ASSERT_TRUE(Window->Busy());
    EXPECT_TRUE(Parts->pnExtract->isVisible());
    EXPECT_EQ(Parts->pbProgress->maximum(), 7) << "the files of the folder's subtree";
    EXPECT_EQ(Parts->pbProgress->value(), 0);
    const QWidget* parent = Parts->pnExtract->parentWidget();
    const QWidget* top = parent->childAt(Parts->pnExtract->geometry().center());
    EXPECT_TRUE(top != nullptr && (top == Parts->pnExtract || Parts->pnExtract->isAncestorOf(top)));
    ASSERT_TRUE(guitest::WaitIdle(*Window));

    EXPECT_FALSE(Parts->pnExtract->isVisible());
    EXPECT_EQ(Parts->pbProgress->maximum(), 7);
    EXPECT_EQ(Parts->pbProgress->value(), 7) << "the bar reaches the count";
    const QStringList shown = {"a.dds",     "b.dds",     "f.dds",           "ui\\c.dds",
                               "ui\\d.dds", "ui\\g.dds", "ui\\icons\\e.ico"};
    EXPECT_TRUE(shown.contains(Parts->lbExtract->text())) << Parts->lbExtract->text().toStdString();
    for (const char* name : {"a.dds", "b.dds", "f.dds"})
        EXPECT_EQ(Content(Out.File(name)), std::string("gfx\\") + name);
    EXPECT_EQ(Content(Out.File("ui/c.dds")), "gfx\\ui\\c.dds");
    EXPECT_EQ(Content(Out.File("ui/g.dds")), "gfx\\ui\\g.dds");
    EXPECT_EQ(Content(Out.File("ui/icons/e.ico")), "gfx\\ui\\icons\\e.ico");
    EXPECT_EQ(FilesBelow(Out.Path()), 7u);
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());

    const QSize outer = Window->frameGeometry().size();
    EXPECT_EQ(Parts->pnExtract->geometry(),
              QRect((outer.width() - 281) / 2, (outer.height() - 89) / 2, 281, 89));
    EXPECT_EQ(Window->StatusText(), "7 files extracted to " + FromHost(Out.Path()));
    EXPECT_TRUE(Parts->OpenFolder->isVisible());
}

TEST_F(ExtractCommandsTest, AllFilesNamesWholeArchiveNamesAndWritesHostPaths) {
    Open({"b.txt", "dir\\\xE9t\xE9.txt", "dir\\sub\\c.txt", "x:y.txt"});
    Extract(Parts->Allfiles1, Out.Path());
    const QStringList names = {"b.txt", "dir\\été.txt", "dir\\sub\\c.txt", "x:y.txt"};
    EXPECT_TRUE(names.contains(Parts->lbExtract->text())) << Parts->lbExtract->text().toStdString();
    EXPECT_EQ(Parts->pbProgress->maximum(), 4);
    EXPECT_EQ(Parts->pbProgress->value(), 4);
    EXPECT_EQ(Content(Out.File("b.txt")), "b.txt");
    EXPECT_EQ(Content(Out.File("dir/été.txt")), "dir\\\xE9t\xE9.txt");
    EXPECT_EQ(Content(Out.File("dir/sub/c.txt")), "dir\\sub\\c.txt");
    EXPECT_EQ(Content(Out.File("x:y.txt")), "x:y.txt");
    EXPECT_EQ(FilesBelow(Out.Path()), 4u);
    EXPECT_FALSE(Parts->pnExtract->isVisible());
}

// Cancel while the run goes on. However far the workers got by the click,
// nothing is begun after it: the files written later are at most one per
// writer, each whole; the bar holds what was begun. The next run is a
// normal one.
TEST_F(ExtractCommandsTest, CancelStopsTheRunBeforeFurtherFilesAndTheNextRunGoesThrough) {
    const TLongRun run(40, 100);
    Open(run);
    SelectFolder("top");
    struct Case {
        QAction* Command;
        // Where the files go below the destination: "top" is the selected
        // folder itself in a directory run.
        std::string Prefix;
    };
    for (const Case& c : {Case{Parts->Allfiles1, ""}, Case{Parts->Verzeichnisentpacken2, "top/"}}) {
        SCOPED_TRACE(c.Command->objectName().toStdString());
        const rcftest::TempDir dest;
        Start(c.Command, dest.Path());
        ASSERT_TRUE(Parts->pnExtract->isVisible());
        // The click comes once the workers have written a file, without
        // letting events run: the run cannot have ended for the window yet.
        ASSERT_TRUE(SomeFileAppears(dest.Path()));
        ASSERT_TRUE(Window->Busy());
        Parts->btCancel->click();
        const std::size_t atTheClick = FilesBelow(dest.Path());
        ASSERT_TRUE(guitest::WaitIdle(*Window));

        const std::size_t written = ExpectWholeFiles(dest.Path(), run, c.Prefix);
        EXPECT_LE(written, atTheClick + Writers()) << "no file begun after the click";
        EXPECT_EQ(Parts->pbProgress->maximum(), 4000);
        const auto begun = static_cast<std::size_t>(Parts->pbProgress->value());
        EXPECT_TRUE(written == begun || written + 1 == begun) << written << " written, " << begun << " begun";
        EXPECT_TRUE(run.Names.contains(c.Prefix.empty() ? Parts->lbExtract->text()
                                                        : "top\\" + Parts->lbExtract->text()))
            << Parts->lbExtract->text().toStdString();
        EXPECT_FALSE(Parts->pnExtract->isVisible());
        EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
        EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
        EXPECT_EQ(States(ExtractionCommands()), QList<bool>(7, true));
        RecordProperty(c.Command->objectName().toStdString() + "_written", static_cast<int>(written));

        // The next run starts afresh and goes through.
        const rcftest::TempDir again;
        Extract(c.Command, again.Path());
        EXPECT_EQ(ExpectWholeFiles(again.Path(), run, c.Prefix), 4000u);
        EXPECT_EQ(Parts->pbProgress->value(), 4000);
        EXPECT_FALSE(Parts->pnExtract->isVisible());
        EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
    }
}

TEST_F(ExtractCommandsTest, AnErrorHidesThePanelBeforeItsBoxAndKeepsEarlierFiles) {
    // One folder: one writer takes its files in order.
    Open({"a.txt", "b.txt", "c.txt", "d.txt"});
    fs::create_directory(Out.File("c.txt"));
    bool panelShownAtError = true;
    bool commandsBackAtError = false;
    Dialogs->OnError = [&] {
        panelShownAtError = Parts->pnExtract->isVisible();
        commandsBackAtError = Parts->Allfiles1->isEnabled() && !Window->Busy();
    };
    Extract(Parts->Allfiles1, Out.Path());
    EXPECT_EQ(Dialogs->Fake.ErrorMessages,
              QStringList{FromHost("Datei " + Out.File("c.txt") + " kann nicht erstellt werden.")});
    EXPECT_FALSE(panelShownAtError);
    EXPECT_TRUE(commandsBackAtError);
    EXPECT_EQ(Content(Out.File("a.txt")), "a.txt");
    EXPECT_EQ(Content(Out.File("b.txt")), "b.txt");
    EXPECT_FALSE(fs::exists(Out.File("d.txt")));
    EXPECT_EQ(Parts->pbProgress->value(), 3);
    EXPECT_EQ(Window->StatusText(), "4 files");
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty()) << "a failed run is told by its error";
}

// Each file that exists already is asked about once, with its path, while
// the run waits; the answer is carried out for that file, or with "for the
// remaining files" for every later one without asking again.
TEST_F(ExtractCommandsTest, ExistingFilesAreAskedAboutAndEachAnswerIsCarriedOut) {
    struct TCase {
        const char* Name;
        std::deque<TExistingFileAnswer> Answers;
        int Questions;
        // What a.txt, b.txt and their "(2)" twins hold afterwards.
        const char* A;
        const char* A2;
        const char* B;
        const char* B2;
    };
    const TCase cases[] = {
        {"skip",
         {{TExistingFile::Skip, false}, {TExistingFile::Skip, false}},
         2,
         "old a",
         "<missing>",
         "old b",
         "<missing>"},
        {"replace",
         {{TExistingFile::Replace, false}, {TExistingFile::Replace, false}},
         2,
         "a.txt",
         "<missing>",
         "b.txt",
         "<missing>"},
        {"keep both",
         {{TExistingFile::KeepBoth, false}, {TExistingFile::Skip, false}},
         2,
         "old a",
         "a.txt",
         "old b",
         "<missing>"},
        {"for the remaining files", {{TExistingFile::KeepBoth, true}}, 1, "old a", "a.txt", "old b", "b.txt"},
    };
    Open({"a.txt", "b.txt", "c.txt"});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rcftest::TempDir out;
        rcftest::WriteBytes(out.File("a.txt"), "old a");
        rcftest::WriteBytes(out.File("b.txt"), "old b");
        Dialogs->Fake.ExistingFiles.clear();
        Dialogs->Fake.ExistingAnswers = c.Answers;
        Extract(Parts->Allfiles1, out.Path());
        QStringList asked = Dialogs->Fake.ExistingFiles;
        asked.sort();
        const QStringList both = {FromHost(out.File("a.txt")), FromHost(out.File("b.txt"))};
        ASSERT_EQ(asked.size(), c.Questions);
        if (c.Questions == 2)
            EXPECT_EQ(asked, both);
        else
            EXPECT_TRUE(both.contains(asked.first())) << asked.first().toStdString();
        EXPECT_EQ(Content(out.File("c.txt")), "c.txt");
        if (c.Questions == 2) {
            EXPECT_EQ(Content(out.File("a.txt")), c.A);
            EXPECT_EQ(Content(out.File("a (2).txt")), c.A2);
            EXPECT_EQ(Content(out.File("b.txt")), c.B);
            EXPECT_EQ(Content(out.File("b (2).txt")), c.B2);
        } else {
            // The run's threads meet the two in no fixed order; the answer
            // for the remaining files goes for both.
            EXPECT_EQ(Content(out.File("a.txt")), "old a");
            EXPECT_EQ(Content(out.File("a (2).txt")), "a.txt");
            EXPECT_EQ(Content(out.File("b.txt")), "old b");
            EXPECT_EQ(Content(out.File("b (2).txt")), "b.txt");
        }
        EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
        EXPECT_FALSE(Parts->pnExtract->isVisible());
    }
}

// Cancel in the question stops the run as the panel's Cancel does: the file
// asked about keeps its bytes, no message follows.
TEST_F(ExtractCommandsTest, CancelInTheQuestionStopsTheRun) {
    Open({"only\\a.txt"});
    rcftest::TempDir out;
    fs::create_directories(out.File("only"));
    rcftest::WriteBytes(out.File("only/a.txt"), "old a");
    Dialogs->Fake.ExistingAnswers = {{std::nullopt, false}};
    Extract(Parts->Allfiles1, out.Path());
    EXPECT_EQ(Dialogs->Fake.ExistingFiles, QStringList{FromHost(out.File("only/a.txt"))});
    EXPECT_EQ(Content(out.File("only/a.txt")), "old a");
    EXPECT_EQ(FilesBelow(out.Path()), 1u);
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
    EXPECT_FALSE(Parts->pnExtract->isVisible());
}

// The error box keeps the message as the engine words it and gives the
// system's reason below it.
TEST_F(ExtractCommandsTest, TheErrorBoxGivesTheSystemsReasonBelowItsMessage) {
    Open({"plain\\a.txt"});
    rcftest::WriteBytes(Out.File("plain"), "a file where a folder is needed");
    Extract(Parts->Allfiles1, Out.Path());
    ASSERT_EQ(Dialogs->Fake.ErrorMessages.size(), 1);
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.first().startsWith(QStringLiteral("Datei ")))
        << Dialogs->Fake.ErrorMessages.first().toStdString();
    ASSERT_EQ(Dialogs->Fake.ErrorDetails.size(), 1);
    EXPECT_TRUE(Dialogs->Fake.ErrorDetails.first().contains(QStringLiteral("Not a directory")))
        << Dialogs->Fake.ErrorDetails.first().toStdString();
}

TEST_F(ExtractCommandsTest, PassedOverEntriesAreToldInOneMessage) {
    Open({"ok.txt", "..\\evil.txt", "sub\\..\\..\\worse.txt", "also\\ok.txt"});
    const std::string dest = Out.File("dest");
    fs::create_directory(dest);
    Extract(Parts->Allfiles1, dest);
    ASSERT_EQ(Dialogs->Fake.PlainMessages.size(), 1);
    const QString message = Dialogs->Fake.PlainMessages.first();
    const QString reason = QString::fromLatin1(RefusalText(TRefusal::ParentComponent));
    EXPECT_TRUE(message.contains("..\\evil.txt (" + reason + ")")) << message.toStdString();
    EXPECT_TRUE(message.contains("sub\\..\\..\\worse.txt (" + reason + ")")) << message.toStdString();
    EXPECT_FALSE(message.contains("ok.txt"));
    EXPECT_EQ(Content(dest + "/ok.txt"), "ok.txt");
    EXPECT_EQ(Content(dest + "/also/ok.txt"), "also\\ok.txt");
    EXPECT_FALSE(fs::exists(Out.File("evil.txt")));
    EXPECT_FALSE(fs::exists(Dir.File("worse.txt")));
    EXPECT_EQ(FilesBelow(Out.Path()), 2u);
    EXPECT_EQ(Parts->pbProgress->maximum(), 4);
    EXPECT_EQ(Parts->pbProgress->value(), 2) << "only written files are announced";
    EXPECT_FALSE(Parts->pnExtract->isVisible());
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
}

TEST_F(ExtractCommandsTest, FolderDialogOpensWhereTheLastRunWentWhileItExists) {
    Open({"a.txt"});
    const std::string first = Out.File("first");
    fs::create_directory(first);
    Extract(Parts->Allfiles1, first);
    Parts->Verzeichnisentpacken2->trigger(); // cancelled: keeps the last folder
    Extract(Parts->Allfiles1, Out.Path());
    fs::remove_all(Out.Path());
    Parts->Allfiles1->trigger();
    EXPECT_EQ(Dialogs->Fake.FolderStarts, (QStringList{"", FromHost(first), FromHost(first), ""}));
    EXPECT_EQ(Window->Extraction().LastFolder(), FromHost(Out.Path()));
    EXPECT_FALSE(Window->Busy());
}

TEST_F(ExtractCommandsTest, TheLastDestinationIsKeptForTheNextStart) {
    Open({"a.txt"});
    const std::string kept = Out.File("kept");
    fs::create_directory(kept);
    Extract(Parts->Allfiles1, kept);
    StartWindow();
    Open({"a.txt"});
    Parts->Verzeichnisentpacken2->trigger();
    EXPECT_EQ(Dialogs->Fake.FolderStarts, QStringList{FromHost(kept)});
    EXPECT_EQ(Window->Extraction().LastFolder(), FromHost(kept));
}

// Ctrl+E and the tree's menu: no dialog, a new folder named after the archive
// each time, the whole archive from the root, the folder's subtree below it;
// the status line and its button tell where.
TEST_F(ExtractCommandsTest, ExtractHereWritesIntoANewFolderBesideTheArchive) {
    Open({"a.txt", "d\\b.txt", "d\\e\\c.txt"});
    const std::string first = Dir.File("sample");
    const std::string second = Dir.File("sample (2)");
    EXPECT_FALSE(Parts->OpenFolder->isVisible());

    // The filter's own Ctrl+E (end of line) gives way to the window's.
    Parts->edFilter->setFocus();
    QTest::keyClick(Parts->edFilter, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Content(first + "/a.txt"), "a.txt");
    EXPECT_EQ(Content(first + "/d/b.txt"), "d\\b.txt");
    EXPECT_EQ(Content(first + "/d/e/c.txt"), "d\\e\\c.txt");
    EXPECT_EQ(FilesBelow(first), 3u);
    EXPECT_EQ(Window->StatusText(), "3 files extracted to " + FromHost(first));
    ASSERT_TRUE(Parts->OpenFolder->isVisible());
    QTest::mouseClick(Parts->OpenFolder, Qt::LeftButton);
    EXPECT_EQ(Dialogs->Fake.OpenedFolders, QStringList{FromHost(first)});

    SelectFolder("d");
    Parts->Extracthere2->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Content(second + "/b.txt"), "d\\b.txt");
    EXPECT_EQ(Content(second + "/e/c.txt"), "d\\e\\c.txt");
    EXPECT_EQ(FilesBelow(second), 2u);
    EXPECT_EQ(FilesBelow(first), 3u) << "the earlier folder is left alone";
    EXPECT_EQ(Window->StatusText(), "2 files extracted to " + FromHost(second));
    QTest::mouseClick(Parts->OpenFolder, Qt::LeftButton);
    EXPECT_EQ(Dialogs->Fake.OpenedFolders, (QStringList{FromHost(first), FromHost(second)}));

    EXPECT_TRUE(Dialogs->Fake.FolderStarts.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
    // The folder dialog opens there next.
    Parts->Allfiles1->trigger();
    EXPECT_EQ(Dialogs->Fake.FolderStarts, QStringList{FromHost(second)});
    // A new archive leaves the button to the next run.
    Open({"x.txt"});
    EXPECT_FALSE(Parts->OpenFolder->isVisible());
}

// While a run goes on, the tree and the list stay live, but no second
// extraction starts, by menu, tree menu or double click.
TEST_F(ExtractCommandsTest, WhileARunGoesOnTheExtractionCommandsWait) {
    Open({"top.txt", "d\\f2", "d\\f3", "e\\g.txt"});
    const QList<bool> before = States(ExtractionCommands());
    ASSERT_EQ(before, QList<bool>(7, true));
    Start(Parts->Allfiles1, Out.Path());
    // Its end comes through the event loop, which none of this runs.
    ASSERT_TRUE(Window->Busy());
    EXPECT_EQ(States(ExtractionCommands()), QList<bool>(7, false));
    EXPECT_TRUE(Parts->ffnen1->isEnabled()) << "Open waits for the run itself";
    Parts->Verzeichnisentpacken1->trigger();
    Parts->Allfiles1->trigger();
    SelectFolder("d");
    EXPECT_EQ(ListNames(), (QStringList{"f2", "f3"})) << "the tree and list stay live";
    Parts->lvFiles->setCurrentIndex(FileItem("f3"));
    DoubleClick(FileItem("f3"));
    ASSERT_TRUE(Window->Busy());
    EXPECT_EQ(Dialogs->Fake.FolderStarts.size(), 1);
    EXPECT_TRUE(Dialogs->Fake.SaveProposals.isEmpty());
    ASSERT_TRUE(guitest::WaitIdle(*Window));

    EXPECT_EQ(Content(Out.File("e/g.txt")), "e\\g.txt") << "the run went on to the end";
    EXPECT_EQ(FilesBelow(Out.Path()), 4u);
    EXPECT_EQ(States(ExtractionCommands()), before);
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
}

// Open during a run stops the run first; the archive it reads stays open
// until its workers have ended, and then the new one loads.
TEST_F(ExtractCommandsTest, OpenDuringARunStopsItAndThenLoads) {
    const TLongRun run(20, 100);
    Open(run);
    const std::string next = WriteArchive(Dir, "next.rcf", {"n1", "n2", "n3"});
    Start(Parts->Allfiles1, Out.Path());
    ASSERT_TRUE(SomeFileAppears(Out.Path()));
    Dialogs->Fake.OpenAnswers.push_back(FromHost(next));
    Parts->ffnen1->trigger();
    const std::size_t atTheOpen = FilesBelow(Out.Path());
    EXPECT_TRUE(Window->Busy());
    ASSERT_TRUE(guitest::WaitIdle(*Window));

    EXPECT_TRUE(Window->ArchiveLoaded());
    EXPECT_EQ(Window->StatusText(), "3 files");
    EXPECT_EQ(Window->TreePane().Model().index(0, 0).data().toString(), "next.rcf");
    EXPECT_LE(ExpectWholeFiles(Out.Path(), run, ""), atTheOpen + Writers()) << "stopped at the Open";
    EXPECT_FALSE(Parts->pnExtract->isVisible());
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
}

TEST_F(ExtractCommandsTest, ClosingDuringARunStopsItAndClosesAfterwards) {
    const TLongRun run(20, 100);
    Open(run);
    Start(Parts->Allfiles1, Out.Path());
    ASSERT_TRUE(SomeFileAppears(Out.Path()));
    ASSERT_TRUE(Window->Busy());
    EXPECT_FALSE(Window->close()) << "the close waits for the run";
    const std::size_t atTheClose = FilesBelow(Out.Path());
    EXPECT_TRUE(Window->isVisible());
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }, 30000)) << "then the window closes";
    EXPECT_LE(ExpectWholeFiles(Out.Path(), run, ""), atTheClose + Writers()) << "stopped at the close";
    EXPECT_FALSE(Parts->pnExtract->isVisible());
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
}

TEST_F(ExtractCommandsTest, PanelIsCentredOnTheOuterSizeHalvedTowardZero) {
    struct Case {
        QSize Outer;
        QPoint At;
    };
    for (const Case c : {Case{{744, 541}, {231, 226}}, Case{{200, 300}, {-40, 105}},
                         Case{{202, 90}, {-39, 0}}, Case{{199, 88}, {-41, 0}}, Case{{281, 89}, {0, 0}}})
        EXPECT_EQ(ProgressPanelPosition(c.Outer, QSize(281, 89)), c.At)
            << c.Outer.width() << "x" << c.Outer.height();

    // The window itself, narrower than the panel.
    Open({"a.txt"});
    const QSize frame = Window->frameGeometry().size() - Window->size();
    Window->resize(200 - frame.width(), 400 - frame.height());
    ASSERT_EQ(Window->frameGeometry().size(), QSize(200, 400));
    Extract(Parts->Allfiles1, Out.Path());
    EXPECT_EQ(Parts->pnExtract->geometry(), QRect(-40, 155, 281, 89));
}

TEST_F(ExtractCommandsTest, PanelControlsSitAtTheirFixedPlaces) {
    EXPECT_EQ(Parts->lbExtract->parentWidget(), Parts->pnExtract);
    const QRect label = Parts->lbExtract->geometry();
    EXPECT_EQ(label.topLeft(), QPoint(16, 8));
    EXPECT_EQ(label.width(), 257);
    EXPECT_GE(label.height(), 13);
    EXPECT_GE(label.height(), Parts->lbExtract->fontMetrics().height()) << "one whole line";
    EXPECT_LE(label.bottom(), Parts->pbProgress->y()) << "above the bar";
    EXPECT_FALSE(Parts->lbExtract->wordWrap());
    EXPECT_EQ(Parts->lbExtract->textFormat(), Qt::PlainText);
    EXPECT_EQ(Parts->pbProgress->geometry(), QRect(24, 32, 241, 16));
    EXPECT_FALSE(Parts->pbProgress->isTextVisible());
    EXPECT_EQ(Parts->btCancel->geometry(), QRect(103, 56, 75, 25));
    EXPECT_EQ(Parts->btCancel->text(), "Abbrechen");

    // A long name keeps the label's size and its one line.
    Parts->lbExtract->setText(QString(300, u'x'));
    EXPECT_EQ(Parts->lbExtract->geometry(), label);
    // Without a run, Cancel has nothing to stop and says nothing.
    Parts->btCancel->click();
    EXPECT_FALSE(Window->Busy());
    EXPECT_FALSE(Parts->pnExtract->isVisible());
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());

    // A run after that click goes through.
    Open({"a.txt", "b.txt"});
    Extract(Parts->Allfiles1, Out.Path());
    EXPECT_EQ(FilesBelow(Out.Path()), 2u);
    EXPECT_EQ(Parts->pbProgress->value(), 2);
}

// The archive of the selection tests: files in the root, in a folder, in a
// folder below it, and in a folder whose entry order is not the list's.
const std::vector<std::string> kSelectionArchive = {
    "readme.txt",         "art\\wood.dds", "art\\stone.dds", "art\\sub\\dark wood.tga",
    "art\\sub\\iron.tga", "snd\\b.wav",    "snd\\a.wav"};

const QString kOneCaption = QStringLiteral("Selected file...\tStrg+X");
const QString kSeveralCaption = QStringLiteral("Selected files...\tStrg+X");

// Every file below `folder` with its bytes, by its path relative to it.
std::map<std::string, std::string> WrittenBelow(const std::string& folder) {
    std::map<std::string, std::string> found;
    if (!fs::exists(folder)) return found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            found[fs::relative(entry.path(), folder).generic_string()] =
                rcftest::ReadBytes(entry.path().string());
    return found;
}

// How the user gets to the list's selection: clicks with their modifiers,
// then Shift+Down as often as asked.
struct TSelecting {
    std::vector<std::pair<QString, Qt::KeyboardModifiers>> Clicks;
    int ShiftDowns = 0;
};

class SelectionCommandsTest : public ExtractCommandsTest {
  protected:
    void ClickRow(const QString& caption, Qt::KeyboardModifiers modifiers) {
        const QModelIndex item = FileItem(caption);
        ASSERT_TRUE(item.isValid()) << caption.toStdString();
        QTest::mouseClick(Parts->lvFiles->viewport(), Qt::LeftButton, modifiers,
                          Parts->lvFiles->visualRect(item).center());
    }
    // A double click as the window system delivers it: each click's press
    // and release, the second press followed by the double click itself.
    void UserDoubleClick(const QString& caption) {
        const QModelIndex item = FileItem(caption);
        ASSERT_TRUE(item.isValid()) << caption.toStdString();
        QWidget* viewport = Parts->lvFiles->viewport();
        const QPoint at = Parts->lvFiles->visualRect(item).center();
        const std::pair<QEvent::Type, Qt::MouseButtons> sequence[] = {
            {QEvent::MouseButtonPress, Qt::LeftButton},
            {QEvent::MouseButtonRelease, Qt::NoButton},
            {QEvent::MouseButtonPress, Qt::LeftButton},
            {QEvent::MouseButtonDblClick, Qt::LeftButton},
            {QEvent::MouseButtonRelease, Qt::NoButton}};
        for (const auto& [type, buttons] : sequence) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            // Well within the double-click interval of one another, and after
            // the events of the clicks before.
            event.setTimestamp(FClock += 10);
            QApplication::sendEvent(viewport, &event);
        }
    }
    void Select(const TSelecting& selecting) {
        for (const auto& [caption, modifiers] : selecting.Clicks)
            ClickRow(caption, modifiers);
        for (int step = 0; step < selecting.ShiftDowns; ++step)
            QTest::keyClick(Parts->lvFiles, Qt::Key_Down, Qt::ShiftModifier);
    }
    // The tree folder `folder`, or with null the matches of `filter` in every folder.
    void ShowList(const char* folder, const QString& filter) {
        Parts->edFilter->clear();
        Parts->cbAllFolders->setChecked(folder == nullptr);
        if (folder != nullptr) return SelectFolder(QString::fromUtf8(folder));
        Parts->edFilter->setText(filter);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->Search().SearchRunning(); }, 30000));
    }

    quint64 FClock = 1000000;
};

TEST_F(SelectionCommandsTest, SelectedFilesAreWrittenWhereTheirFolderExtractionPutsThem) {
    enum class EWay { Menu, DoubleClick };
    struct TCase {
        const char* Name;
        const char* Folder; // null: every folder's matches of Filter
        QString Filter;
        TSelecting Selecting;
        EWay Way;
        bool CancelFolder;
        QString Caption;
        QString Status;
        // Below the case's own destination; the save dialog's answer is "saved.bin".
        std::map<std::string, std::string> Written;
        qsizetype SaveDialogs, FolderDialogs;
    };
    const std::vector<TCase> cases = {
        {"one file",
         "art",
         {},
         {{{"wood.dds", Qt::NoModifier}}},
         EWay::Menu,
         false,
         kOneCaption,
         "7 files",
         {{"saved.bin", "art\\wood.dds"}},
         1,
         0},
        {"several in one folder",
         "art",
         {},
         {{{"wood.dds", Qt::NoModifier}, {"stone.dds", Qt::ControlModifier}}},
         EWay::Menu,
         false,
         kSeveralCaption,
         "2 files selected",
         {{"wood.dds", "art\\wood.dds"}, {"stone.dds", "art\\stone.dds"}},
         0,
         1},
        {"several in a folder below another",
         "sub",
         {},
         {{{"dark wood.tga", Qt::NoModifier}, {"iron.tga", Qt::ShiftModifier}}},
         EWay::Menu,
         false,
         kSeveralCaption,
         "2 files selected",
         {{"dark wood.tga", "art\\sub\\dark wood.tga"}, {"iron.tga", "art\\sub\\iron.tga"}},
         0,
         1},
        {"across folders with All folders",
         nullptr,
         "wood",
         {{{"wood.dds", Qt::NoModifier}, {"dark wood.tga", Qt::ControlModifier}}},
         EWay::Menu,
         false,
         kSeveralCaption,
         "2 files selected",
         {{"art/wood.dds", "art\\wood.dds"}, {"art/sub/dark wood.tga", "art\\sub\\dark wood.tga"}},
         0,
         1},
        {"in the list's order, not the archive's",
         "snd",
         {},
         {{{"a.wav", Qt::NoModifier}}, 1},
         EWay::Menu,
         false,
         kSeveralCaption,
         "2 files selected",
         {{"a.wav", "snd\\a.wav"}, {"b.wav", "snd\\b.wav"}},
         0,
         1},
        {"a double click on the selection",
         "art",
         {},
         {{{"wood.dds", Qt::NoModifier}, {"stone.dds", Qt::ControlModifier}}},
         EWay::DoubleClick,
         false,
         kSeveralCaption,
         "2 files selected",
         {{"wood.dds", "art\\wood.dds"}, {"stone.dds", "art\\stone.dds"}},
         0,
         1},
        {"Cancel in the folder dialog",
         "art",
         {},
         {{{"wood.dds", Qt::NoModifier}, {"stone.dds", Qt::ControlModifier}}},
         EWay::Menu,
         true,
         kSeveralCaption,
         "2 files selected",
         {},
         0,
         1},
    };
    Open(kSelectionArchive);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string destination = Out.File(c.Name);
        fs::create_directory(destination);
        Dialogs->Fake.SaveProposals.clear();
        Dialogs->Fake.FolderStarts.clear();
        Dialogs->Fake.SaveAnswers = {FromHost(destination + "/saved.bin")};
        Dialogs->Fake.FolderAnswers.clear();
        if (!c.CancelFolder) Dialogs->Fake.FolderAnswers.push_back(FromHost(destination));

        ShowList(c.Folder, c.Filter);
        Select(c.Selecting);
        EXPECT_EQ(Parts->Selectedfile1->text(), c.Caption);
        EXPECT_EQ(Window->StatusText(), c.Status);
        EXPECT_EQ(Parts->StatusText->text(), c.Status);
        if (c.Way == EWay::Menu) {
            Parts->Selectedfile1->trigger();
        } else {
            UserDoubleClick(c.Selecting.Clicks.back().first);
        }
        const bool panel = c.FolderDialogs > 0 && !c.CancelFolder;
        EXPECT_EQ(Parts->pnExtract->isVisible(), panel) << "several files go with the panel and its Cancel";
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        EXPECT_EQ(Dialogs->Fake.SaveProposals.size(), c.SaveDialogs);
        EXPECT_EQ(Dialogs->Fake.FolderStarts.size(), c.FolderDialogs);
        EXPECT_EQ(WrittenBelow(destination), c.Written);
        if (panel) {
            EXPECT_EQ(Parts->pbProgress->maximum(), static_cast<int>(c.Written.size()));
        }
        EXPECT_EQ(Window->FileListPane().SelectedCount(),
                  static_cast<int>(c.Selecting.Clicks.size()) + c.Selecting.ShiftDowns)
            << "the selection stays as it was";
    }
    EXPECT_TRUE(Dialogs->Fake.PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->Fake.ErrorMessages.isEmpty());
}

TEST_F(SelectionCommandsTest, ExistingFilesOfASelectionAreAskedAbout) {
    Open(kSelectionArchive);
    ShowList("art", {});
    Select({{{"wood.dds", Qt::NoModifier}, {"stone.dds", Qt::ControlModifier}}});
    rcftest::WriteBytes(Out.File("stone.dds"), "old");
    // No answer left: the question's Cancel stops the run.
    Start(Parts->Selectedfile1, Out.Path());
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Dialogs->Fake.ExistingFiles, QStringList{FromHost(Out.File("stone.dds"))});
    EXPECT_EQ(Content(Out.File("stone.dds")), "old");
}

TEST_F(SelectionCommandsTest, CtrlAWithTheListFocusedStillExtractsAllFiles) {
    Open(kSelectionArchive);
    ShowList("art", {});
    Select({{{"wood.dds", Qt::NoModifier}}});
    Window->FileListPane().FocusList();
    ASSERT_TRUE(Parts->lvFiles->hasFocus());
    Dialogs->Fake.FolderAnswers.push_back(FromHost(Out.Path()));
    QTest::keyClick(Parts->lvFiles, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Dialogs->Fake.FolderStarts.size(), 1);
    EXPECT_EQ(Window->FileListPane().SelectedCount(), 1) << "the list's own select-all did not run";
    std::map<std::string, std::string> all;
    for (const std::string& name : kSelectionArchive)
        all[HostRelativePath(name)] = name;
    EXPECT_EQ(WrittenBelow(Out.Path()), all);
}

TEST_F(SelectionCommandsTest, CaptionAndStatusFollowTheSelectionCount) {
    struct TStep {
        QString Row;
        Qt::KeyboardModifiers Modifiers;
        QString Caption;
        QString Status;
    };
    const std::vector<TStep> steps = {
        {"wood.dds", Qt::NoModifier, kOneCaption, "7 files"},
        {"stone.dds", Qt::ControlModifier, kSeveralCaption, "2 files selected"},
        {"wood.dds", Qt::ControlModifier, kOneCaption, "7 files"},
        {"stone.dds", Qt::ControlModifier, kOneCaption, "7 files"},
    };
    Open(kSelectionArchive);
    ShowList("art", {});
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Modifiers == Qt::NoModifier ? step.Row.toStdString()
                                                      : "Ctrl+" + step.Row.toStdString());
        ClickRow(step.Row, step.Modifiers);
        EXPECT_EQ(Parts->Selectedfile1->text(), step.Caption);
        EXPECT_EQ(Parts->StatusText->text(), step.Status);
    }
    EXPECT_EQ(Window->FileListPane().SelectedCount(), 0);
    // A filter's count comes back as well, and a new folder starts unselected.
    ShowList(nullptr, QStringLiteral("wood"));
    Select({{{"wood.dds", Qt::NoModifier}, {"dark wood.tga", Qt::ShiftModifier}}});
    EXPECT_EQ(Parts->StatusText->text(), "2 files selected");
    ClickRow(QStringLiteral("wood.dds"), Qt::NoModifier);
    EXPECT_EQ(Parts->StatusText->text(), "2 of 7 files");
    Select({{{"wood.dds", Qt::NoModifier}, {"dark wood.tga", Qt::ShiftModifier}}});
    ShowList("snd", {});
    EXPECT_EQ(Parts->Selectedfile1->text(), kOneCaption);
    EXPECT_EQ(Parts->StatusText->text(), "7 files");
}

} // namespace
