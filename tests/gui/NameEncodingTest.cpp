/*
 * Drives a whole main window with fake dialogs to check that one code page, picked from a menu,
 * decides how an archive's name bytes are read: in the folder tree, file list, filter,
 * cross-folder search, extraction and text preview. The tests write archives with raw non-ASCII
 * bytes, load them, trigger a menu action and compare the texts shown. The fixture owns the window
 * and a settings store that outlives it, so a second window can start from what the first one
 * kept. Loads, searches, extractions and previews are waited for before their results are read.
 */
#include "core/tree/Archive.h"
#include "gui/models/ArchiveNameOrder.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/models/NameOrderPreparer.h"
#include "gui/preview/PreviewPane.h"
#include "gui/window/ExtractionController.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace {

// Registered during static initialisation because googletest takes environments only before
// RUN_ALL_TESTS; it then owns the object. Widgets need a QApplication, so a QCoreApplication would
// not do here.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// ソース\表示.txt in Shift-JIS: both 0x5C bytes but the one between the two
// words are second bytes of ソ and 表.
const std::string kSjisName = "\x83\x5C\x81\x5B\x83\x58\\\x95\x5C\x8E\xA6.txt";
// Привет.txt in Windows-1251, in folder "data".
const std::string kCyrillicName = "data\\\xCF\xF0\xE8\xE2\xE5\xF2.txt";

// P is built on Window, so wherever both go, P goes first. Helpers that use ASSERT or FAIL leave
// only themselves on failure; the calling test runs on with the failure recorded.
class NameEncodingTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeWindow(); }
    void TearDown() override {
        P.reset();
        Window.reset();
    }

    // Also called inside a test to act out a restart: the old window is gone completely before the
    // new one is built on the same Store.
    void MakeWindow() {
        P.reset();
        Window.reset();
        Window = std::make_unique<TfrmMain>(std::make_unique<guitest::TFakeDialogs>(), Store);
        P = std::make_unique<guitest::TWindowParts>(*Window);
        EXPECT_TRUE(guitest::ShowActive(*Window));
    }
    void Open(const std::vector<std::string>& names) {
        guitest::LoadAndWait(*Window, browsertest::WriteArchive(Dir, "names.rcf", names));
        ASSERT_TRUE(Window->ArchiveLoaded());
    }
    // Each menu action carries its code page as an int in data(), so the match depends on neither
    // position nor title. Gives null when no action has the page.
    QAction* EncodingAction(ECodePage page) const {
        for (QAction* action : P->NameEncoding1->actions())
            if (action->data().toInt() == static_cast<int>(page)) return action;
        return nullptr;
    }
    // The codec is checked straight after the trigger: the change has to be done by the time
    // trigger() returns, with no wait.
    void Choose(ECodePage page) {
        QAction* action = EncodingAction(page);
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_EQ(Window->Archive().Names().CodePage(), page);
    }
    // The folders below the root as "a(b(c),d)", in tree order.
    QString Folders(const QModelIndex& parent = {}) const {
        // Row 0 at the top level is the archive itself, so a call without a parent starts below it
        // and leaves its name out. Each level joins its rows with commas and puts a folder's
        // children in brackets; a folder without children stays bare.
        const TDirectoryTreeModel& tree = Window->TreePane().Model();
        const QModelIndex under = parent.isValid() ? parent : tree.index(0, 0);
        QStringList parts;
        for (int row = 0; row < tree.rowCount(under); ++row) {
            const QModelIndex child = tree.index(row, 0, under);
            const QString inner = Folders(child);
            parts << child.data().toString() + (inner.isEmpty() ? QString() : "(" + inner + ")");
        }
        return parts.join(',');
    }
    // Names come in row order, so comparing the result checks the sorting as well as the texts.
    QStringList ListNames() const {
        QStringList names;
        const TFileListModel& list = Window->FileListPane().Model();
        for (int row = 0; row < list.rowCount(); ++row)
            names << list.index(row, TFileListModel::NameColumn).data().toString();
        return names;
    }
    // Runs the event loop until the search ends, and gives false if that takes longer than
    // qWaitFor's default time.
    [[nodiscard]] bool WaitForSearch() const {
        return QTest::qWaitFor([this] { return !Window->Search().SearchRunning(); });
    }
    QString SelectedFolder() const { return P->tvDirectories->currentIndex().data().toString(); }
    // Looks only at the folders directly below the root and takes the first with this text; a
    // deeper folder is not found and fails the test.
    void SelectFolder(const QString& text) {
        const TDirectoryTreeModel& tree = Window->TreePane().Model();
        const QModelIndex root = tree.index(0, 0);
        for (int row = 0; row < tree.rowCount(root); ++row)
            if (tree.index(row, 0, root).data().toString() == text)
                return P->tvDirectories->setCurrentIndex(tree.index(row, 0, root));
        FAIL() << text.toStdString();
    }

    rcftest::TempDir Dir;
    // Shared by each window a test makes, which is how the choice of code page reaches the next
    // one.
    std::shared_ptr<TMemoryRecentStore> Store = std::make_shared<TMemoryRecentStore>();
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<guitest::TWindowParts> P;
};

