#pragma once

#include <QImage>
#include <QWidget>

// An image fitted to the space it has (a small one enlarged by a whole
// factor), or at its own size (1:1) inside a scroll area; a click switches
// between the two. Fitted, it is drawn from a
// smaller copy, scaled once for each size of the view.
class TPreviewImageView final : public QWidget {
    Q_OBJECT

  public:
    explicit TPreviewImageView(QWidget* parent = nullptr);

    // `fitCopy` is the image or a smaller copy of it.
    void SetImage(QImage image, QImage fitCopy);
    const QImage& Image() const { return FImage; }
    bool Fitted() const { return FFitted; }
    void SetFitted(bool fitted);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The image's size fitted into the view.
    QSize FittedSize() const;

    QImage FImage;
    QImage FFitCopy;
    QImage FScaled;
    bool FFitted = true;
};
