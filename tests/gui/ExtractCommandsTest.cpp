/*
 * Drives the main window's extraction commands through their actions and mouse clicks, then
 * compares the files on disk, the dialogs asked for and the progress panel with what a run should
 * leave. A test builds a small archive, opens it through the window, queues the dialog answers and
 * triggers a command. Answers must be queued before the trigger, because the command asks for them
 * while it runs. Whatever has to be seen or done in the middle of a run hangs on the progress
 * bar's valueChanged signal or on the error box callback, since the trigger returns only after the
 * run has ended.
 */
#include "core/extract/HostPath.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Main.h"
#include "gui/window/ProgressPanel.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/Announcements.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>

namespace {

using browsertest::WriteArchive;

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

const QString kNoArchive = QStringLiteral("Please open an archive file first!");

// Decodes with the file name encoding Qt uses for the host, so the result compares equal to paths
// the window shows or receives from a dialog.
QString FromHost(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The recording fake, with answers for the save and folder dialogs and a look
// at the window when the error box comes up.
class TExtractDialogs final : public IDialogs {
  public:
    // Open answers come from the recorder's own OpenAnswers, unlike those for the save and folder
    // dialogs, which this class queues itself.
    QString OpenFile(QWidget* parent, const QString& filter, const QString& proposed) override {
        return Recorded.OpenFile(parent, filter, proposed);
    }
    QString SaveFile(QWidget* parent, const QString& fileName) override {
        // The recorder is called for its log alone; its return value is dropped and the queue
        // below supplies the answer.
        Recorded.SaveFile(parent, fileName);
        return Next(SaveAnswers);
    }
    QString ChooseFolder(QWidget* parent, const QString& startFolder) override {
        Recorded.ChooseFolder(parent, startFolder);
        return Next(FolderAnswers);
    }
    void PlainMessage(QWidget* parent, const QString& text) override { Recorded.PlainMessage(parent, text); }
    void ErrorMessage(QWidget* parent, const QString& text) override {
        Recorded.ErrorMessage(parent, text);
        // Runs while the window is still inside its error call, so the callback sees the state a
        // user would see behind the box.
        if (OnError) OnError();
    }

    guitest::TFakeDialogs Recorded;
    // Answers are used up from the front, one per dialog. An empty queue gives a null string,
    // which the window takes as a cancelled dialog, so a test cancels by queueing nothing.
    std::deque<QString> SaveAnswers, FolderAnswers;
    std::function<void()> OnError;

  private:
    static QString Next(std::deque<QString>& answers) {
        if (answers.empty()) return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// What the window showed when StepProgress moved the bar.
struct TAnnouncement {
    int Position = 0;
    QString Label;
    // Defaults to false, so an expected entry written as {1, "a.dds"} also demands that the file
    // did not exist yet when the bar reached 1.
    bool AlreadyWritten = false;
    bool operator==(const TAnnouncement&) const = default;
};

// googletest finds this by argument-dependent lookup and uses it to print the entries when two
// lists differ.
void PrintTo(const TAnnouncement& a, std::ostream* out) {
    *out << a.Position << " " << a.Label.toStdString() << (a.AlreadyWritten ? " written" : "");
}

class ExtractCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto dialogs = std::make_unique<TExtractDialogs>();
        // The window takes ownership of the dialogs in the next statement, so the plain pointer
        // has to be fetched before the move.
        Dialogs = dialogs.get();
        // The recent-files list stays in memory, away from the user's folders.
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        ASSERT_TRUE(guitest::ShowActive(*Window));
    }

    // Each entry holds its own archive name as data.
    void Open(const std::vector<std::string>& names) {
        // The answer is queued first because the open action asks for it at once. The archive's
        // file name also becomes the text of a tree node, which one test selects as "sample.rcf".
        Dialogs->Recorded.OpenAnswers.push_back(FromHost(WriteArchive(Dir, "sample.rcf", names)));
        Window->ffnen1->trigger();
        ASSERT_TRUE(Window->ArchiveLoaded());
    }

    void SelectFolder(const QString& text) {
        TDirectoryTreeModel& tree = *Window->DirectoryModel();
        // The search stops at the first hit, so a size of 1 proves that the folder exists, not
        // that its name is unique. Tests should use folder names that occur once in the tree.
        const QModelIndexList found =
            tree.match(tree.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        Window->tvDirectories->setCurrentIndex(found.first());
    }
    // Searches just the rows the list shows now, so the right folder has to be selected first. An
    // unknown caption gives an invalid index.
    QModelIndex FileItem(const QString& caption) const {
        TFileListModel& list = *Window->FileModel();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.index(row, 0).data().toString() == caption) return list.index(row, 0);
        return {};
    }

    // Runs the command with the folder dialog answering `folder`.
    void Extract(QAction* command, const std::string& folder) {
        Dialogs->FolderAnswers.push_back(FromHost(folder));
        command->trigger();
    }

    void DuringAnnouncement(int n, std::function<void()> act) {
        guitest::DuringAnnouncement(*Window, n, act);
    }
    // Every announcement from now on, with whether its file under `folder`
    // existed already when the bar moved.
    void RecordAnnouncements(const std::string& folder) {
        guitest::DeliverAnEventOnEveryPass(*Window);
        // The label is read at the moment the bar moves, so the window has to set the text before
        // the value; the other order would pair each position with the previous file's name. The
        // displayed name is turned back into a host path to look for the file on disk.
        QObject::connect(
            Window->pbProgress, &QProgressBar::valueChanged, Window.get(), [this, folder](int value) {
                const QString label = Window->lbExtract->text();
                const std::string path = folder + "/" + HostRelativePathOfDisplayName(label.toStdString());
                Announced.push_back({value, label, std::filesystem::exists(path)});
            });
    }

    // A missing file yields a marker text instead of a failure, so one comparison can check either
    // the content or the absence of a file.
    static std::string Content(const std::string& path) {
        return std::filesystem::exists(path) ? rcftest::ReadBytes(path) : std::string("<missing>");
    }
    QList<bool> States(const QList<QAction*>& actions) const {
        QList<bool> states;
        for (const QAction* action : actions)
            states << action->isEnabled();
        return states;
    }
    // The order matters: the test that compares states during a run reads the Open again menu at
    // index 1 and expects six entries.
    QList<QAction*> ArchiveCommands() const {
        return {Window->ffnen1,    Window->Erneutffnen1->menuAction(), Window->Selectedfile1,
                Window->Allfiles1, Window->Verzeichnisentpacken2,      Window->Verzeichnisentpacken1};
    }

    rcftest::TempDir Dir;
    rcftest::TempDir Out;
    // Not owned: the object belongs to Window and is valid only as long as that lives.
    TExtractDialogs* Dialogs = nullptr;
    // Declared after the two directories, so it is destroyed before them.
    std::unique_ptr<TfrmMain> Window;
    std::vector<TAnnouncement> Announced;
};

TEST_F(ExtractCommandsTest, EveryCommandWithoutAnArchiveShowsTheGuardOnly) {
    struct Case {
        const char* What;
        std::function<void()> Run;
    };
    const Case cases[] = {
        {"Selected file", [&] { Window->Selectedfile1->trigger(); }},
        {"double click", [&] { QTest::mouseDClick(Window->lvFiles->viewport(), Qt::LeftButton); }},
        {"All files", [&] { Window->Allfiles1->trigger(); }},
        {"Extract directory", [&] { Window->Verzeichnisentpacken2->trigger(); }},
        {"Extract directory (tree menu)", [&] { Window->Verzeichnisentpacken1->trigger(); }},
    };
    for (const Case& c : cases) {
        // Cleared for every case, so the comparison below demands exactly one message from each
        // command and not merely one in total.
        Dialogs->Recorded.PlainMessages.clear();
        c.Run();
        EXPECT_EQ(Dialogs->Recorded.PlainMessages, QStringList{kNoArchive}) << c.What;
    }
    EXPECT_TRUE(Dialogs->Recorded.SaveProposals.isEmpty());
    EXPECT_TRUE(Dialogs->Recorded.FolderStarts.isEmpty());
    EXPECT_TRUE(Dialogs->Recorded.ErrorMessages.isEmpty());
    EXPECT_FALSE(Window->pnExtract->isVisible());
}

TEST_F(ExtractCommandsTest, CancelledDialogsAndMissingSelectionsChangeNothing) {
    Open({"gfx\\a.dds", "readme.txt"});
    // A run would start with Cancel not requested: true shows that none began.
    Window->FCancelRequested = true;
    const QString status = Window->StatusText();
    ASSERT_EQ(status, "2 files");

    Window->Selectedfile1->trigger();
    EXPECT_TRUE(Dialogs->Recorded.SaveProposals.isEmpty()) << "no file selected: no dialog";
    // This deselects without changing the current index, so the command may not rely on the
    // current index alone to decide that a folder is chosen.
    Window->tvDirectories->clearSelection();
    Window->Verzeichnisentpacken2->trigger();
    EXPECT_TRUE(Dialogs->Recorded.FolderStarts.isEmpty()) << "no folder selected: no dialog";

    SelectFolder("gfx");
    Window->lvFiles->setCurrentIndex(FileItem("a.dds"));
    // No answers are queued, so each dialog counts as cancelled. The first command asks for a file
    // name and the other two for a folder, which gives the one proposal and two folder starts
    // expected below.
    for (QAction* command : {Window->Selectedfile1, Window->Allfiles1, Window->Verzeichnisentpacken2})
        command->trigger();
    EXPECT_EQ(Dialogs->Recorded.SaveProposals, QStringList{"a.dds"});
    EXPECT_EQ(Dialogs->Recorded.FolderStarts.size(), 2);
    EXPECT_EQ(Window->StatusText(), status);
    EXPECT_FALSE(Window->pnExtract->isVisible());
    EXPECT_TRUE(Window->FCancelRequested);
    EXPECT_TRUE(std::filesystem::is_empty(Out.Path()));
    EXPECT_TRUE(Dialogs->Recorded.PlainMessages.isEmpty());
    EXPECT_TRUE(Dialogs->Recorded.ErrorMessages.isEmpty());
}

TEST_F(ExtractCommandsTest, SelectedFileIsWrittenByteForByteUnderTheChosenName) {
    // The literal is split because a hex escape takes in every hex digit that follows, and the b
    // of the name would become part of \xDC. The byte is Ü in Latin-1, which is how the list shows
    // it further down.
    const std::string name = "data\\\xDC"
                             "bersicht.dds";
    // The explicit length takes the first ten bytes of the literal. Without it the string would
    // end at the leading zero byte and be empty. The line end and control bytes would show up any
    // text conversion on the way to disk.
    const std::string data("\0\x01\xFF\r\n\x1A tail", 10);
    rcftest::WriteBytes(Dir.File("binary.rcf"), rcftest::BuildSimple({{"first.txt", "1"}, {name, data}}));
    Dialogs->Recorded.OpenAnswers.push_back(FromHost(Dir.File("binary.rcf")));
    Window->ffnen1->trigger();
    SelectFolder("data");
    Window->lvFiles->setCurrentIndex(FileItem("Übersicht.dds"));

    const std::string saved = Out.File("saved as.bin");
    Dialogs->SaveAnswers.push_back(FromHost(saved));
    Window->Selectedfile1->trigger();
    EXPECT_EQ(Dialogs->Recorded.SaveProposals, QStringList{"Übersicht.dds"});
    EXPECT_EQ(Content(saved), data);
    EXPECT_EQ(Window->StatusText(), "2 files");

    // A double click asks the same; a file that cannot be created leaves the
    // status line with the command's text.
    const std::string unwritable = Out.File("missing/x.bin");
    // The folder "missing" was never created, so the file cannot be created in it and the command
    // has to report an error.
    Dialogs->SaveAnswers.push_back(FromHost(unwritable));
    // Aimed at the centre of the item's rectangle, because a double click must land on the item to
    // open it; {} means no modifier keys.
    QTest::mouseDClick(Window->lvFiles->viewport(), Qt::LeftButton, {},
                       Window->lvFiles->visualRect(FileItem("Übersicht.dds")).center());
    EXPECT_EQ(Dialogs->Recorded.SaveProposals, (QStringList{"Übersicht.dds", "Übersicht.dds"}));
    EXPECT_EQ(Dialogs->Recorded.ErrorMessages,
              QStringList{FromHost("Datei " + unwritable + " kann nicht erstellt werden.")});
    EXPECT_EQ(Window->StatusText(), "Extracting data\\Übersicht.dds...");
    EXPECT_FALSE(Window->pnExtract->isVisible());
}

TEST_F(ExtractCommandsTest, DirectoryRunCountsFirstAndMovesTheBarBeforeEachFile) {
    Open({"readme.txt", "gfx\\a.dds", "gfx\\b.dds", "gfx\\ui\\c.dds", "gfx\\ui\\d.dds",
          "gfx\\ui\\icons\\e.ico", "snd\\x.wav", "gfx\\f.dds", "gfx\\ui\\g.dds"});
    SelectFolder("gfx");
    RecordAnnouncements(Out.Path());
    std::vector<int> maxima;
    bool panelOnTop = true;
    // The maximum is sampled at every move. Seven samples of 7 show that the files were counted
    // before the first one was announced, not while the run went on.
    QObject::connect(Window->pbProgress, &QProgressBar::valueChanged, Window.get(), [&] {
        maxima.push_back(Window->pbProgress->maximum());
        const QWidget* parent = Window->pnExtract->parentWidget();
        // childAt gives the topmost child at that point, so getting the panel or something inside
        // it proves that neither tree nor list covers it. One bad sample makes panelOnTop false
        // for good.
        const QWidget* top = parent->childAt(Window->pnExtract->geometry().center());
        panelOnTop = panelOnTop && Window->pnExtract->isVisible() && top != nullptr &&
                     (top == Window->pnExtract || Window->pnExtract->isAncestorOf(top));
    });
    Extract(Window->Verzeichnisentpacken2, Out.Path());

    // A folder's own files come before those of its subfolders, each group in archive order: f.dds
    // is eighth in the archive but third here, and g.dds, the last entry, still precedes
    // icons\e.ico. Names are relative to the selected folder, and readme.txt and x.wav lie outside
    // it.
    const std::vector<TAnnouncement> expected = {
        {1, "a.dds"},
        {2, "b.dds"},
        {3, "f.dds"},
        {4, "ui\\c.dds"},
        {5, "ui\\d.dds"},
        {6, "ui\\g.dds"},
        {7, "ui\\icons\\e.ico"},
    };
    EXPECT_EQ(Announced, expected);
    EXPECT_EQ(maxima, std::vector<int>(7, 7));
    EXPECT_TRUE(panelOnTop) << "shown above tree and list while it runs";
    EXPECT_EQ(Window->pbProgress->maximum(), 7);
    EXPECT_EQ(Window->pbProgress->value(), 7);
    EXPECT_FALSE(Window->pnExtract->isVisible());
    // Each entry contains its full archive name, so finding "gfx\a.dds" inside a.dds shows that
    // the gfx prefix was dropped from the path while the right data was written.
    for (const char* name : {"a.dds", "b.dds", "f.dds"})
        EXPECT_EQ(Content(Out.File(name)), std::string("gfx\\") + name);
    EXPECT_EQ(Content(Out.File("ui/icons/e.ico")), "gfx\\ui\\icons\\e.ico");
    EXPECT_FALSE(std::filesystem::exists(Out.File("readme.txt")));
    EXPECT_FALSE(std::filesystem::exists(Out.File("gfx")));
    EXPECT_TRUE(Dialogs->Recorded.PlainMessages.isEmpty());

    const QSize outer = Window->frameGeometry().size();
    EXPECT_EQ(Window->pnExtract->geometry(),
              QRect((outer.width() - 281) / 2, (outer.height() - 89) / 2, 281, 89));
    EXPECT_EQ(Window->StatusText(), "9 files") << "a run writes no status";
}

TEST_F(ExtractCommandsTest, AllFilesAnnouncesWholeNamesAndWritesHostPaths) {
    Open({"b.txt", "dir\\\xE9t\xE9.txt", "dir\\sub\\c.txt", "x:y.txt"});
    RecordAnnouncements(Out.Path());
    Extract(Window->Allfiles1, Out.Path());
    // This command keeps the order of the archive and the full stored names. On disk the
    // backslashes become folders, while the colon in x:y.txt stays part of the file name.
    const std::vector<TAnnouncement> expected = {
        {1, "b.txt"}, {2, "dir\\été.txt"}, {3, "dir\\sub\\c.txt"}, {4, "x:y.txt"}};
    EXPECT_EQ(Announced, expected);
    EXPECT_EQ(Window->pbProgress->maximum(), 4);
    EXPECT_EQ(Content(Out.File("dir/été.txt")), "dir\\\xE9t\xE9.txt");
    EXPECT_EQ(Content(Out.File("dir/sub/c.txt")), "dir\\sub\\c.txt");
    EXPECT_EQ(Content(Out.File("x:y.txt")), "x:y.txt");
    EXPECT_FALSE(Window->pnExtract->isVisible());
}

TEST_F(ExtractCommandsTest, CancelDuringFileKWritesKAndAnnouncesTheNextOnly) {
    Open({"f1", "d\\f2", "d\\f3", "d\\f4", "d\\f5"});
    // The tree node named after the archive stands for its root, so extracting that directory
    // covers all five entries, as Allfiles1 does.
    SelectFolder("sample.rcf");
    struct Case {
        QAction* Command;
        int K;
    };
    for (const Case c :
         {Case{Window->Allfiles1, 1}, Case{Window->Allfiles1, 3}, Case{Window->Verzeichnisentpacken2, 4}}) {
        SCOPED_TRACE(c.Command->objectName().toStdString() + " k=" + std::to_string(c.K));
        const rcftest::TempDir dest;
        // The click comes while file K+1 is announced but not yet written. With K = 3 the bar
        // stops at 4 of 5 and the label reads d\f4, while f1, d\f2 and d\f3 are on disk and d\f4
        // and d\f5 are missing.
        DuringAnnouncement(c.K + 1, [&] { QTest::mouseClick(Window->btCancel, Qt::LeftButton); });
        Extract(c.Command, dest.Path());
        // Removes the bar's connections to the window, or the cancel click would be repeated in
        // the second run below and in later cases.
        QObject::disconnect(Window->pbProgress, nullptr, Window.get(), nullptr);

        EXPECT_EQ(Window->lbExtract->text().toStdString(), "d\\f" + std::to_string(c.K + 1));
        EXPECT_EQ(Window->pbProgress->value(), c.K + 1);
        EXPECT_EQ(Window->pbProgress->maximum(), 5);
        EXPECT_EQ(Content(dest.File("f1")), "f1");
        for (int i = 2; i <= 5; ++i) {
            const std::string name = "d\\f" + std::to_string(i);
            EXPECT_EQ(Content(dest.File("d/f" + std::to_string(i))), i <= c.K ? name : "<missing>") << i;
        }
        EXPECT_FALSE(Window->pnExtract->isVisible());
        EXPECT_TRUE(Window->FCancelRequested);
        EXPECT_TRUE(Dialogs->Recorded.PlainMessages.isEmpty());
        EXPECT_TRUE(Dialogs->Recorded.ErrorMessages.isEmpty());

        // The next run starts afresh and goes through.
        const rcftest::TempDir again;
        Extract(c.Command, again.Path());
        EXPECT_FALSE(Window->FCancelRequested);
        EXPECT_EQ(Window->pbProgress->value(), 5);
        EXPECT_EQ(Content(again.File("d/f5")), "d\\f5");
    }
}

// Painting the panel for every file would cost more than writing small files:
// the values follow every file, the pixels only the screen's pace.
TEST_F(ExtractCommandsTest, PanelPaintsAtScreenRateWhileValuesFollowEveryFile) {
    std::vector<std::string> names;
    // Spreads 3000 files over 30 folders with 100 in each. The last index is 2999, and 2999 % 30
    // is 29, hence the d29\f2999 expected at the end.
    for (int i = 0; i < 3000; ++i)
        names.push_back("d" + std::to_string(i % 30) + "\\f" + std::to_string(i));
    Open(names);
    class TPaintCounter final : public QObject {
      public:
        int Paints = 0;
        QElapsedTimer Clock;
        std::string When;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++Paints;
                When += " " + std::to_string(Clock.elapsed());
            }
            // Returning false passes the event on, so the label still paints and counting does not
            // alter what is measured.
            return false;
        }
    } counter;
    Window->lbExtract->installEventFilter(&counter);
    int valuesSeen = 0;
    guitest::DeliverAnEventOnEveryPass(*Window);
    // Counts a value only if it is exactly one above the count so far. If 5 were skipped, the
    // count would stay at 4 and no later value would match, so reaching 3000 requires 1 to 3000 in
    // order.
    QObject::connect(Window->pbProgress, &QProgressBar::valueChanged, Window.get(),
                     [&](int value) { valuesSeen += value == valuesSeen + 1 ? 1 : 0; });
    QElapsedTimer timer;
    timer.start();
    counter.Clock.start();
    Extract(Window->Allfiles1, Out.Path());
    const qint64 elapsedMs = timer.elapsed();

