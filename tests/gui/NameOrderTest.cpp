/*
 * Checks that sorting entries by file name gives one result whichever way it is done: by a
 * precomputed order, a direct sort, or a computation running in the background. The yardstick is a
 * plain stable sort that asks the collator at each comparison, run over a list of awkward names.
 * Further tests follow a computation as it is started, then adopted, replaced or dropped: only the
 * last one held may be delivered, once, through the event loop. A computation reads from its
 * reader, which must stay open until the computation has ended or been dropped.
 */
#include "core/archive/NameCodec.h"
#include "core/archive/uRcfReader.h"
#include "gui/models/ArchiveNameOrder.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/models/WordSort.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/QtTestEnvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <optional>
#include <thread>

namespace {

// Expected and tested orders both decode names through this codec, so a difference between them
// comes from the sorting.
const TNameCodec& kWestern = TNameCodec::For(ECodePage::Windows1252);

using browsertest::WriteArchive;

// No widget is made here, so a QCoreApplication is enough. The preparer's notices and the waits
// need its event loop.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QCoreApplication>);

// Names whose order is easy to get wrong (Windows-1252 bytes): case, digits,
// accents, hyphens and apostrophes, equal names in different folders, and
// keys alike far beyond their first sixteen bytes.
const std::vector<std::string> kTrickyNames = {
    "b\\File10.dat",
    "a\\file2.dat",
    "c\\file1.dat",
    "a\\FILE1.dat",
    "d\\\xE9t\xE9.tga",
    "e\\ete.tga",
    "f\\Ete.tga",
    "a\\\xC9t\xE9.tga",
    "x\\same.txt",
    "same.txt",
    "y\\Same.txt",
    "a\\b\\same.txt",
    "z\\co-op.txt",
    "coop.txt",
    "cop.txt",
    "can't.txt",
    "cant.txt",
    "\xFC"
    "ber.txt",
    "uber.txt",
    "Zebra.txt",
    "zebra.txt",
    "10.dat",
    "9.dat",
    "_x.dat",
    "~y.dat",
    "a very long common prefix of names_B.dat",
    "a very long common prefix of names_a.dat",
    "q\\a very long common prefix of names_a.dat",
    "a very long common prefix of names-a.dat",
    "x\\same.txt",
};

// The list's order as a plain sort through the collator would give it.
std::vector<std::int32_t> PlainCollationSort(const TRcfReader& reader, const TWordSortCollator& collator,
                                             std::vector<std::int32_t> entries) {
    // Stable, so entries with equal names keep the order they came in. The sets passed are
    // ascending, so ties come out by entry number: x\same.txt, in the list as both 8 and 29, keeps
    // 8 before 29.
    std::stable_sort(entries.begin(), entries.end(), [&](std::int32_t a, std::int32_t b) {
        // Both texts are held in locals because the views handed to Compare point into their
        // buffers.
        const QString left = FileNameText(reader.FileNameView(a), kWestern);
        const QString right = FileNameText(reader.FileNameView(b), kWestern);
        return collator.Compare(
                   {reinterpret_cast<const char16_t*>(left.utf16()), std::size_t(left.size())},
                   {reinterpret_cast<const char16_t*>(right.utf16()), std::size_t(right.size())}) < 0;
    });
    return entries;
}

class NameOrderTest : public ::testing::Test {
  protected:
    // An entry's number is its place in kTrickyNames, counted from 0. Tests that name entries by
    // number rely on this, so a name added in the middle shifts them.
    void SetUp() override { Reader.Open(WriteArchive(Dir, "tricky.rcf", kTrickyNames)); }
    std::vector<std::int32_t> AllEntries() const {
        std::vector<std::int32_t> all(static_cast<std::size_t>(Reader.Count()));
        std::iota(all.begin(), all.end(), 0);
        return all;
    }

