#include "gui/window/Glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor kFolderOutline(0x9a, 0x6e, 0x05);
const QColor kFolderBack(0xe0, 0xa8, 0x1e);
const QColor kFolderFront(0xfb, 0xd3, 0x4d);
const QColor kFolderLight(0xff, 0xec, 0x9e);

// Draws on a 16 x 16 grid; the painter's scale gives the real size.
void DrawFolder(QPainter& painter, bool open) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kFolderOutline, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));

    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.0, 3.5);
    back.lineTo(7.5, 5.0);
    back.lineTo(14.5, 5.0);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    painter.setBrush(open ? kFolderBack : kFolderFront);
    painter.drawPath(back);

    if (open) {
        QPainterPath flap;
        flap.moveTo(3.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(13.0, 13.5);
        flap.lineTo(1.5, 13.5);
        flap.closeSubpath();
        painter.setBrush(kFolderFront);
        painter.drawPath(flap);
        painter.setPen(QPen(kFolderLight, 1.0));
        painter.drawLine(QPointF(4.2, 8.5), QPointF(14.0, 8.5));
    } else {
        painter.setPen(QPen(kFolderLight, 1.0));
        painter.drawLine(QPointF(2.5, 6.5), QPointF(13.5, 6.5));
    }
}

QPixmap Paint(int size, const std::function<void(QPainter&)>& draw, qreal grid) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.scale(size / grid, size / grid);
    draw(painter);
    return pixmap;
}

QPixmap FolderPixmap(int size, bool open) {
    return Paint(
        size, [open](QPainter& painter) { DrawFolder(painter, open); }, 16.0);
}

// A vault door (a dark rounded square with a dial) behind a yellow folder: the
// program looks into archives.
void DrawProgram(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient steel(0, 0, 0, 32);
    steel.setColorAt(0, QColor(0x4a, 0x6f, 0x8f));
    steel.setColorAt(1, QColor(0x22, 0x3a, 0x52));
    painter.setPen(QPen(QColor(0x15, 0x25, 0x35), 1.0));
    painter.setBrush(steel);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 5, 5);
    painter.setBrush(QColor(0xd8, 0xe2, 0xea));
    painter.setPen(QPen(QColor(0x15, 0x25, 0x35), 1.0));
    painter.drawEllipse(QPointF(21, 11), 6.5, 6.5);
    painter.setPen(QPen(QColor(0x22, 0x3a, 0x52), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int spoke = 0; spoke < 3; ++spoke) {
        painter.save();
        painter.translate(21, 11);
        painter.rotate(spoke * 60.0);
        painter.drawLine(QPointF(-4.5, 0), QPointF(4.5, 0));
        painter.restore();
    }
    painter.save();
    painter.translate(2, 12);
    painter.scale(1.1, 1.1);
    DrawFolder(painter, true);
    painter.restore();
}

} // namespace

QPixmap FolderGlyph(int imageIndex) {
    return FolderPixmap(16, imageIndex == kOpenFolderGlyph);
}

QIcon FolderIcon(int imageIndex) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap normal = FolderPixmap(size, imageIndex == kOpenFolderGlyph);
        QPixmap selected = FolderPixmap(size, true);
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(normal, QIcon::Active);
        icon.addPixmap(selected, QIcon::Selected);
    }
    return icon;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Paint(size, DrawProgram, 32.0));
    return icon;
}
