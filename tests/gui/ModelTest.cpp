/*
 * Checks the folder tree model, the file list model and the name collator against small archives
 * written into a temporary directory. Every model test declares a complaint catcher first, then
 * the model, then a QAbstractItemModelTester on it, so that the catcher is destroyed last and
 * still hears what the other two report. Archives are loaded or opened before they are handed to a
 * model, and the expected rows are compared as flat text lines. The tree model works on the nodes
 * of a live archive, so the tests take a tree out of the model before its nodes are closed or
 * rebuilt. The list model is filled from readers and entry positions, and its sorting rests on the
 * collator that the last test checks alone.
 */
#include "core/archive/uRcfReader.h"
#include "core/search/NamePattern.h"
#include "core/tree/Archive.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/models/WordSort.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/QtTestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using browsertest::WriteArchive;

// The initializer runs before main, which registers the environment ahead of the test run.
// GoogleTest owns the object from then on, so it must not be deleted here.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QCoreApplication>);

// Every complaint of a model tester while the object lives fails the test.
class TModelComplaints {
  public:
    // Qt hands back the handler that was in force, which the destructor needs to put it back.
    TModelComplaints() { FPrevious = qInstallMessageHandler(&Record); }
    ~TModelComplaints() {
        // The old handler returns before the messages are judged, so nothing logged from here on
        // lands in the list. Clearing the list afterwards keeps one test's complaints out of the
        // next.
        qInstallMessageHandler(FPrevious);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
        Messages().clear();
    }

  private:
    // A Qt message handler is a plain function pointer with no object behind it, so the list has
    // to be static. All instances share it, which is why only one should live at a time.
    static QStringList& Messages() {
        static QStringList messages;
        return messages;
    }
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // The tester's Warning mode reports through warnings. Any other Qt warning or critical
        // message raised meanwhile is caught as well, not just those of the tester.
        if (type != QtDebugMsg && type != QtInfoMsg) Messages() << message;
    }
    QtMessageHandler FPrevious = nullptr;
};

// The fixture outlives the locals of a test body, so Archive still exists when a test's model is
// destroyed. Members go in reverse order, so Archive is destroyed before Dir.
class ModelTest : public ::testing::Test {
  protected:
    rcftest::TempDir Dir;
    TArchive Archive;
};

// The model's rows below `parent` as "text" lines, two spaces deeper per level.
QStringList Lines(const TDirectoryTreeModel& model, const QModelIndex& parent = {}, int depth = 0) {
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex at = model.index(row, 0, parent);
        lines << QString(2 * depth, u' ') + at.data().toString();
        // The folder's own line comes before those of its subfolders, so the result reads top
        // down: a root with x holding y gives "second.rcf", "  x", "    y".
        lines << Lines(model, at, depth + 1);
    }
    return lines;
}

// The list's rows as "cell|cell|...|archive position" lines.
QStringList CellsAndArchive(const TFileListModel& model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        // The archive position is not a cell of the model, so it is added after the join. An empty
        // folder cell shows as two bars in a row, as in "b.dat|5||first.rcf|0".
        rows << cells.join(u'|') + "|" + QString::number(model.ArchiveOf(row));
    }
    return rows;
}

