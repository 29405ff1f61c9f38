/*
 * Runs the main window on a small archive and checks what the preview pane shows for the entry
 * selected. A typical test opens the archive, turns the pane on with F3, selects a folder and then
 * a file, and waits for the load to end before it reads header, body, details or image. Some tests
 * act while a load is under way and check that its outdated result does not appear. The entries
 * hold images and byte patterns whose expected output can be worked out by hand. Windows of one
 * test share settings in a temporary home.
 */
#include "core/tree/Archive.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/models/FileListModel.h"
#include "gui/preview/PreviewImageView.h"
#include "gui/preview/PreviewPane.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/TreePane.h"
#include "gui/window/ViewParts.h"
#include "testing/DdsBuilder.h"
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
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

QByteArray PngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bitwise CRC-32 that PNG chunks carry: it starts from all ones, takes each byte from its
// lowest bit up and returns the complement.
std::uint32_t Crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // 0 minus the low bit is all ones or zero, so the polynomial is mixed in when the bit
        // shifted out is 1 and left out when it is 0.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims `side` x `side` pixels, with the pixels of a
// 1x1 image: the size is known before any pixel is decoded.
QByteArray PngClaiming(std::uint32_t side) {
    QByteArray png = PngOf(1, 1);
    constexpr int kHeaderChunk = 12; // after the 8-byte signature and the chunk length
    // Width and height follow the four bytes of the chunk's type, at 16 and 20, highest byte
    // first: 10000 is 0x2710 and is stored as 00 00 27 10.
    for (int i = 0; i < 4; ++i) {
        png[kHeaderChunk + 4 + i] = static_cast<char>(side >> (24 - 8 * i));
        png[kHeaderChunk + 8 + i] = static_cast<char>(side >> (24 - 8 * i));
    }
    // The checksum covers the type and the 13 data bytes, not the length, and sits right behind
    // them at byte 29. It has to match the new sizes, or the header itself counts as damaged and
    // the claimed size means nothing.
    const std::uint32_t crc = Crc32(png.mid(kHeaderChunk, 4 + 13));
    for (int i = 0; i < 4; ++i)
        png[kHeaderChunk + 17 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// A byte's value is the low byte of its offset, so a hex row can be predicted from its address:
// offset 0x234 holds 0x34.
std::string AllByteValues(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

std::string Dxt1Texture() {
    ddstest::DdsDesc desc;
    desc.Width = 8;
    desc.Height = 8;
    desc.FourCc = "DXT1";
    // Four blocks of 4 by 4 pixels, 8 bytes each. The two end colours are equal, which selects
    // DXT1's mode with a transparent fourth entry, but selector byte 0x11 picks entries 1 and 0
    // alone, so every pixel has the end colour.
    desc.Data = std::string(4 * 8, '\x11');
    return ddstest::BuildDds(desc);
}

// Gives a test a shown window and an archive on disk that is not yet opened; Open and ShowPane are
// left to the test, as some check the states before them.
class PreviewWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The view settings live below the home folder (Qt's test folders in
        // it): a temporary one keeps every test apart from the others.
        FOldHome = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(Home.Path()));
        const QByteArray png = PngOf(37, 21);
        // The order matters below, where an entry is changed by its index. The literals of
        // notes.txt are split because a hex escape takes in every hex digit behind it, and the e
        // would become part of \xDF.
        rcftest::ArchiveDesc desc = rcftest::DescribeSimple({
            {"docs\\readme.txt", "First line of the readme\r\nsecond line\r\n", 7},
            {"docs\\notes.txt",
             "Notes: gr\xFC\xDF"
             "e\n",
             0},
            {"gfx\\logo.png", png.toStdString(), 0},
            // A PNG signature and header, and then nothing of its pixels.
            {"gfx\\broken.png", png.left(40).toStdString() + std::string(20, '\x7F'), 0},
            {"gfx\\tex.dds", Dxt1Texture(), 0},
            {"data\\table.bin", AllByteValues(70 * 1024), 0},
            {"data\\huge.bin", "x", 0},
            {"gfx\\wide.png", PngClaiming(10000).toStdString(), 0},
        });
        // Index 6 is huge.bin, the seventh description above: its directory entry claims 314572800
        // bytes while one byte is stored. An entry inserted before it would shift the index.
        desc.Directory[6].Size = 300u << 20; // claims more than any preview reads
        ArchivePath = Dir.File("preview.rcf");
        rcftest::WriteBytes(ArchivePath, rcftest::Build(desc));
        MakeWindow();
    }
    void TearDown() override {
        // Parts before window, since they refer to it, and HOME last, so that the window still
        // sees the temporary folder while it is destroyed.
        P.reset();
        Window.reset();
        qputenv("HOME", FOldHome);
    }

    // A window in place of the one before, which goes first.
    void MakeWindow() {
        P.reset();
        // Assigning the new window alone would build it before the old one is destroyed; the reset
        // lets the old one finish first, so the new one starts from the settings it leaves.
        Window.reset();
        Window = std::make_unique<TfrmMain>(std::make_unique<guitest::TFakeDialogs>(),
                                            std::make_shared<TMemoryRecentStore>());
        P = std::make_unique<guitest::TWindowParts>(*Window);
        EXPECT_TRUE(guitest::ShowActive(*Window));
    }
    void Open() { guitest::LoadAndWait(*Window, ArchivePath); }
    void ShowPane() {
        if (!P->Preview1->isChecked()) QTest::keyClick(Window.get(), Qt::Key_F3);
        ASSERT_TRUE(Pane().isVisible());
    }
    TPreviewPane& Pane() const { return Window->PreviewPane(); }
    TFileListModel& List() const { return Window->FileListPane().Model(); }

    // Selects `folder` in the tree, then the file `name` in the list.
    void Select(const QString& folder, const QString& name) {
        // Folders are looked for among the root's direct children. A folder that is not found
        // leaves the list as it was, and the name is then looked for there; a name not found is a
        // failure, though the test goes on.
        const TDirectoryNode* root = Window->Archive().Root();
        for (const auto& child : root->Children)
            if (QString::fromStdString(child->Text) == folder)
                P->tvDirectories->setCurrentIndex(Window->TreePane().Model().IndexOf(child.get()));
        TFileListModel& list = List();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.index(row, 0).data().toString() == name) {
                P->lvFiles->setCurrentIndex(list.index(row, 0));
                return;
            }
        ADD_FAILURE() << "no file " << name.toStdString() << " in " << folder.toStdString();
    }
    // True at once when nothing is loading, so it relies on a selection setting Loading before it
    // returns. Gives up after ten seconds.
    bool WaitForPreview() {
        return QTest::qWaitFor([this] { return !Pane().Loading(); }, 10000);
    }
    void Preview(const QString& folder, const QString& name) {
        Select(folder, name);
        ASSERT_TRUE(WaitForPreview());
    }

    rcftest::TempDir Home;
    rcftest::TempDir Dir;
    std::string ArchivePath;
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<guitest::TWindowParts> P;

  private:
    QByteArray FOldHome;
};

