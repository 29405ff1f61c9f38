#include "gui/window/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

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
    // The library is static: its resources are registered where they are
    // first needed rather than left to the linker.
    Q_INIT_RESOURCE(ProgramIcon);
    // Rendered here rather than handed to QIcon as a file: QIcon would need
    // the SVG icon plugin at run time, a dependency that no linker and no
    // package tool sees.
    QSvgRenderer renderer(QStringLiteral(":/icons/ProgramIcon.svg"));
    QIcon icon;
    if (!renderer.isValid()) return icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