TEST_F(ModelTest, TreeModelShowsAWholeTreeAndChangesItInOneReset) {
    TModelComplaints complaints;
    TDirectoryTreeModel model;
    // Warning mode logs a broken model rule instead of aborting the run, and the catcher above
    // turns that log line into a failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.Root(), nullptr);

    // Special cases among the names: "top.txt" lies in no folder and adds no tree row, "\empty"
    // begins with the separator and so gives a folder with an empty name, and byte E4 is a
    // non-ASCII letter that must arrive decoded.
    std::vector<std::string> names = {"top.txt", "a\\1", "b\\c\\2", "a\\d\\e\\3", "\\empty", "Dat\xE4\\4"};
    for (int i = 0; i < 40; ++i)
        names.push_back("many\\sub" + std::to_string(i) + "\\f");
    Archive.Load(WriteArchive(Dir, "first.rcf", names));
    model.SetRoot(Archive.Root());
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(root.data().toString(), "first.rcf");
    EXPECT_EQ(model.Root(), Archive.Root());
    QStringList top;
    for (int row = 0; row < model.rowCount(root); ++row)
        top << model.index(row, 0, root).data().toString();
    // Folders stand in the order in which the names first mention them, not sorted: the empty name
    // comes third. "many" is therefore row 4, which the check for 40 subfolders relies on.
    EXPECT_EQ(top, (QStringList{"a", "b", "", QString::fromUtf8("Dat\xC3\xA4"), "many"}));
    // Read from the inside out: row 0 of the root is a, its only subfolder is d, and below that is
    // e. The two parent() checks climb the same path back to a and the root.
    const QModelIndex e = model.index(0, 0, model.index(0, 0, model.index(0, 0, root)));
    EXPECT_EQ(e.data().toString(), "e");
    EXPECT_EQ(TDirectoryTreeModel::NodeOf(e.parent().parent()), Archive.Root()->Children[0].get());
    EXPECT_EQ(TDirectoryTreeModel::NodeOf(e.parent().parent().parent()), Archive.Root());
    EXPECT_EQ(model.IndexOf(Archive.Root()->Children[0].get()), model.index(0, 0, root));
    EXPECT_EQ(model.rowCount(model.index(4, 0, root)), 40);
    EXPECT_FALSE(model.hasChildren(e)) << "a folder without subfolders";
    EXPECT_EQ(model.columnCount(root), 1);

    // The next archive is loaded beside the one shown, as a load job does,
    // and shown in its place while the first still exists.
    TArchive second;
    second.Load(WriteArchive(Dir, "second.rcf", {"x\\y\\z"}));
    // The new tree also has a row 0 below its root, so this index becomes invalid only if the
    // model really resets; matching rows by position would leave it valid.
    QPersistentModelIndex kept(model.index(0, 0, root));
    model.SetRoot(second.Root());
    EXPECT_EQ(resets.count(), 2);
    EXPECT_FALSE(kept.isValid()) << "nothing of the tree before outlives the reset";
    EXPECT_EQ(Lines(model), (QStringList{"second.rcf", "  x", "    y"}));
    // The first archive is closed only once the model shows the second, since the model would
    // otherwise still refer to its nodes.
    Archive.Close();

    // The second archive is declared after the model and so is destroyed before it; emptying the
    // model here means it refers to no node of that archive by then.
    model.SetRoot(nullptr);
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.Root(), nullptr);
    EXPECT_EQ(inserts.count(), 0) << "the tree is never shown growing";
}