    EXPECT_EQ(valuesSeen, 3000) << "the bar moves by one for every file";
    EXPECT_EQ(Window->lbExtract->text(), "d29\\f2999") << "the label names the last file written";
    EXPECT_GE(counter.Paints, 1) << "the panel is painted at all";
    // A repaint of the panel may reach the label twice (its own update and
    // the panel's), so two paints count as one round.
    EXPECT_LE(counter.Paints, 2 * (elapsedMs / 30 + 2)) << "one round per 30 ms; painted at" << counter.When;
    // The limit above grows with the running time: 24 paints after 300 ms, but 804 after 12
    // seconds. This fixed bound of 750 still catches a paint for every file when the disk is slow.
    EXPECT_LT(counter.Paints, 3000 / 4) << elapsedMs << " ms";
    EXPECT_TRUE(Window->lbExtract->updatesEnabled() && Window->pbProgress->updatesEnabled())
        << "a run leaves the panel able to paint";
    EXPECT_EQ(Content(Out.File("d29/f2999")), "d29\\f2999");
}

TEST_F(ExtractCommandsTest, AnErrorHidesThePanelBeforeItsBoxAndKeepsEarlierFiles) {
    Open({"a.txt", "b.txt", "c.txt", "d.txt"});
    // A directory already bears the name of the third file, so creating that file must fail.
    std::filesystem::create_directory(Out.File("c.txt"));
    bool panelShownAtError = true;
    bool commandsBackAtError = false;
    // Both flags start with the wrong value, so the test also fails if the callback is never
    // called. The panel has to be hidden and the commands enabled again before the box opens.
    Dialogs->OnError = [&] {
        panelShownAtError = Window->pnExtract->isVisible();
        commandsBackAtError = Window->Allfiles1->isEnabled();
    };
    Extract(Window->Allfiles1, Out.Path());
    EXPECT_EQ(Dialogs->Recorded.ErrorMessages,
              QStringList{FromHost("Datei " + Out.File("c.txt") + " kann nicht erstellt werden.")});
    EXPECT_FALSE(panelShownAtError);
    EXPECT_TRUE(commandsBackAtError);
    EXPECT_EQ(Content(Out.File("a.txt")), "a.txt");
    EXPECT_EQ(Content(Out.File("b.txt")), "b.txt");
    EXPECT_FALSE(std::filesystem::exists(Out.File("d.txt")));
    // c.txt was announced before the attempt to create it, so the bar stands at 3; the run ended
    // there and never announced d.txt.
    EXPECT_EQ(Window->pbProgress->value(), 3);
    EXPECT_TRUE(Dialogs->Recorded.PlainMessages.isEmpty()) << "a failed run is told by its error";
}