TEST_F(PreviewWindowTest, StartsHiddenAndThenChangesNothingOfTheWindow) {
    guitest::TWindowParts& w = *P;
    EXPECT_EQ(w.Preview, &Pane());
    EXPECT_FALSE(w.Preview->isVisible());
    EXPECT_FALSE(w.Preview1->isChecked());
    EXPECT_EQ(w.Preview->accessibleName(), "Preview");
    EXPECT_EQ(w.View1->title(), "&View");
    EXPECT_EQ(w.View1->actions(), (QList<QAction*>{w.Preview1, w.NameEncoding1->menuAction()}));
    EXPECT_EQ(w.Preview1->shortcut(), QKeySequence(Qt::Key_F3));
    const QList<QAction*> menus = w.MainMenu1->actions();
    EXPECT_EQ(menus.indexOf(w.View1->menuAction()), menus.indexOf(w.Help1->menuAction()) - 1);
    // The tree keeps 201 pixels and the list 534, which with the one pixel between them makes 736;
    // QSplitter reports 0 for the hidden pane.
    EXPECT_EQ(w.Splitter1->sizes(), (QList<int>{201, 736 - 201 - 1, 0}));

    Open();
    Select("docs", "readme.txt");
    EXPECT_FALSE(Pane().Loading()) << "a hidden pane loads nothing";
    EXPECT_EQ(Pane().BodyText(), "No file selected");
    EXPECT_EQ(w.Splitter1->sizes(), (QList<int>{201, 736 - 201 - 1, 0}));
}