TEST_F(ModelTest, TreeModelShowsOneRootPerArchiveInTheOrderGiven) {
    TModelComplaints complaints;
    TDirectoryTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    TArchive second, third;
    // The file names are b, a, c on purpose: the expected rows differ from alphabetical order, so
    // sorting the roots would fail the test.
    Archive.Load(WriteArchive(Dir, "b.rcf", {"x\\1", "y\\z\\2"}));
    second.Load(WriteArchive(Dir, "a.rcf", {"top.txt"}));
    third.Load(WriteArchive(Dir, "c.rcf", {"q\\r\\3"}));
    model.SetRoots({Archive.Root(), second.Root(), third.Root()});
    EXPECT_EQ(Lines(model), (QStringList{"b.rcf", "  x", "  y", "    z", "a.rcf", "c.rcf", "  q", "    r"}));
    EXPECT_EQ(model.Root(), Archive.Root()) << "the first root";
    // Every root is row 0 of its own tree; the model gives each its own row.
    for (int row = 0; row < 3; ++row) {
        const TDirectoryNode* root = model.Roots()[static_cast<std::size_t>(row)];
        EXPECT_EQ(model.IndexOf(root), model.index(row, 0)) << row;
        EXPECT_FALSE(model.index(row, 0).parent().isValid()) << row;
    }
    const QModelIndex r = model.index(0, 0, model.index(0, 0, model.index(2, 0)));
    EXPECT_EQ(r.data().toString(), "r");
    EXPECT_EQ(r.parent().parent(), model.index(2, 0));
    EXPECT_FALSE(model.hasChildren(model.index(1, 0))) << "an archive without folders";
    // Three roots occupy rows 0 to 2, so row 3 is the first one past the end.
    EXPECT_FALSE(model.index(3, 0).isValid());

    model.SetRoots({third.Root()});
    EXPECT_EQ(Lines(model), (QStringList{"c.rcf", "  q", "    r"}));
    EXPECT_FALSE(model.IndexOf(Archive.Root()).isValid()) << "a root no longer shown has no index";
    model.SetRoots({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelTest, ListModelShowsTheMatchesOfSeveralArchivesWithTheirArchive) {
    TRcfReader first, second;
    first.Open(WriteArchive(Dir, "first.rcf", {"d\\a.dat", "b.dat"}));
    second.Open(WriteArchive(Dir, "second.rcf", {"c.dat", "e\\a.dat", "x.txt"}));
    const TWordSortCollator collator("");
    TModelComplaints complaints;
    TFileListModel model(collator);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<TFileListModel::TArchiveMatches> archives(2);
    // The braces list entry positions, and the model keeps their order instead of sorting: {1, 0}
    // shows b.dat before a.dat. The archive's place in this vector is the number that ArchiveOf
    // returns.
    archives[0] = {&first, QStringLiteral("first.rcf"), {1, 0}};
    archives[1] = {&second, QStringLiteral("second.rcf"), {1, 0}};
    model.ShowAcrossArchives(archives);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(TFileListModel::ArchiveColumn, Qt::Horizontal).toString(), "Archiv");
    EXPECT_EQ(CellsAndArchive(model), (QStringList{"b.dat|5||first.rcf|0", "a.dat|7|d\\|first.rcf|0",
                                                   "a.dat|7|e\\|second.rcf|1", "c.dat|5||second.rcf|1"}));
    // The same entry index names another file in each archive.
    EXPECT_EQ(model.RowOf(1, 0), 0);
    EXPECT_EQ(model.RowOf(1, 1), 2);
    // Entry 2 of the second archive is x.txt, which exists in the reader but is not among the
    // matches, so it has no row.
    EXPECT_EQ(model.RowOf(2, 1), -1);

    // With one archive, no archive column.
    archives.pop_back();
    archives[0].Entries = {0};
    model.ShowAcrossArchives(archives);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.ArchiveOf(0), 0u);
}

// Hits come in as a search finds them, in any order of archives: each lands
// among its own archive's rows, with its offset and count, and the rows of
// the archives after it move down.
TEST_F(ModelTest, ListModelShowsContentHitsAsTheyCome) {
    TRcfReader first, second;
    first.Open(WriteArchive(Dir, "first.rcf", {"d\\a.dat", "b.dat"}));
    second.Open(WriteArchive(Dir, "second.rcf", {"c.dat", "e\\a.dat", "x.txt"}));
    const TWordSortCollator collator("");
    TModelComplaints complaints;
    TFileListModel model(collator);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Both archives are announced with no entries, which fixes their order and the position that
    // AddHits takes as its first argument. The offset and hit count columns are there before the
    // first hit.
    model.ShowHits({{&first, QStringLiteral("first.rcf"), {}}, {&second, QStringLiteral("second.rcf"), {}}});
    ASSERT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(TFileListModel::OffsetColumn, Qt::Horizontal).toString(), "Position");
    EXPECT_EQ(model.headerData(TFileListModel::HitsColumn, Qt::Horizontal).toString(), "Treffer");
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // A hit is the entry position, the first offset and the count. x.txt starts at row 0; the next
    // batch puts b.dat and a.dat above it and moves it to row 2; c.dat then goes below it at row
    // 3, since hits of one archive keep their order of arrival.
    model.AddHits(1, {{2, 40, 3}});
    model.AddHits(0, {{1, 0, 1}, {0, 7, 2}});
    model.AddHits(1, {{0, 5, 1}});
    // An empty batch must not announce an insertion, so four calls give three signals.
    model.AddHits(0, {});
    EXPECT_EQ(inserted.count(), 3) << "rows are inserted, never reset";
    EXPECT_EQ(CellsAndArchive(model),
              (QStringList{"b.dat|5||first.rcf|0|1|0", "a.dat|7|d\\|first.rcf|7|2|0",
                           "x.txt|5||second.rcf|40|3|1", "c.dat|5||second.rcf|5|1|1"}));
    EXPECT_EQ(model.HitOf(1)->FirstOffset, 7u);
    EXPECT_EQ(model.HitOf(2)->Index, 2);
    EXPECT_FALSE(model.HitOf(4).has_value());
    // Entry 0 exists in both archives, at row 1 for the first and row 3 for the second, so the
    // archive position decides.
    EXPECT_EQ(model.RowOf(0, 1), 3);

    // The next fill of a folder or of matches leaves the hits.
    model.Fill(first, nullptr);
    EXPECT_FALSE(model.ShowsHits());
    EXPECT_FALSE(model.HitOf(0).has_value());
    EXPECT_EQ(model.columnCount(), 2);
}