TEST_F(ExtractCommandsTest, PassedOverEntriesAreToldInOneMessage) {
    Open({"ok.txt", "..\\evil.txt", "sub\\..\\..\\worse.txt", "also\\ok.txt"});
    // The destination lies one level below Out, so a ".." that was followed would put evil.txt
    // into Out itself, where the test can look for it.
    const std::string dest = Out.File("dest");
    std::filesystem::create_directory(dest);
    Extract(Window->Allfiles1, dest);
    ASSERT_EQ(Dialogs->Recorded.PlainMessages.size(), 1);
    const QString message = Dialogs->Recorded.PlainMessages.first();
    const QString reason = QString::fromLatin1(RefusalText(TRefusal::ParentComponent));
    EXPECT_TRUE(message.contains("..\\evil.txt (" + reason + ")")) << message.toStdString();
    EXPECT_TRUE(message.contains("sub\\..\\..\\worse.txt (" + reason + ")")) << message.toStdString();
    EXPECT_FALSE(message.contains("ok.txt"));
    EXPECT_EQ(Content(dest + "/ok.txt"), "ok.txt");
    EXPECT_EQ(Content(dest + "/also/ok.txt"), "also\\ok.txt");
    EXPECT_FALSE(std::filesystem::exists(Out.File("evil.txt")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("worse.txt")));
    // The maximum counts every entry, refused ones included, so after this run the bar ends at 2
    // of 4 and does not reach its maximum.
    EXPECT_EQ(Window->pbProgress->maximum(), 4);
    EXPECT_EQ(Window->pbProgress->value(), 2) << "only written files are announced";
    EXPECT_FALSE(Window->pnExtract->isVisible());
}