TEST_F(PreviewWindowTest, ShowsEachKindOfEntry) {
    Open();
    ShowPane();
    EXPECT_EQ(P->Splitter1->sizes().value(0), 201) << "the pane takes its room from the list";
    EXPECT_GT(P->Splitter1->sizes().value(2), 200);

    Preview("docs", "readme.txt");
    EXPECT_EQ(Pane().HeaderText().section(u'\n', 0, 0), "docs\\readme.txt");
    EXPECT_TRUE(Pane().HeaderText().contains("Size 39 bytes")) << Pane().HeaderText().toStdString();
    EXPECT_TRUE(Pane().HeaderText().contains("ident 0x00000007")) << Pane().HeaderText().toStdString();
    EXPECT_TRUE(Pane().HeaderText().contains(QString::asprintf(
        "offset 0x%08X", Window->Archive().Reader().Entry(Window->SelectedEntryIndex()).Offset)));
    EXPECT_EQ(Pane().BodyText().section(u'\n', 0, 0), "First line of the readme");
    EXPECT_EQ(Pane().DetailsText(), "Windows-1252 text");

    Preview("docs", "notes.txt");
    EXPECT_EQ(Pane().BodyText(), "Notes: grüße\n") << "Windows-1252 without a byte-order mark";

    Preview("gfx", "logo.png");
    EXPECT_TRUE(Pane().ShowsImage());
    EXPECT_EQ(Pane().DetailsText(), "37 × 21 pixels, PNG");
    EXPECT_EQ(Pane().ImageView()->Image().pixel(36, 20), QColor(Qt::darkCyan).rgb());

    Preview("gfx", "tex.dds");
    EXPECT_TRUE(Pane().ShowsImage());
    EXPECT_EQ(Pane().DetailsText(), "8 × 8 pixels, DDS DXT1");
    // Every byte 0x11: both end colours 0x1111, which widens to (16, 32, 140).
    EXPECT_EQ(Pane().ImageView()->Image().pixel(7, 7), qRgb(16, 32, 140));

    Preview("gfx", "wide.png");
    EXPECT_FALSE(Pane().ShowsImage());
    EXPECT_EQ(Pane().DetailsText(), "10000 × 10000 pixels, PNG");
    EXPECT_TRUE(Pane().BodyText().startsWith("This image is too large to preview"))
        << Pane().BodyText().toStdString();

    // Forty bytes keep the 8-byte signature and the 25-byte header chunk, so the file still begins
    // like a PNG, but no valid chunk of pixels follows.
    Preview("gfx", "broken.png");
    EXPECT_FALSE(Pane().ShowsImage());
    EXPECT_TRUE(Pane().BodyText().startsWith("Cannot show this file: ")) << Pane().BodyText().toStdString();

    Preview("data", "table.bin");
    EXPECT_EQ(Pane().BodyText().section(u'\n', 0, 0),
              "00000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................");
    // 65536 bytes at 16 a row give 4096 line breaks; after the button has loaded the rest, 71680
    // bytes give 4480.
    EXPECT_EQ(Pane().BodyText().count(u'\n'), 64 * 1024 / 16) << "the first 64 KiB";
    ASSERT_TRUE(Pane().MoreButton()->isVisible());
    QTest::mouseClick(Pane().MoreButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForPreview());
    EXPECT_EQ(Pane().BodyText().count(u'\n'), 70 * 1024 / 16);
    // Row 0x11170 begins at byte 70000, behind the first 65536, so it can come from the second
    // load alone, and its addresses continue those of the first.
    EXPECT_TRUE(Pane().BodyText().contains("\n00011170  70 71 72")) << "the last row follows on";
    EXPECT_FALSE(Pane().MoreButton()->isVisible()) << "nothing more to load";

    Preview("data", "huge.bin");
    EXPECT_TRUE(Pane().BodyText().startsWith("This entry is too large to preview"))
        << Pane().BodyText().toStdString();
}

