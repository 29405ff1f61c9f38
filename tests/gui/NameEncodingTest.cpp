/*
 * Drives a real main window, with fake dialogs and settings kept in memory, to check that one
 * chosen code page governs how the raw name bytes of an archive are read everywhere: folder tree,
 * file list, filter, sorting, extraction and text previews. Tests open an archive, trigger an
 * encoding action from the menu, and read the results back through the window's models. Searches,
 * the name order and previews finish later in the event loop, so tests wait for them before
 * looking at results.
 */
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/preview/PreviewPane.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Windows and widgets need a full QApplication, not just a core one.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// ソース\表示.txt in Shift-JIS: both 0x5C bytes but the one between the two
// words are second bytes of ソ and 表.
const std::string kSjisName = "\x83\x5C\x81\x5B\x83\x58\\\x95\x5C\x8E\xA6.txt";
// Привет.txt in Windows-1251, in folder "data".
const std::string kCyrillicName = "data\\\xCF\xF0\xE8\xE2\xE5\xF2.txt";

class NameEncodingTest : public ::testing::Test {
  protected:
    void SetUp() override { Window = MakeWindow(); }

    // Each window gets its own dialogs but shares the fixture's store, which is how a choice made
    // in one window reaches the next.
    std::unique_ptr<TfrmMain> MakeWindow() {
        auto window = std::make_unique<TfrmMain>(std::make_unique<guitest::TFakeDialogs>(), Store);
        EXPECT_TRUE(guitest::ShowActive(*window));
        return window;
    }
    // A failed assertion here leaves only this helper; the calling test carries on. The same holds
    // for the other helpers that assert.
    void Open(const std::vector<std::string>& names) {
        Window->LoadArchive(browsertest::WriteArchive(Dir, "names.rcf", names));
        ASSERT_TRUE(Window->ArchiveLoaded());
    }
    // Finds the action by the code page number in its data, not by its title; null when the menu
    // has no such entry.
    QAction* EncodingAction(ECodePage page) const {
        for (QAction* action : Window->NameEncoding1->actions())
            if (action->data().toInt() == static_cast<int>(page)) return action;
        return nullptr;
    }
    // Goes through the menu action as a user would, then makes sure the window took the page
    // before the test relies on it.
    void Choose(ECodePage page) {
        QAction* action = EncodingAction(page);
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_EQ(Window->Names().CodePage(), page);
    }
    // The folders below the root as "a(b(c),d)", in tree order.
    QString Folders(const QModelIndex& parent = {}) const {
        const TDirectoryTreeModel& tree = *Window->DirectoryModel();
        // An invalid parent stands for the archive's root, whose own name is left out. The
        // recursion then passes valid indexes only, and a folder without subfolders gets no
        // parentheses: "data" holding "sub" gives "data(sub)".
        const QModelIndex under = parent.isValid() ? parent : tree.index(0, 0);
        QStringList parts;
        for (int row = 0; row < tree.rowCount(under); ++row) {
            const QModelIndex child = tree.index(row, 0, under);
            const QString inner = Folders(child);
            parts << child.data().toString() + (inner.isEmpty() ? QString() : "(" + inner + ")");
        }
        return parts.join(',');
    }
    QStringList ListNames() const {
        QStringList names;
        const TFileListModel& list = *Window->FileModel();
        for (int row = 0; row < list.rowCount(); ++row)
            names << list.index(row, TFileListModel::NameColumn).data().toString();
        return names;
    }
    QString SelectedFolder() const { return Window->tvDirectories->currentIndex().data().toString(); }
    // Looks only at folders directly below the root and takes the first match; the test fails if
    // there is none.
    void SelectFolder(const QString& text) {
        const TDirectoryTreeModel& tree = *Window->DirectoryModel();
        const QModelIndex root = tree.index(0, 0);
        for (int row = 0; row < tree.rowCount(root); ++row)
            if (tree.index(row, 0, root).data().toString() == text)
                return Window->tvDirectories->setCurrentIndex(tree.index(row, 0, root));
        FAIL() << text.toStdString();
    }

    rcftest::TempDir Dir;
    std::shared_ptr<TMemoryRecentStore> Store = std::make_shared<TMemoryRecentStore>();
    // Declared last so that it is destroyed first, while the store and the temporary folder still
    // exist.
    std::unique_ptr<TfrmMain> Window;
};