TEST_F(ExtractCommandsTest, FolderDialogOpensWhereTheLastRunWentWhileItExists) {
    Open({"a.txt"});
    const std::string first = Out.File("first");
    std::filesystem::create_directory(first);
    Extract(Window->Allfiles1, first);
    Window->Verzeichnisentpacken2->trigger(); // cancelled: keeps the last folder
    Extract(Window->Allfiles1, Out.Path());
    // This removes the folder of the last run, so the next dialog must start with an empty path
    // instead of one that no longer exists.
    std::filesystem::remove_all(Out.Path());
    Window->Allfiles1->trigger();
    // One start per dialog: nothing was remembered at first, then comes the folder of the first
    // run, then the same one because a cancelled dialog changes nothing, and last the empty path
    // after the removal.
    EXPECT_EQ(Dialogs->Recorded.FolderStarts, (QStringList{"", FromHost(first), FromHost(first), ""}));
}

TEST_F(ExtractCommandsTest, WhileARunPumpsEventsOnlyReadingGoesOn) {
    Open({"top.txt", "d\\f2", "d\\f3", "e\\g.txt"});
    const QList<bool> before = States(ArchiveCommands());
    QList<bool> during;
    QStringList listDuring;
    // These steps run inside the extraction, at its second announcement. The commands must do
    // nothing, since their actions are disabled, while choosing a folder must still refill the
    // list.
    DuringAnnouncement(2, [&] {
        during = States(ArchiveCommands());
        Window->ffnen1->trigger();
        QTest::keyClick(Window->tvDirectories, Qt::Key_A, Qt::ControlModifier);
        Window->Verzeichnisentpacken1->trigger();
        SelectFolder("d");
        listDuring = {Window->FileModel()->index(0, 0).data().toString(),
                      Window->FileModel()->index(1, 0).data().toString()};
        Window->lvFiles->setCurrentIndex(FileItem("f3"));
        // The double click reaches the list itself and not a disabled action, so the window has to
        // turn it down separately; SaveProposals shows whether it did.
        QTest::mouseDClick(Window->lvFiles->viewport(), Qt::LeftButton, {},
                           Window->lvFiles->visualRect(FileItem("f3")).center());
    });
    Extract(Window->Allfiles1, Out.Path());

    EXPECT_EQ(during, QList<bool>(6, false)) << "open, open again and extraction wait";
    EXPECT_EQ(listDuring, (QStringList{"f2", "f3"})) << "the tree and list stay live";
    // The one recorded filter comes from Open at the start of the test.
    EXPECT_TRUE(Dialogs->Recorded.OpenFilters.size() == 1) << "no second open dialog";
    EXPECT_EQ(Dialogs->Recorded.FolderStarts.size(), 1);
    EXPECT_TRUE(Dialogs->Recorded.SaveProposals.isEmpty());
    EXPECT_EQ(Content(Out.File("e/g.txt")), "e\\g.txt") << "the run went on to the end";
    EXPECT_EQ(States(ArchiveCommands()), before);
    EXPECT_TRUE(before.value(1)) << "a load enabled Open again";
}

