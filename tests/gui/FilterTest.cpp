#include "core/tree/Archive.h"
#include "gui/models/ArchiveNameOrder.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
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
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// Names in the reverse of their order, in `folders` folders: neither the
// entry order nor another archive's name order sorts them.
std::vector<std::string> ReversedNames(int count, int folders) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("f" + std::to_string(i % folders) + "\\n" + std::to_string(99999 - i) + ".dds");
    return names;
}

class FilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The view settings live below the home folder: a temporary one keeps
        // the preview pane, which would narrow the list, as it starts.
        FOldHome = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(Home.Path()));
        auto dialogs = std::make_unique<TFakeDialogs>();
        Dialogs = dialogs.get();
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        P = std::make_unique<guitest::TWindowParts>(*Window);
        ASSERT_TRUE(guitest::ShowActive(*Window));
        Open(kNames);
    }
    void TearDown() override {
        P.reset();
        Window.reset();
        qputenv("HOME", FOldHome);
    }

    // File > Open and the end of its load.
    void Open(const std::vector<std::string>& names, const std::string& fileName = "sample.rcf") {
        Dialogs->OpenAnswers.push_back(FromHost(WriteArchive(Dir, fileName, names)));
        P->ffnen1->trigger();
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        ASSERT_TRUE(Window->ArchiveLoaded());
    }

    TSearchController& Search() const { return Window->Search(); }
    TNameOrderPreparer& NameOrder() const { return Window->Search().NameOrder(); }
    TFileListModel& List() const { return Window->FileListPane().Model(); }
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
        TDirectoryTreeModel& tree = Window->TreePane().Model();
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
        P->tvDirectories->setCurrentIndex(folder);
    }
    // Key by key; QTest has keys for ASCII only, so other characters are
    // entered as typing them inserts them.
    void Type(const QString& text) {
        P->edFilter->setFocus();
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(P->edFilter, c.toLatin1());
            else
                P->edFilter->insert(QString(c));
        }
    }
    [[nodiscard]] bool WaitForSearch() const {
        return QTest::qWaitFor([this] { return !Search().SearchRunning(); });
    }
    // Types `text` with "All folders" checked and waits for the search to end.
    void SearchEverywhere(const QString& text) {
        P->cbAllFolders->setChecked(true);
        Type(text);
        EXPECT_TRUE(Search().SearchRunning()) << "the search runs between events";
        ASSERT_TRUE(WaitForSearch());
    }
    // Lets every step of a search scheduled so far take its turn: they were
    // scheduled before this zero timer, so they come first.
    void LetScheduledStepsRun() {
        bool reached = false;
        QTimer::singleShot(0, Window.get(), [&reached] { reached = true; });
        ASSERT_TRUE(QTest::qWaitFor([&reached] { return reached; }));
    }
    // The field's clear button: its one tool button.
    QToolButton* ClearButton() const {
        const QList<QToolButton*> buttons = P->edFilter->findChildren<QToolButton*>();
        EXPECT_EQ(buttons.size(), 1);
        return buttons.value(0);
    }

    rcftest::TempDir Home;
    rcftest::TempDir Dir;
    TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<guitest::TWindowParts> P;

  private:
    QByteArray FOldHome;
};

TEST_F(FilterTest, FieldAndCheckBoxAreAboveTheList) {
    EXPECT_EQ(P->edFilter->accessibleName(), "Filter");
    EXPECT_EQ(P->edFilter->placeholderText(), "Filter (Ctrl+F)");
    EXPECT_EQ(P->cbAllFolders->text(), "All folders");
    EXPECT_TRUE(P->edFilter->isVisible());
    EXPECT_LT(P->edFilter->mapTo(Window.get(), QPoint(0, 0)).y(),
              P->lvFiles->mapTo(Window.get(), QPoint(0, 0)).y());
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
    P->edFilter->clear();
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
        P->edFilter->clear();
        SelectFolder(c.Folder);
        Type(c.Filter);
        EXPECT_EQ(Column(0), c.Rows);
        EXPECT_EQ(Window->StatusText(), QStringLiteral("%1 of 3 files").arg(c.Rows.size()));
    }
}

