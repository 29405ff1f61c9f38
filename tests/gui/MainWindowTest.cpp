/*
 * Drives the real main window through its actions, keys, mouse events and models, and checks what
 * it shows. Each test gets a fresh window whose dialogs are scripted and whose three extraction
 * commands are replaced by recorders, so opening an archive runs the real loading code while
 * extraction stops at the command. The usual path is to write an archive into a temporary folder,
 * queue its path as the open dialog's answer and trigger the open action. The load has ended when
 * that call returns, so the expectations read the models, the status text and the recorded dialog
 * calls directly.
 */
#include "core/archive/FileErrors.h"
#include "core/archive/NameCodec.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/Glyphs.h"
#include "gui/window/Main.h"
#include "gui/window/ViewParts.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <optional>

namespace {

using browsertest::WriteArchive;
using guitest::TFakeDialogs;

// The variable exists for its initializer, which registers the environment before the tests are
// run. GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// The real window, with the extraction commands observed instead of run.
class TProbeWindow final : public TfrmMain {
  public:
    using TfrmMain::TfrmMain;
    void ExtractSelectedFile() override { Reach("ExtractSelectedFile"); }
    void ExtractAllFiles() override { Reach("ExtractAllFiles"); }
    void ExtractDirectory() override { Reach("ExtractDirectory"); }

    // Commands in the order they arrived, including those that then threw.
    QStringList Commands;
    // While set, each command throws ECoreError with this text; it stays set until the test
    // changes it.
    std::optional<std::string> Failure;

  private:
    // Records before throwing, so a failing command still shows up in Commands.
    void Reach(const char* command) {
        Commands << QString::fromLatin1(command);
        if (Failure) throw ECoreError(*Failure);
    }
};

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto dialogs = std::make_unique<TFakeDialogs>();
        // The raw pointer has to be taken before the move below empties the unique_ptr. It is
        // valid only as long as the dialogs object the window was given.
        Dialogs = dialogs.get();
        Window = std::make_unique<TProbeWindow>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        // Focus and shortcut checks need an active window. A fatal failure here makes GoogleTest
        // skip the test body.
        ASSERT_TRUE(guitest::ShowActive(*Window));
    }

    std::string Archive(const std::vector<std::string>& names, const std::string& fileName = "sample.rcf") {
        return WriteArchive(Dir, fileName, names);
    }
    // Does not check that the load succeeded, so tests of failing archives can use it too. Each
    // call consumes the one answer it queues, which leaves the queue empty for a later cancelled
    // dialog.
    void Open(const std::string& path) {
        Dialogs->OpenAnswers.push_back(QFile::decodeName(QByteArray::fromStdString(path)));
        Window->ffnen1->trigger();
    }

    TDirectoryTreeModel& Tree() const { return *Window->DirectoryModel(); }
    TFileListModel& List() const { return *Window->FileModel(); }

    // The tree as shown: one line per node, indented two spaces per level.
    QStringList TreeLines() const {
        QStringList lines;
        // The lambda calls itself, which is why it is held in a std::function and captured by
        // reference. It writes a node before its children: a folder at depth 2, such as "sub"
        // below "gfx", gets four spaces.
        const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            for (int row = 0; row < Tree().rowCount(parent); ++row) {
                const QModelIndex at = Tree().index(row, 0, parent);
                lines << QString(2 * depth, u' ') + at.data().toString();
                walk(at, depth + 1);
            }
        };
        // The invalid index stands for the parent of the top-level rows, so the archive's own node
        // is printed at depth 0.
        walk({}, 0);
        return lines;
    }
    QStringList Column(int column) const {
        QStringList cells;
        for (int row = 0; row < List().rowCount(); ++row)
            cells << List().index(row, column).data().toString();
        return cells;
    }
    // The path starts below the first top-level node, and an empty path returns that node itself.
    // The index is reset at each level, so a last name that is not found gives an invalid index.
    QModelIndex Folder(const QStringList& path) const {
        QModelIndex at = Tree().index(0, 0);
        for (const QString& text : path) {
            const QModelIndex parent = at;
            at = {};
            for (int row = 0; row < Tree().rowCount(parent); ++row)
                if (Tree().index(row, 0, parent).data().toString() == text) at = Tree().index(row, 0, parent);
        }
        return at;
    }
    // Goes through the view's current index rather than the model, so the window reacts as it does
    // to a user's choice.
    void Select(const QModelIndex& folder) { Window->tvDirectories->setCurrentIndex(folder); }
    int Glyph(const QModelIndex& folder) const { return folder.data(TDirectoryTreeModel::GlyphRole).toInt(); }

    // Declared before Window and therefore destroyed after it: the folder with the archives
    // outlives the window that opened them.
    rcftest::TempDir Dir;
    TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TProbeWindow> Window;
};

