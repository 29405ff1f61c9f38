#include "gui/window/SearchController.h"

#include "core/tree/Archive.h"
#include "gui/models/ArchiveNameOrder.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/models/WordSort.h"
#include "testing/TempDir.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/QtTestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using browsertest::WriteArchive;

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QCoreApplication>);

// Ten entries over the root, "art", "art\sub" and "sound". \xC9 is "É", \xE9 is "é".
const std::vector<std::string> kSmallNames = {
    "readme.txt",   "art\\\xC9toile.dds", "art\\b.dds",      "art\\\xE9t\xE9.tga", "art\\sub\\a.dds",
    "sound\\a.wav", "sound\\c.dds",       "sound\\a[1].txt", "zeta.dds",           "alpha.dds",
};

// More entries than a search looks at in two turns of the event loop. Entry i
// is "n<999999 - i>.dds" in folder "f<i % 7>": the archive's order is the
// reverse of the names' order, and every name has six digits, so the names'
// order is that of their numbers.
constexpr std::int32_t kLargeCount = 120000;
constexpr std::int32_t kLargeTop = 999999;

// The archives every test reads, written once.
struct TArchives {
    rcftest::TempDir Dir;
    std::string Small, Large;

    TArchives() {
        Small = WriteArchive(Dir, "small.rcf", kSmallNames);
        std::vector<std::string> names;
        names.reserve(kLargeCount);
        for (std::int32_t i = 0; i < kLargeCount; ++i)
            names.push_back("f" + std::to_string(i % 7) + "\\n" + std::to_string(kLargeTop - i) + ".dds");
        Large = WriteArchive(Dir, "large.rcf", names);
    }
};

// The entries of the large archive whose number ends in `digit`, ascending.
std::vector<std::int32_t> LargeEntriesEndingIn(int digit) {
    std::vector<std::int32_t> entries;
    for (std::int32_t i = 0; i < kLargeCount; ++i)
        if ((kLargeTop - i) % 10 == digit) entries.push_back(i);
    return entries;
}

std::vector<std::int32_t> AllLargeEntries() {
    std::vector<std::int32_t> entries(static_cast<std::size_t>(kLargeCount));
    for (std::int32_t i = 0; i < kLargeCount; ++i)
        entries[static_cast<std::size_t>(i)] = i;
    return entries;
}

// Keeps the calls queued to an object from reaching it while it lives. The
// preparer hears of the end of a computation only through such a call: held,
// the order stays on its way however soon it is made.
class TQueuedCallsHeld final : public QObject {
  public:
    explicit TQueuedCallsHeld(QObject& target) { target.installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::MetaCall || QObject::eventFilter(watched, event);
    }
};

class SearchControllerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Files = new TArchives; }
    static void TearDownTestSuite() {
        delete Files;
        Files = nullptr;
    }

    void Load(const std::string& path) {
        ASSERT_TRUE(Archive.Load(path));
        Search.SetArchive(&Archive);
    }
    const TDirectoryNode* Folder(const std::string& text) const {
        if (text.empty()) return Archive.Root();
        for (const auto& child : Archive.Root()->Children)
            if (child->Text == text) return child.get();
        ADD_FAILURE() << "no folder " << text;
        return nullptr;
    }
    std::vector<std::int32_t> Rows() const {
        std::vector<std::int32_t> entries;
        for (int row = 0; row < List.rowCount(); ++row)
            entries.push_back(List.EntryIndex(row));
        return entries;
    }
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < List.rowCount(); ++row)
            names << List.index(row, TFileListModel::NameColumn).data().toString();
        return names;
    }
    std::vector<std::int32_t> InListOrder(const std::vector<std::int32_t>& entries) const {
        return SortByFileName(Archive.Reader(), Collator, Archive.Names(), entries);
    }
    [[nodiscard]] bool WaitForSearch() const {
        return QTest::qWaitFor([this] { return !Search.SearchRunning(); });
    }
    // Runs `probe` once the step of the search scheduled last has taken its
    // turn: scheduled after it, it comes after it, and before the next step
    // that step schedules.
    void AfterNextTurn(std::function<void()> probe) { QTimer::singleShot(0, &List, std::move(probe)); }
    [[nodiscard]] bool LetScheduledStepsRun() {
        bool reached = false;
        QTimer::singleShot(0, &List, [&reached] { reached = true; });
        return QTest::qWaitFor([&reached] { return reached; });
    }
    [[nodiscard]] bool PrepareNameOrder() {
        Search.NameOrder().Prepare(Archive.Reader(), Archive.Names());
        return QTest::qWaitFor([this] { return Search.NameOrder().Order() != nullptr; });
    }

    static TArchives* Files;
    const TWordSortCollator Collator{"en_US"};
    // The archive outlives the list, whose matches read it, and the search,
    // whose name order does.
    TArchive Archive;
    TFileListModel List{Collator};
    std::int32_t Chosen = -1;
    TSearchController Search{List, Collator, [this] { return Chosen; }};
};

