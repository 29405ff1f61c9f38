// Loads and extractions as jobs beside the window's event loop: what the
// status line and the commands show while one runs, and what becomes of the
// commands that change the archive, or close the window, meanwhile.
#include "core/tree/Archive.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/ExtractionController.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/TreePane.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/WindowParts.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using browsertest::WriteArchive;
using guitest::TFakeDialogs;
using guitest::TWindowParts;

// The call runs during static initialization, before the tests are run, so the application object
// exists by the time a fixture builds a window. GoogleTest takes ownership of the environment, so
// nothing here deletes it.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// Entries in folders of 10: filing them takes long enough for the status line
// to be refreshed several times meanwhile, and a load asked to stop notices
// it at the next folder.
constexpr int kBigEntries = 1000000;
// Gives the big archive 1000000 / 10 = 100000 folders and the long one 20000, so a load has many
// folder boundaries at which it can stop.
constexpr int kEntriesPerFolder = 10;
// The first of those entries: a load still running when it is asked to stop
// right after it began, and quicker to open before it notices.
constexpr int kLongEntries = 200000;
// Enough files that a run asked to stop right after it began has not written
// them all.
constexpr int kFolderFiles = 5000;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The archives every test reads, written once.
struct TArchives {
    rcftest::TempDir Dir;
    std::string Big, Long, Folder, Small, Other;

    // One vector of names serves three archives in turn, so the order of the steps matters: the
    // long list is written in full first, then cut, then cleared.
    TArchives() {
        std::vector<std::string> names;
        names.reserve(kBigEntries);
        // Entry 25, for example, becomes "d2\f25": the integer division puts ten consecutive
        // numbers into the same folder.
        for (int i = 0; i < kBigEntries; ++i)
            names.push_back("d" + std::to_string(i / kEntriesPerFolder) + "\\f" + std::to_string(i));
        Big = WriteArchive(Dir, "big.rcf", names);
        // Keeps entries 0 to 199999, which are folders d0 to d19999 of the big archive.
        names.resize(kLongEntries);
        Long = WriteArchive(Dir, "long.rcf", names);
        // From here on all names share the folder "x", so an extraction of this archive puts its
        // files into one directory where FilesIn can count them.
        names.clear();
        for (int i = 0; i < kFolderFiles; ++i)
            names.push_back("x\\f" + std::to_string(i) + ".dat");
        Folder = WriteArchive(Dir, "folder.rcf", names);
        // Three entries, one of them in a folder: the tests recognize this archive by the status
        // text "3 files" and the root text "small.rcf".
        Small = WriteArchive(Dir, "small.rcf", {"a\\1.txt", "2.txt", "3.txt"});
        Other = WriteArchive(Dir, "other.rcf", {"z.txt"});
    }
};