TEST_F(MainWindowTest, StartsEmptyWithItsComponentsAndCaptions) {
    TfrmMain& w = *Window;
    EXPECT_EQ(w.windowTitle(), "Corvina Vaultscope 1.0");
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(w.width(), 736);
    EXPECT_EQ(w.Splitter1->sizes().value(0), 201);
    EXPECT_EQ(w.findChild<QTreeView*>("tvDirectories"), w.tvDirectories);
    EXPECT_EQ(w.findChild<QTreeView*>("lvFiles"), w.lvFiles);
    EXPECT_EQ(w.findChild<QStatusBar*>("StatusBar1"), w.StatusBar1);
    EXPECT_TRUE(w.StatusBar1->isSizeGripEnabled());
    EXPECT_EQ(w.findChild<QFrame*>("pnExtract"), w.pnExtract);
    EXPECT_FALSE(w.pnExtract->isVisible());
    EXPECT_EQ(w.pnExtract->geometry(), QRect(240, 184, 281, 89));
    EXPECT_EQ(w.MainMenu1, w.menuBar());

    EXPECT_EQ(w.StatusText(), "");
    EXPECT_EQ(Tree().rowCount(), 0);
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_FALSE(w.ArchiveLoaded());
    EXPECT_FALSE(w.Erneutffnen1->menuAction()->isEnabled()) << "Open again starts disabled while empty";

    EXPECT_EQ(w.Datei1->title(), "&File");
    EXPECT_EQ(w.Erneutffnen1->title(), "Open &again");
    EXPECT_EQ(w.Extract1->title(), "&Extract");
    EXPECT_EQ(w.Help1->title(), "&Help");
    // The lists are compared as action pointers, which checks the order as well as the content. A
    // submenu appears in its parent menu as its menuAction.
    EXPECT_EQ(w.Datei1->actions(),
              (QList<QAction*>{w.ffnen1, w.Erneutffnen1->menuAction(), w.N1, w.Beenden1}));
    EXPECT_TRUE(w.N1->isSeparator());
    EXPECT_EQ(w.Extract1->actions(),
              (QList<QAction*>{w.Selectedfile1, w.Allfiles1, w.Verzeichnisentpacken2}));
    EXPECT_EQ(w.PopupMenu1->actions(), (QList<QAction*>{w.Verzeichnisentpacken1}));
    // Label is the shortcut text drawn in the menu, Keys the shortcut that really works. They are
    // checked separately because the label is plain text after a tab in the caption: "Strg+O" is
    // shown while Ctrl+O is bound.
    struct Item {
        QAction* Action;
        const char* Caption;
        const char* Label;
        QKeySequence Keys;
    };
    const Item items[] = {
        {w.ffnen1, "&Open", "Strg+O", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {w.Beenden1, "E&xit", "", {}},
        {w.Selectedfile1, "Selected file...", "Strg+X", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {w.Allfiles1, "All files...", "Strg+A", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {w.Verzeichnisentpacken2, "Extract directory...", "", {}},
        {w.Verzeichnisentpacken1, "Extract directory...", "", {}},
        {w.About1, "&About...", "", {}},
    };
    for (const Item& item : items) {
        // A caption without a tab splits into one part, and value(1) then gives an empty string
        // instead of failing, which matches the empty labels above.
        const QStringList parts = item.Action->text().split(u'\t');
        EXPECT_EQ(parts.value(0), item.Caption);
        EXPECT_EQ(parts.value(1), item.Label) << item.Caption;
        EXPECT_EQ(item.Action->shortcut(), item.Keys) << item.Caption;
    }

    const QHeaderView* header = w.lvFiles->header();
    EXPECT_EQ(List().headerData(0, Qt::Horizontal).toString(), "Dateiname");
    EXPECT_EQ(List().headerData(1, Qt::Horizontal).toString(), "Größe");
    EXPECT_EQ(header->sectionSize(0), 300);
    EXPECT_EQ(header->sectionSize(1), 80);
    EXPECT_FALSE(header->sectionsClickable());
    EXPECT_EQ(w.tvDirectories->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(w.lvFiles->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The requests for 10 and 5 pixels are raised to 50 and 20. QHeaderView's own minimum is one value
// for all sections, so these two different limits have to be kept per column.
TEST_F(MainWindowTest, ColumnsKeepTheirMinimumWidths) {
    QHeaderView* header = Window->lvFiles->header();
    header->resizeSection(0, 10);
    header->resizeSection(1, 5);
    EXPECT_EQ(header->sectionSize(0), 50);
    EXPECT_EQ(header->sectionSize(1), 20);
}

TEST_F(MainWindowTest, OpenShowsTheTreeExpandedAndTheRootFiles) {
    const std::string path = Archive(
        {"readme.txt", "gfx\\b.dat", "snd\\x.wav", "gfx\\sub\\c.dat", "zeta.bin", "Alpha.bin", "gfx\\A.dat"});
    Open(path);
    EXPECT_EQ(Dialogs->OpenFilters, QStringList{"Corvina archives (*.rcf)"});
    EXPECT_EQ(Dialogs->OpenProposals, QStringList{""});
    EXPECT_EQ(TreeLines(), (QStringList{"sample.rcf", "  gfx", "    sub", "  snd"}));
    EXPECT_TRUE(Window->tvDirectories->isExpanded(Folder({})));
    EXPECT_TRUE(Window->tvDirectories->isExpanded(Folder({"gfx"})));
    EXPECT_EQ(Window->SelectedNode(), Window->Root());
    EXPECT_TRUE(Window->tvDirectories->hasFocus());
    EXPECT_EQ(Column(0), (QStringList{"Alpha.bin", "readme.txt", "zeta.bin"}));
    // The fixture archive stores each entry's name as its data, so a root file's size is the
    // length of its name: 9 for "Alpha.bin", 10 for "readme.txt", 8 for "zeta.bin".
    EXPECT_EQ(Column(1), (QStringList{"9", "10", "8"}));
    // The status counts the entries of the whole archive, not the three rows listed for the root.
    EXPECT_EQ(Window->StatusText(), "7 files");
    EXPECT_EQ(Window->StatusBar1->findChild<QLabel*>("StatusText")->text(), "7 files")
        << "the status bar shows it";
    EXPECT_TRUE(Window->ArchiveLoaded());
    EXPECT_TRUE(Window->Erneutffnen1->menuAction()->isEnabled());
    EXPECT_EQ(Window->SelectedEntryIndex(), -1) << "no file is selected after filling";

    Open(path);
    EXPECT_EQ(Dialogs->OpenProposals.value(1), QFile::decodeName(QByteArray::fromStdString(path)))
        << "the dialog proposes the file chosen last";

    // No answer is queued for this trigger, so the fake dialog acts as cancelled.
    Window->ffnen1->trigger();
    EXPECT_EQ(Window->StatusText(), "7 files") << "a cancelled dialog changes nothing";
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());

    // Selecting the root and focusing the tree are separate steps of a load; with the tree
    // disabled only the second may drop out.
    Window->tvDirectories->setEnabled(false);
    Window->lvFiles->setFocus();
    Open(path);
    EXPECT_TRUE(Window->lvFiles->hasFocus()) << "a tree that cannot take the focus is not given it";
    EXPECT_EQ(Window->SelectedNode(), Window->Root()) << "but its root is selected all the same";
    EXPECT_EQ(Column(0), (QStringList{"Alpha.bin", "readme.txt", "zeta.bin"}));
}

TEST_F(MainWindowTest, SelectingAFolderListsItsFilesInWordSortOrder) {
    Open(Archive({"w\\b.dat", "w\\A.dat", "w\\a.dat", "v\\Beta.dat", "v\\alpha.dat", "v\\coop", "v\\cop",
                  "v\\co-op", "v\\cob", "v\\co'op"}));
    Select(Folder({"w"}));
    // Letters that differ only in case sort next to each other, the lower case one first.
    EXPECT_EQ(Column(0), (QStringList{"a.dat", "A.dat", "b.dat"}));
    QList<int> entries;
    for (int row = 0; row < List().rowCount(); ++row)
        entries << List().index(row, 0).data(TFileListModel::EntryIndexRole).toInt();
    // The role gives the position in the archive, not the row: "w\a.dat" was written third, so the
    // first row carries 2.
    EXPECT_EQ(entries, (QList<int>{2, 1, 0}));
    Select(Folder({"v"}));
    // Hyphen and apostrophe are almost ignored: co-op and co'op stand next to
    // coop, not in front of cob as a plain comparison would put them.
    EXPECT_EQ(Column(0), (QStringList{"alpha.dat", "Beta.dat", "cob", "coop", "co-op", "co'op", "cop"}));

    Window->lvFiles->setFocus();
    Window->lvFiles->setCurrentIndex(List().index(1, 0));
    // Row 1 is "Beta.dat", the fourth entry written, so the window must report 3 here and not the
    // row number.
    EXPECT_EQ(Window->SelectedEntryIndex(), List().index(1, 0).data(TFileListModel::EntryIndexRole).toInt());
}

TEST_F(MainWindowTest, SizesAreUnsignedDecimal) {
    rcftest::ArchiveDesc desc = rcftest::DescribeSimple({{"empty", ""}, {"huge", "x"}, {"small", "12345"}});
    // 4294967295 is the largest unsigned 32-bit value and would show as -1 if it were read as
    // signed. Only the directory record is changed; the entry still has its single byte of data,
    // and listing it must not depend on more.
    desc.Directory[1].Size = 4294967295u;
    const std::string path = Dir.File("sizes.rcf");
    rcftest::WriteBytes(path, rcftest::Build(desc));
    Open(path);
    EXPECT_EQ(Column(0), (QStringList{"empty", "huge", "small"}));
    EXPECT_EQ(Column(1), (QStringList{"0", "4294967295", "5"}));
    // The role may carry further alignment flags, so only the right-aligned bit is compared.
    EXPECT_EQ(List().index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
}

TEST_F(MainWindowTest, NamesShowDecodedFromWindows1252) {
    std::vector<std::string> names;
    std::string bytes;
    // The backslash is left out because it separates folders. Without it, the colon and byte 0,
    // 253 bytes remain.
    for (int value = 1; value < 256; ++value)
        if (value != '\\' && value != ':') bytes += static_cast<char>(value);
    // Blocks of 32 bytes give eight names, seven full ones and a last one of 29 bytes. All share
    // one folder, whose own name has a non-ASCII letter too.
    for (std::size_t at = 0; at < bytes.size(); at += 32)
        names.push_back("\xC4rger\\" + bytes.substr(at, 32));
    Open(Archive(names));
    EXPECT_EQ(TreeLines().value(1), QString::fromUtf8("  \xC3\x84rger"));
    Select(Folder({QString::fromUtf8("\xC3\x84rger")}));
    QStringList expected;
    // The folder prefix is six bytes long, one for the accented letter, so substr(6) leaves the
    // file name.
    for (const std::string& name : names)
        expected << QString::fromStdString(Cp1252ToUtf8(name.substr(6)));
    QStringList shown = Column(0);
    // Both sides are sorted because this test is about decoding; the order of the rows is checked
    // elsewhere.
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    // The expected names come from the program's own Cp1252ToUtf8, so these checks test the result
    // independently of it: no replacement character, one character per byte, and a few known code
    // points. Byte 0x80 must be U+20AC, and byte 0x81, which Windows-1252 leaves unassigned, must
    // come through as U+0081.
    const QString all = shown.join(QString());
    EXPECT_FALSE(all.contains(QChar(0xFFFD)));
    EXPECT_EQ(all.size(), static_cast<qsizetype>(bytes.size())) << "one character per byte";
    for (const char16_t c : {u'\u20AC', u'\u0081', u'\u0178', u'\u00E4', u'\u00FF', u'\u2122'})
        EXPECT_TRUE(all.contains(QChar(c))) << static_cast<int>(c);
}

// A node's glyph is stored when the node is selected, from its expansion at that moment, and is
// not touched by later expanding or collapsing. Each step therefore changes the expansion first
// and then selects the node again to see the glyph follow.
TEST_F(MainWindowTest, GlyphFollowsExpansionAtSelection) {
    Open(Archive({"a\\a1\\x", "a\\y", "b\\z"}));
    const QModelIndex a = Folder({"a"});
    const QModelIndex b = Folder({"b"});
    EXPECT_EQ(Glyph(a), kOpenFolderGlyph) << "never selected";
    EXPECT_EQ(Glyph(b), kOpenFolderGlyph);

    Select(a);
    Select(b);
    EXPECT_EQ(Glyph(a), kOpenFolderGlyph) << "expanded when selected";
    EXPECT_EQ(Glyph(b), kClosedFolderGlyph) << "a folder without subfolders counts as closed";

    Window->tvDirectories->collapse(a);
    EXPECT_EQ(Glyph(a), kOpenFolderGlyph) << "collapsing alone changes no glyph";
    Select(a);
    // Moving the selection away must leave the glyph that was stored when the folder was selected.
    Select(b);
    EXPECT_EQ(Glyph(a), kClosedFolderGlyph);
    Window->tvDirectories->expand(a);
    EXPECT_EQ(Glyph(a), kClosedFolderGlyph) << "expanding alone changes no glyph";

    // The selected node always shows the open folder, whatever its glyph.
    const QIcon closed = FolderIcon(kClosedFolderGlyph);
    // Pixmaps are converted to images because QImage compares pixel by pixel.
    EXPECT_EQ(closed.pixmap(16, QIcon::Normal).toImage(), FolderGlyph(kClosedFolderGlyph).toImage());
    EXPECT_EQ(closed.pixmap(16, QIcon::Selected).toImage(), FolderGlyph(kOpenFolderGlyph).toImage());
    // Without this check the two comparisons above would also pass if both glyphs were the same
    // picture.
    EXPECT_NE(FolderGlyph(kOpenFolderGlyph).toImage(), FolderGlyph(kClosedFolderGlyph).toImage());
}

TEST_F(MainWindowTest, FailedOpenShowsTheErrorAndKeepsTheListRows) {
    Open(Archive({"one", "two"}));
    const QStringList rows = Column(0);
    const std::string missing = Dir.File("missing.rcf");
    Open(missing);
    EXPECT_EQ(Dialogs->ErrorMessages,
              QStringList{QString::fromStdString("Datei " + missing + " kann nicht geöffnet werden.")});
    // The old tree is gone and the loading text stays, although the open failed; only the list
    // rows survive.
    EXPECT_EQ(Tree().rowCount(), 0);
    EXPECT_EQ(Window->StatusText(), "Loading archive...");
    EXPECT_EQ(Window->StatusBar1->findChild<QLabel*>("StatusText")->text(), "Loading archive...");
    EXPECT_FALSE(Window->ArchiveLoaded());
    EXPECT_EQ(Column(0), rows);
    EXPECT_TRUE(Window->isVisible()) << "the program goes on";

    QWidget* viewport = Window->lvFiles->viewport();
    // visualRect gives viewport coordinates, so the click has to go to the viewport. The row is a
    // leftover of the first archive, and the double click still reaches the command although no
    // archive is loaded.
    QTest::mouseDClick(viewport, Qt::LeftButton, {},
                       Window->lvFiles->visualRect(List().index(0, 0)).center());
    EXPECT_EQ(Window->Commands, QStringList{"ExtractSelectedFile"}) << "a double click runs Selected file";
}

TEST_F(MainWindowTest, ShortcutsReachTheirCommandsWhereverTheFocusIs) {
    Open(Archive({"d\\f"}));
    struct Case {
        QWidget* Focus;
        Qt::Key Key;
        const char* Command;
    };
    const Case cases[] = {{Window->tvDirectories, Qt::Key_X, "ExtractSelectedFile"},
                          {Window->lvFiles, Qt::Key_X, "ExtractSelectedFile"},
                          {Window->lvFiles, Qt::Key_A, "ExtractAllFiles"},
                          {Window->tvDirectories, Qt::Key_A, "ExtractAllFiles"}};
    for (const Case& c : cases) {
        // Cleared for each case, so a shortcut that runs its command twice or not at all fails the
        // comparison.
        Window->Commands.clear();
        c.Focus->setFocus();
        QTest::keyClick(c.Focus, c.Key, Qt::ControlModifier);
        EXPECT_EQ(Window->Commands, QStringList{c.Command})
            << c.Focus->objectName().toStdString() << " " << c.Key;
    }
    Window->tvDirectories->setFocus();
    QTest::keyClick(Window->tvDirectories, Qt::Key_O, Qt::ControlModifier);
    // The first request came from Open above. This one finds no queued answer and ends as
    // cancelled, leaving the archive loaded.
    EXPECT_EQ(Dialogs->OpenFilters.size(), 2) << "Ctrl+O shows the open dialog";

    Window->Commands.clear();
    // The main menu and the popup menu each have their own action; both must reach the same
    // command.
    Window->Verzeichnisentpacken2->trigger();
    Window->Verzeichnisentpacken1->trigger();
    EXPECT_EQ(Window->Commands, (QStringList{"ExtractDirectory", "ExtractDirectory"}));
}

TEST_F(MainWindowTest, CommandsWaitWhileALoadPumpsEvents) {
    std::vector<std::string> names;
    // Fifty entries in fifty different folders give the load a reason to pump events while it
    // fills the tree.
    for (int i = 0; i < 50; ++i)
        names.push_back("f" + std::to_string(i) + "\\x");
    const std::string path = Archive(names);
    bool ran = false;
    // The timer can fire only when events are processed. Nothing does so between here and Open, so
    // the lambda runs inside the load.
    QTimer::singleShot(0, Window.get(), [&] {
        ran = true;
        EXPECT_TRUE(Window->LoadRunning());
        for (QAction* action :
             {Window->ffnen1, Window->Erneutffnen1->menuAction(), Window->Selectedfile1, Window->Allfiles1,
              Window->Verzeichnisentpacken2, Window->Verzeichnisentpacken1})
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        // The keys, the double click and the close request arrive in the middle of the load. The
        // first three must be dropped rather than saved up: the counts after the load show one
        // dialog, the one from Open, and no command.
        QTest::keyClick(Window->tvDirectories, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(Window->tvDirectories, Qt::Key_X, Qt::ControlModifier);
        QTest::mouseDClick(Window->lvFiles->viewport(), Qt::LeftButton);
        Window->close();
        EXPECT_TRUE(Window->isVisible()) << "closing waits for the load";
    });
    Open(path);
    // Without this the test could pass with none of the expectations inside the lambda having run.
    ASSERT_TRUE(ran) << "the load pumped events";
    EXPECT_EQ(Dialogs->OpenFilters.size(), 1);
    EXPECT_TRUE(Window->Commands.isEmpty());
    EXPECT_TRUE(Window->ArchiveLoaded());
    EXPECT_EQ(Window->StatusText(), "50 files");
    EXPECT_TRUE(Window->ffnen1->isEnabled());
    EXPECT_TRUE(Window->Selectedfile1->isEnabled());
    EXPECT_TRUE(Window->Erneutffnen1->menuAction()->isEnabled());
    // The close request refused during the load is remembered and carried out later from the event
    // loop, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); })) << "the window closes once loaded";
}

TEST_F(MainWindowTest, ErrorsOfCommandsReachTheErrorDisplay) {
    Window->Failure = "Stream-Lesefehler";
    QTest::keyClick(Window->tvDirectories, Qt::Key_A, Qt::ControlModifier);
    Window->Failure = "Please open an archive file first!";
    Window->Selectedfile1->trigger();
    // The error display adds a period to a text that ends in a letter and leaves one that already
    // ends in an exclamation mark.
    EXPECT_EQ(Dialogs->ErrorMessages,
              (QStringList{"Stream-Lesefehler.", "Please open an archive file first!"}));
    EXPECT_TRUE(Window->isVisible());
}

TEST_F(MainWindowTest, AboutAndExit) {
    Window->About1->trigger();
    // A fatal check, because first() below must not be called on an empty list.
    ASSERT_EQ(Dialogs->PlainMessages.size(), 1);
    EXPECT_TRUE(Dialogs->PlainMessages.first().startsWith("Corvina Vaultscope"));
    EXPECT_FALSE(Dialogs->PlainMessages.first().contains(u'\n'));
    Window->Beenden1->trigger();
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(MainWindowTest, SplitterDragsClampAndCollapseTheTree) {
    // Handle 1 lies between the tree and the list; QSplitter keeps handle 0 hidden.
    QSplitterHandle* handle = Window->Splitter1->handle(1);
    const int client = Window->Splitter1->width();
    // Sends a complete press, move and release to the handle and returns the tree's resulting
    // width. Grabbing the handle at its left edge makes the requested x the width asked for.
    const auto drag = [&](int x) {
        const QPoint grab(0, 10);
        QMouseEvent press(QEvent::MouseButtonPress, grab, handle->mapToGlobal(grab), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &press);
        const QPoint to = Window->Splitter1->mapToGlobal(QPoint(x, 10));
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        // The position is mapped again because the move has shifted the handle: the same point on
        // the screen now has other local coordinates.
        QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(to), to, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &release);
        return Window->Splitter1->sizes().value(0);
    };
    EXPECT_EQ(drag(150), 150);
    EXPECT_EQ(drag(31), 31);
    EXPECT_EQ(drag(30), 0) << "30 pixels or less collapse the tree";
    EXPECT_EQ(drag(120), 120) << "and it can be dragged out again";
    // The remaining 31 pixels are shared by the list and the handle. With a splitter 736 pixels
    // wide, dragging to 736 would leave the tree at 705.
    EXPECT_EQ(drag(client), client - 31) << "the list keeps 30 pixels";
}

} // namespace
