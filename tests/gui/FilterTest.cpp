#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Main.h"
#include "testing/RcfBuilder.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using browsertest::WriteArchive;
using guitest::TFakeDialogs;

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

QString FromHost(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Ten entries over the root, "art", "art\sub" and "sound"; each holds its own
// name as data. \xC9 is "É", \xE9 is "é".
const std::vector<std::string> kNames = {
    "readme.txt",   "art\\\xC9toile.dds", "art\\b.dds",      "art\\\xE9t\xE9.tga", "art\\sub\\a.dds",
    "sound\\a.wav", "sound\\c.dds",       "sound\\a[1].txt", "zeta.dds",           "alpha.dds",
};

class FilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto dialogs = std::make_unique<TFakeDialogs>();
        Dialogs = dialogs.get();
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        ASSERT_TRUE(guitest::ShowActive(*Window));
        Open(kNames);
    }

    void Open(const std::vector<std::string>& names, const std::string& fileName = "sample.rcf") {
        Dialogs->OpenAnswers.push_back(FromHost(WriteArchive(Dir, fileName, names)));
        Window->ffnen1->trigger();
        ASSERT_TRUE(Window->ArchiveLoaded());
    }

    TFileListModel& List() const { return *Window->FileModel(); }
    QStringList Column(int column) const {
        QStringList cells;
        for (int row = 0; row < List().rowCount(); ++row)
            cells << List().index(row, column).data().toString();
        return cells;
    }
    QModelIndex Row(const QString& name) const {
        for (int row = 0; row < List().rowCount(); ++row)
            if (List().index(row, 0).data().toString() == name) return List().index(row, 0);
        return {};
    }
    QModelIndex Folder(const QStringList& path) const {
        TDirectoryTreeModel& tree = *Window->DirectoryModel();
        QModelIndex at = tree.index(0, 0);
        for (const QString& text : path) {
            const QModelIndex parent = at;
            at = {};
            for (int row = 0; row < tree.rowCount(parent); ++row)
                if (tree.index(row, 0, parent).data().toString() == text) at = tree.index(row, 0, parent);
        }
        return at;
    }
    void SelectFolder(const QStringList& path) {
        const QModelIndex folder = Folder(path);
        ASSERT_TRUE(folder.isValid()) << path.join('/').toStdString();
        Window->tvDirectories->setCurrentIndex(folder);
    }
    // Key by key; QTest has keys for ASCII only, so other characters are
    // entered as typing them inserts them.
    void Type(const QString& text) {
        Window->edFilter->setFocus();
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(Window->edFilter, c.toLatin1());
            else
                Window->edFilter->insert(QString(c));
        }
    }
    // Types `text` with "All folders" checked and waits for the search to end.
    void SearchEverywhere(const QString& text) {
        Window->cbAllFolders->setChecked(true);
        Type(text);
        EXPECT_TRUE(Window->FilterSearchRunning()) << "the search runs between events";
        QTRY_VERIFY(!Window->FilterSearchRunning());
    }

    rcftest::TempDir Dir;
    TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;
};

TEST_F(FilterTest, FieldAndCheckBoxAreAboveTheList) {
    EXPECT_EQ(Window->edFilter->accessibleName(), "Filter");
    EXPECT_EQ(Window->edFilter->placeholderText(), "Filter (Ctrl+F)");
    EXPECT_EQ(Window->cbAllFolders->text(), "All folders");
    EXPECT_TRUE(Window->edFilter->isVisible());
    EXPECT_LT(Window->edFilter->mapTo(Window.get(), QPoint(0, 0)).y(),
              Window->lvFiles->mapTo(Window.get(), QPoint(0, 0)).y());
    EXPECT_EQ(Column(0), (QStringList{"alpha.dds", "readme.txt", "zeta.dds"})) << "empty filter: all files";
    EXPECT_EQ(Window->StatusText(), "10 files");
}

