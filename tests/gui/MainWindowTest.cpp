/*
 * Drives the real main window through its menus, keys and mouse events and checks what the tree,
 * the list, the status line and the dialogs then show. The window gets probe dialogs that record
 * which command asked for what, answer from queues filled beforehand and can throw on demand, so
 * no real dialog is needed. Archives are written to a temporary folder and opened through the File
 * menu or directly. Loading ends only after events have run, so a test has to wait for the window
 * to be idle before it looks at the result.
 */
#include "core/archive/FileErrors.h"
#include "core/archive/NameCodec.h"
#include "core/tree/Archive.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Glyphs.h"
#include "gui/window/Main.h"
#include "gui/window/TreePane.h"
#include "gui/window/ViewParts.h"
#include "tests/core/tree/BrowserFixtures.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/WindowParts.h"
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
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>

namespace {

using browsertest::WriteArchive;
using guitest::TFakeDialogs;
using guitest::TWatchingDialogs;
using guitest::TWindowParts;

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// The fake dialogs, with the extraction commands seen by the dialog each one
// opens first: "save NAME" for the save dialog proposing NAME, "folder" for
// the folder dialog. A failure set is thrown from the next of those two, as
// an error inside a command would be.
class TProbeDialogs final : public TWatchingDialogs {
  public:
    // What the next save or folder dialog throws. The three failures stand for the program's own
    // error type, a standard library exception, and something that is no std::exception at all.
    enum class EFailure { None, CoreError, OutOfMemory, Unknown };

    // The command is recorded before the failure is thrown, so a test can see that the dialog was
    // reached even when it never returns an answer.
    QString SaveFile(QWidget* parent, const QString& fileName) override {
        Commands << QStringLiteral("save ") + fileName;
        Fail();
        return TWatchingDialogs::SaveFile(parent, fileName);
    }
    QString ChooseFolder(QWidget* parent, const QString& startFolder) override {
        Commands << QStringLiteral("folder");
        Fail();
        return TWatchingDialogs::ChooseFolder(parent, startFolder);
    }
    // The status line has to be read before the call is passed on, while the box counts as
    // showing. StatusNow is empty until the fixture sets it, hence the check.
    void ErrorMessage(QWidget* parent, const QString& text, const QString& detail) override {
        if (StatusNow) StatusesAtError << StatusNow();
        TWatchingDialogs::ErrorMessage(parent, text, detail);
    }

    QStringList Commands;
    EFailure Failure = EFailure::None;
    // The status line as it is while each error box shows.
    std::function<QString()> StatusNow;
    QStringList StatusesAtError;

  private:
    // Taking the failure and resetting it in one step makes it strike once: the dialog after a
    // failed one works normally again, and a test that loops over failures sets each one anew.
    void Fail() {
        const EFailure failure = std::exchange(Failure, EFailure::None);
        switch (failure) {
        case EFailure::None:
            return;
        case EFailure::CoreError:
            throw ECoreError("Stream-Lesefehler");
        case EFailure::OutOfMemory:
            throw std::bad_alloc();
        case EFailure::Unknown:
            // An int is caught neither as ECoreError nor as std::exception, so only a catch-all
            // handler in the window can turn it into a message.
            throw 42;
        }
    }
};

class MainWindowTest : public ::testing::Test {
  protected:
    // The raw pointers are taken before the dialogs are moved into the window, since the
    // unique_ptr is empty afterwards. They point into an object handed to the window, so they may
    // be used only while the window lives.
    void SetUp() override {
        auto dialogs = std::make_unique<TProbeDialogs>();
        Probe = dialogs.get();
        Dialogs = &Probe->Fake;
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        // Set only once the window exists, because the function reads the status text through it.
        Probe->StatusNow = [this] { return Window->StatusText(); };
        Parts = std::make_unique<TWindowParts>(*Window);
        ASSERT_TRUE(guitest::ShowActive(*Window));
    }
    // A test may end with a job still running. Waiting here lets it finish while the window and
    // the temporary folder still exist, and a job that never ends fails the test.
    void TearDown() override { EXPECT_TRUE(guitest::WaitIdle(*Window)); }

