// Search > Find in files in the window, over two archives: what the dialog is
// asked, the rows and columns of what is found, the status line, the preview
// at the hit, a found file extracted, hex bytes, the search below a folder,
// and what waits while a search runs.
#include "core/tree/Archive.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/preview/PreviewPane.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/TreePane.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"
#include "testing/Utf16Text.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/WindowParts.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Writes two small archives to a temporary folder, loads both into a real window and drives
// searches by key press, menu action and mouse, with the dialogs replaced by a fake whose answers
// are queued beforehand. Loads, searches and previews end through the event loop, so the helpers
// that start one wait for its end before the tests read the list model, the preview and the status
// line. The expected offsets and hit counts follow from the bytes written in SetUp, so a change to
// those texts changes the numbers in the tests.
[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

// Goes through Qt's file name encoding, the one QFile applies again when it opens the name,
// instead of assuming UTF-8.
QString FromHost(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The filler byte 0x01 occurs nowhere in the pattern, so the four bytes match at `at` alone. Keep
// `at` at 296 or below: beyond that the replacement runs past the end and the result grows over
// 300 bytes.
std::string BinaryWithBytesAt(std::size_t at) {
    std::string bytes(300, '\x01');
    bytes.replace(at, 4, "\xDE\xAD\xBE\xEF");
    return bytes;
}

class ContentSearchWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FirstPath = Dir.File("first.rcf");
        rcftest::WriteBytes(FirstPath, rcftest::BuildSimple({
                                           {"docs\\readme.txt", "Hello world, and hello again.", 0},
                                           {"docs\\none.txt", "nothing here", 0},
                                           {"bin\\data.bin", BinaryWithBytesAt(100), 0},
                                       }));
        SecondPath = Dir.File("second.rcf");
        rcftest::WriteBytes(SecondPath,
                            rcftest::BuildSimple({
                                {"text\\wide.txt", "\xFF\xFE" + rcftest::Utf16LeOfAscii("Say HELLO\r\n"), 0},
                                {"text\\other.txt", "no", 0},
                            }));
        auto dialogs = std::make_unique<guitest::TFakeDialogs>();
        // The plain pointer is taken before the move, as the window owns the dialogs from the next
        // line on. It is good for as long as the window lives.
        Dialogs = dialogs.get();
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        P = std::make_unique<guitest::TWindowParts>(*Window);
        ASSERT_TRUE(guitest::ShowActive(*Window));
        Window->LoadArchives({FirstPath, SecondPath});
        ASSERT_TRUE(guitest::WaitIdle(*Window));
        ASSERT_EQ(Window->LoadedArchives().size(), 2u);
    }

    // The answer has to be queued before the key press, because the dialog is asked while the key
    // is handled. A failed assertion in here ends this helper only, not the test that called it.
    void Find(const TFindRequest& request) {
        Dialogs->FindAnswers.push_back(request);
        QTest::keyClick(P->lvFiles, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(guitest::WaitIdle(*Window));
    }
    // Each row as "name|folder|archive|offset|hits".
    QStringList Rows() const {
        const TFileListModel& list = Window->FileListPane().Model();
        QStringList rows;
        for (int row = 0; row < list.rowCount(); ++row) {
            QStringList cells;
            for (const int column :
                 {TFileListModel::NameColumn, TFileListModel::FolderColumn, TFileListModel::ArchiveColumn,
                  TFileListModel::OffsetColumn, TFileListModel::HitsColumn})
                cells << list.index(row, column).data().toString();
            rows << cells.join(u'|');
        }
        // Sorted as text, so the expectations don't depend on the order in which the list shows
        // its rows.
        rows.sort();
        return rows;
    }
    int RowNamed(const QString& name) const {
        const TFileListModel& list = Window->FileListPane().Model();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.index(row, TFileListModel::NameColumn).data().toString() == name) return row;
        return -1;
    }
    // The pane's being shown is kept for the next window: F3 only when hidden.
    void ShowPreview() {
        if (!P->Preview1->isChecked()) QTest::keyClick(Window.get(), Qt::Key_F3);
        ASSERT_TRUE(Window->PreviewPane().isVisible());
    }
    // Selecting the row starts the load of its preview; the wait of up to 10 seconds keeps a test
    // from reading the text of the row before.
    void PreviewRow(const QString& name) {
        const int row = RowNamed(name);
        ASSERT_GE(row, 0) << name.toStdString();
        P->lvFiles->setCurrentIndex(Window->FileListPane().Model().index(row, 0));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->PreviewPane().Loading(); }, 10000));
    }

    // The folders are declared before the window, so they are destroyed after it and no file is
    // removed while the window may still have it open.
    rcftest::TempDir Dir;
    rcftest::TempDir Out;
    std::string FirstPath, SecondPath;
    guitest::TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<guitest::TWindowParts> P;
};

