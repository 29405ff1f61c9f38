// Extract > Selected files as PNG and the list's menu: what lands on disk
// read back by Qt's own image reader, against the core's decoding and the
// preview's picture of the same texture.
#include "core/formats/DdsDecoder.h"
#include "core/tree/Archive.h"
#include "gui/models/DirectoryTreeModel.h"
#include "gui/preview/PreviewImageView.h"
#include "gui/preview/PreviewPane.h"
#include "gui/window/FileListPane.h"
#include "gui/window/Main.h"
#include "gui/window/TreePane.h"
#include "testing/DdsBuilder.h"
#include "testing/RcfBuilder.h"
#include "testing/TempDir.h"
#include "tests/gui/FakeDialogs.h"
#include "tests/gui/QtTestEnvironment.h"
#include "tests/gui/ShowActive.h"
#include "tests/gui/WindowParts.h"
#include "tests/gui/recent/MemoryRecentStore.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new guitest::TQtEnvironment<QApplication>);

QString FromHost(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// 32-bit pixels with an alpha of their own, every byte different.
std::string AlphaTexture() {
    ddstest::DdsDesc desc;
    desc.Width = 9;
    desc.Height = 5;
    desc.Data = ddstest::Noise(9 * 5 * 4, 7);
    return ddstest::BuildDds(desc);
}

// The image's pixels in `format` (R, G, B, A bytes by default), row by row:
// the pixels alone, whatever else the images carry.
std::vector<std::uint8_t> RgbaBytes(const QImage& image, QImage::Format format = QImage::Format_RGBA8888) {
    const QImage rgba = image.convertToFormat(format);
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < rgba.height(); ++y) {
        const auto* row = rgba.constScanLine(y);
        // Takes four bytes per pixel from the row, so `format` must be a 32-bit one: a narrower
        // format would be read past the end of its row. An image 9 wide and 5 high gives 5 times
        // 36, or 180 bytes.
        bytes.insert(bytes.end(), row, row + 4 * rgba.width());
    }
    return bytes;
}

// Each test gets a shown window with a freshly written archive of six entries already loaded, and
// a separate folder to extract into. The folder `tex` holds five of the entries, `snd` the sixth.
class PngExtractTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Textures = {{"tex\\noisy.dds", ddstest::NoisyTexture("DXT5", 64, 32, 3)},
                    {"tex\\Upper.DDS", ddstest::NoisyTexture("DXT1", 20, 12, 4)},
                    {"tex\\alpha.dds", AlphaTexture()}};
        // A header and no surface behind it.
        Broken = ddstest::NoisyTexture("DXT1", 64, 64, 5).substr(0, 200);
        std::vector<rcftest::FileDescription> files;
        for (const auto& [name, data] : Textures)
            files.push_back({name, data, 0});
        files.push_back({"tex\\broken.dds", Broken, 0});
        files.push_back({"tex\\notes.txt", "not a texture", 0});
        files.push_back({"snd\\hit.wav", "RIFF", 0});
        ArchivePath = Dir.File("game.rcf");
        rcftest::WriteBytes(ArchivePath, rcftest::BuildSimple(files));

        auto dialogs = std::make_unique<guitest::TFakeDialogs>();
        // Taken before the move: the window owns the dialogs from then on, and this pointer is how
        // a test queues answers and reads messages.
        Dialogs = dialogs.get();
        Window = std::make_unique<TfrmMain>(std::move(dialogs), std::make_shared<TMemoryRecentStore>());
        Parts = std::make_unique<guitest::TWindowParts>(*Window);
        ASSERT_TRUE(guitest::ShowActive(*Window));
        guitest::LoadAndWait(*Window, ArchivePath);
    }

    // Looks among the root's direct children alone. A text that matches none leaves the tree's
    // selection as it was, without a failure; the tests' checks on the number of selected entries
    // notice that.
    void SelectFolder(const char* text) {
        for (const auto& child : Window->Archive().Root()->Children)
            if (child->Text == text)
                Parts->tvDirectories->setCurrentIndex(Window->TreePane().Model().IndexOf(child.get()));
    }

    rcftest::TempDir Dir;
    rcftest::TempDir Out;
    std::map<std::string, std::string> Textures;
    // The first 200 bytes of a 64 by 64 DXT1 texture: 128 of magic number and header, then 72
    // where the full picture needs 16 times 16 blocks of 8 bytes, 2048.
    std::string Broken;
    std::string ArchivePath;
    guitest::TFakeDialogs* Dialogs = nullptr;
    // Declared after the folders and before Parts, so it is destroyed after Parts and while the
    // archive's folder still exists.
    std::unique_ptr<TfrmMain> Window;
    std::unique_ptr<guitest::TWindowParts> Parts;
};