// Each test gets a window, dialogs and a recent list of its own, while the archives are shared by
// the whole suite. The tests only read these archives, so none depends on what another did before
// it.
class WindowJobsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Archives = new TArchives; }
    static void TearDownTestSuite() {
        delete Archives;
        Archives = nullptr;
    }

    // The steps build on each other: the parts are looked up in a finished window, and the window
    // must be active before a test sends it keys.
    void SetUp() override {
        auto dialogs = std::make_unique<TFakeDialogs>();
        // The plain pointer has to be taken before the move below, which empties the unique_ptr.
        // The window's side owns the dialogs from then on, so this pointer is for use only while
        // the window lives.
        Dialogs = dialogs.get();
        // A new store in memory lets the recent list start without entries from other tests, which
        // the tests comparing the whole list rely on.
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        Parts = std::make_unique<TWindowParts>(*Window);
        ASSERT_TRUE(guitest::ShowActive(*Window));
    }
    void TearDown() override {
        // A job still running would be stopped by the window's destructor;
        // the tests leave none behind.
        EXPECT_TRUE(guitest::WaitIdle(*Window));
    }

    // Runs the event loop as the program does, without pauses, until the
    // window reports Idle; false when it has not after 30 seconds.
    bool RunUntilIdle() {
        // Idle is noticed only if it is emitted after the connection below, so a job must still be
        // running at the call. Without one the loop would turn until the time limit and the result
        // would be false.
        QEventLoop loop;
        bool idle = false;
        const QMetaObject::Connection connection =
            QObject::connect(Window.get(), &TfrmMain::Idle, &loop, [&] {
                // The time limit ends the loop too; this flag is what tells the two ends apart.
                idle = true;
                loop.quit();
            });
        // With the loop as its receiver, the timer does nothing if the loop is already gone when
        // the 30 seconds are over.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        // The lambda refers to local variables of this call, so it is cut off from the window
        // before they go out of scope.
        QObject::disconnect(connection);
        return idle;
    }

    // The status line's texts as the passes of the event loop find them, each
    // once in a row, from right after `start` until the window is idle; and
    // the passes made while a job ran.
    struct TStatusWatch {
        QStringList Texts;
        int PassesWhileBusy = 0;
        bool Idle = false;
    };
    TStatusWatch WatchStatusUntilIdle(const std::function<void()>& start) {
        TStatusWatch watch;
        QTimer everyPass;
        // Adds a text only when it differs from the last one. It reads back(), so the list must
        // not be empty when the timer first fires; the text added right after start() sees to
        // that.
        QObject::connect(&everyPass, &QTimer::timeout, Window.get(), [&] {
            if (Window->Busy()) ++watch.PassesWhileBusy;
            if (watch.Texts.back() != Window->StatusText()) watch.Texts << Window->StatusText();
        });
        start();
        watch.Texts << Window->StatusText();
        // An interval of 0 makes the timer fire on each pass of the event loop, once the events
        // already waiting have been handled. If the loop were blocked by a job, the count of
        // passes would stay low.
        everyPass.start(0);
        watch.Idle = RunUntilIdle();
        return watch;
    }

    // trigger() runs the connected slots before it returns, so the dialog's answer has to be
    // queued first.
    void OpenThroughTheDialog(const std::string& path) {
        Dialogs->OpenAnswers.push_back(Text(path));
        Parts->ffnen1->trigger();
    }
    void OpenRecent(const std::string& path) {
        // Matches the whole path against the caption. Returning together with the trigger ends the
        // walk over the actions at once, as opening an archive changes this menu.
        for (QAction* action : Parts->Erneutffnen1->actions())
            if (action->text() == Text(path)) return action->trigger();
        ADD_FAILURE() << path << " is not among the recent files";
    }
    QStringList RecentCaptions() const {
        QStringList captions;
        for (const QAction* action : Parts->Erneutffnen1->actions())
            captions << action->text();
        return captions;
    }
    // Without an archive there is no root, and the empty string stands for that; otherwise it is
    // the archive's file name, such as "small.rcf".
    std::string RootText() const {
        const TDirectoryNode* root = Window->Archive().Root();
        return root != nullptr ? root->Text : std::string();
    }
    QList<QAction*> ExtractionCommands() const {
        return {Parts->Selectedfile1, Parts->Allfiles1, Parts->Verzeichnisentpacken2,
                Parts->Verzeichnisentpacken1};
    }
    // Each disabled command adds its object name and a space, in the order of ExtractionCommands.
    // An empty result means that all four are enabled, and a failed comparison names the commands
    // that differ.
    std::string DisabledCommands() const {
        std::string disabled;
        for (const QAction* action : ExtractionCommands())
            if (!action->isEnabled()) disabled += action->objectName().toStdString() + " ";
        return disabled;
    }
    // Joined to one string, so that a comparison with "" prints the messages when it fails.
    std::string Errors() const { return Dialogs->ErrorMessages.join('\n').toStdString(); }
    // Counts the files directly in the folder, not those below it. A folder that does not exist
    // gives 0, so a run stopped before it created the folder counts as having written nothing.
    static int FilesIn(const std::string& folder) {
        return static_cast<int>(QDir(Text(folder)).entryList(QDir::Files).size());
    }

    static TArchives* Archives;
    TFakeDialogs* Dialogs = nullptr;
    // The parts are declared after the window and therefore destroyed before it, so their pointers
    // into the window do not outlive it.
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<TWindowParts> Parts;
};

TArchives* WindowJobsTest::Archives = nullptr;