TEST_F(ExtractCommandsTest, ClosingDuringARunCancelsItAndClosesAfterwards) {
    Open({"f1", "f2", "f3", "f4"});
    // Starts as true so that the test fails if the callback never runs.
    bool closed = true;
    // close() returns false because the window refuses to close while files are being written, and
    // it asks for a cancel instead. The third file is announced at this point, so f2 is complete
    // and f3 is never written.
    DuringAnnouncement(3, [&] { closed = Window->close(); });
    Extract(Window->Allfiles1, Out.Path());
    EXPECT_FALSE(closed) << "the close waits for the run";
    EXPECT_TRUE(Window->FCancelRequested);
    EXPECT_EQ(Content(Out.File("f2")), "f2");
    EXPECT_FALSE(std::filesystem::exists(Out.File("f3")));
    EXPECT_FALSE(Window->pnExtract->isVisible());
    // The window closes by itself once the run is over; waiting here processes events, so a close
    // that was put off can still arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }, 2000)) << "then the window closes";
}

TEST_F(ExtractCommandsTest, PanelIsCentredOnTheOuterSizeHalvedTowardZero) {
    struct Case {
        QSize Outer;
        QPoint At;
    };
    // Integer division drops the fraction toward zero: for a width of 200, (200 - 281) / 2 is -81
    // / 2 = -40, where rounding down would give -41. In the same way a height of 88 gives -1 / 2 =
    // 0.
    for (const Case c : {Case{{744, 541}, {231, 226}}, Case{{200, 300}, {-40, 105}},
                         Case{{202, 90}, {-39, 0}}, Case{{199, 88}, {-41, 0}}, Case{{281, 89}, {0, 0}}})
        EXPECT_EQ(ProgressPanelPosition(c.Outer, QSize(281, 89)), c.At)
            << c.Outer.width() << "x" << c.Outer.height();

    // The window itself, narrower than the panel.
    Open({"a.txt"});
    // The panel is centred on the outer size, but resize() sets the inner one, so the frame's
    // share is subtracted to get 200 by 400 outside. The height then gives (400 - 89) / 2 = 155.
    const QSize frame = Window->frameGeometry().size() - Window->size();
    Window->resize(200 - frame.width(), 400 - frame.height());
    ASSERT_EQ(Window->frameGeometry().size(), QSize(200, 400));
    Extract(Window->Allfiles1, Out.Path());
    EXPECT_EQ(Window->pnExtract->geometry(), QRect(-40, 155, 281, 89));
}