TEST_F(FilterTest, CtrlFFocusesTheFieldAndEscapeEmptiesIt) {
    P->tvDirectories->setFocus();
    QTest::keyClick(P->tvDirectories, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(P->edFilter->hasFocus());

    QTest::keyClicks(P->edFilter, "zeta");
    EXPECT_EQ(Column(0), QStringList{"zeta.dds"});
    // From the list, Ctrl+F selects what is typed so that typing replaces it.
    P->lvFiles->setFocus();
    QTest::keyClick(P->lvFiles, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(P->edFilter->hasFocus());
    EXPECT_EQ(P->edFilter->selectedText(), "zeta");

    QTest::keyClick(P->edFilter, Qt::Key_Escape);
    EXPECT_EQ(P->edFilter->text(), "");
    EXPECT_TRUE(P->lvFiles->hasFocus());
    EXPECT_EQ(Column(0), (QStringList{"alpha.dds", "readme.txt", "zeta.dds"}));
    EXPECT_EQ(Window->StatusText(), "10 files");
}

TEST_F(FilterTest, CommandShortcutsWinOverTheFieldsEditingKeys) {
    Type("abc");
    QTest::keyClick(P->edFilter, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(P->edFilter->text(), "abc") << "Ctrl+X extracts; it does not cut";
    EXPECT_TRUE(Dialogs->SaveProposals.isEmpty()) << "no file selected: no dialog";
    QTest::keyClick(P->edFilter, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Dialogs->FolderStarts.size(), 1) << "Ctrl+A extracts all files";
    EXPECT_EQ(P->edFilter->selectedText(), "");
    // Keys that are no command still edit.
    QTest::keyClick(P->edFilter, Qt::Key_Backspace);
    EXPECT_EQ(P->edFilter->text(), "ab");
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
    P->edFilter->setText("c.");
    ASSERT_TRUE(WaitForSearch());
    EXPECT_EQ(Column(0), QStringList{"c.dds"});
    EXPECT_EQ(Window->StatusText(), "1 of 10 files");
}

// At the window's first size the list is narrower than the three columns'
// own widths would make it: the folder column takes what the others leave.
TEST_F(FilterTest, TheFolderColumnEndsAtTheListsRightEdge) {
    ASSERT_EQ(Window->width(), 736) << "the window's first size";
    ASSERT_FALSE(P->Preview->isVisible());
    SearchEverywhere("*.dds");
    ASSERT_EQ(List().columnCount(), 3);
    QTableView& view = *P->lvFiles;
    const QHeaderView& header = *view.horizontalHeader();
    // What the view would lay out at its next turn of the event loop, now.
    view.doItemsLayout();
    QCoreApplication::sendPostedEvents();
    const int width = view.viewport()->width();
    EXPECT_LE(header.sectionViewportPosition(TFileListModel::FolderColumn) +
                  header.sectionSize(TFileListModel::FolderColumn),
              width);
    EXPECT_EQ(header.length(), width) << "the folder column takes the room the others leave";
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0) << "nothing to scroll to";
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());

    // Back in a folder, the two columns keep their own widths.
    SelectFolder({"art"});
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(header.sectionSize(TFileListModel::NameColumn), 300);
    EXPECT_EQ(header.sectionSize(TFileListModel::SizeColumn), 80);
}

TEST_F(FilterTest, SelectingAFolderLeavesWholeArchiveMode) {
    SearchEverywhere("*.dds");
    SelectFolder({"sound"});
    EXPECT_FALSE(P->cbAllFolders->isChecked());
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(Column(0), QStringList{"c.dds"});
    EXPECT_EQ(Window->StatusText(), "1 of 3 files");

    // A search still going on when the folder is chosen does not come back.
    P->cbAllFolders->setChecked(true);
    EXPECT_TRUE(Search().SearchRunning());
    SelectFolder({"art"});
    EXPECT_FALSE(Search().SearchRunning());
    LetScheduledStepsRun();
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(Column(0), (QStringList{"b.dds", "\u00C9toile.dds"}));
}

TEST_F(FilterTest, EnterOnAMatchShowsItInItsFolder) {
    SearchEverywhere("*.dds");
    P->lvFiles->setFocus();
    P->lvFiles->setCurrentIndex(Row("a.dds"));
    QTest::keyClick(P->lvFiles, Qt::Key_Return);

    EXPECT_EQ(Window->SelectedNode(), TDirectoryTreeModel::NodeOf(Folder({"art", "sub"})));
    EXPECT_FALSE(P->cbAllFolders->isChecked());
    EXPECT_EQ(Column(0), QStringList{"a.dds"});
    EXPECT_EQ(Window->SelectedEntryIndex(), 4);
    EXPECT_TRUE(P->lvFiles->hasFocus());

    // The folder selected already: the match is still shown in it.
    P->cbAllFolders->setChecked(true);
    ASSERT_TRUE(WaitForSearch());
    P->lvFiles->setCurrentIndex(Row("a.dds"));
    QTest::keyClick(P->lvFiles, Qt::Key_Enter);
    EXPECT_FALSE(P->cbAllFolders->isChecked());
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(Window->SelectedEntryIndex(), 4);
}

TEST_F(FilterTest, AMatchIsExtractedLikeAnyRow) {
    SearchEverywhere("*.dds");
    rcftest::TempDir out;
    P->lvFiles->setCurrentIndex(List().index(Row("\u00C9toile.dds").row(), TFileListModel::FolderColumn));
    EXPECT_EQ(Window->SelectedEntryIndex(), 1) << "a click on the folder column selects the row";
    Dialogs->SaveAnswers.push_back(FromHost(out.File("saved.bin")));
    P->Selectedfile1->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Dialogs->SaveProposals, QStringList{"\u00C9toile.dds"});
    EXPECT_EQ(rcftest::ReadBytes(out.File("saved.bin")), kNames[1]);

    P->lvFiles->setCurrentIndex(Row("c.dds"));
    Dialogs->SaveAnswers.push_back(FromHost(out.File("c.bin")));
    QWidget* viewport = P->lvFiles->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, P->lvFiles->visualRect(Row("c.dds")).center());
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(rcftest::ReadBytes(out.File("c.bin")), kNames[6]);
}