    // Writes an archive with these entries below the temporary folder and returns its path. Entry
    // indexes follow the order of the names, which the tests rely on when they compare indexes. A
    // test that needs two archives side by side gives the second its own file name.
    std::string Archive(const std::vector<std::string>& names, const std::string& fileName = "sample.rcf") {
        return WriteArchive(Dir, fileName, names);
    }
    // File > Open with the dialog answered, and the load's end.
    void Open(const std::string& path) {
        // The answer must be queued before the action is triggered, because the dialog is asked
        // during the trigger. With no answer queued the dialog counts as cancelled.
        Dialogs->OpenAnswers.push_back(QFile::decodeName(QByteArray::fromStdString(path)));
        Parts->ffnen1->trigger();
        ASSERT_TRUE(guitest::WaitIdle(*Window)) << "the load of " << path << " did not end";
    }

    TDirectoryTreeModel& Tree() const { return Window->TreePane().Model(); }
    TFileListModel& List() const { return Window->FileListPane().Model(); }

    // The tree as shown: one line per node, indented two spaces per level.
    QStringList TreeLines() const {
        QStringList lines;
        // A std::function, since the lambda has to call itself. The root is at depth 0, so a
        // folder "gfx\sub" gives "  gfx" and, one level down, "    sub".
        const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            for (int row = 0; row < Tree().rowCount(parent); ++row) {
                const QModelIndex at = Tree().index(row, 0, parent);
                lines << QString(2 * depth, u' ') + at.data().toString();
                walk(at, depth + 1);
            }
        };
        walk({}, 0);
        return lines;
    }
    QStringList Column(int column) const {
        QStringList cells;
        for (int row = 0; row < List().rowCount(); ++row)
            cells << List().index(row, column).data().toString();
        return cells;
    }
    // Walks down from the root, one folder name per step, comparing the names as shown. An empty
    // path gives the root itself, and a last name that is not found gives an invalid index. The
    // index belongs to the tree now loaded and must be looked up again after another archive is
    // opened.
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
    void Select(const QModelIndex& folder) { Parts->tvDirectories->setCurrentIndex(folder); }
    int Glyph(const QModelIndex& folder) const { return folder.data(TDirectoryTreeModel::GlyphRole).toInt(); }

    rcftest::TempDir Dir;
    TProbeDialogs* Probe = nullptr;
    TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<TWindowParts> Parts;
};