TEST_F(ModelTest, TreeModelFollowsARebuildInAnotherCodePage) {
    TModelComplaints complaints;
    TDirectoryTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // 0x95 0x5C is one Shift-JIS character whose second byte is a backslash:
    // in Windows-1252 it splits the name, in Shift-JIS it does not.
    Archive.Load(WriteArchive(Dir, "cp.rcf", {"\x95\\a\\1", "b\\2"}));
    model.SetRoot(Archive.Root());
    EXPECT_EQ(Lines(model), (QStringList{"cp.rcf", QString::fromUtf8("  \xE2\x80\xA2"), "    a", "  b"}));

    // As the window does: nothing shown while the old nodes go.
    model.SetRoot(nullptr);
    // The code page decides where names are split, so the change rebuilds the tree and the former
    // nodes are gone. The model gets the matching codec while it is still empty, so that the new
    // nodes are not shown with the old decoding.
    Archive.SetCodePage(ECodePage::ShiftJis);
    model.SetNameCodec(Archive.Names());
    model.SetRoot(Archive.Root());
    // Bytes 95 5C now form one character, so the name splits only at the later backslash and one
    // folder replaces the former two levels. The literal is broken before "a" because a hex escape
    // would otherwise take that letter as another digit.
    EXPECT_EQ(Lines(model), (QStringList{"cp.rcf",
                                         QString::fromUtf8("  \xE8\xA1\xA8"
                                                           "a"),
                                         "  b"}));
}

TEST_F(ModelTest, TreeModelGlyphChangesAreReportedAndANewTreeStartsOpen) {
    TModelComplaints complaints;
    TDirectoryTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    Archive.Load(WriteArchive(Dir, "g.rcf", {"a\\1", "b\\2"}));
    model.SetRoot(Archive.Root());
    TDirectoryNode* a = Archive.Root()->Children[0].get();
    TDirectoryNode* b = Archive.Root()->Children[1].get();
    int changes = 0;
    // Both ends of the reported range must be the row of a, so a change announced for a wider
    // range fails too.
    const QMetaObject::Connection watch = QObject::connect(
        &model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
            EXPECT_EQ(from, model.IndexOf(a));
            EXPECT_EQ(to, model.IndexOf(a));
            ++changes;
        });
    EXPECT_EQ(model.IndexOf(a).data(TDirectoryTreeModel::GlyphRole).toInt(), 0);
    model.SetGlyph(a, 1);
    model.SetGlyph(a, 1);
    EXPECT_EQ(model.IndexOf(a).data(TDirectoryTreeModel::GlyphRole).toInt(), 1);
    EXPECT_EQ(model.IndexOf(b).data(TDirectoryTreeModel::GlyphRole).toInt(), 0);
    EXPECT_EQ(changes, 1) << "setting the same glyph again reports nothing";
    // The handler refers to locals that are destroyed before the model, so the connection is ended
    // while they still exist.
    QObject::disconnect(watch);

    // Shown anew, the same tree starts with every folder open again.
    model.SetRoot(Archive.Root());
    EXPECT_EQ(model.IndexOf(a).data(TDirectoryTreeModel::GlyphRole).toInt(), 0);
}