TEST_F(ExtractCommandsTest, PanelControlsSitAtTheirFixedPlaces) {
    EXPECT_EQ(Window->findChild<QLabel*>("lbExtract"), Window->lbExtract);
    EXPECT_EQ(Window->lbExtract->parentWidget(), Window->pnExtract);
    const QRect label = Window->lbExtract->geometry();
    EXPECT_EQ(label.topLeft(), QPoint(16, 8));
    EXPECT_EQ(label.width(), 257);
    // The height depends on the font, so it is given as a range. The top is at 8 and the bar
    // starts at 32, which leaves room for at most 25 pixels, because bottom() is the last row
    // inside the rectangle.
    EXPECT_GE(label.height(), 13);
    EXPECT_GE(label.height(), Window->lbExtract->fontMetrics().height()) << "one whole line";
    EXPECT_LE(label.bottom(), Window->pbProgress->y()) << "above the bar";
    EXPECT_FALSE(Window->lbExtract->wordWrap());
    EXPECT_EQ(Window->lbExtract->textFormat(), Qt::PlainText);
    EXPECT_EQ(Window->pbProgress->geometry(), QRect(24, 32, 241, 16));
    EXPECT_EQ(Window->btCancel->geometry(), QRect(103, 56, 75, 25));
    EXPECT_EQ(Window->btCancel->text(), "Abbrechen");

    // A long name keeps the label's size and its one line.
    Window->lbExtract->setText(QString(300, u'x'));
    // The label must not grow with its text, or a long path would push it over the panel's edge or
    // the bar.
    EXPECT_EQ(Window->lbExtract->geometry(), label);
    // Reset first, so that the true checked below can only come from the click.
    Window->FCancelRequested = false;
    Window->btCancel->click();
    EXPECT_TRUE(Window->FCancelRequested);
    EXPECT_FALSE(Window->pnExtract->isVisible()) << "a click only requests the stop";
    EXPECT_TRUE(Dialogs->Recorded.PlainMessages.isEmpty());
}

} // namespace