TEST_F(NameEncodingTest, MenuOffersEveryCodePageWithWesternChosen) {
    ASSERT_NE(P->NameEncoding1, nullptr);
    EXPECT_TRUE(P->View1->actions().contains(P->NameEncoding1->menuAction()));
    const QList<QAction*> actions = P->NameEncoding1->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(kCodePages.size()));
    // Action i is paired with entry i, so the menu must keep the order of kCodePages.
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
    // The first name has three 0x5C bytes. Windows-1252 splits at each: 83, then 81 5B 83 58, then
    // 95, then the file 8E A6 .txt, so three nested folders. Shift-JIS takes the first and third
    // as halves of characters and splits once.
    Open({kSjisName, "data\\plain.txt", "data\\sub\\x.txt"});
    // Read as Windows-1252, every 0x5C separates.
    EXPECT_EQ(Folders(), QString::fromUtf8("ƒ(\u0081[ƒX(•)),data(sub)"));
    SelectFolder("data");
    // Kept for comparison after the change: "data" has the same content under both pages, so its
    // status text must not differ.
    const QString status = Window->StatusText();

    Choose(ECodePage::ShiftJis);
    EXPECT_EQ(Folders(), QString::fromUtf8("ソース,data(sub)"));
    EXPECT_EQ(SelectedFolder(), "data") << "the folder shown before is shown again";
    EXPECT_EQ(ListNames(), QStringList{"plain.txt"});
    EXPECT_EQ(Window->StatusText(), status);
    // A tree view forgets which rows were expanded when its model is reset, so the root must be
    // open again after the rebuild.
    EXPECT_TRUE(P->tvDirectories->isExpanded(P->tvDirectories->model()->index(0, 0)));

    SelectFolder(QString::fromUtf8("ソース"));
    EXPECT_EQ(ListNames(), QStringList{QString::fromUtf8("表示.txt")});

    // And back: the same bytes name a folder two levels down now.
    Choose(ECodePage::Windows1252);
    EXPECT_EQ(Folders(), QString::fromUtf8("ƒ(\u0081[ƒX(•)),data(sub)"));
    EXPECT_EQ(SelectedFolder(), QString::fromUtf8("\u0081[ƒX"));
    // A folder whose bytes end inside a character of the next code page gives
    // way to the root.
    SelectFolder(QString::fromUtf8("ƒ"));
    Choose(ECodePage::ShiftJis);
    // ƒ is the lone byte 83, the first half of ソ in Shift-JIS, so no folder ends there any more.
    // The root carries the archive's file name.
    EXPECT_EQ(SelectedFolder(), "names.rcf");
}

TEST_F(NameEncodingTest, TheChoiceIsKeptForTheNextStart) {
    Choose(ECodePage::Windows1251);
    MakeWindow();
    // Nothing is chosen in the second window, so the page can only come from Store. It must be in
    // force before an archive is open.
    EXPECT_EQ(Window->Archive().Names().CodePage(), ECodePage::Windows1251);
    EXPECT_TRUE(EncodingAction(ECodePage::Windows1251)->isChecked());
    Open({kCyrillicName});
    SelectFolder("data");
    EXPECT_EQ(ListNames(), QStringList{QString::fromUtf8("Привет.txt")})
        << "a new archive is read the same way";
}