TEST_F(PngExtractTest, TexturesBecomePngsOfTheirPixelsAndTheRestIsCopied) {
    SelectFolder("tex");
    Parts->lvFiles->selectAll();
    ASSERT_EQ(Window->SelectedEntries().size(), 5u);
    // The list's own menu holds the command beside Selected files.
    ASSERT_TRUE(Parts->PopupMenu2->actions().contains(Parts->SelectedfilesasPNG1));
    // Queued before the trigger, which asks for the target folder.
    Dialogs->FolderAnswers.push_back(FromHost(Out.Path()));
    Parts->SelectedfilesasPNG1->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));

    // The extension is replaced whatever its case, and the base name keeps its own: Upper.DDS
    // becomes Upper.png.
    const std::map<std::string, std::string> pngOf = {
        {"tex\\noisy.dds", "noisy.png"}, {"tex\\Upper.DDS", "Upper.png"}, {"tex\\alpha.dds", "alpha.png"}};
    for (const auto& [name, data] : Textures) {
        const std::string png = Out.File(pngOf.at(name));
        QImage read;
        ASSERT_TRUE(read.load(FromHost(png), "PNG")) << png;
        const TRgbaImage decoded = DecodeDds(data, 1u << 20);
        ASSERT_EQ(read.width(), static_cast<int>(decoded.Width)) << name;
        ASSERT_EQ(read.height(), static_cast<int>(decoded.Height)) << name;
        // Compared inside EXPECT_TRUE, so a mismatch prints the name and not two vectors of up to
        // 8192 bytes (64 by 32 pixels of four).
        EXPECT_TRUE(RgbaBytes(read) == decoded.Pixels) << name;
    }
    EXPECT_FALSE(fs::exists(Out.File("noisy.dds")));
    EXPECT_EQ(rcftest::ReadBytes(Out.File("broken.dds")), Broken) << "written as it is";
    EXPECT_EQ(rcftest::ReadBytes(Out.File("notes.txt")), "not a texture");
    // Three PNGs and two copies: nothing else was written, such as a half-made broken.png.
    EXPECT_EQ(std::distance(fs::directory_iterator(Out.Path()), fs::directory_iterator()), 5);

    // One message covers the run. It names the texture that could not be converted, while
    // notes.txt, never a texture, is copied without a word; both still count among the 5 files of
    // the status.
    ASSERT_EQ(Dialogs->PlainMessages.size(), 1);
    EXPECT_TRUE(Dialogs->PlainMessages.front().contains("tex\\broken.dds"))
        << Dialogs->PlainMessages.front().toStdString();
    EXPECT_FALSE(Dialogs->PlainMessages.front().contains("notes.txt"));
    EXPECT_EQ(Window->StatusText(), "5 files extracted to " + FromHost(Out.Path()));
    EXPECT_TRUE(Dialogs->ErrorMessages.isEmpty());
}

TEST_F(PngExtractTest, ThePngShowsWhatThePreviewShows) {
    // The pane starts hidden, and a hidden pane loads nothing, so it is opened before the entry is
    // selected.
    QTest::keyClick(Window.get(), Qt::Key_F3);
    SelectFolder("tex");
    const TRcfReader& reader = Window->Archive().Reader();
    for (std::int32_t index = 0; index < reader.Count(); ++index)
        if (reader.FileName(index) == "tex\\noisy.dds") Window->FileListPane().SelectEntry(index);
    ASSERT_EQ(Window->SelectedEntries().size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Window->PreviewPane().Loading(); }, 10000));
    ASSERT_TRUE(Window->PreviewPane().ShowsImage());
    const QImage shown = Window->PreviewPane().ImageView()->Image();

    Dialogs->FolderAnswers.push_back(FromHost(Out.Path()));
    Parts->SelectedfilesasPNG1->trigger();
    ASSERT_TRUE(guitest::WaitIdle(*Window));
    QImage written;
    ASSERT_TRUE(written.load(FromHost(Out.File("noisy.png")), "PNG"));
    // The preview paints premultiplied pixels: compared as painted.
    ASSERT_EQ(shown.format(), QImage::Format_ARGB32_Premultiplied);
    // Premultiplying loses colour: a pixel with alpha 0 becomes 0 in every channel, whatever its
    // colour was. The shown picture therefore cannot be turned back into the written one, and the
    // written one is converted forward instead.
    EXPECT_TRUE(RgbaBytes(written, shown.format()) == RgbaBytes(shown, shown.format()));
}

TEST_F(PngExtractTest, ASelectionWithoutTexturesIsToldSoWithoutADialog) {
    SelectFolder("snd");
    Parts->lvFiles->selectAll();
    ASSERT_EQ(Window->SelectedEntries().size(), 1u);
    Parts->SelectedfilesasPNG1->trigger();
    EXPECT_EQ(Dialogs->PlainMessages, QStringList{"None of the selected files is a DDS texture."});
    EXPECT_TRUE(Dialogs->FolderStarts.isEmpty());
    // Checked without waiting: no extraction was started.
    EXPECT_FALSE(Window->Busy());
}

} // namespace