TArchives* SearchControllerTest::Files = nullptr;

TEST_F(SearchControllerTest, AFolderIsShownThroughTheFilterAndTheStatusCountsIt) {
    EXPECT_EQ(Search.StatusText(), "") << "no archive";
    // Typed before any archive is there: it applies to the one that comes.
    Search.SetText("dds");
    EXPECT_FALSE(Search.FilterActive());
    const TArchive unloaded;
    Search.SetArchive(&unloaded);
    EXPECT_EQ(Search.StatusText(), "") << "an archive not loaded";
    Load(Files->Small);
    EXPECT_TRUE(Search.FilterActive());
    EXPECT_EQ(List.rowCount(), 0) << "no folder chosen yet";

    struct TCase {
        std::string Folder;
        QString Text;
        QStringList Rows;
        QString Status;
    };
    const TCase cases[] = {
        {"", "dds", {"alpha.dds", "zeta.dds"}, "2 of 3 files"},
        {"art", "dds", {"b.dds", "\u00C9toile.dds"}, "2 of 3 files"},
        {"art", "", {"b.dds", "\u00E9t\u00E9.tga", "\u00C9toile.dds"}, "10 files"},
        {"art", "\u00C9T", {"\u00E9t\u00E9.tga", "\u00C9toile.dds"}, "2 of 3 files"},
        // A glob with a class never closed is taken as the text it is.
        {"sound", "a[", {"a[1].txt"}, "1 of 3 files"},
        {"sound", "*.zip", {}, "0 of 3 files"},
        {"", "", {"alpha.dds", "readme.txt", "zeta.dds"}, "10 files"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("\"" + c.Folder + "\" through \"" + c.Text.toStdString() + "\"");
        Search.ShowFolder(Folder(c.Folder));
        Search.SetText(c.Text);
        EXPECT_EQ(Search.FilterActive(), !c.Text.isEmpty());
        EXPECT_FALSE(Search.SearchRunning()) << "a folder is filtered at once";
        EXPECT_EQ(Names(), c.Rows);
        EXPECT_EQ(Search.StatusText(), c.Status);
    }
    Search.SetArchive(nullptr);
    EXPECT_EQ(Search.StatusText(), "");
}

// The status line follows the count: told of a new filter, and of a folder
// shown through one, but not of a folder shown without one.
TEST_F(SearchControllerTest, TheStatusChangesWithTheFilteredCount) {
    Load(Files->Small);
    QSignalSpy status(&Search, &TSearchController::StatusChanged);
    Search.ShowFolder(Folder("art"));
    EXPECT_EQ(status.count(), 0);
    Search.SetText("dds");
    EXPECT_EQ(status.count(), 1);
    Search.ShowFolder(Folder("sound"));
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(Search.StatusText(), "1 of 3 files");
    Search.SetText("");
    EXPECT_EQ(status.count(), 3);
    EXPECT_EQ(Search.StatusText(), "10 files");
}

TEST_F(SearchControllerTest, AllFoldersSearchesEverySliceAndEndsInTheListsOrder) {
    Load(Files->Large);
    const std::vector<std::int32_t> expected = InListOrder(LargeEntriesEndingIn(7));
    ASSERT_EQ(expected.size(), 12000u);
    const std::vector<std::int32_t> firstScreen(expected.begin(), expected.begin() + 100);
    for (const bool orderReady : {false, true}) {
        SCOPED_TRACE(orderReady ? "with the name order" : "without a name order");
        if (orderReady) {
            ASSERT_TRUE(PrepareNameOrder());
        }
        Search.Clear();
        Search.ShowFolder(Folder(""));
        Search.SetAllFolders(true);
        QSignalSpy across(&Search, &TSearchController::ShowingMatchesAcrossFolders);
        QSignalSpy status(&Search, &TSearchController::StatusChanged);
        Search.SetText("*7.dds");
        EXPECT_TRUE(Search.SearchRunning());
        EXPECT_FALSE(List.ShowsFolders()) << "nothing searched before the event loop runs";
        bool probed = false;
        AfterNextTurn([&] {
            probed = true;
            EXPECT_TRUE(Search.SearchRunning()) << "one slice looked at, more to come";
            EXPECT_EQ(status.count(), 0);
            // The name order gives the first rows of the list at once; without
            // it, few enough matches wait to be sorted at the end.
            if (orderReady) {
                EXPECT_EQ(Rows(), firstScreen);
            } else {
                EXPECT_FALSE(List.ShowsFolders());
            }
        });
        ASSERT_TRUE(WaitForSearch());
        EXPECT_TRUE(probed);
        EXPECT_TRUE(List.ShowsFolders());
        EXPECT_EQ(Rows(), expected);
        ASSERT_FALSE(Names().isEmpty());
        EXPECT_EQ(Names().front(), "n880007.dds");
        EXPECT_EQ(Names().back(), "n999997.dds");
        EXPECT_EQ(List.index(0, TFileListModel::FolderColumn).data().toString(),
                  QStringLiteral("f%1\\").arg(expected.front() % 7));
        EXPECT_EQ(Search.StatusText(), "12000 of 120000 files");
        EXPECT_EQ(status.count(), 1);
        EXPECT_EQ(across.count(), 1);
    }
}

TEST_F(SearchControllerTest, ANewTextCancelsTheSearchBefore) {
    Load(Files->Large);
    const std::vector<std::int32_t> expected = InListOrder(LargeEntriesEndingIn(3));
    for (const bool afterASlice : {false, true}) {
        SCOPED_TRACE(afterASlice ? "between two slices" : "before the first slice");
        Search.Clear();
        Search.SetAllFolders(true);
        QSignalSpy status(&Search, &TSearchController::StatusChanged);
        Search.SetText("*7.dds");
        bool typed = false;
        const auto typeAgain = [&] {
            EXPECT_TRUE(Search.SearchRunning());
            Search.SetText("*3.dds");
            typed = true;
        };
        if (afterASlice)
            AfterNextTurn(typeAgain);
        else
            typeAgain();
        ASSERT_TRUE(WaitForSearch());
        EXPECT_TRUE(typed);
        EXPECT_EQ(Rows(), expected);
        EXPECT_EQ(Search.StatusText(), "12000 of 120000 files");
        EXPECT_EQ(status.count(), 1) << "only the search of the last text ends";
        ASSERT_TRUE(LetScheduledStepsRun());
        EXPECT_EQ(Rows(), expected) << "nothing of the first search comes after";
    }
}

TEST_F(SearchControllerTest, ClearAndLeavingAllFoldersAreShownByTheirSignals) {
    Load(Files->Small);
    Search.ShowFolder(Folder(""));
    QSignalSpy cleared(&Search, &TSearchController::TextCleared);
    QSignalSpy allFolders(&Search, &TSearchController::AllFoldersChanged);
    const auto changes = [&allFolders] {
        std::vector<bool> values;
        for (const QList<QVariant>& arguments : allFolders)
            values.push_back(arguments.value(0).toBool());
        return values;
    };

    Search.SetAllFolders(true);
    Search.SetAllFolders(true);
    EXPECT_EQ(changes(), std::vector<bool>{true}) << "a change, once";
    Search.SetText("*.dds");
    ASSERT_TRUE(WaitForSearch());
    ASSERT_TRUE(List.ShowsFolders());
    ASSERT_EQ(List.rowCount(), 6);

    // Leaving keeps the text; the matches of every folder go, and the folder
    // is not filled again: the archive may be about to close.
    Search.LeaveAllFolders();
    EXPECT_EQ(changes(), (std::vector<bool>{true, false}));
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_FALSE(Search.AllFolders());
    EXPECT_TRUE(Search.FilterActive());
    EXPECT_FALSE(List.ShowsFolders());
    EXPECT_EQ(List.rowCount(), 0);
    Search.LeaveAllFolders();
    EXPECT_EQ(allFolders.count(), 2) << "nothing to leave";

    // Cleared while a search runs: the text, the mode and the search go.
    Search.SetAllFolders(true);
    ASSERT_TRUE(Search.SearchRunning());
    Search.Clear();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(changes(), (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(Search.FilterActive());
    EXPECT_FALSE(Search.AllFolders());
    EXPECT_FALSE(Search.SearchRunning());
    ASSERT_TRUE(LetScheduledStepsRun());
    EXPECT_FALSE(List.ShowsFolders()) << "the search does not come back";
    EXPECT_EQ(Search.StatusText(), "10 files");
}

// The matches of every folder read their texts from the archive when shown:
// once the search has no archive, none may be left to read one that closes.
TEST_F(SearchControllerTest, WithoutAnArchiveNoMatchReadsTheOneBefore) {
    for (const bool searchEnded : {true, false}) {
        SCOPED_TRACE(searchEnded ? "matches shown" : "search between two slices");
        Load(searchEnded ? Files->Small : Files->Large);
        // Many matches are shown unsorted while the order is on its way,
        // before the search has looked at every entry.
        const TQueuedCallsHeld held(Search.NameOrder());
        if (!searchEnded) Search.NameOrder().Prepare(Archive.Reader(), Archive.Names());
        Search.SetAllFolders(true);
        Search.SetText("*.dds");
        bool left = false;
        const auto leave = [&] {
            ASSERT_EQ(Search.SearchRunning(), !searchEnded);
            ASSERT_TRUE(List.ShowsFolders());
            ASSERT_GT(List.rowCount(), 0);
            Search.SetArchive(nullptr);
            left = true;
        };
        if (searchEnded) {
            ASSERT_TRUE(WaitForSearch());
            leave();
        } else {
            AfterNextTurn(leave);
            ASSERT_TRUE(QTest::qWaitFor([&left] { return left; }));
        }
        EXPECT_FALSE(Search.SearchRunning());
        EXPECT_EQ(Search.StatusText(), "");
        EXPECT_FALSE(List.ShowsFolders()) << "rows that would read the archive";
        EXPECT_EQ(List.rowCount(), 0);
        ASSERT_TRUE(LetScheduledStepsRun());
        EXPECT_FALSE(List.ShowsFolders()) << "a step of the search ran on";
        Search.NameOrder().Drop();
        Search.Clear();
        Archive.Close();
    }
}

// Many matches found before the name order is ready are shown in the
// archive's order; the order sorts them once it comes, and the row chosen
// meanwhile is chosen again where it has moved to.
TEST_F(SearchControllerTest, TheChosenEntryMovesWithItsRowWhenTheNameOrderArrives) {
    Load(Files->Large);
    auto held = std::make_unique<TQueuedCallsHeld>(Search.NameOrder());
    Search.NameOrder().Prepare(Archive.Reader(), Archive.Names());
    QSignalSpy moved(&Search, &TSearchController::ChosenEntryMoved);
    QSignalSpy across(&Search, &TSearchController::ShowingMatchesAcrossFolders);
    Search.SetAllFolders(true);
    Search.SetText("*.dds");
    std::vector<std::int32_t> firstScreen;
    AfterNextTurn([&] { firstScreen = Rows(); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return List.rowCount() == kLargeCount; }));
    const std::vector<std::int32_t> all = AllLargeEntries();
    EXPECT_EQ(firstScreen, std::vector<std::int32_t>(all.begin(), all.begin() + 100))
        << "the first matches, after the first slice";
    EXPECT_EQ(across.count(), 1);
    EXPECT_EQ(Rows(), all) << "in the archive's order";
    EXPECT_TRUE(Search.SearchRunning()) << "until the list is in its own order";
    EXPECT_EQ(Search.StatusText(), "120000 of 120000 files");
    EXPECT_EQ(moved.count(), 0);

    // Entry 5 is "n999994.dds": the sixth row now, the sixth from the end in
    // the list's order.
    Chosen = 5;
    std::unique_ptr<TNameOrderComputation> ready =
        Search.NameOrder().Start(Archive.Reader(), Archive.Names());
    ASSERT_TRUE(QTest::qWaitFor([&ready] { return ready->Ended(); }));
    held.reset();
    Search.NameOrder().Adopt(std::move(ready));
    ASSERT_TRUE(QTest::qWaitFor([&moved] { return moved.count() > 0; }));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.value(0).value(0).toInt(), 5);
    EXPECT_EQ(List.RowOf(5), kLargeCount - 6);
    EXPECT_FALSE(Search.SearchRunning());
    EXPECT_EQ(Rows(), InListOrder(all));
    EXPECT_EQ(across.count(), 1) << "the list showed the matches of every folder all along";
}

} // namespace