TEST_F(FilterTest, EachArchiveSortsItsMatchesByItsOwnNames) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !NameOrder().Preparing(); }));
    // More entries than the first archive: too many matches to sort at once,
    // and a few.
    Open(ReversedNames(20000, 7), "other.rcf");
    // Whether the new order is still being made when the load returns depends
    // on the machine; what must hold is that the matches follow the new names.
    SearchEverywhere("n");
    QStringList expected;
    for (int number = 80000; number <= 99999; ++number)
        expected << QStringLiteral("n%1.dds").arg(number);
    EXPECT_EQ(Column(0), expected);
    EXPECT_EQ(Window->StatusText(), "20000 of 20000 files");

    P->edFilter->setText("n9400");
    ASSERT_TRUE(WaitForSearch());
    EXPECT_EQ(Column(0), (QStringList{"n94000.dds", "n94001.dds", "n94002.dds", "n94003.dds", "n94004.dds",
                                      "n94005.dds", "n94006.dds", "n94007.dds", "n94008.dds", "n94009.dds"}));
}

// The window asks for no name order once an archive is in: the load began it
// on its worker and handed it over with the archive.
TEST_F(FilterTest, TheLoadHandsOverTheNameOrderOfTheArchiveItLoaded) {
    Open(ReversedNames(6000, 50), "many.rcf");
    EXPECT_TRUE(NameOrder().Preparing() || NameOrder().Order() != nullptr)
        << "being made or made when the load ended";
    ASSERT_TRUE(QTest::qWaitFor([this] { return NameOrder().Order() != nullptr; }));
    EXPECT_EQ(NameOrder().Order()->EntryCount(), 6000);
    EXPECT_EQ(NameOrder().Order()->Sort(std::vector<std::int32_t>{0, 1, 5999}),
              (std::vector<std::int32_t>{5999, 1, 0}));
    SearchEverywhere("n9");
    QStringList expected;
    for (int number = 94000; number <= 99999; ++number)
        expected << QStringLiteral("n%1.dds").arg(number);
    EXPECT_EQ(Column(0), expected);
}

