// The real window across runs: each run builds a window on one temporary
// store and destroys it, as starting and ending the program does.
#include "gui/recent/SettingsRecentStore.h"
#include "gui/window/Main.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/WindowParts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using guitest::TFakeDialogs;

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// A run is a window made by StartRun and destroyed by its test; StorePath is what connects one run
// to the next.
class RecentWindowTest : public ::testing::Test {
  protected:
    rcftest::TempDir Dir;
    // Initialised from Dir, so it must stay declared after it.
    std::string StorePath = Dir.File("recent.ini");
    TFakeDialogs* Dialogs = nullptr;

    std::unique_ptr<TfrmMain> StartRun() {
        auto dialogs = std::make_unique<TFakeDialogs>();
        // Points to dialogs that the run's window owns, and so is valid until that window is
        // destroyed. The next StartRun replaces it.
        Dialogs = dialogs.get();
        return std::make_unique<TfrmMain>(
            std::move(dialogs), std::make_shared<TSettingsRecentStore>(QString::fromStdString(StorePath)));
    }

    // File > Open with the dialog answered, and the load's end.
    void Open(TfrmMain& window, const std::string& path) {
        // The answer is queued before the action that asks for it.
        Dialogs->OpenAnswers.push_back(QFile::decodeName(QByteArray::fromStdString(path)));
        guitest::TWindowParts(window).ffnen1->trigger();
        ASSERT_TRUE(guitest::WaitIdle(window));
    }
    // The n-th recent file chosen from File > Open again, and its load's end.
    static void OpenRecent(TfrmMain& window, int n) {
        // n counts from 0, the newest; at() requires that the menu holds that many, so the tests
        // check the captions first.
        guitest::TWindowParts(window).Erneutffnen1->actions().at(n)->trigger();
        ASSERT_TRUE(guitest::WaitIdle(window));
    }

    static QStringList Captions(TfrmMain& window) {
        QStringList captions;
        for (const QAction* action : guitest::TWindowParts(window).Erneutffnen1->actions())
            captions << action->text();
        return captions;
    }

    static bool OpenAgainEnabled(TfrmMain& window) {
        return guitest::TWindowParts(window).Erneutffnen1->menuAction()->isEnabled();
    }

    std::string StoreText() const {
        // A file that cannot be opened gives an empty text rather than a failure, so the store can
        // be asked for before a run has written anything.
        std::ifstream in(StorePath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(RecentWindowTest, FirstRunWritesTheListAndTheNextRunReopensFromIt) {
    const std::string archive = browsertest::WriteArchive(Dir, "first.rcf", {"a\\x.txt", "b.txt"});
    {
        // The inner block ends the run: the window is destroyed at its closing brace, and the
        // store is written by then.
        auto window = StartRun();
        EXPECT_TRUE(Captions(*window).isEmpty());
        EXPECT_FALSE(OpenAgainEnabled(*window));
        Open(*window, archive);
        EXPECT_EQ(Captions(*window), QStringList{QString::fromStdString(archive)});
        EXPECT_TRUE(OpenAgainEnabled(*window));
        // Nothing is written before the run ends.
        EXPECT_EQ(StoreText().find("MRU1"), std::string::npos);
    }
    EXPECT_NE(StoreText().find("MRU1=" + archive), std::string::npos) << StoreText();

    auto window = StartRun();
    ASSERT_EQ(Captions(*window), QStringList{QString::fromStdString(archive)});
    EXPECT_TRUE(OpenAgainEnabled(*window));
    // The list is back without any archive being loaded; the entry has to be chosen first.
    EXPECT_FALSE(window->ArchiveLoaded());
    OpenRecent(*window, 0);
    EXPECT_TRUE(window->ArchiveLoaded());
    EXPECT_EQ(window->StatusText(), QStringLiteral("2 files"));
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

TEST_F(RecentWindowTest, NewestFirstAcrossRunsAndAVanishedArchiveStaysListed) {
    const std::string first = browsertest::WriteArchive(Dir, "one.rcf", {"1"});
    const std::string second = browsertest::WriteArchive(Dir, "two.rcf", {"2"});
    {
        auto window = StartRun();
        Open(*window, first);
        Open(*window, second);
    }
    // Removed between the runs, when the first window is gone, so the second run meets the loss
    // when the archive is chosen.
    std::remove(first.c_str());
    auto window = StartRun();
    ASSERT_EQ(Captions(*window),
              (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));
    // Opened last, two.rcf stands at 0, so 1 is the vanished one.rcf.
    OpenRecent(*window, 1);
    ASSERT_EQ(Dialogs->ErrorMessages.size(), 1);
    EXPECT_EQ(Dialogs->ErrorMessages.front(),
              QString::fromStdString("Datei " + first + " kann nicht geöffnet werden."));
    EXPECT_FALSE(window->ArchiveLoaded());
    EXPECT_EQ(window->StatusText(), "") << "no text of the load stays behind";
    // A failed open neither drops the entry nor moves it to the front.
    EXPECT_EQ(Captions(*window),
              (QStringList{QString::fromStdString(second), QString::fromStdString(first)}));
}

} // namespace