TEST_F(NameEncodingTest, ExtractionWritesTheNamesTheWindowShows) {
    Open({kSjisName, "bad\\\xFF\x81.txt"});
    Choose(ECodePage::ShiftJis);
    const std::string out = Dir.File("out");
    std::filesystem::create_directory(out);
    // Stays empty until the callback delivers the end of the job, so has_value() below tells that
    // the callback ran.
    std::optional<TExtractionController::TEnd> end;
    Window->Extraction().ExtractDirectoryTo(Window->Archive().Root(), out,
                                            [&end](const TExtractionController::TEnd& e) { end = e; });
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    ASSERT_TRUE(end.has_value());
    ASSERT_TRUE(end->Completed);
    // One folder and one file, as Shift-JIS reads the name. A job that split at every 0x5C would
    // have made three nested folders instead.
    const std::filesystem::path written = std::filesystem::path(out) / "ソース" / "表示.txt";
    ASSERT_TRUE(std::filesystem::is_regular_file(written));
    std::ifstream in(written, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), kSjisName) << "each entry holds its own name";
    // 0xFF maps to nothing in Shift-JIS, and 0x81 ends the name as half a character.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(out) / "bad" / "%FF%81.txt"));
    // The recursive iterator visits folders as well as files, so a stray folder from another
    // reading of the names would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(out), {}), 4)
        << "two folders and two files, nothing else";
}

TEST_F(NameEncodingTest, FilterAndUnmappedBytesFollowTheCodePage) {
    // 0xCF is П in Windows-1251, but in UTF-8 it opens a two-byte sequence that the following dot
    // cannot finish, which gives U+FFFD. 0x98 has no character in Windows-1251.
    Open({kCyrillicName, "data\\\xCF.txt", "data\\x\x98.txt"});
    SelectFolder("data");
    Choose(ECodePage::Windows1251);
    P->edFilter->setFocus();
    P->edFilter->insert(QString::fromUtf8("Привет"));
    EXPECT_EQ(ListNames(), QStringList{QString::fromUtf8("Привет.txt")});
    // None of the names contains the filter's text once read as UTF-8, so with it left in place
    // the list would be empty below.
    P->edFilter->clear();

    Choose(ECodePage::Utf8);
    EXPECT_EQ(SelectedFolder(), "data");
    EXPECT_TRUE(ListNames().contains(QString::fromUtf8("\uFFFD.txt"))) << ListNames().join('|').toStdString();
}

// The list sorts matches by their texts, so a new code page sorts anew: 0xE0
// is "à" in Windows-1252, next to "a", and the Cyrillic "а" in 1251, after
// every Latin letter.
TEST_F(NameEncodingTest, MatchesAcrossFoldersSortByTheTextsOfTheCodePage) {
    Open({"x\\b.txt", "y\\\xE0.txt", "z\\c.txt"});
    // The matches lie in x, y and z, so without the search across folders the list could show one
    // of them at most.
    P->cbAllFolders->setChecked(true);
    P->edFilter->setFocus();
    P->edFilter->insert("*.txt");
    ASSERT_TRUE(WaitForSearch());
    EXPECT_EQ(ListNames(), (QStringList{QString::fromUtf8("à.txt"), "b.txt", "c.txt"}));

    Choose(ECodePage::Windows1251);
    EXPECT_TRUE(P->cbAllFolders->isChecked()) << "the search across folders goes on";
    EXPECT_EQ(P->edFilter->text(), "*.txt");
    // The new page sets off another search, and until it ends the list may not hold its final
    // order.
    ASSERT_TRUE(WaitForSearch());
    EXPECT_EQ(ListNames(), (QStringList{"b.txt", "c.txt", QString::fromUtf8("а.txt")}));
}

TEST_F(NameEncodingTest, TheNameOrderIsMadeAgainForTheTextsOfTheCodePage) {
    Open({"x\\b.txt", "y\\\xE0.txt", "z\\c.txt"});
    TNameOrderPreparer& order = Window->Search().NameOrder();
    // The order for Windows-1252 is finished first, so the change of page has a complete old order
    // to replace.
    ASSERT_TRUE(QTest::qWaitFor([&order] { return !order.Preparing(); }));
    Choose(ECodePage::Windows1251);
    ASSERT_TRUE(QTest::qWaitFor([&order] { return !order.Preparing(); }));
    // Ready, the order sorts the matches: they sort as the new texts do.
    ASSERT_NE(order.Order(), nullptr);
    // Entry numbers follow the names given to Open: 0 is b, 1 the Cyrillic а, 2 is c, so entry 1
    // goes last. Under Windows-1252 the result would be 1, 0, 2.
    EXPECT_EQ(order.Order()->Sort(std::vector<std::int32_t>{0, 1, 2}), (std::vector<std::int32_t>{0, 2, 1}));
    P->cbAllFolders->setChecked(true);
    P->edFilter->insert("*.txt");
    ASSERT_TRUE(WaitForSearch());
    EXPECT_EQ(ListNames(), (QStringList{"b.txt", "c.txt", QString::fromUtf8("а.txt")}));
}