TEST_F(FilterTest, TypingNarrowsTheSelectedFoldersList) {
    Type("dds");
    EXPECT_EQ(Column(0), (QStringList{"alpha.dds", "zeta.dds"}));
    EXPECT_EQ(Window->StatusText(), "2 of 3 files");

    // Another folder is shown through the same filter.
    SelectFolder({"art"});
    EXPECT_EQ(Column(0), (QStringList{"b.dds", "\u00C9toile.dds"}));
    EXPECT_EQ(Window->StatusText(), "2 of 3 files");

    // Emptying the field brings back every file and the normal status.
    Window->edFilter->clear();
    EXPECT_EQ(Column(0), (QStringList{"b.dds", "\u00E9t\u00E9.tga", "\u00C9toile.dds"}));
    EXPECT_EQ(Window->StatusText(), "10 files");
}

TEST_F(FilterTest, PatternsMatchAsInTheSearch) {
    struct TCase {
        QStringList Folder;
        QString Filter;
        QStringList Rows;
    };
    const TCase cases[] = {
        // Accented letters fold in both directions.
        {{"art"}, "\u00E9", {"\u00E9t\u00E9.tga", "\u00C9toile.dds"}},
        {{"art"}, "\u00C9T", {"\u00E9t\u00E9.tga", "\u00C9toile.dds"}},
        // A plain text is found in the folder part too.
        {{"art"}, "rt/", {"b.dds", "\u00E9t\u00E9.tga", "\u00C9toile.dds"}},
        // A glob without a separator sees the file-name part only ...
        {{"art"}, "b*", {"b.dds"}},
        {{"art"}, "a*", {}},
        // ... one with a separator the whole name.
        {{"art"}, "a*/b*", {"b.dds"}},
        {{"art"}, "*/*.tga", {"\u00E9t\u00E9.tga"}},
        // A half-typed class is taken literally.
        {{"sound"}, "a[", {"a[1].txt"}},
        {{"sound"}, "[", {"a[1].txt"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Filter.toStdString());
        Window->edFilter->clear();
        SelectFolder(c.Folder);
        Type(c.Filter);
        EXPECT_EQ(Column(0), c.Rows);
        EXPECT_EQ(Window->StatusText(), QStringLiteral("%1 of 3 files").arg(c.Rows.size()));
    }
}

TEST_F(FilterTest, CtrlFFocusesTheFieldAndEscapeEmptiesIt) {
    Window->tvDirectories->setFocus();
    QTest::keyClick(Window->tvDirectories, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Window->edFilter->hasFocus());

    QTest::keyClicks(Window->edFilter, "zeta");
    EXPECT_EQ(Column(0), QStringList{"zeta.dds"});
    // From the list, Ctrl+F selects what is typed so that typing replaces it.
    Window->lvFiles->setFocus();
    QTest::keyClick(Window->lvFiles, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Window->edFilter->hasFocus());
    EXPECT_EQ(Window->edFilter->selectedText(), "zeta");

    QTest::keyClick(Window->edFilter, Qt::Key_Escape);
    EXPECT_EQ(Window->edFilter->text(), "");
    EXPECT_TRUE(Window->lvFiles->hasFocus());
    EXPECT_EQ(Column(0), (QStringList{"alpha.dds", "readme.txt", "zeta.dds"}));
    EXPECT_EQ(Window->StatusText(), "10 files");
}

TEST_F(FilterTest, CommandShortcutsWinOverTheFieldsEditingKeys) {
    Type("abc");
    QTest::keyClick(Window->edFilter, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Window->edFilter->text(), "abc") << "Ctrl+X extracts; it does not cut";
    EXPECT_TRUE(Dialogs->SaveProposals.isEmpty()) << "no file selected: no dialog";
    QTest::keyClick(Window->edFilter, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Dialogs->FolderStarts.size(), 1) << "Ctrl+A extracts all files";
    EXPECT_EQ(Window->edFilter->selectedText(), "");
    // Keys that are no command still edit.
    QTest::keyClick(Window->edFilter, Qt::Key_Backspace);
    EXPECT_EQ(Window->edFilter->text(), "ab");
}

TEST_F(FilterTest, AllFoldersListsMatchesOfTheWholeArchiveWithTheirFolders) {
    SearchEverywhere("*.dds");
    ASSERT_EQ(List().columnCount(), 3);
    EXPECT_EQ(List().headerData(TFileListModel::FolderColumn, Qt::Horizontal).toString(), "Ordner");
    EXPECT_EQ(Column(0),
              (QStringList{"a.dds", "alpha.dds", "b.dds", "c.dds", "\u00C9toile.dds", "zeta.dds"}));
    EXPECT_EQ(Column(2), (QStringList{"art\\sub\\", "", "art\\", "sound\\", "art\\", ""}));
    EXPECT_EQ(Window->StatusText(), "6 of 10 files");

    // A new text searches again.
    Window->edFilter->setText("c.");
    QTRY_VERIFY(!Window->FilterSearchRunning());
    EXPECT_EQ(Column(0), QStringList{"c.dds"});
    EXPECT_EQ(Window->StatusText(), "1 of 10 files");
}

TEST_F(FilterTest, SelectingAFolderLeavesWholeArchiveMode) {
    SearchEverywhere("*.dds");
    SelectFolder({"sound"});
    EXPECT_FALSE(Window->cbAllFolders->isChecked());
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(Column(0), QStringList{"c.dds"});
    EXPECT_EQ(Window->StatusText(), "1 of 3 files");

    // A search still going on when the folder is chosen does not come back.
    Window->cbAllFolders->setChecked(true);
    EXPECT_TRUE(Window->FilterSearchRunning());
    SelectFolder({"art"});
    EXPECT_FALSE(Window->FilterSearchRunning());
    QTest::qWait(20);
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(Column(0), (QStringList{"b.dds", "\u00C9toile.dds"}));
}

TEST_F(FilterTest, EnterOnAMatchShowsItInItsFolder) {
    SearchEverywhere("*.dds");
    Window->lvFiles->setFocus();
    Window->lvFiles->setCurrentIndex(Row("a.dds"));
    QTest::keyClick(Window->lvFiles, Qt::Key_Return);

    EXPECT_EQ(Window->SelectedNode(), Window->DirectoryModel()->NodeOf(Folder({"art", "sub"})));
    EXPECT_FALSE(Window->cbAllFolders->isChecked());
    EXPECT_EQ(Column(0), QStringList{"a.dds"});
    EXPECT_EQ(Window->SelectedEntryIndex(), 4);
    EXPECT_TRUE(Window->lvFiles->hasFocus());

    // The folder selected already: the match is still shown in it.
    Window->cbAllFolders->setChecked(true);
    QTRY_VERIFY(!Window->FilterSearchRunning());
    Window->lvFiles->setCurrentIndex(Row("a.dds"));
    QTest::keyClick(Window->lvFiles, Qt::Key_Enter);
    EXPECT_FALSE(Window->cbAllFolders->isChecked());
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(Window->SelectedEntryIndex(), 4);
}

TEST_F(FilterTest, AMatchIsExtractedLikeAnyRow) {
    SearchEverywhere("*.dds");
    rcftest::TempDir out;
    Window->lvFiles->setCurrentIndex(
        List().index(Row("\u00C9toile.dds").row(), TFileListModel::FolderColumn));
    EXPECT_EQ(Window->SelectedEntryIndex(), 1) << "a click on the folder column selects the row";
    Dialogs->SaveAnswers.push_back(FromHost(out.File("saved.bin")));
    Window->Selectedfile1->trigger();
    EXPECT_EQ(Dialogs->SaveProposals, QStringList{"\u00C9toile.dds"});
    EXPECT_EQ(rcftest::ReadBytes(out.File("saved.bin")), kNames[1]);

    Window->lvFiles->setCurrentIndex(Row("c.dds"));
    Dialogs->SaveAnswers.push_back(FromHost(out.File("c.bin")));
    QWidget* viewport = Window->lvFiles->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, Window->lvFiles->visualRect(Row("c.dds")).center());
    EXPECT_EQ(rcftest::ReadBytes(out.File("c.bin")), kNames[6]);
}