// With an empty store the window must start with Windows-1252 checked, and the menu must follow
// the order of kCodePages.
TEST_F(NameEncodingTest, MenuOffersEveryCodePageWithWesternChosen) {
    ASSERT_NE(Window->NameEncoding1, nullptr);
    EXPECT_TRUE(Window->View1->actions().contains(Window->NameEncoding1->menuAction()));
    const QList<QAction*> actions = Window->NameEncoding1->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(kCodePages.size()));
    for (std::size_t i = 0; i < kCodePages.size(); ++i) {
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->text(),
                  QString::fromUtf8(CodePageTitle(kCodePages[i])));
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->isChecked(), kCodePages[i] == ECodePage::Windows1252);
    }
    Choose(ECodePage::Big5);
    EXPECT_TRUE(EncodingAction(ECodePage::Big5)->isChecked());
    EXPECT_FALSE(EncodingAction(ECodePage::Windows1252)->isChecked()) << "one choice at a time";
}

TEST_F(NameEncodingTest, ShiftJisFoldersSplitOnCharactersAndTheFolderStaysSelected) {
    Open({kSjisName, "data\\plain.txt", "data\\sub\\x.txt"});
    // Read as Windows-1252, every 0x5C separates.
    EXPECT_EQ(Folders(), QString::fromUtf8("ƒ(\u0081[ƒX(•)),data(sub)"));
    SelectFolder("data");
    // Kept to show that a change of code page leaves the status text as it was.
    const QString status = Window->StatusText();

    Choose(ECodePage::ShiftJis);
    // Only the one 0x5C that is a character of its own separates now, so three nested folders
    // become one.
    EXPECT_EQ(Folders(), QString::fromUtf8("ソース,data(sub)"));
    EXPECT_EQ(SelectedFolder(), "data") << "the folder shown before is shown again";
    EXPECT_EQ(ListNames(), QStringList{"plain.txt"});
    EXPECT_EQ(Window->StatusText(), status);
    EXPECT_TRUE(Window->tvDirectories->isExpanded(Window->tvDirectories->model()->index(0, 0)));

    SelectFolder(QString::fromUtf8("ソース"));
    EXPECT_EQ(ListNames(), QStringList{QString::fromUtf8("表示.txt")});

    // And back: the same bytes name a folder two levels down now.
    Choose(ECodePage::Windows1252);
    EXPECT_EQ(Folders(), QString::fromUtf8("ƒ(\u0081[ƒX(•)),data(sub)"));
    // The bytes of "ソース" contain a 0x5C, which splits them in Windows-1252: "ƒ" is the outer
    // folder and the rest is the one inside it.
    EXPECT_EQ(SelectedFolder(), QString::fromUtf8("\u0081[ƒX"));
    // A folder whose bytes end inside a character of the next code page gives
    // way to the root.
    SelectFolder(QString::fromUtf8("ƒ"));
    // "ƒ" is the single byte 0x83, the first half of "ソ", so no folder matches it in Shift-JIS.
    // The root shows the archive's file name.
    Choose(ECodePage::ShiftJis);
    EXPECT_EQ(SelectedFolder(), "names.rcf");
}

TEST_F(NameEncodingTest, TheChoiceIsKeptForTheNextStart) {
    Choose(ECodePage::Windows1251);
    // The first window is gone before the second is built, so the choice can only come from the
    // store.
    Window.reset();
    Window = MakeWindow();
    EXPECT_EQ(Window->Names().CodePage(), ECodePage::Windows1251);
    EXPECT_TRUE(EncodingAction(ECodePage::Windows1251)->isChecked());
    Open({kCyrillicName});
    SelectFolder("data");
    EXPECT_EQ(ListNames(), QStringList{QString::fromUtf8("Привет.txt")})
        << "a new archive is read the same way";
}

TEST_F(NameEncodingTest, ExtractionWritesTheNamesTheWindowShows) {
    Open({kSjisName, "bad\\\xFF\x81.txt"});
    Choose(ECodePage::ShiftJis);
    // A folder of its own keeps the archive file, which lies in the same temporary directory, out
    // of the count at the end.
    const std::string out = Dir.File("out");
    std::filesystem::create_directory(out);
    ASSERT_TRUE(Window->ExtractDirectoryTo(Window->Root(), out));
    const std::filesystem::path written = std::filesystem::path(out) / "ソース" / "表示.txt";
    ASSERT_TRUE(std::filesystem::is_regular_file(written));
    std::ifstream in(written, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Only the path on disk is converted; the content stays the raw Shift-JIS bytes.
    EXPECT_EQ(content.str(), kSjisName) << "each entry holds its own name";
    // 0xFF maps to nothing in Shift-JIS, and 0x81 ends the name as half a character.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(out) / "bad" / "%FF%81.txt"));
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(out), {}), 4)
        << "two folders and two files, nothing else";
}