// Watches one load of the big archive from its start to Idle, then checks the recorded texts as a
// sequence. How many counts the refreshes catch depends on timing, so only their form and order
// are fixed.
TEST_F(WindowJobsTest, ALoadRunsBesideTheEventLoopAndTheStatusLineFollowsIt) {
    QSignalSpy idle(Window.get(), &TfrmMain::Idle);
    const TStatusWatch watch = WatchStatusUntilIdle([&] {
        Window->LoadArchive(Archives->Big);
        EXPECT_TRUE(Window->Busy()) << "LoadArchive only starts the load";
        EXPECT_FALSE(Window->ArchiveLoaded());
        EXPECT_EQ(Window->StatusText(), "Loading archive...") << "shown at once, before the first refresh";
    });
    ASSERT_TRUE(watch.Idle);
    const QStringList& texts = watch.Texts;

    // A load done on the window's own thread would leave the timer hardly a pass while Busy holds;
    // 100 is far above that.
    EXPECT_GT(watch.PassesWhileBusy, 100)
        << "the window's thread kept handling events while the archive loaded";
    EXPECT_EQ(idle.count(), 1);
    EXPECT_TRUE(Window->ArchiveLoaded());
    EXPECT_EQ(Window->StatusText().toStdString(), std::to_string(kBigEntries) + " files");
    EXPECT_EQ(Parts->StatusText->text(), Window->StatusText()) << "the status bar shows it";

    // Whatever the refreshes caught, in order: the first text, counts that
    // only grow, and the archive's file count.
    ASSERT_GE(texts.size(), 3) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.front(), "Loading archive...");
    EXPECT_EQ(texts.back(), Window->StatusText());
    // The first group captures the entries done, the second the total, as in "Loading archive...
    // (4200/1000000)".
    const QRegularExpression counted(QStringLiteral("^Loading archive\\.\\.\\. \\((\\d+)/(\\d+)\\)$"));
    int counts = 0;
    // Starts below zero so that a first count of 0 still passes as growth.
    qlonglong last = -1;
    // Leaves out the first and the last text, which were checked above: of five texts, those at 1
    // to 3 remain.
    for (const QString& text : texts.mid(1, texts.size() - 2)) {
        // Repeats in a row are not recorded, so the plain text can turn up here only after some
        // other text, that is, when the line fell back from a count.
        if (text == "Loading archive...") {
            EXPECT_EQ(counts, 0) << "no plain text after a count: " << texts.join(" | ").toStdString();
            continue;
        }
        const QRegularExpressionMatch match = counted.match(text);
        // Stops the test on a text of another form, because the captures would be empty and the
        // numbers read from them meaningless.
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_EQ(match.captured(2).toInt(), kBigEntries) << text.toStdString();
        const qlonglong done = match.captured(1).toLongLong();
        // Together the three checks allow 0, 100 or 999900, each greater than the one before, but
        // neither 150 nor the full 1000000, whose place is taken by the final "1000000 files".
        EXPECT_GT(done, last) << text.toStdString();
        EXPECT_LT(done, kBigEntries) << text.toStdString();
        EXPECT_EQ(done % 100, 0) << text.toStdString();
        last = done;
        ++counts;
    }
    EXPECT_GE(counts, 1) << "the count of entries filed shows while they are filed: "
                         << texts.join(" | ").toStdString();
}

TEST_F(WindowJobsTest, AFailedLoadEndsWithAnEmptyStatusLineAndItsErrorOnce) {
    // Loads an archive first, so that the test can see it closed and its "3 files" replaced, not
    // merely a window that was empty from the start.
    guitest::LoadAndWait(*Window, Archives->Small);
    ASSERT_EQ(Window->StatusText(), "3 files");
    // Only a path inside the temporary directory: no archive is written there, so opening it
    // fails.
    const std::string missing = Archives->Dir.File("missing.rcf");
    QSignalSpy idle(Window.get(), &TfrmMain::Idle);
    const TStatusWatch watch = WatchStatusUntilIdle([&] {
        Window->LoadArchive(missing);
        EXPECT_FALSE(Window->ArchiveLoaded()) << "the archive shown before is closed at once";
    });
    ASSERT_TRUE(watch.Idle);
    // Exactly two texts: no count comes between them, and the old "3 files" does not return after
    // the failure.
    EXPECT_EQ(watch.Texts, (QStringList{"Loading archive...", ""})) << watch.Texts.join(" | ").toStdString();
    // Comparing the whole list checks the wording and also that the message came just once.
    EXPECT_EQ(Dialogs->ErrorMessages, QStringList{Text("Datei " + missing + " kann nicht geöffnet werden.")});
    EXPECT_EQ(idle.count(), 1);
    EXPECT_EQ(Parts->StatusText->text(), "");
    EXPECT_FALSE(Window->ArchiveLoaded());
    EXPECT_EQ(Window->TreePane().Model().rowCount(), 0);
    EXPECT_EQ(DisabledCommands(), "");
}