TEST_F(ContentSearchWindowTest, TextIsFoundInAnyCaseAndAsUtf16InEveryArchive) {
    Find({QStringLiteral("hello"), false, false});
    ASSERT_EQ(Dialogs->FindStarts.size(), 1u);
    EXPECT_EQ(Dialogs->FindStarts[0].first, TFindRequest{}) << "the first search starts empty";
    // In readme.txt "Hello" stands at 0 and "hello" at 17: first offset 0, two hits. In wide.txt
    // the byte order mark takes 2 bytes and "Say " another 8, so HELLO begins at byte 10; offsets
    // count bytes, not characters.
    EXPECT_EQ(Rows(), (QStringList{"readme.txt|docs\\|first.rcf|0|2", "wide.txt|text\\|second.rcf|10|1"}));
    EXPECT_EQ(Window->StatusText(), "2 files found");
    EXPECT_FALSE(P->CancelSearch->isVisible());
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());

    // The preview opens each at its hit, in the text's own encoding.
    ShowPreview();
    PreviewRow(QStringLiteral("wide.txt"));
    EXPECT_EQ(Window->PreviewPane().SelectedText(), "HELLO");
    PreviewRow(QStringLiteral("readme.txt"));
    EXPECT_EQ(Window->PreviewPane().SelectedText(), "Hello");
    EXPECT_EQ(Window->StatusText(), "2 files found") << "a row chosen keeps the count of what was found";

    // A row found extracts as any row does.
    PreviewRow(QStringLiteral("wide.txt"));
    Dialogs->SaveAnswers.push_back(FromHost(Out.File("wide.txt")));
    P->Selectedfile1->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_EQ(Dialogs->SaveProposals, QStringList{"wide.txt"});
    // The extracted file must hold the entry's raw bytes, byte order mark included, and not the
    // text as the preview decoded it.
    EXPECT_EQ(rcftest::ReadBytes(Out.File("wide.txt")),
              "\xFF\xFE" + rcftest::Utf16LeOfAscii("Say HELLO\r\n"));

    // The next search starts from this one.
    Find({QStringLiteral("nothing at all"), false, false});
    EXPECT_EQ(Dialogs->FindStarts.back().first.Text, "hello");
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(Window->StatusText(), "0 files found");
}

TEST_F(ContentSearchWindowTest, BytesAreFoundExactlyAndShownAsHexAtTheirRow) {
    Find({QStringLiteral("de ad be ef"), true, false});
    EXPECT_EQ(Rows(), QStringList{"data.bin|bin\\|first.rcf|100|1"});
    ShowPreview();
    PreviewRow(QStringLiteral("data.bin"));
    // The hex view has 16 bytes to a row, so offset 100 (0x64) lies in the row that starts at 96
    // (0x60). That row has to be the first of the text shown.
    EXPECT_TRUE(Window->PreviewPane().BodyText().startsWith("00000060"))
        << "the row of offset 100: " << Window->PreviewPane().BodyText().left(80).toStdString();
    EXPECT_EQ(Window->PreviewPane().SelectedText(), "DE");
}

TEST_F(ContentSearchWindowTest, BelowTheSelectedFolderOnlyItsEntriesAreSearched) {
    const TArchive& first = *Window->LoadedArchives().front();
    // The tree index is looked up from the archive's own node, so the selection is sure to be the
    // "docs" of the first archive.
    for (const auto& child : first.Root()->Children)
        if (child->Text == "docs")
            P->tvDirectories->setCurrentIndex(Window->TreePane().Model().IndexOf(child.get()));
    ASSERT_EQ(Window->SelectedNode()->Text, "docs");
    Find({QStringLiteral("o"), false, true});
    EXPECT_TRUE(Dialogs->FindStarts[0].second) << "a folder was selected";
    // "nothing here" has its one "o" at 1; "Hello world, and hello again." has them at 4, 7 and
    // 21. other.txt in the second archive holds "no" and would match too, so its absence shows
    // that the search kept to the folder.
    EXPECT_EQ(Rows(), (QStringList{"none.txt|docs\\|first.rcf|1|1", "readme.txt|docs\\|first.rcf|4|3"}));
}

TEST_F(ContentSearchWindowTest, WhileASearchRunsItsCancelShowsAndExtractionWaits) {
    Dialogs->FindAnswers.push_back(TFindRequest{QStringLiteral("hello"), false, false});
    P->Findinfiles1->trigger();
    // Its end comes through the event loop, which has not run yet.
    ASSERT_TRUE(Window->Busy());
    EXPECT_TRUE(P->CancelSearch->isVisible());
    EXPECT_FALSE(P->Allfiles1->isEnabled());
    EXPECT_FALSE(P->Findinfiles1->isEnabled());
    // The click comes before any wait, so the search can't have been reported as finished yet and
    // the button is still there to take it.
    QTest::mouseClick(P->CancelSearch, Qt::LeftButton);
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    EXPECT_FALSE(P->CancelSearch->isVisible());
    EXPECT_TRUE(P->Allfiles1->isEnabled());
    // However far it got, it ended as cancelled or as done, never as failed.
    EXPECT_TRUE(Window->StatusText().startsWith("Search cancelled: ") ||
                Window->StatusText() == "2 files found")
        << Window->StatusText().toStdString();
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());

    // Without an archive the command asks for one.
    Window->CloseArchive();
    // No answer is queued for the find dialog here: the command has to stop at the message before
    // it would ask for a text.
    P->Findinfiles1->trigger();
    EXPECT_EQ(Dialogs->PlainMessages, QStringList{"Please open an archive file first!"});
}

} // namespace
