#include "gui/preview/PreviewImageView.h"

#include <QMouseEvent>
#include <QPainter>

TPreviewImageView::TPreviewImageView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to switch between fitted and actual size"));
}

void TPreviewImageView::SetImage(QImage image) {
    FImage = std::move(image);
    SetFitted(true);
}

void TPreviewImageView::SetFitted(bool fitted) {
    FFitted = fitted;
    // At 1:1 the scroll area around gives the image all the room it needs.
    setMinimumSize(FFitted || FImage.isNull() ? QSize(0, 0) : FImage.size());
    update();
}

void TPreviewImageView::paintEvent(QPaintEvent*) {
    if (FImage.isNull()) return;
    QPainter painter(this);
    QSize shown = FImage.size();
    if (FFitted) shown.scale(size(), Qt::KeepAspectRatio);
    // Enlarged pixels stay sharp: textures are often tiny.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shown.width() < FImage.width());
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawImage(target, FImage);
}

void TPreviewImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) SetFitted(!FFitted);
    QWidget::mouseReleaseEvent(event);
}