TEST_F(NameEncodingTest, FilterAndUnmappedBytesFollowTheCodePage) {
    // 0xCF alone reads as "П" in Windows-1251, so that file must not match the filter "Привет";
    // 0x98 has no character there.
    Open({kCyrillicName, "data\\\xCF.txt", "data\\x\x98.txt"});
    SelectFolder("data");
    Choose(ECodePage::Windows1251);
    Window->edFilter->setFocus();
    Window->edFilter->insert(QString::fromUtf8("Привет"));
    EXPECT_EQ(ListNames(), QStringList{QString::fromUtf8("Привет.txt")});
    Window->edFilter->clear();

    Choose(ECodePage::Utf8);
    EXPECT_EQ(SelectedFolder(), "data");
    // In UTF-8, 0xCF opens a two-byte character, but a dot follows, so the broken byte is shown as
    // U+FFFD.
    EXPECT_TRUE(ListNames().contains(QString::fromUtf8("\uFFFD.txt"))) << ListNames().join('|').toStdString();
}

// The list sorts matches by their texts, so a new code page sorts anew: 0xE0
// is "à" in Windows-1252, next to "a", and the Cyrillic "а" in 1251, after
// every Latin letter.
TEST_F(NameEncodingTest, MatchesAcrossFoldersSortByTheTextsOfTheCodePage) {
    // One file per folder, so the three can only be listed together by the search across folders.
    Open({"x\\b.txt", "y\\\xE0.txt", "z\\c.txt"});
    Window->cbAllFolders->setChecked(true);
    Window->edFilter->setFocus();
    Window->edFilter->insert("*.txt");
    QTRY_VERIFY(!Window->FilterSearchRunning());
    EXPECT_EQ(ListNames(), (QStringList{QString::fromUtf8("à.txt"), "b.txt", "c.txt"}));

    Choose(ECodePage::Windows1251);
    EXPECT_TRUE(Window->cbAllFolders->isChecked()) << "the search across folders goes on";
    // The new code page starts the search again, and the old rows must not be mistaken for its
    // result.
    QTRY_VERIFY(!Window->FilterSearchRunning());
    EXPECT_EQ(ListNames(), (QStringList{"b.txt", "c.txt", QString::fromUtf8("а.txt")}));
}

TEST_F(NameEncodingTest, TheNameOrderIsMadeAgainForTheTextsOfTheCodePage) {
    Open({"x\\b.txt", "y\\\xE0.txt", "z\\c.txt"});
    QTRY_VERIFY(!Window->NameOrderPending());
    Choose(ECodePage::Windows1251);
    // Waits for the order made after the change. No longer pending does not yet mean ready, hence
    // the separate check that follows.
    QTRY_VERIFY(!Window->NameOrderPending());
    // Ready, the order sorts the matches: they sort as the new texts do.
    ASSERT_TRUE(Window->NameOrderReady());
    Window->cbAllFolders->setChecked(true);
    Window->edFilter->insert("*.txt");
    QTRY_VERIFY(!Window->FilterSearchRunning());
    EXPECT_EQ(ListNames(), (QStringList{"b.txt", "c.txt", QString::fromUtf8("а.txt")}));
}

TEST_F(NameEncodingTest, TextPreviewsFollowTheCodePageUnlessMarked) {
    const std::string path = Dir.File("texts.rcf");
    // The first text is "Привет" in Windows-1251. The second starts with the UTF-8 byte-order
    // mark, followed by "П" as two bytes.
    rcftest::WriteBytes(path, rcftest::BuildSimple({
                                  {"plain.txt", "\xCF\xF0\xE8\xE2\xE5\xF2\n", 0},
                                  {"marked.txt", "\xEF\xBB\xBF\xD0\x9F\n", 0},
                              }));
    Window->LoadArchive(path);
    Choose(ECodePage::Windows1251);
    Window->Preview1->setChecked(true);
    // Selecting a row starts the load, so the text may be read only once loading has ended.
    const auto preview = [&](int row) {
        Window->lvFiles->setCurrentIndex(Window->FileModel()->index(row, 0));
        QTRY_VERIFY(!Window->Preview->Loading());
    };
    // Sorted by name, the marked file is row 0 and the plain one row 1, the reverse of their order
    // in the archive.
    ASSERT_EQ(ListNames(), (QStringList{"marked.txt", "plain.txt"}));
    preview(1);
    EXPECT_EQ(Window->Preview->BodyText(), QString::fromUtf8("Привет\n"));
    EXPECT_EQ(Window->Preview->DetailsText(), "Windows-1251 text");
    preview(0);
    EXPECT_EQ(Window->Preview->BodyText(), QString::fromUtf8("П\n")) << "the byte-order mark decides";
    EXPECT_EQ(Window->Preview->DetailsText(), "UTF-8 text");
    Window->Preview1->setChecked(false);
}

} // namespace
