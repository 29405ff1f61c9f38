#pragma once

#include <QFrame>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

inline constexpr int kProgressPanelHeight = 89;

// The panel's top left: centred on the window's outer size (frame, title and
// menu bar included), each half rounded toward zero. A window narrower than
// the panel gives a negative left.
QPoint ProgressPanelPosition(const QSize& windowOuter, const QSize& panel);

// The progress panel of a multi-file extraction, above the tree and the list:
// the file being extracted, a bar of the files begun and the Cancel button,
// each at a fixed place (the panel has no layout).
class TProgressPanel final : public QFrame {
    Q_OBJECT

  public:
    explicit TProgressPanel(QWidget* parent);

    // Empty label, the bar at 0 of `maximum`, placed for `windowOuter` once:
    // the panel does not follow a resize of the window later. Then shown.
    void Begin(int maximum, const QSize& windowOuter);
    // The file `text` is being extracted, `begun` files so far; the bar never
    // goes past its maximum.
    void Show(const std::string& text, std::int64_t begun);

  signals:
    void CancelClicked();

  private:
    QLabel* lbExtract = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btCancel = nullptr;
    std::string FShownText;
};