TEST_F(PreviewWindowTest, AClickSwitchesAnImageBetweenFittedAndActualSize) {
    Open();
    ShowPane();
    Preview("gfx", "logo.png");
    TPreviewImageView& view = *Pane().ImageView();
    EXPECT_TRUE(view.Fitted());
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_FALSE(view.Fitted());
    EXPECT_EQ(view.minimumSize(), QSize(37, 21));
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_TRUE(view.Fitted());
}

TEST_F(PreviewWindowTest, OnlyTheLastOfQuickSelectionsIsShown) {
    Open();
    ShowPane();
    // Set up before the first selection. Six follow without a wait between them, and the count of
    // 1 below means that five gave no preview, the last one its own.
    QSignalSpy shown(&Pane(), &TPreviewPane::PreviewShown);
    for (const char* name : {"logo.png", "tex.dds", "broken.png", "logo.png"})
        Select("gfx", name);
    Select("data", "table.bin");
    Select("docs", "readme.txt");
    ASSERT_TRUE(WaitForPreview());
    // Results of the outdated selections that were still on their way.
    QTest::qWait(100);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(Pane().BodyText().section(u'\n', 0, 0), "First line of the readme");
    EXPECT_EQ(Pane().HeaderText().section(u'\n', 0, 0), "docs\\readme.txt");
}

TEST_F(PreviewWindowTest, ClosingTheArchiveOrChangingFolderClearsThePane) {
    Open();
    ShowPane();
    Preview("docs", "readme.txt");
    Select("gfx", "logo.png");
    Window->CloseArchive();
    EXPECT_FALSE(Pane().Loading()) << "a load under way is forgotten";
    QTest::qWait(100);
    EXPECT_EQ(Pane().BodyText(), "No file selected");
    EXPECT_EQ(Pane().HeaderText(), "\n");

    Open();
    Preview("docs", "readme.txt");
    // The root has no files of its own here, so the list becomes empty.
    P->tvDirectories->setCurrentIndex(Window->TreePane().Model().IndexOf(Window->Archive().Root()));
    EXPECT_EQ(Pane().BodyText(), "No file selected") << "the refilled list has no selection";
}

// The load runs beside the event loop: whatever is chosen meanwhile, nothing of
// the archive that closed, nor of the one not yet shown, is previewed.
TEST_F(PreviewWindowTest, NothingIsPreviewedWhileAnArchiveLoads) {
    Open();
    ShowPane();
    Preview("data", "table.bin");
    std::vector<rcftest::FileDescription> files;
    for (int i = 0; i < 50; ++i)
        files.push_back({"f" + std::to_string(i) + "\\x.txt", "text " + std::to_string(i)});
    const std::string other = Dir.File("other.rcf");
    rcftest::WriteBytes(other, rcftest::BuildSimple(files));
    Window->LoadArchive(other);
    ASSERT_TRUE(Window->Busy());
    EXPECT_FALSE(Window->ArchiveLoaded());
    EXPECT_FALSE(Pane().Loading());
    EXPECT_EQ(Pane().BodyText(), "No file selected") << "the closing archive is no longer shown";
    // A row of the list as it was before the load began.
    if (List().rowCount() > 0) P->lvFiles->setCurrentIndex(List().index(0, 0));
    EXPECT_FALSE(Pane().Loading());
    EXPECT_EQ(Pane().BodyText(), "No file selected");

    ASSERT_TRUE(guitest::WaitIdle(*Window));
    ASSERT_TRUE(Window->ArchiveLoaded());
    EXPECT_EQ(Pane().BodyText(), "No file selected") << "the new archive shows no file of its own accord";
    // The children stand in the archive's order: number 7 is f7 with its text 7, where sorting by
    // text would put f15.
    P->tvDirectories->setCurrentIndex(
        Window->TreePane().Model().IndexOf(Window->Archive().Root()->Children[7].get()));
    P->lvFiles->setCurrentIndex(List().index(0, 0));
    ASSERT_TRUE(WaitForPreview());
    EXPECT_EQ(Pane().BodyText(), "text 7") << "the new archive is previewed once loaded";
}

