/*
 * Paints one image centred in the widget, either fitted or at 1:1, and flips between the two on a
 * left click. SetImage stores the picture with its smaller copy and returns to fitted mode;
 * SetFitted sets the minimum size and asks for a repaint, and paintEvent works out the target from
 * FittedSize and picks the cheapest way to draw it.
 */
#include "gui/preview/PreviewImageView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TPreviewImageView::TPreviewImageView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to switch between fitted and actual size"));
}

void TPreviewImageView::SetImage(QImage image, QImage fitCopy) {
    FImage = std::move(image);
    FFitCopy = std::move(fitCopy);
    // The cache is matched by size alone, so a new image shown at the same size would otherwise be
    // painted as the old one.
    FScaled = {};
    SetFitted(true);
}

void TPreviewImageView::SetFitted(bool fitted) {
    FFitted = fitted;
    // At 1:1 the scroll area around gives the image all the room it needs.
    setMinimumSize(FFitted || FImage.isNull() ? QSize(0, 0) : FImage.size());
    update();
}

// Divides by the image's width and height, so it needs a non-null image; paintEvent returns early
// for a null one.
QSize TPreviewImageView::FittedSize() const {
    QSize shown = FImage.size();
    if (shown.width() > width() || shown.height() > height()) {
        shown.scale(size(), Qt::KeepAspectRatio);
        return shown;
    }
    // A small image grows by whole pixels, so that every one stays sharp and
    // all of them equal: textures are often tiny.
    const int factor = std::max(1, std::min(width() / shown.width(), height() / shown.height()));
    // A 64x64 image in a 300x200 view gets min(4, 3) = 3 and is shown at 192x192.
    return shown * factor;
}

void TPreviewImageView::paintEvent(QPaintEvent*) {
    if (FImage.isNull()) return;
    QPainter painter(this);
    const QSize shown = FFitted ? FittedSize() : FImage.size();
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    if (shown == FImage.size()) {
        painter.drawImage(target.topLeft(), FImage);
    } else if (shown.width() > FImage.width()) {
        painter.drawImage(target, FImage);
    } else {
        if (FScaled.size() != shown)
            FScaled = FFitCopy.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(target.topLeft(), FScaled);
    }
}

void TPreviewImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) SetFitted(!FFitted);
    QWidget::mouseReleaseEvent(event);
}