TEST_F(FilterTest, AnArchiveThatFailsToLoadLeavesNoNameOrder) {
    Open(ReversedNames(6000, 7), "first.rcf");
    ASSERT_TRUE(QTest::qWaitFor([this] { return NameOrder().Order() != nullptr; }));
    Dialogs->OpenAnswers.push_back(FromHost(Dir.File("missing.rcf")));
    P->ffnen1->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_FALSE(Window->ArchiveLoaded());
    EXPECT_EQ(Dialogs->ErrorMessages.size(), 1);
    EXPECT_FALSE(NameOrder().Preparing());
    EXPECT_EQ(NameOrder().Order(), nullptr);

    // Perhaps pending still when the next load replaces the archive: only the
    // order of the names now loaded is made and kept.
    Open(ReversedNames(6000, 7), "second.rcf");
    Open({"b\\n2.dds", "a\\n1.dds", "n3.dds"}, "third.rcf");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !NameOrder().Preparing(); }));
    ASSERT_NE(NameOrder().Order(), nullptr);
    EXPECT_EQ(NameOrder().Order()->EntryCount(), 3);
    SearchEverywhere("n");
    EXPECT_EQ(Column(0), (QStringList{"n1.dds", "n2.dds", "n3.dds"}));
}

TEST_F(FilterTest, ANewArchiveClearsTheFilter) {
    SearchEverywhere("dds");
    Open({"one.dds", "two.txt"}, "other.rcf");
    EXPECT_EQ(P->edFilter->text(), "");
    EXPECT_FALSE(P->cbAllFolders->isChecked());
    EXPECT_FALSE(Search().FilterActive());
    EXPECT_EQ(List().columnCount(), 2);
    EXPECT_EQ(Column(0), (QStringList{"one.dds", "two.txt"}));
    EXPECT_EQ(Window->StatusText(), "2 files");

    Type("one");
    Window->CloseArchive();
    EXPECT_EQ(P->edFilter->text(), "");
}

// However the window empties the field for a new archive, the field hears of
// it as of any change of its text: its clear button goes with the text.
TEST_F(FilterTest, TheClearButtonGoesWithTheTextANewArchiveEmpties) {
    QToolButton* clear = ClearButton();
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isVisible()) << "an empty field";
    const std::string other = WriteArchive(Dir, "other.rcf", {"one.dds", "two.txt"});
    for (const bool typedWhileLoading : {false, true}) {
        SCOPED_TRACE(typedWhileLoading ? "typed while the archive loads" : "typed before");
        if (typedWhileLoading) {
            Window->LoadArchive(other);
            Type("dds");
            ASSERT_TRUE(Window->Busy());
        } else {
            Type("dds");
        }
        EXPECT_TRUE(clear->isVisible()) << "text typed: the button is there";
        QSignalSpy changes(P->edFilter, &QLineEdit::textChanged);
        if (!typedWhileLoading) Window->LoadArchive(other);
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        ASSERT_TRUE(Window->ArchiveLoaded());
        EXPECT_EQ(P->edFilter->text(), "");
        EXPECT_EQ(changes.count(), 1);
        EXPECT_EQ(changes.value(0).value(0).toString(), "") << "emptied through the field's own signal";
        // It fades out, and then it is gone.
        EXPECT_TRUE(QTest::qWaitFor([clear] { return !clear->isVisible(); }))
            << "the clear button of an empty field";
        EXPECT_EQ(Column(0), (QStringList{"one.dds", "two.txt"}));
    }
}

} // namespace
