#pragma once

#include <QImage>
#include <QWidget>

// An image fitted to the space it has, or at its own size (1:1) inside a
// scroll area; a click switches between the two.
class TPreviewImageView final : public QWidget {
    Q_OBJECT

  public:
    explicit TPreviewImageView(QWidget* parent = nullptr);

    void SetImage(QImage image);
    bool Fitted() const { return FFitted; }
    void SetFitted(bool fitted);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QImage FImage;
    bool FFitted = true;
};