// The tree is built anew for another code page: not while a job reads it, so
// the choice is not offered then, and one made some other way changes nothing.
TEST_F(NameEncodingTest, NoOtherCodePageWhileAnExtractionReadsTheTree) {
    std::vector<std::string> names = {kCyrillicName};
    // Enough files that the extraction is still running when the checks after its start are made.
    for (int i = 0; i < 5000; ++i)
        names.push_back("data\\f" + std::to_string(i) + ".txt");
    Open(names);
    SelectFolder("data");
    const std::string out = Dir.File("out");
    std::filesystem::create_directory(out);
    // Empty until the end callback fills it, so the comparison after the wait fails both for a
    // changed page and for a callback that never ran.
    std::optional<ECodePage> pageAtTheEnd;
    Window->Extraction().ExtractDirectoryTo(
        Window->Archive().Root(), out,
        [&](const TExtractionController::TEnd&) { pageAtTheEnd = Window->Archive().Names().CodePage(); });
    ASSERT_TRUE(Window->Busy());
    EXPECT_FALSE(P->NameEncoding1->menuAction()->isEnabled());
    // Triggers the entry itself, past the disabled submenu. Triggering a checkable action can move
    // the check mark even when the choice is turned down, so the mark is checked along with the
    // codec.
    EncodingAction(ECodePage::Windows1251)->trigger();
    EXPECT_EQ(Window->Archive().Names().CodePage(), ECodePage::Windows1252);
    EXPECT_TRUE(EncodingAction(ECodePage::Windows1252)->isChecked()) << "the menu shows the names as read";
    EXPECT_FALSE(EncodingAction(ECodePage::Windows1251)->isChecked());

    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(pageAtTheEnd, ECodePage::Windows1252);
    EXPECT_TRUE(P->NameEncoding1->menuAction()->isEnabled());
    EXPECT_EQ(Window->Archive().Names().CodePage(), ECodePage::Windows1252) << "not carried out afterwards";
    Choose(ECodePage::Windows1251);
    EXPECT_EQ(SelectedFolder(), "data");
    EXPECT_TRUE(ListNames().contains(QString::fromUtf8("Привет.txt")));
}

TEST_F(NameEncodingTest, TextPreviewsFollowTheCodePageUnlessMarked) {
    const std::string path = Dir.File("texts.rcf");
    // The first text is Привет in Windows-1251. The second opens with the UTF-8 mark EF BB BF; the
    // D0 9F after it is П in UTF-8 but two characters in Windows-1251.
    rcftest::WriteBytes(path, rcftest::BuildSimple({
                                  {"plain.txt", "\xCF\xF0\xE8\xE2\xE5\xF2\n", 0},
                                  {"marked.txt", "\xEF\xBB\xBF\xD0\x9F\n", 0},
                              }));
    guitest::LoadAndWait(*Window, path);
    Choose(ECodePage::Windows1251);
    P->Preview1->setChecked(true);
    // Making a row current starts its load; without the wait, the pane could still hold the text
    // of the file before.
    const auto preview = [&](int row) {
        P->lvFiles->setCurrentIndex(Window->FileListPane().Model().index(row, 0));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->PreviewPane().Loading(); }));
    };
    // Rows follow the sorted names, not the archive's order, so row 1 is plain.txt, the first
    // entry written.
    ASSERT_EQ(ListNames(), (QStringList{"marked.txt", "plain.txt"}));
    preview(1);
    EXPECT_EQ(Window->PreviewPane().BodyText(), QString::fromUtf8("Привет\n"));
    EXPECT_EQ(Window->PreviewPane().DetailsText(), "Windows-1251 text");
    preview(0);
    EXPECT_EQ(Window->PreviewPane().BodyText(), QString::fromUtf8("П\n")) << "the byte-order mark decides";
    EXPECT_EQ(Window->PreviewPane().DetailsText(), "UTF-8 text");
    P->Preview1->setChecked(false);
}

} // namespace