TEST_F(MainWindowTest, StartsEmptyWithItsComponentsAndCaptions) {
    TfrmMain& w = *Window;
    const TWindowParts& p = *Parts;
    EXPECT_EQ(w.windowTitle(), "Corvina Vaultscope 1.0");
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(w.width(), 736);
    // Splitter1 lists its widths from left to right, so the first one is the tree's.
    EXPECT_EQ(p.Splitter1->sizes().value(0), 201);
    EXPECT_EQ(&w.TreePane().View(), p.tvDirectories);
    EXPECT_EQ(&w.FileListPane().View(), p.lvFiles);
    EXPECT_TRUE(p.StatusBar1->isSizeGripEnabled());
    EXPECT_EQ(w.statusBar(), p.StatusBar1);
    EXPECT_FALSE(p.pnExtract->isVisible());
    EXPECT_EQ(p.pnExtract->geometry(), QRect(240, 184, 281, 89));
    EXPECT_EQ(p.MainMenu1, w.menuBar());

    EXPECT_EQ(w.StatusText(), "");
    // The text is checked twice throughout these tests: as the window reports it and as the label
    // in the status bar shows it. The two could drift apart.
    EXPECT_EQ(p.StatusText->text(), "");
    EXPECT_EQ(Tree().rowCount(), 0);
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_FALSE(w.ArchiveLoaded());
    EXPECT_FALSE(w.Busy());
    EXPECT_EQ(w.LoadedArchive(), nullptr);
    EXPECT_FALSE(p.Erneutffnen1->menuAction()->isEnabled()) << "Open again starts disabled while empty";

    EXPECT_EQ(p.Datei1->title(), "&File");
    EXPECT_EQ(p.Erneutffnen1->title(), "Open &again");
    EXPECT_EQ(p.Extract1->title(), "&Extract");
    EXPECT_EQ(p.Help1->title(), "&Help");
    EXPECT_EQ(p.Datei1->actions(),
              (QList<QAction*>{p.ffnen1, p.Ordnerffnen1, p.Erneutffnen1->menuAction(), p.N1, p.Beenden1}));
    EXPECT_TRUE(p.N1->isSeparator());
    EXPECT_EQ(p.Extract1->actions(), (QList<QAction*>{p.Selectedfile1, p.SelectedfilesasPNG1, p.Allfiles1,
                                                      p.Verzeichnisentpacken2, p.Extracthere1}));
    // The list's popup holds the very same actions as the Extract menu, whereas the tree's popup
    // has actions of its own for extracting a directory and extracting here. Those two therefore
    // appear twice in the table below, the popup's without a label or shortcut.
    EXPECT_EQ(p.PopupMenu2->actions(), (QList<QAction*>{p.Selectedfile1, p.SelectedfilesasPNG1}));
    EXPECT_EQ(p.PopupMenu1->actions(), (QList<QAction*>{p.Verzeichnisentpacken1, p.Extracthere2}));
    EXPECT_EQ(p.MainMenu1->actions(),
              (QList<QAction*>{p.Datei1->menuAction(), p.Extract1->menuAction(), p.Search1->menuAction(),
                               p.View1->menuAction(), p.Help1->menuAction()}));
    EXPECT_EQ(p.Search1->actions(), (QList<QAction*>{p.Filter1, p.Findinfiles1}));
    // Label is the shortcut as written in the menu, Keys the one that really works. They are
    // separate because the label is fixed German text, "Strg" for Ctrl and "Umschalt" for Shift,
    // which the key sequence would not give by itself.
    struct Item {
        QAction* Action;
        const char* Caption;
        const char* Label;
        QKeySequence Keys;
    };
    const Item items[] = {
        {p.ffnen1, "&Open", "Strg+O", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {p.Ordnerffnen1, "Open &folder...", "", {}},
        {p.Beenden1, "E&xit", "", {}},
        {p.Selectedfile1, "Selected file...", "Strg+X", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {p.Allfiles1, "All files...", "Strg+A", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {p.Verzeichnisentpacken2, "Extract directory...", "", {}},
        {p.Verzeichnisentpacken1, "Extract directory...", "", {}},
        {p.SelectedfilesasPNG1, "Selected files as PNG...", "", {}},
        {p.Extracthere1, "Extract here", "Strg+E", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {p.Extracthere2, "Extract here", "", {}},
        {p.Filter1, "&Filter", "Strg+F", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {p.Findinfiles1, "Find in &files...", "Strg+Umschalt+F",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {p.About1, "&About...", "", {}},
    };
    for (const Item& item : items) {
        // A caption such as "&Open" is followed by a tab and its label. Without a tab, value(1)
        // gives an empty string, which matches the empty labels above.
        const QStringList parts = item.Action->text().split(u'\t');
        EXPECT_EQ(parts.value(0), item.Caption);
        EXPECT_EQ(parts.value(1), item.Label) << item.Caption;
        EXPECT_EQ(item.Action->shortcut(), item.Keys) << item.Caption;
        // Even the extraction commands are enabled with no archive open; they answer with a
        // message instead of being greyed out.
        EXPECT_TRUE(item.Action->isEnabled()) << item.Caption;
    }

    const QHeaderView* header = p.lvFiles->horizontalHeader();
    EXPECT_EQ(List().headerData(0, Qt::Horizontal).toString(), "Dateiname");
    EXPECT_EQ(List().headerData(1, Qt::Horizontal).toString(), "Größe");
    EXPECT_EQ(header->sectionSize(0), 300);
    EXPECT_EQ(header->sectionSize(1), 80);
    EXPECT_FALSE(header->sectionsClickable());
    EXPECT_EQ(p.tvDirectories->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(p.lvFiles->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The table looks like the list it replaces: no row numbers, no grid,
    // whole rows chosen, several at a time with Ctrl and Shift.
    EXPECT_FALSE(p.lvFiles->verticalHeader()->isVisible());
    EXPECT_FALSE(p.lvFiles->showGrid());
    EXPECT_EQ(p.lvFiles->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(p.lvFiles->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(MainWindowTest, ColumnsKeepTheirMinimumWidths) {
    QHeaderView* header = Parts->lvFiles->horizontalHeader();
    // Both widths asked for are below the minimum, and each column has its own: 10 becomes 50 for
    // the name, 5 becomes 20 for the size.
    header->resizeSection(0, 10);
    header->resizeSection(1, 5);
    EXPECT_EQ(header->sectionSize(0), 50);
    EXPECT_EQ(header->sectionSize(1), 20);
}

TEST_F(MainWindowTest, OpenShowsTheTreeExpandedAndTheRootFiles) {
    // The names are deliberately out of order and mix upper and lower case, so neither the entry
    // order nor a plain byte comparison would give the rows expected below.
    const std::string path = Archive(
        {"readme.txt", "gfx\\b.dat", "snd\\x.wav", "gfx\\sub\\c.dat", "zeta.bin", "Alpha.bin", "gfx\\A.dat"});
    Open(path);
    EXPECT_EQ(Dialogs->OpenFilters, QStringList{"Corvina archives (*.rcf)"});
    EXPECT_EQ(Dialogs->OpenProposals, QStringList{""});
    EXPECT_EQ(TreeLines(), (QStringList{"sample.rcf", "  gfx", "    sub", "  snd"}));
    EXPECT_TRUE(Parts->tvDirectories->isExpanded(Folder({})));
    EXPECT_TRUE(Parts->tvDirectories->isExpanded(Folder({"gfx"})));
    EXPECT_EQ(Window->SelectedNode(), Window->Archive().Root());
    EXPECT_TRUE(Parts->tvDirectories->hasFocus());
    EXPECT_EQ(Column(0), (QStringList{"Alpha.bin", "readme.txt", "zeta.bin"}));
    // Each entry holds its own name as data, so its size is the length of its name: "Alpha.bin"
    // has 9 bytes, "readme.txt" 10 and "zeta.bin" 8.
    EXPECT_EQ(Column(1), (QStringList{"9", "10", "8"}));
    EXPECT_EQ(Window->StatusText(), "7 files");
    EXPECT_EQ(Parts->StatusText->text(), "7 files") << "the status bar shows it";
    EXPECT_TRUE(Window->ArchiveLoaded());
    EXPECT_EQ(Window->LoadedArchive(), &Window->Archive());
    EXPECT_TRUE(Parts->Erneutffnen1->menuAction()->isEnabled());
    EXPECT_EQ(Window->SelectedEntryIndex(), -1) << "no file is selected after filling";

    Open(path);
    EXPECT_EQ(Dialogs->OpenProposals.value(1), QFile::decodeName(QByteArray::fromStdString(path)))
        << "the dialog proposes the file chosen last";

    // Both queued answers are used up by now, so this third dialog comes back cancelled.
    Parts->ffnen1->trigger();
    EXPECT_FALSE(Window->Busy()) << "a cancelled dialog starts no load";
    EXPECT_EQ(Window->StatusText(), "7 files") << "and changes nothing";
    EXPECT_TRUE(Window->ArchiveLoaded());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());

    // A disabled widget cannot take the focus, so the focus must stay where it was put, while
    // selecting the root and filling the list have to work without it.
    Parts->tvDirectories->setEnabled(false);
    Parts->lvFiles->setFocus();
    Open(path);
    EXPECT_TRUE(Parts->lvFiles->hasFocus()) << "a tree that cannot take the focus is not given it";
    EXPECT_EQ(Window->SelectedNode(), Window->Archive().Root()) << "but its root is selected all the same";
    EXPECT_EQ(Column(0), (QStringList{"Alpha.bin", "readme.txt", "zeta.bin"}));
}

TEST_F(MainWindowTest, NothingOfAnArchiveShowsWhileItLoads) {
    Open(Archive({"a\\1", "2"}, "first.rcf"));
    const std::string second = Archive({"b\\1", "c\\2", "3"}, "second.rcf");
    Window->LoadArchive(second);
    // Asserted first, since the checks that follow mean something only while the second load is
    // still pending. They run before WaitIdle lets the load finish.
    ASSERT_TRUE(Window->Busy());
    EXPECT_FALSE(Window->ArchiveLoaded()) << "the archive shown before is closed at once";
    EXPECT_EQ(Window->LoadedArchive(), nullptr);
    EXPECT_EQ(Tree().rowCount(), 0);
    EXPECT_EQ(Window->SelectedNode(), nullptr);
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(TreeLines(), (QStringList{"second.rcf", "  b", "  c"}));
    EXPECT_EQ(Window->StatusText(), "3 files");
}

TEST_F(MainWindowTest, SelectingAFolderListsItsFilesInWordSortOrder) {
    Open(Archive({"w\\b.dat", "w\\A.dat", "w\\a.dat", "v\\Beta.dat", "v\\alpha.dat", "v\\coop", "v\\cop",
                  "v\\co-op", "v\\cob", "v\\co'op"}));
    Select(Folder({"w"}));
    EXPECT_EQ(Column(0), (QStringList{"a.dat", "A.dat", "b.dat"}));
    QList<int> entries;
    for (int row = 0; row < List().rowCount(); ++row)
        entries << List().index(row, 0).data(TFileListModel::EntryIndexRole).toInt();
    // The archive holds b.dat, A.dat and a.dat as entries 0, 1 and 2, so the sorted rows point
    // back to 2, 1 and 0. Row numbers and entry indexes must not be mixed up: extraction goes by
    // the entry. Names that differ in case only put the lower case first.
    EXPECT_EQ(entries, (QList<int>{2, 1, 0}));
    Select(Folder({"v"}));
    // Hyphen and apostrophe are almost ignored: co-op and co'op stand next to
    // coop, not in front of cob as a plain comparison would put them.
    EXPECT_EQ(Column(0), (QStringList{"alpha.dat", "Beta.dat", "cob", "coop", "co-op", "co'op", "cop"}));

    Parts->lvFiles->setFocus();
    Parts->lvFiles->setCurrentIndex(List().index(1, 0));
    // Row 1 is now Beta.dat, which is entry 3 of the archive; a row number taken for an entry
    // index would show up here.
    EXPECT_EQ(Window->SelectedEntryIndex(), List().index(1, 0).data(TFileListModel::EntryIndexRole).toInt());
}

TEST_F(MainWindowTest, SizesAreUnsignedDecimal) {
    rcftest::ArchiveDesc desc = rcftest::DescribeSimple({{"empty", ""}, {"huge", "x"}, {"small", "12345"}});
    // The largest 32-bit value, which would show as -1 if the size were treated as signed. Only
    // the directory record is changed; the data of this entry is still a single byte.
    desc.Directory[1].Size = 4294967295u;
    const std::string path = Dir.File("sizes.rcf");
    rcftest::WriteBytes(path, rcftest::Build(desc));
    Open(path);
    EXPECT_EQ(Column(0), (QStringList{"empty", "huge", "small"}));
    EXPECT_EQ(Column(1), (QStringList{"0", "4294967295", "5"}));
    EXPECT_EQ(List().index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
}

TEST_F(MainWindowTest, NamesShowDecodedFromWindows1252) {
    // Together the names hold every byte value a name part can be tested with here: 1 to 255
    // without the backslash, which separates folders, and the colon. That makes 253 bytes, cut
    // into seven names of 32 bytes and one of 29, all in one folder.
    std::vector<std::string> names;
    std::string bytes;
    for (int value = 1; value < 256; ++value)
        if (value != '\\' && value != ':') bytes += static_cast<char>(value);
    for (std::size_t at = 0; at < bytes.size(); at += 32)
        names.push_back("\xC4rger\\" + bytes.substr(at, 32));
    Open(Archive(names));
    // The byte C4 is "Ä" in Windows-1252. The two leading spaces are the indent of a folder one
    // level below the root.
    EXPECT_EQ(TreeLines().value(1), QString::fromUtf8("  \xC3\x84rger"));
    Select(Folder({QString::fromUtf8("\xC3\x84rger")}));
    QStringList expected;
    for (const std::string& name : names)
        expected << QString::fromStdString(Cp1252ToUtf8(name.substr(6)));
    // Both lists are sorted the same plain way before comparing, because this test is about the
    // characters and not about the order of the rows.
    QStringList shown = Column(0);
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    const QString all = shown.join(QString());
    EXPECT_FALSE(all.contains(QChar(0xFFFD)));
    EXPECT_EQ(all.size(), static_cast<qsizetype>(bytes.size())) << "one character per byte";
    // Bytes 80, 99 and 9F become characters far from their own value, E4 and FF keep theirs. Byte
    // 81 has no character in Windows-1252 and must come through as U+0081, not as the replacement
    // character.
    for (const char16_t c : {u'\u20AC', u'\u0081', u'\u0178', u'\u00E4', u'\u00FF', u'\u2122'})
        EXPECT_TRUE(all.contains(QChar(c))) << static_cast<int>(c);
}

TEST_F(MainWindowTest, GlyphFollowsExpansionAtSelection) {
    Open(Archive({"a\\a1\\x", "a\\y", "b\\z"}));
    const QModelIndex a = Folder({"a"});
    const QModelIndex b = Folder({"b"});
    EXPECT_EQ(Glyph(a), kOpenFolderGlyph) << "never selected";
    EXPECT_EQ(Glyph(b), kOpenFolderGlyph);

    // A folder's glyph records whether it was expanded when it was last selected. Folder a has a
    // subfolder and is expanded, so it keeps the open glyph; b has nothing to expand and gets the
    // closed one.
    Select(a);
    Select(b);
    EXPECT_EQ(Glyph(a), kOpenFolderGlyph) << "expanded when selected";
    EXPECT_EQ(Glyph(b), kClosedFolderGlyph) << "a folder without subfolders counts as closed";

    Parts->tvDirectories->collapse(a);
    EXPECT_EQ(Glyph(a), kOpenFolderGlyph) << "collapsing alone changes no glyph";
    // Selecting a again is what picks up the collapse; the glyph then stays closed until the next
    // selection, even though the folder is expanded below.
    Select(a);
    Select(b);
    EXPECT_EQ(Glyph(a), kClosedFolderGlyph);
    Parts->tvDirectories->expand(a);
    EXPECT_EQ(Glyph(a), kClosedFolderGlyph) << "expanding alone changes no glyph";

    // The selected node always shows the open folder, whatever its glyph.
    const QIcon closed = FolderIcon(kClosedFolderGlyph);
    // The icon carries two pictures, and a view draws a selected item in the Selected mode. That
    // is how the open folder can show without changing the stored glyph.
    EXPECT_EQ(closed.pixmap(16, QIcon::Normal).toImage(), FolderGlyph(kClosedFolderGlyph).toImage());
    EXPECT_EQ(closed.pixmap(16, QIcon::Selected).toImage(), FolderGlyph(kOpenFolderGlyph).toImage());
    // Without this the two comparisons above would also pass if both glyphs were the same picture.
    EXPECT_NE(FolderGlyph(kOpenFolderGlyph).toImage(), FolderGlyph(kClosedFolderGlyph).toImage());

    // A new archive starts with every folder open again.
    Open(Archive({"a\\a1\\x", "a\\y", "b\\z"}, "again.rcf"));
    // The folders are looked up anew, since a and b are indexes into the tree of the archive
    // before.
    EXPECT_EQ(Glyph(Folder({"a"})), kOpenFolderGlyph);
    EXPECT_EQ(Glyph(Folder({"b"})), kOpenFolderGlyph);
}

TEST_F(MainWindowTest, AFailedOpenShowsItsErrorOnceWithAnEmptyStatusLineAndKeepsTheListRows) {
    // A first archive that loads well gives the list rows, so that keeping them after a failure
    // can be told from an empty list.
    Open(Archive({"one", "two"}));
    const QStringList rows = Column(0);
    const std::string missing = Dir.File("missing.rcf");
    const QString error = QString::fromStdString("Datei " + missing + " kann nicht geöffnet werden.");
    struct Case {
        const char* Way;
        std::function<void()> Open;
    };
    const Case cases[] = {
        {"File > Open",
         [&] {
             Dialogs->OpenAnswers.push_back(QFile::decodeName(QByteArray::fromStdString(missing)));
             Parts->ffnen1->trigger();
         }},
        {"LoadArchive", [&] { Window->LoadArchive(missing); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Way);
        // Both records are emptied for each way of opening, so the exact comparisons below also
        // prove that the error box came up only once.
        Dialogs->ErrorMessages.clear();
        Probe->StatusesAtError.clear();
        c.Open();
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        EXPECT_EQ(Dialogs->ErrorMessages, QStringList{error});
        // One element means one error box, and its empty text means the status line had been
        // cleared before the box opened, not just after it.
        EXPECT_EQ(Probe->StatusesAtError, QStringList{""}) << "no text of a load behind the error box";
        EXPECT_EQ(Window->StatusText(), "");
        EXPECT_EQ(Parts->StatusText->text(), "");
        EXPECT_EQ(Tree().rowCount(), 0);
        EXPECT_FALSE(Window->ArchiveLoaded());
        EXPECT_EQ(Column(0), rows) << "the list keeps what it showed";
        EXPECT_TRUE(Window->isVisible()) << "the program goes on";
    }

    // The rows are of no archive: Selected file, reached by a double click,
    // asks for one.
    QTest::mouseDClick(Parts->lvFiles->viewport(), Qt::LeftButton, {},
                       Parts->lvFiles->visualRect(List().index(0, 0)).center());
    EXPECT_EQ(Dialogs->PlainMessages, QStringList{"Please open an archive file first!"});
    EXPECT_TRUE(Probe->Commands.isEmpty());
}

TEST_F(MainWindowTest, ADoubleClickInTheListRunsSelectedFile) {
    Open(Archive({"d\\f.dat", "g.txt", "h.txt"}));
    // As the toolkit delivers a double click: the first click selects the row.
    const QPoint row = Parts->lvFiles->visualRect(List().index(1, 0)).center();
    QTest::mouseClick(Parts->lvFiles->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(Parts->lvFiles->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(Probe->Commands, QStringList{"save h.txt"});
    // The root lists g.txt and h.txt, so row 1 is h.txt, which is entry 2 because d\f.dat comes
    // first in the archive.
    EXPECT_EQ(Window->SelectedEntryIndex(), 2);
}

TEST_F(MainWindowTest, ShortcutsReachTheirCommandsWhereverTheFocusIs) {
    Open(Archive({"d\\f", "g"}));
    // A file chosen, so that Selected file opens its save dialog.
    Parts->lvFiles->setCurrentIndex(List().index(0, 0));
    // The root shows only g, which is entry 1. The choice has to survive the focus changes below,
    // or Ctrl+X would open no save dialog.
    ASSERT_EQ(Window->SelectedEntryIndex(), 1);
    struct Case {
        QWidget* Focus;
        Qt::Key Key;
        const char* Command;
    };
    // The list and the filter field have their own use for Ctrl+A, and the field for Ctrl+X too.
    // The window's commands must win over those, so exactly one command is expected for each key
    // press.
    const Case cases[] = {
        {Parts->tvDirectories, Qt::Key_X, "save g"}, {Parts->lvFiles, Qt::Key_X, "save g"},
        {Parts->edFilter, Qt::Key_X, "save g"},      {Parts->lvFiles, Qt::Key_A, "folder"},
        {Parts->tvDirectories, Qt::Key_A, "folder"}, {Parts->edFilter, Qt::Key_A, "folder"}};
    for (const Case& c : cases) {
        Probe->Commands.clear();
        c.Focus->setFocus();
        QTest::keyClick(c.Focus, c.Key, Qt::ControlModifier);
        EXPECT_EQ(Probe->Commands, QStringList{c.Command})
            << c.Focus->objectName().toStdString() << " " << c.Key;
    }
    Parts->tvDirectories->setFocus();
    QTest::keyClick(Parts->tvDirectories, Qt::Key_O, Qt::ControlModifier);
    // One request comes from opening the archive at the start of the test, the second from the
    // key.
    EXPECT_EQ(Dialogs->OpenFilters.size(), 2) << "Ctrl+O shows the open dialog";

    Probe->Commands.clear();
    Parts->Verzeichnisentpacken2->trigger();
    Parts->Verzeichnisentpacken1->trigger();
    // The menu and the popup have separate actions for this command; both must lead to the folder
    // dialog.
    EXPECT_EQ(Probe->Commands, (QStringList{"folder", "folder"}));
    EXPECT_TRUE(Dialogs->PlainMessages.isEmpty());
}

TEST_F(MainWindowTest, ExtractionCommandsAskForAnArchiveFirst) {
    for (QAction* command :
         {Parts->Selectedfile1, Parts->SelectedfilesasPNG1, Parts->Allfiles1, Parts->Verzeichnisentpacken2,
          Parts->Verzeichnisentpacken1, Parts->Extracthere1, Parts->Extracthere2})
        command->trigger();
    // Seven commands, seven messages: each asks exactly once and goes no further.
    EXPECT_EQ(Dialogs->PlainMessages, QStringList(7, "Please open an archive file first!"));
    EXPECT_TRUE(Probe->Commands.isEmpty()) << "no dialog before that";
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

TEST_F(MainWindowTest, ErrorsOfCommandsReachTheErrorDisplay) {
    Open(Archive({"d\\f", "g"}));
    struct Case {
        TProbeDialogs::EFailure Failure;
        QString Shown;
    };
    const Case cases[] = {
        {TProbeDialogs::EFailure::CoreError, "Stream-Lesefehler."},
        {TProbeDialogs::EFailure::OutOfMemory, "Zu wenig Arbeitsspeicher."},
        {TProbeDialogs::EFailure::Unknown, "Unexpected error."},
    };
    for (const Case& c : cases) {
        Dialogs->ErrorMessages.clear();
        // Ctrl+A opens the folder dialog, and that is where the failure is thrown. The exception
        // has to be caught inside the window, as it would otherwise leave an event handler of Qt.
        Probe->Failure = c.Failure;
        QTest::keyClick(Parts->tvDirectories, Qt::Key_A, Qt::ControlModifier);
        // The error was thrown as "Stream-Lesefehler"; the full stop is added on the way to the
        // display.
        EXPECT_EQ(Dialogs->ErrorMessages, QStringList{c.Shown});
        EXPECT_TRUE(Window->isVisible());
        EXPECT_FALSE(Window->Busy()) << "nothing was started";
    }
    EXPECT_EQ(Window->StatusText(), "2 files");
}

TEST_F(MainWindowTest, AboutAndExit) {
    Parts->About1->trigger();
    ASSERT_EQ(Dialogs->PlainMessages.size(), 1);
    EXPECT_TRUE(Dialogs->PlainMessages.first().startsWith("Corvina Vaultscope"));
    // The text must stay on a single line.
    EXPECT_FALSE(Dialogs->PlainMessages.first().contains(u'\n'));
    Parts->Beenden1->trigger();
    EXPECT_FALSE(Window->isVisible()) << "with no job running the window closes at once";
}

TEST_F(MainWindowTest, SplitterDragsClampAndCollapseTheTree) {
    QSplitter* splitter = Parts->Splitter1;
    // Qt counts a handle by the widget to its right, so handle 1 lies between the tree and the
    // list; handle 0 is never visible.
    QSplitterHandle* handle = splitter->handle(1);
    const int client = splitter->width();
    // Drags the handle to x in the splitter's coordinates and returns the width the tree then has.
    // The handle is grabbed at its left edge, offset 0, so that x and the tree's width agree;
    // grabbing it further in would shift every result by that much.
    const auto drag = [&](int x) {
        const QPoint grab(0, 10);
        QMouseEvent press(QEvent::MouseButtonPress, grab, handle->mapToGlobal(grab), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &press);
        const QPoint to = splitter->mapToGlobal(QPoint(x, 10));
        // A move names no button as its cause but reports the left one as held; without that it
        // would not count as a drag. The release is mapped again, since the handle has moved in
        // the meantime.
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(to), to, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &release);
        return splitter->sizes().value(0);
    };
    // The drags build on one another: 31 is the narrowest tree, one pixel less hides it, and the
    // next drag starts from the hidden state.
    EXPECT_EQ(drag(150), 150);
    EXPECT_EQ(drag(31), 31);
    EXPECT_EQ(drag(30), 0) << "30 pixels or less collapse the tree";
    EXPECT_EQ(drag(120), 120) << "and it can be dragged out again";
    EXPECT_EQ(drag(client), client - 31) << "the list keeps 30 pixels";
}

TEST_F(MainWindowTest, ThePreviewPaneTakesItsWidthFromTheListAndTheWindowStaysPut) {
    // The choice is kept for the next start, by any window: begin hidden.
    if (Parts->Preview1->isChecked()) Parts->Preview1->trigger();
    ASSERT_FALSE(Parts->Preview->isVisible());
    const QRect geometry = Window->geometry();
    const QRect frame = Window->frameGeometry();
    const QList<int> before = Parts->Splitter1->sizes();
    const int handle = Parts->Splitter1->handleWidth();
    const int list = before.value(1);
    // With no width to give, the limits checked below would say nothing about sharing it.
    ASSERT_GT(list, 0);

    Parts->Preview1->trigger();
    // Whatever the layout does with the pane once events run is part of it.
    QTest::qWait(50);
    const QList<int> shown = Parts->Splitter1->sizes();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(Window->geometry(), geometry) << "the window neither grows nor moves";
    EXPECT_EQ(Window->frameGeometry(), frame);
    EXPECT_TRUE(Parts->Preview->isVisible());
    EXPECT_EQ(shown.value(0), before.value(0)) << "the tree keeps its width";
    EXPECT_GT(shown.value(2), 0);
    EXPECT_LE(shown.value(2), list / 2) << "the list keeps at least half of its width";
    // The pane brings a second handle with it, which also comes out of the list's width. A list of
    // 500 with a handle of 1 and a pane of 200 would be left with 299.
    EXPECT_EQ(shown.value(1) + handle + shown.value(2), list) << "what the pane has, the list gave";

    Parts->Preview1->trigger();
    QTest::qWait(50);
    EXPECT_FALSE(Parts->Preview->isVisible());
    EXPECT_EQ(Window->geometry(), geometry);
    EXPECT_EQ(Window->frameGeometry(), frame);
    EXPECT_EQ(Parts->Splitter1->sizes().value(0), before.value(0));
    // Hiding the pane must return its width and that of its handle to the list alone, so switching
    // it on and off does not make the columns creep.
    EXPECT_EQ(Parts->Splitter1->sizes().value(1), list) << "the list gets its width back";
}

} // namespace
