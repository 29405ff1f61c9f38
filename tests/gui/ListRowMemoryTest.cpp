#include "gui/window/ListRowMemory.h"
#include "tests/gui/QtTestEnvironment.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCoreApplication>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace {

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

constexpr int kLongList = 1000000;
constexpr int kWorth = static_cast<int>(TListRowMemory::kRowsWorthPreparing);

// A list of numbered rows, as long as asked.
class TRowsModel final : public QAbstractTableModel {
  public:
    void SetRows(int rows) {
        beginResetModel();
        FRows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }

  private:
    int FRows = 0;
};

// A view of its own model; the view lays out every row when asked, shown or not.
struct TListView {
    TRowsModel Model;
    QTreeView View;
    TListView() {
        View.setModel(&Model);
        View.setRootIsDecorated(false);
        View.setUniformRowHeights(true);
    }
};

long PageFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The page faults this thread takes while the list gets `rows` rows and the
// view lays them out.
long PageFaultsOfLayingOut(TListView& list, int rows) {
    const long before = PageFaultsOfThisThread();
    list.Model.SetRows(rows);
    list.View.doItemsLayout();
    return PageFaultsOfThisThread() - before;
}

bool WaitUntilReady(const TListRowMemory& memory) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!memory.Ready() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return memory.Ready();
}

bool SanitizerOwnsTheHeap() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// The sanitizer's allocator keeps room between blocks, so no pieces lie side
// by side there and nothing is held.
class ListRowMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (SanitizerOwnsTheHeap()) GTEST_SKIP() << "the sanitizer's allocator serves the heap";
    }
};

TEST_F(ListRowMemoryTest, FirstLongListIsLaidOutOnPagesWrittenBefore) {
    long fresh = 0;
    {
        TListView unprepared;
        fresh = PageFaultsOfLayingOut(unprepared, kLongList);
    }
    // Where the system hands out large pages, fresh memory costs few faults
    // and there is nothing to compare.
    if (fresh < 2000) GTEST_SKIP() << "a million rows took only " << fresh << " page faults unprepared";

    TListView list;
    TListRowMemory memory(list.View);
    memory.Prepare(kLongList);
    ASSERT_TRUE(memory.Held());
    ASSERT_TRUE(WaitUntilReady(memory));
    // The room below the view's part goes back to the heap once written.
    QCoreApplication::processEvents();
    ASSERT_TRUE(memory.Held());
    const long prepared = PageFaultsOfLayingOut(list, kLongList);
    EXPECT_FALSE(memory.Held());
    EXPECT_LT(prepared, fresh / 10) << "unprepared " << fresh;
    // The view shows the list it was given.
    list.View.resize(400, 300);
    list.View.scrollToBottom();
    EXPECT_EQ(list.View.model()->rowCount(), kLongList);
    EXPECT_TRUE(list.View.visualRect(list.Model.index(kLongList - 1, 0)).isValid());
}

TEST_F(ListRowMemoryTest, BlockIsTakenForListsLongerThanAnyLaidOutBefore) {
    TListView list;
    TListRowMemory memory(list.View);

    memory.Prepare(kWorth - 1);
    EXPECT_FALSE(memory.Held()) << "a short archive";

    memory.Prepare(2 * kWorth);
    ASSERT_TRUE(memory.Held());
    list.Model.SetRows(kWorth - 1);
    EXPECT_TRUE(memory.Held()) << "a short list lays out on fresh memory";
    list.Model.SetRows(kWorth + 10);
    EXPECT_FALSE(memory.Held()) << "the first long list takes the block";

    memory.Prepare(2 * kWorth);
    ASSERT_TRUE(memory.Held()) << "longer lists than laid out are possible";
    list.Model.SetRows(kWorth + 10);
    EXPECT_TRUE(memory.Held()) << "the view has records for as many rows";
    list.Model.SetRows(kWorth + 11);
    EXPECT_FALSE(memory.Held());

    memory.Prepare(kWorth + 11);
    EXPECT_FALSE(memory.Held()) << "no list of this archive can outgrow the view's records";

    memory.Prepare(2 * kWorth);
    ASSERT_TRUE(memory.Held());
    memory.Drop();
    EXPECT_FALSE(memory.Held());
    EXPECT_EQ(list.View.model()->rowCount(), kWorth + 11);
}

// The worker writes to the block until it is told to stop; the block is freed
// only after that, whenever the list or the archive asks for it.
TEST_F(ListRowMemoryTest, BlockIsFreedSafelyWhileItsPagesAreBeingWritten) {
    {
        TListView list;
        TListRowMemory memory(list.View);
        memory.Prepare(4 * kLongList);
        ASSERT_TRUE(memory.Held());
        list.Model.SetRows(kLongList);
        EXPECT_FALSE(memory.Held());
        list.View.resize(400, 300);
        list.View.scrollToBottom();
        EXPECT_TRUE(list.View.visualRect(list.Model.index(kLongList - 1, 0)).isValid());
    }
    {
        TListView list;
        TListRowMemory memory(list.View);
        memory.Prepare(4 * kLongList);
        memory.Prepare(4 * kLongList);
        ASSERT_TRUE(memory.Held());
        memory.Drop();
        EXPECT_FALSE(memory.Held());
        memory.Prepare(kLongList);
        ASSERT_TRUE(WaitUntilReady(memory));
        // The notice of a block dropped before it arrives frees nothing of the next.
        memory.Prepare(2 * kLongList);
        QCoreApplication::processEvents();
        ASSERT_TRUE(WaitUntilReady(memory));
        QCoreApplication::processEvents();
        memory.Drop();
        memory.Prepare(4 * kLongList);
    }
}

} // namespace
