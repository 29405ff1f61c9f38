// Writes an archive with one entry of each kind the preview pane shows: a
// PNG, DDS textures, text in three encodings, a binary file and a broken
// image. Made with our own writers, to look at the pane.
#include "testing/DdsBuilder.h"
#include "testing/RcfBuilder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <iostream>

namespace {

std::string Png() {
    QImage image(320, 200, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 319, y * 255 / 199, 160));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QRect(110, 50, 100, 100));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A 64x64 DXT1 checkerboard of 8-pixel squares, red and blue.
std::string Checkerboard() {
    ddstest::DdsDesc desc;
    desc.Width = 64;
    desc.Height = 64;
    desc.FourCc = "DXT1";
    for (int by = 0; by < 16; ++by)
        for (int bx = 0; bx < 16; ++bx) {
            const bool red = ((bx / 2) + (by / 2)) % 2 == 0;
            desc.Data += ddstest::Le16(red ? 0xF800 : 0x001F) + ddstest::Le16(0) + ddstest::Le32(0);
        }
    return ddstest::BuildDds(desc);
}

std::string Binary() {
    std::string bytes(200 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131) ^ (i >> 7));
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: make_preview_sample OUTPUT.rcf\n";
        return 2;
    }
    const std::string png = Png();
    const std::vector<rcftest::FileDescription> files = {
        {"readme.txt", "Corvina Vaultscope preview sample.\r\nPress F3 to show the preview pane.\r\n"},
        {"art\\gradient.png", png},
        {"art\\broken.png", png.substr(0, 60)},
        {"art\\checker.dds", Checkerboard()},
        {"text\\utf8.txt", "\xEF\xBB\xBF"
                           "Gr\xC3\xBC\xC3\x9F"
                           "e aus M\xC3\xBC"
                           "nchen \xE2\x82\xAC\n"},
        {"text\\utf16.txt", std::string("\xFF\xFEH\0i\0!\0\n\0", 10)},
        {"text\\caf\xE9.txt", "Caf\xE9 cr\xE8me \x80 5\r\n"},
        {"data\\table.bin", Binary()},
    };
    rcftest::WriteBytes(argv[1], rcftest::BuildSimple(files));
    return 0;
}
