#pragma once

#include <QPoint>
#include <QSize>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress panel of a multi-file extraction: the file being extracted, a
// bar and the Cancel button, each at a fixed place (the panel has no layout).
struct TProgressPanelControls {
    QLabel* Label = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* Cancel = nullptr;
};

inline constexpr int kProgressPanelHeight = 89;

// Creates the panel's three controls on `panel`.
TProgressPanelControls CreateProgressPanelControls(QFrame& panel);

// The panel's top left: centred on the window's outer size (frame, title and
// menu bar included), each half rounded toward zero. A window narrower than
// the panel gives a negative left.
QPoint ProgressPanelPosition(const QSize& windowOuter, const QSize& panel);