TEST_F(FilterTest, EachArchiveSortsItsMatchesByItsOwnNames) {
    QTRY_VERIFY(!Window->NameOrderPending());
    // More entries than the first archive, named in the reverse of their
    // order: neither the first archive's name order nor the entry order sorts
    // them. Too many matches to sort at once, and a few.
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i)
        names.push_back("f" + std::to_string(i % 7) + "\\n" + std::to_string(99999 - i) + ".dds");
    Open(names, "other.rcf");
    // Whether the new order is still being made when the load returns depends
    // on the machine; what must hold is that the matches follow the new names.
    SearchEverywhere("n");
    QStringList expected;
    for (int number = 80000; number <= 99999; ++number)
        expected << QStringLiteral("n%1.dds").arg(number);
    EXPECT_EQ(Column(0), expected);
    EXPECT_EQ(Window->StatusText(), "20000 of 20000 files");

    Window->edFilter->setText("n9400");
    QTRY_VERIFY(!Window->FilterSearchRunning());
    EXPECT_EQ(Column(0), (QStringList{"n94000.dds", "n94001.dds", "n94002.dds", "n94003.dds", "n94004.dds",
                                      "n94005.dds", "n94006.dds", "n94007.dds", "n94008.dds", "n94009.dds"}));
}

// Names in the reverse of their order, in `folders` folders: the load pumps
// events at the first entry of each.
std::vector<std::string> ReversedNames(int count, int folders) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("f" + std::to_string(i % folders) + "\\n" + std::to_string(99999 - i) + ".dds");
    return names;
}