TEST_F(PreviewWindowTest, F3TogglesAndTheNextWindowRemembers) {
    QTest::keyClick(Window.get(), Qt::Key_F3);
    EXPECT_TRUE(Pane().isVisible());
    EXPECT_TRUE(P->Preview1->isChecked());
    MakeWindow();
    EXPECT_TRUE(Pane().isVisible()) << "shown again in the next window";
    EXPECT_EQ(P->Splitter1->sizes().value(0), 201) << "beside a tree of its usual width";
    EXPECT_GT(P->Splitter1->sizes().value(2), 200);

    QTest::keyClick(Window.get(), Qt::Key_F3);
    EXPECT_FALSE(Pane().isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return P->lvFiles->width() == 736 - 201 - 1; }))
        << "the list has its room back: " << P->lvFiles->width();
    EXPECT_EQ(Window->width(), 736) << "the window gives back what it grew by for the pane";
    MakeWindow();
    EXPECT_FALSE(Pane().isVisible()) << "and hidden again after that";
    EXPECT_EQ(Window->width(), 736);
    EXPECT_TRUE(
        QFile::exists(QString::fromStdString(Home.Path()) + "/.qttest/config/Corvina Vaultscope/view.ini"))
        << "kept in the temporary home, not the user's";
}

} // namespace

namespace {

// A search's hit: text opens with it selected, whatever its encoding; what is
// not text opens as hex from the hit's row, its first byte selected; a hit
// behind the part of a text shown is shown as hex as well.
TEST_F(PreviewWindowTest, AHitOpensThePreviewAtIt) {
    // With the text limit at 1 MiB, FIND begins 40 bytes behind it, at 0x100028. That lies in the
    // hex row 0x100020, and its first byte F is 0x46.
    std::string longText(kPreviewTextBytes + 100, 'x');
    longText.replace(kPreviewTextBytes + 40, 4, "FIND");
    rcftest::ArchiveDesc desc = rcftest::DescribeSimple({
        {"plain.txt", "line one\r\nline two with the word here\r\n", 0},
        {"wide.txt", "\xFF\xFE" + rcftest::Utf16LeOfAscii("abc\r\nfind me\r\n"), 0},
        {"grüße.txt",
         "gr\xFC\xDF"
         "e und noch mehr gr\xFC\xDF"
         "e\n",
         0},
        {"table.bin", AllByteValues(4096), 0},
        {"long.txt", longText, 0},
    });
    const std::string path = Dir.File("hits.rcf");
    rcftest::WriteBytes(path, rcftest::Build(desc));
    TRcfReader reader;
    reader.Open(path);
    struct Case {
        std::int32_t Entry;
        std::uint64_t Offset, Bytes;
        const char* Selected;
        const char* FirstRow; // the hex body's first row starts so; null for text
    };
    // Offsets count bytes, not characters. In plain.txt the first line takes 10 and the 18
    // characters before the word make 28; in wide.txt 2 bytes of byte-order mark and 5 characters
    // of 2 bytes make 12. In hex a hit of several bytes selects its first alone: 0x238 with 2
    // bytes selects 38, in the row from 0x230.
    const Case cases[] = {
        {0, 28, 4, "word", nullptr},     {1, 2 + 2 * 5, 2 * 4, "find", nullptr},
        {2, 20, 5, "grüße", nullptr},    {3, 0x234, 1, "34", "00000230"},
        {3, 0x238, 2, "38", "00000230"}, {4, kPreviewTextBytes + 40, 4, "46", "00100020"},
    };
    ShowPane();
    for (const Case& c : cases) {
        Pane().ShowEntry(path, reader.Entry(c.Entry), TNameCodec::For(ECodePage::Windows1252),
                         TPreviewHit{c.Offset, c.Bytes, c.Bytes});
        ASSERT_TRUE(WaitForPreview());
        EXPECT_EQ(Pane().SelectedText().toStdString(), c.Selected) << c.Entry << " at " << c.Offset;
        if (c.FirstRow != nullptr) {
            EXPECT_TRUE(Pane().BodyText().startsWith(QString::fromLatin1(c.FirstRow)))
                << Pane().BodyText().left(80).toStdString();
        }
    }
}

} // namespace