    rcftest::TempDir Dir;
    TRcfReader Reader;
};

TEST_F(NameOrderTest, PreparedOrderSortsAsThePlainCollationSort) {
    const std::vector<std::int32_t> all = AllEntries();
    // Besides the whole archive: no entries, a single one, and thinned sets, since an order made
    // for all entries must also sort a part of them. Step 7 starts at 3 and picks 3, 10, 17 and
    // 24.
    std::vector<std::vector<std::int32_t>> sets = {all, {}, {3}};
    for (std::size_t step : {2u, 3u, 7u}) {
        std::vector<std::int32_t> some;
        for (std::size_t at = step / 2; at < all.size(); at += step)
            some.push_back(all[at]);
        sets.push_back(some);
    }
    // Collation rules differ between languages, so the order and the expected result are both
    // worked out anew for each locale.
    for (const std::string locale : {"", "en_US", "de_DE", "sv_SE"}) {
        const TWordSortCollator collator(locale);
        // Split in parts, the equal names and the names alike far beyond
        // their first bytes fall into different parts and meet in the merge.
        for (const int parts : {1, 2, 3, 7, 100}) {
            // With 30 names, 100 parts is more than there are entries, and the result must still
            // be the same.
            SCOPED_TRACE(locale + ", " + std::to_string(parts) + " parts");
            const std::optional<TArchiveNameOrder> order =
                TArchiveNameOrder::Compute(Reader, collator, kWestern, nullptr, parts);
            ASSERT_TRUE(order);
            EXPECT_EQ(order->EntryCount(), Reader.Count());
            for (const std::vector<std::int32_t>& set : sets) {
                SCOPED_TRACE(set.size());
                const std::vector<std::int32_t> expected = PlainCollationSort(Reader, collator, set);
                EXPECT_EQ(order->Sort(set), expected);
                // SortByFileName takes no number of parts, so one run for each locale and set is
                // enough.
                if (parts == 1) {
                    EXPECT_EQ(SortByFileName(Reader, collator, kWestern, set), expected);
                }
            }
        }
    }
}

TEST_F(NameOrderTest, ACancelledComputationGivesNoOrder) {
    const TWordSortCollator collator("");
    // Set before the start, so the outcome does not hang on timing. A cancelled computation gives
    // an empty optional, in one part or in several.
    const std::atomic<bool> cancelled{true};
    for (const int parts : {1, 3})
        EXPECT_FALSE(TArchiveNameOrder::Compute(Reader, collator, kWestern, &cancelled, parts)) << parts;
}

TEST(NameOrderOfNoEntries, IsEmptyInAnyNumberOfParts) {
    rcftest::TempDir dir;
    TRcfReader empty;
    empty.Open(WriteArchive(dir, "empty.rcf", {}));
    const TWordSortCollator collator("");
    // Having no entries is not the same as being cancelled: the optional holds an order, and that
    // order counts 0 entries.
    for (const int parts : {1, 2}) {
        const std::optional<TArchiveNameOrder> order =
            TArchiveNameOrder::Compute(empty, collator, kWestern, nullptr, parts);
        ASSERT_TRUE(order) << parts;
        EXPECT_EQ(order->EntryCount(), 0);
    }
}

TEST_F(NameOrderTest, PreparerHandsOverTheOrderOfTheLastArchiveOnly) {
    TNameOrderPreparer preparer("");
    QSignalSpy finished(&preparer, &TNameOrderPreparer::Finished);
    EXPECT_EQ(preparer.Order(), nullptr);

    TRcfReader other;
    other.Open(WriteArchive(Dir, "other.rcf", {"b.dat", "a.dat", "c.dat"}));
    preparer.Prepare(other, kWestern);
    // Prepared again before the first was handed over: only the second counts.
    preparer.Prepare(Reader, kWestern);
    EXPECT_TRUE(preparer.Preparing());
    ASSERT_TRUE(finished.wait(5000));
    // One more round of the event loop lets a late notice from the first computation arrive before
    // the signals are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(preparer.Preparing());
    ASSERT_NE(preparer.Order(), nullptr);
    const TWordSortCollator collator("");
    EXPECT_EQ(preparer.Order()->Sort(AllEntries()), PlainCollationSort(Reader, collator, AllEntries()));

    // Dropped before the reader closes: nothing is left, nothing comes later.
    preparer.Prepare(other, kWestern);
    preparer.Drop();
    EXPECT_FALSE(preparer.Preparing());
    EXPECT_EQ(preparer.Order(), nullptr);
    other.Close();
    // Delivers whatever was queued before the drop; the count staying at 1 shows that it had no
    // effect.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(preparer.Order(), nullptr);
}

// A load job starts the computation on its own thread and hands it over to
// the window's preparer when it ends; the computation may have ended before
// or after that.
TEST_F(NameOrderTest, AComputationStartedElsewhereIsHandedOverOnce) {
    const TWordSortCollator collator("");
    const std::vector<std::int32_t> expected = PlainCollationSort(Reader, collator, AllEntries());
    for (const bool endedFirst : {true, false}) {
        SCOPED_TRACE(endedFirst ? "ended before the hand-over" : "handed over at once");
        TNameOrderPreparer preparer("");
        QSignalSpy finished(&preparer, &TNameOrderPreparer::Finished);
        std::unique_ptr<TNameOrderComputation> computation;
        // Start runs off the main thread here, while Adopt is called on it. The join puts the
        // worker's write to computation before the reads that follow.
        std::thread worker([&] { computation = preparer.Start(Reader, kWestern); });
        worker.join();
        ASSERT_NE(computation, nullptr);
        if (endedFirst) {
            // Its notice meanwhile finds nothing handed over and takes nothing.
            ASSERT_TRUE(QTest::qWaitFor([&] { return computation->Ended(); }, 5000));
            QCoreApplication::processEvents();
            EXPECT_EQ(finished.count(), 0);
            EXPECT_EQ(preparer.Order(), nullptr);
        }
        preparer.Adopt(std::move(computation));
        // True even when the computation ended long ago: Adopt itself delivers nothing, and the
        // order and the Finished signal come later through the event loop.
        EXPECT_TRUE(preparer.Preparing());
        // Looks at the count rather than calling the spy's wait(), which waits for a further
        // signal and would miss one that had already come.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(preparer.Preparing());
        ASSERT_NE(preparer.Order(), nullptr);
        EXPECT_EQ(preparer.Order()->Sort(AllEntries()), expected);
    }
}

TEST_F(NameOrderTest, AComputationDroppedOrReplacedIsNeverHandedOver) {
    TNameOrderPreparer preparer("");
    QSignalSpy finished(&preparer, &TNameOrderPreparer::Finished);
    TRcfReader other;
    // Three entries against the 30 of Reader, so EntryCount() tells which computation an order
    // came from.
    other.Open(WriteArchive(Dir, "other.rcf", {"b.dat", "a.dat", "c.dat"}));

    // A load that does not complete drops its computation unadopted.
    preparer.Start(other, kWestern).reset();
    // One adopted and then replaced by another.
    preparer.Adopt(preparer.Start(other, kWestern));
    // Takes the place of the computation over other, which from here on must not set off Finished,
    // even if it ends first.
    preparer.Adopt(preparer.Start(Reader, kWestern));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    ASSERT_NE(preparer.Order(), nullptr);
    EXPECT_EQ(preparer.Order()->EntryCount(), Reader.Count()) << "the order of the last one handed over";

    // Nothing handed over: what was held goes, and nothing comes later.
    preparer.Adopt(nullptr);
    EXPECT_FALSE(preparer.Preparing());
    EXPECT_EQ(preparer.Order(), nullptr);
    // The absence of a signal cannot be waited for, so the event loop runs a little while to give
    // a stray notice time to show up.
    QTest::qWait(20);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(NameOrderTest, AComputationOnItsOwnGivesTheOrderAndTellsItsEnd) {
    // Atomic because the end may be told from another thread, and declared before the computation
    // so that it outlives the callback that refers to it.
    std::atomic<int> ended{0};
    TNameOrderComputation computation(Reader, kWestern, "", [&] { ++ended; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return computation.Ended(); }, 5000));
    std::optional<TArchiveNameOrder> order = computation.Take();
    ASSERT_TRUE(order);
    const TWordSortCollator collator("");
    EXPECT_EQ(order->Sort(AllEntries()), PlainCollationSort(Reader, collator, AllEntries()));
    EXPECT_EQ(ended.load(), 1) << "its end is told once, by the time the order is taken";
}

TEST_F(NameOrderTest, MatchesAcrossFoldersShowInTheOrderGivenAndReadTheirTextsWhenShown) {
    const TWordSortCollator collator("");
    TFileListModel model(collator);
    // Entries 7, 0 and 4 are a\Été.tga, b\File10.dat and d\été.tga. The model must keep the
    // sequence it is given; sorted by name, File10.dat would not stand between the other two.
    model.ShowAcrossFolders(Reader, {7, 0, 4});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.index(0, TFileListModel::NameColumn).data().toString(), "\u00C9t\u00E9.tga");
    EXPECT_EQ(model.index(0, TFileListModel::FolderColumn).data().toString(), "a\\");
    // Row 1 is entry 0, whose data is its full name: b\File10.dat is 12 bytes, folder and
    // backslash included.
    EXPECT_EQ(model.index(1, TFileListModel::SizeColumn).data().toString(), "12") << "its name as data";
    EXPECT_EQ(model.EntryIndex(2), 4);
    EXPECT_EQ(model.RowOf(4), 2);
    // Entry 5 exists in the archive but is not among those shown, so it has no row and gives -1.
    EXPECT_EQ(model.RowOf(5), -1);

    // A reader closed under the list shows nothing rather than freed names.
    Reader.Close();
    EXPECT_EQ(model.index(0, TFileListModel::NameColumn).data().toString(), "");
}

} // namespace