TEST_F(WindowJobsTest, ExtractionCommandsAreDisabledWhileAJobRuns) {
    guitest::LoadAndWait(*Window, Archives->Folder);
    ASSERT_EQ(DisabledCommands(), "");
    // What DisabledCommands gives when all four are disabled, including the space after the last
    // name.
    const std::string all = "Selectedfile1 Allfiles1 Verzeichnisentpacken2 Verzeichnisentpacken1 ";
    const rcftest::TempDir out;
    struct Case {
        const char* Job;
        std::function<void()> Start;
    };
    // The load comes first and ends with the same archive shown again, so the second case finds a
    // tree to select from and a root to extract.
    const Case cases[] = {
        {"load", [&] { Window->LoadArchive(Archives->Folder); }},
        {"extraction",
         [&] { Window->Extraction().ExtractDirectoryTo(Window->Archive().Root(), out.Path(), {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Job);
        // A file chosen in the list, so that Selected file would ask where to save it.
        Window->TreePane().SelectNode(Window->Archive().Root()->Children.front().get());
        Window->FileListPane().SelectEntry(0);
        ASSERT_EQ(Window->SelectedEntryIndex(), 0);
        c.Start();
        ASSERT_TRUE(Window->Busy());
        EXPECT_EQ(DisabledCommands(), all);
        EXPECT_TRUE(Parts->ffnen1->isEnabled()) << "File > Open stops the job instead";
        EXPECT_TRUE(Parts->Erneutffnen1->menuAction()->isEnabled());
        // Nor do the keys and the double click that reach Selected file.
        Parts->lvFiles->setFocus();
        // The fake dialogs record each request for a file or folder. Both records staying empty
        // shows that neither the keys nor the double click got through to an extraction command.
        QTest::keyClick(Parts->lvFiles, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(Parts->lvFiles, Qt::Key_A, Qt::ControlModifier);
        QTest::mouseDClick(Parts->lvFiles->viewport(), Qt::LeftButton, {},
                           Parts->lvFiles->visualRect(Window->FileListPane().Model().index(0, 0)).center());
        EXPECT_TRUE(Dialogs->SaveProposals.isEmpty());
        EXPECT_TRUE(Dialogs->FolderStarts.isEmpty());
        // Nothing asks this job to stop, so it runs to its own end; the file count after the loop
        // depends on that.
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(DisabledCommands(), "") << "back once the job has ended";
        EXPECT_EQ(Errors(), "");
    }
    // Only the second case writes to this folder, so the count must be the full 5000.
    EXPECT_EQ(FilesIn(out.Path() + "/x"), kFolderFiles) << "the extraction ran to its end";
}

TEST_F(WindowJobsTest, OpeningWhileAJobRunsStopsItAndThenLoadsTheNewArchive) {
    enum class EJob { Load, Extraction };
    enum class EWay { OpenDialog, Recent };
    struct Case {
        const char* What;
        EJob Job;
        EWay Way;
    };
    const Case cases[] = {{"File > Open during a load", EJob::Load, EWay::OpenDialog},
                          {"a recent archive during a load", EJob::Load, EWay::Recent},
                          {"File > Open during an extraction", EJob::Extraction, EWay::OpenDialog},
                          {"a recent archive during an extraction", EJob::Extraction, EWay::Recent}};
    // Four cases, each way of opening against each kind of job, run in the same window; each
    // begins by loading the archives it needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The archive to open is among the recent files from an earlier load.
        guitest::LoadAndWait(*Window, Archives->Small);
        // Loaded second, this archive heads the recent list, so finding small.rcf at the front
        // later shows that it was opened again.
        guitest::LoadAndWait(*Window, Archives->Folder);
        const rcftest::TempDir out;
        // Stays empty unless the end callback runs, which tells an extraction that never reported
        // from one that reported being stopped.
        std::optional<TExtractionController::TEnd> extractionEnd;
        std::string shownAtExtractionEnd;
        if (c.Job == EJob::Load) {
            Window->LoadArchive(Archives->Long);
        } else {
            Window->Extraction().ExtractDirectoryTo(Window->Archive().Root(), out.Path(),
                                                    [&](const TExtractionController::TEnd& end) {
                                                        extractionEnd = end;
                                                        // Read inside the callback, since by the time the
                                                        // window is idle the new archive has already
                                                        // replaced the old root.
                                                        shownAtExtractionEnd = RootText();
                                                    });
        }
        ASSERT_TRUE(Window->Busy());
        if (c.Way == EWay::OpenDialog)
            OpenThroughTheDialog(Archives->Small);
        else
            OpenRecent(Archives->Small);
        EXPECT_TRUE(Window->Busy()) << "the job is asked to stop, not waited for";
        // Idle comes only when no job is left, so this one wait covers both the stopped job and
        // the load that follows it.
        ASSERT_TRUE(RunUntilIdle());

        EXPECT_EQ(Errors(), "");
        EXPECT_TRUE(Window->ArchiveLoaded());
        EXPECT_EQ(RootText(), "small.rcf");
        EXPECT_EQ(Window->StatusText(), "3 files");
        EXPECT_EQ(Window->TreePane().Model().index(0, 0).data().toString(), "small.rcf");
        ASSERT_FALSE(RecentCaptions().isEmpty());
        EXPECT_EQ(RecentCaptions().front(), Text(Archives->Small));
        if (c.Job == EJob::Load) {
            EXPECT_FALSE(RecentCaptions().contains(Text(Archives->Long)))
                << "the load stopped before it showed its archive";
        } else {
            ASSERT_TRUE(extractionEnd.has_value()) << "the extraction's end came";
            EXPECT_FALSE(extractionEnd->Completed) << "the extraction stopped before its last file";
            // Reaching 5000 files would mean that the request to stop came to nothing.
            EXPECT_LT(FilesIn(out.Path() + "/x"), kFolderFiles);
            EXPECT_EQ(shownAtExtractionEnd, "folder.rcf") << "the new archive was loaded after it ended";
        }
        Dialogs->ErrorMessages.clear();
    }
}

// Two requests are made before the event loop gets to run, so both arrive while the first load is
// still going; the later one replaces the earlier.
TEST_F(WindowJobsTest, OnlyTheLastOpenAskedForDuringAJobIsCarriedOut) {
    Window->LoadArchive(Archives->Long);
    OpenThroughTheDialog(Archives->Other);
    OpenThroughTheDialog(Archives->Small);
    QSignalSpy idle(Window.get(), &TfrmMain::Idle);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(RootText(), "small.rcf");
    // The whole list is compared, so it also shows that the stopped load of long.rcf left no
    // entry.
    EXPECT_EQ(RecentCaptions(), QStringList{Text(Archives->Small)}) << "other.rcf was never loaded";
    EXPECT_EQ(idle.count(), 1) << "Idle comes once, when no job is left";
    EXPECT_EQ(Errors(), "");
}

// The same window goes through all cases: closing hides it but does not destroy it, so each case
// can show it again and start a new job.
TEST_F(WindowJobsTest, ClosingWhileAJobRunsClosesOnceTheJobHasEnded) {
    struct Case {
        const char* What;
        bool Extract;
        bool ThroughExit;
    };
    const Case cases[] = {{"close during a load", false, false},
                          {"File > Exit during a load", false, true},
                          {"close during an extraction", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // From the second case on, the window was closed by the case before and has to be made
        // visible again.
        ASSERT_TRUE(guitest::ShowActive(*Window));
        const rcftest::TempDir out;
        if (c.Extract) {
            guitest::LoadAndWait(*Window, Archives->Folder);
            Window->Extraction().ExtractDirectoryTo(Window->Archive().Root(), out.Path(), {});
        } else {
            Window->LoadArchive(Archives->Long);
        }
        ASSERT_TRUE(Window->Busy());
        if (c.ThroughExit)
            Parts->Beenden1->trigger();
        else
            Window->close();
        EXPECT_TRUE(Window->isVisible()) << "the window stays while the job runs";
        // Nothing else here asks for a close: the window must carry out the earlier request by
        // itself while the loop runs.
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_FALSE(Window->isVisible()) << "and closes once it has ended";
        EXPECT_FALSE(Window->Busy());
        EXPECT_EQ(Errors(), "");
        if (c.Extract) {
            // Fewer than 5000 files show that closing stopped the run and did not wait for all of
            // it.
            EXPECT_LT(FilesIn(out.Path() + "/x"), kFolderFiles) << "the extraction was stopped";
        }
    }
}

TEST_F(WindowJobsTest, WhenIdleRunsAtOnceWithoutAJob) {
    int runs = 0;
    QSignalSpy idle(Window.get(), &TfrmMain::Idle);
    // The count is checked right after the call, with no event loop in between, so the action must
    // run inside WhenIdle itself.
    Window->WhenIdle([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(idle.count(), 0) << "no job ended";

    // With a load running, the action waits for the load's end; the load is
    // stopped and leaves nothing loaded and no text behind.
    Window->LoadArchive(Archives->Long);
    // The action refers to local variables of the test, which stay alive because the test waits
    // for Idle below.
    Window->WhenIdle([&] {
        ++runs;
        EXPECT_FALSE(Window->Busy());
    });
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(RunUntilIdle());
    // One run from each call, 1 + 1 = 2: the waiting action ran once, and the first was not
    // repeated.
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(Window->ArchiveLoaded());
    EXPECT_EQ(Window->StatusText(), "");
    EXPECT_EQ(Errors(), "");
}

} // namespace