TEST_F(FilterTest, TheNameOrderIsMadeWhileTheArchiveLoadsAndKeptAfterwards) {
    bool pendingInLoad = false;
    bool readyInLoad = false;
    // Runs at the load's first pump, and waits there for the order.
    QTimer::singleShot(0, Window.get(), [&] {
        pendingInLoad = Window->LoadRunning() && Window->NameOrderPending();
        QElapsedTimer waited;
        waited.start();
        while (Window->NameOrderPending() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        readyInLoad = Window->LoadRunning() && Window->NameOrderReady();
    });
    Open(ReversedNames(6000, 50), "many.rcf");
    EXPECT_TRUE(pendingInLoad) << "begun once the names were read, before the tree was filled";
    ASSERT_TRUE(readyInLoad);
    EXPECT_TRUE(Window->NameOrderReady()) << "the end of the load keeps the order of the archive it loaded";
    SearchEverywhere("n9");
    QStringList expected;
    for (int number = 94000; number <= 99999; ++number)
        expected << QStringLiteral("n%1.dds").arg(number);
    EXPECT_EQ(Column(0), expected);
}

TEST_F(FilterTest, AnArchiveThatFailsToLoadLeavesNoNameOrder) {
    Open(ReversedNames(6000, 7), "first.rcf");
    QTRY_VERIFY(!Window->NameOrderPending());
    ASSERT_TRUE(Window->NameOrderReady());
    Dialogs->OpenAnswers.push_back(FromHost(Dir.File("missing.rcf")));
    Window->ffnen1->trigger();
    EXPECT_FALSE(Window->ArchiveLoaded());
    EXPECT_FALSE(Window->NameOrderPending());
    EXPECT_FALSE(Window->NameOrderReady());

    // Pending still when the next load replaces the archive: only the order
    // of the names now loaded is made and kept.
    Open(ReversedNames(6000, 7), "second.rcf");
    Open({"b\\n2.dds", "a\\n1.dds", "n3.dds"}, "third.rcf");
    QTRY_VERIFY(!Window->NameOrderPending());
    ASSERT_TRUE(Window->NameOrderReady());
    SearchEverywhere("n");
    EXPECT_EQ(Column(0), (QStringList{"n1.dds", "n2.dds", "n3.dds"}));
}

TEST_F(FilterTest, ANewArchiveClearsTheFilter) {
    SearchEverywhere("dds");
    Open({"one.dds", "two.txt"}, "other.rcf");
    EXPECT_EQ(Window->edFilter->text(), "");
    EXPECT_FALSE(Window->cbAllFolders->isChecked());
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(Column(0), (QStringList{"one.dds", "two.txt"}));
    EXPECT_EQ(Window->StatusText(), "2 files");

    Type("one");
    Window->CloseArchive();
    EXPECT_EQ(Window->edFilter->text(), "");
}

} // namespace
