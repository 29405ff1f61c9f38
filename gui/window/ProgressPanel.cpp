#include "gui/window/ProgressPanel.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// A bar that shows no text. QProgressBar formats its percentage text on every
// change of value, only to decide whether the change needs a repaint, even
// while that text is hidden; with one change per extracted file that was
// about two thirds of what moving the bar cost.
class TTextlessProgressBar final : public QProgressBar {
  public:
    using QProgressBar::QProgressBar;
    QString text() const override { return isTextVisible() ? QProgressBar::text() : QString(); }
};

} // namespace

TProgressPanelControls CreateProgressPanelControls(QFrame& panel) {
    TProgressPanelControls controls;

    // No layout and a fixed size: a long name stays on its one line and is
    // cut off at the right edge instead of widening or wrapping the label.
    controls.Label = new QLabel(&panel);
    controls.Label->setObjectName(QStringLiteral("lbExtract"));
    // At least 13, one line of an 8-point font at 96 dpi; a larger font gets
    // its whole line, or underscores and descenders would be cut off.
    // A fixed size also spares a layout request to the panel for each new
    // text: the label only asks its parent to re-lay it when its size may vary.
    controls.Label->move(16, 8);
    controls.Label->setFixedSize(257, std::max(13, controls.Label->fontMetrics().height()));
    controls.Label->setWordWrap(false);
    // Archive names are shown as they are, also one that looks like markup.
    controls.Label->setTextFormat(Qt::PlainText);

    controls.Bar = new TTextlessProgressBar(&panel);
    controls.Bar->setObjectName(QStringLiteral("pbProgress"));
    controls.Bar->setGeometry(24, 32, 241, 16);
    controls.Bar->setRange(0, 100);
    controls.Bar->setValue(0);
    controls.Bar->setTextVisible(false);

    controls.Cancel = new QPushButton(QStringLiteral("Abbrechen"), &panel);
    controls.Cancel->setObjectName(QStringLiteral("btCancel"));
    controls.Cancel->setGeometry(103, 56, 75, 25);
    return controls;
}

QPoint ProgressPanelPosition(const QSize& windowOuter, const QSize& panel) {
    // Integer division truncates toward zero, also for a negative difference.
    return {(windowOuter.width() - panel.width()) / 2, (windowOuter.height() - panel.height()) / 2};
}

TProgressValues::TProgressValues(QLabel& label, QProgressBar& bar, QObject* parent)
    : QObject(parent), FLabel(label), FBar(bar) {}

void TProgressValues::BeginRun() {
    FPending = false;
    FSteps = 0;
    if (!FWatching) QCoreApplication::instance()->installEventFilter(this);
    FWatching = true;
}

void TProgressValues::EndRun() {
    Apply();
    if (FWatching) QCoreApplication::instance()->removeEventFilter(this);
    FWatching = false;
}

void TProgressValues::Step(const std::string& text) {
    FText = text;
    ++FSteps;
    FPending = true;
}

void TProgressValues::Apply() {
    if (!FPending) return;
    // Cleared first: a receiver of the changes below may deliver events,
    // which come back here.
    FPending = false;
    const int steps = FSteps;
    FSteps = 0;
    FLabel.setText(QString::fromStdString(FText));
    const int value = FBar.value();
    const int maximum = FBar.maximum();
    if (value < maximum) FBar.setValue(maximum - value > steps ? value + steps : maximum);
}

bool TProgressValues::eventFilter(QObject*, QEvent*) {
    Apply();
    return false;
}
