#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>

#include <string>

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

// The label's and the bar's values during a multi-file run. Each file only
// notes its name and one more step here; the widgets take the values whenever
// anything in this thread could look at them: before every event the
// application delivers while the run lasts (a click, a timer, a paint, a
// query of an accessibility client) and when the run asks for it. So they are
// current for everything that reads them, while a file for which no event
// comes costs no label text, no bar step and no accessibility notice.
class TProgressValues final : public QObject {
  public:
    TProgressValues(QLabel& label, QProgressBar& bar, QObject* parent);

    // Between the two, the application's events bring the widgets up to date.
    void BeginRun();
    void EndRun();
    // The file `text` is being extracted: the label names it, the bar moves
    // by one unless it is full.
    void Step(const std::string& text);
    // Gives the widgets the values noted since the last time.
    void Apply();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel& FLabel;
    QProgressBar& FBar;
    std::string FText;
    int FSteps = 0;
    bool FPending = false;
    bool FWatching = false;
};