TEST_F(ModelTest, FileListModelFillsSortedAndKeepsRowsAfterClose) {
    TModelComplaints complaints;
    TWordSortCollator collator("");
    TFileListModel model(collator);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    TRcfReader reader;
    // The names test three things at once: order by letter, lower case before upper case for the
    // same letters, and a real duplicate. Entry 4 lies in another folder and is left out of the
    // list passed to Fill.
    reader.Open(WriteArchive(Dir, "list.rcf", {"d\\b.dat", "d\\A.dat", "d\\a.dat", "d\\a.dat", "e\\x"}));
    const std::vector<std::int32_t> entries = {0, 1, 2, 3};
    model.Fill(reader, &entries);
    ASSERT_EQ(model.rowCount(), 4);
    QStringList names;
    QList<int> indices;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.index(row, 0).data().toString();
        // The entry position is read through column 1 here and through the folder column in a
        // later test, so the role must not depend on the name column.
        indices << model.index(row, 1).data(TFileListModel::EntryIndexRole).toInt();
    }
    EXPECT_EQ(names, (QStringList{"a.dat", "a.dat", "A.dat", "b.dat"}));
    EXPECT_EQ(indices, (QList<int>{2, 3, 1, 0})) << "equal names keep entry order";
    EXPECT_EQ(model.index(0, 1).data().toString(), "7");

    reader.Close();
    EXPECT_EQ(model.index(3, 0).data().toString(), "b.dat") << "rows outlive the archive";
    model.Fill(reader, nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelTest, FileListModelFiltersAndShowsFoldersAcrossFolders) {
    TModelComplaints complaints;
    TWordSortCollator collator("");
    TFileListModel model(collator);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    TRcfReader reader;
    reader.Open(WriteArchive(Dir, "list.rcf", {"d\\b.dat", "d\\a.txt", "e\\f\\a.dat", "top.dat"}));
    const std::vector<std::int32_t> folder = {0, 1};
    const TNamePattern dat = TNamePattern::Compile("*.dat");
    // The pattern narrows the given entries: of 0 and 1, only b.dat matches, as a.txt has another
    // ending. top.dat would match but is not in the list.
    model.Fill(reader, &folder, &dat);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), "b.dat");
    EXPECT_EQ(model.columnCount(), 2);

    // Unlike the matches of several archives, these rows are sorted by name, so the order 0, 2, 3
    // becomes 2, 0, 3. The folder text keeps its closing backslash and is empty for a file at the
    // top level.
    model.FillAcrossFolders(reader, {0, 2, 3});
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(TFileListModel::FolderColumn, Qt::Horizontal).toString(), "Ordner");
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString() + "|" +
                    model.index(row, TFileListModel::FolderColumn).data().toString() + "|" +
                    model.index(row, TFileListModel::FolderColumn)
                        .data(TFileListModel::EntryIndexRole)
                        .toString();
    EXPECT_EQ(rows, (QStringList{"a.dat|e\\f\\|2", "b.dat|d\\|0", "top.dat||3"}));

    model.Fill(reader, &folder);
    EXPECT_EQ(model.columnCount(), 2) << "a folder's list has no folder column";
}

TEST(WordSort, OrdersNamesAsTheListMust) {
    for (const std::string locale : {"", "en_US", "de_DE"}) {
        TWordSortCollator collator(locale);
        // Only a result below zero counts, so two names that compare as equal fail the ordering
        // checks.
        const auto before = [&](const char16_t* a, const char16_t* b) { return collator.Compare(a, b) < 0; };
        EXPECT_TRUE(before(u"a.dat", u"A.dat")) << locale;
        EXPECT_TRUE(before(u"A.dat", u"b.dat")) << locale;
        EXPECT_TRUE(before(u"alpha.dat", u"Beta.dat")) << locale;
        // The hyphen carries no weight at first: "co-op" is placed as if it were "coop", after
        // "cob" and before "cop". Plain character order would put the hyphen ahead of all letters
        // and fail this line.
        EXPECT_TRUE(before(u"cob", u"co-op")) << locale;
        EXPECT_TRUE(before(u"co-op", u"cop")) << locale;
        // With the punctuation set aside the two are equal, so it serves as the tie-breaker and
        // the plain spelling comes first. The apostrophe in "can't" follows the same rule.
        EXPECT_TRUE(before(u"coop", u"co-op")) << locale;
        EXPECT_TRUE(before(u"cant", u"can't")) << locale;
        EXPECT_TRUE(before(u"can't", u"canto")) << locale;
        // Digits are compared one by one: 1 is less than 2, so "file10" comes before "file2".
        EXPECT_TRUE(before(u"file2", u"file10") == false) << "no numeric order: " << locale;
        // Identical names must give exactly zero, so that the list can fall back on entry order
        // for duplicates.
        EXPECT_EQ(collator.Compare(u"same", u"same"), 0);
    }
}

} // namespace
